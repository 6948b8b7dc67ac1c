// The room session core: entering, the queue, keep-alive, leaving, time-outs and users.
#include "room/support/RoomSessionFixture.h"

#include "room/MicMessagesOut.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"

using namespace vlk;
using namespace vlk::test;

TEST_F(RoomFixture, EnteringSendsTheEnterCommandToTheLinePort)
{
    EXPECT_EQ(session.ServerPort(), 20022);
    ASSERT_EQ(Codes(), std::vector<int32_t>{TEnterRoom::kCode});
    const auto enter = ParseAs<TEnterRoom>(atServer[0].data(), atServer[0].size());
    EXPECT_EQ(enter->UserNumber(), 10001);
    EXPECT_EQ(enter->RoomNumber(), 501);
    EXPECT_EQ(enter->ClientID(), 42u);
    // The MAC address is sent as twelve characters.
    EXPECT_EQ(enter->MacAddress().size(), 12u);
}

TEST(RoomSessionLine, LinesOutsideOneToThreeLeaveThePortAtZero)
{
    ManualClock clock{1000};
    ClockScope scope{clock};
    for (const auto& [line, port] : {std::pair<int16_t, uint16_t>{0, 0}, {1, 20011}, {3, 20033}, {4, 0}, {-1, 0}}) {
        TFakeRoomView view;
        TRoomSession session("/app/", 0, view, view, {}, std::make_unique<TMemoryUDP>());
        session.EnterRoom(TLocalUserInfo(), Room(line));
        EXPECT_EQ(session.ServerPort(), port) << line;
    }
}

TEST_F(RoomFixture, QueuedMessagesAreDispatchedOnePerTickInOrder)
{
    // Each Ack carries tag value i, so the session's tag after each tick shows which message was
    // dispatched: one per tick, oldest first.
    for (uint32_t i = 1; i <= 10; ++i)
        Send(Ack(i));
    EXPECT_EQ(session.QueueLength(), 10u);
    for (uint32_t i = 1; i <= 10; ++i) {
        Tick();
        EXPECT_EQ(session.Tag().value, i);
        EXPECT_EQ(session.QueueLength(), 10u - i);
    }
}

TEST_F(RoomFixture, CommandCodesOutsideTheRangeAreNeverQueued)
{
    for (int32_t code : {100000, -1}) {
        TKeepAliveAck bad = Ack(1);
        // Offset 4 is the command code in the header. 100000 and -1 fall outside the accepted
        // range and are dropped on arrival, before they reach the queue.
        bad.setI32(4, code);
        Send(bad);
    }
    EXPECT_EQ(session.QueueLength(), 0u);
}

TEST_F(RoomFixture, KeepAliveEveryThousandAndOneTicksAndTheSilenceTimeOut)
{
    Send(Ack(7));
    // This tick dispatches the acknowledgement, so the session's tag is 7 before any keep-alive is
    // sent.
    Tick();
    atServer.clear();
    Tick(TRoomSession::kKeepAliveTicks - 1); // 1000 ticks since entering
    EXPECT_TRUE(atServer.empty());
    // The 1001st tick sends the keep-alive, carrying the latest tag, 7.
    Tick();
    ASSERT_EQ(Codes(), std::vector<int32_t>{TKeepAlive::kCode});
    const auto keepAlive = ParseAs<TKeepAlive>(atServer[0].data(), atServer[0].size());
    EXPECT_EQ(keepAlive->Tag().value, 7u);

    // Answered keep-alives keep the room; 300 s of silence closes it at the next keep-alive.
    Send(Ack(8));
    // The silence limit converted into ticks. After that many ticks following Ack(8) there is
    // still no exit; the exit comes with the next keep-alive, one period later.
    const int ticksToSilence = TRoomSession::kSilenceLimit / TRoomSession::kQueueInterval;
    Tick(ticksToSilence);
    EXPECT_TRUE(view.exits.empty());
    Tick(TRoomSession::kKeepAliveTicks + 1);
    ASSERT_EQ(view.exits, std::vector<std::string>{"因网络连接超时退出房间！"});
    Tick(3 * (TRoomSession::kKeepAliveTicks + 1)); // the timer stopped: no second exit
    EXPECT_EQ(view.exits.size(), 1u);
}

TEST_F(RoomFixture, EnterAcknowledgementTakesTheTagAndWritesTheRoomLines)
{
    TEnterAck ack;
    ack.SetTag({0xABCD, 9});
    Send(ack);
    Tick();
    EXPECT_EQ(session.Tag(), (TConnectionTag{0xABCD, 9}));
    // A blank welcome text gives no line; the notice loses its tags and everything after its
    // first line break.
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0],
              "<img src=\"/app/Picture/Room/Node.gif\" /><font style=\"color:red;\">公告加粗</font><br />");
}

TEST_F(RoomFixture, AnEnterAcknowledgementCountingMoreLuxuryRecordsThanArrivedIsStillTaken)
{
    TEnterAck ack({TLuxuryRecord()});
    ack.SetTag({0xABCD, 9});
    // Offset 26 holds the record count. It claims 3 while only one TLuxuryRecord follows, and the
    // acknowledgement must still be taken.
    ack.setI32(26, 3);
    Send(ack);
    Tick();
    EXPECT_EQ(session.Tag(), (TConnectionTag{0xABCD, 9}));
    EXPECT_EQ(view.lines.size(), 1u) << "the notice line";
}

// What a room's owner writes into its welcome text, notice and text style reaches every visitor's
// private screen as text in a harmless style: no links, pictures or attributes of the owner's.
TEST(RoomSessionWelcome, HostileRoomRecordsReachTheScreenAsText)
{
    struct Case {
        const char* name;
        const char* welcome;
        const char* notice;
        const char* style;
        std::vector<std::string> lines;
    };
    const std::string welcome = "<img src=\"/app/Picture/Room/Welcome.gif\" /><font style=\"";
    const std::string notice = "<img src=\"/app/Picture/Room/Node.gif\" /><font style=\"";
    const Case cases[] = {
        {"a '>' before the first tag",
         "1 > 0 <a href=\"link[RoomID:9]\">去9房间</a>",
         "",
         "color:red",
         {welcome + "color:red;\">1 &gt; 0 去9房间</font><br />"}},
        {"a local picture",
         "",
         "<img src=\"/etc/secret.gif\">公告",
         "color:red",
         {notice + "color:red;\">公告</font><br />"}},
        {"a '<' without a '>'", "a<b & c", "", "", {welcome + "\">a&lt;b &amp; c</font><br />"}},
        {"a style breaking out of its attribute",
         "欢迎",
         "",
         "color:red\" onmouseover=\"alert(1)",
         {welcome + "\">欢迎</font><br />"}},
        {"a style loading from outside",
         "欢迎",
         "",
         "color:red;background:url(http://x/a.png)",
         {welcome + "color:red;\">欢迎</font><br />"}},
        {"a style of fonts and colours",
         "欢迎",
         "公告",
         "font:bold 10pt 宋体;color:#ff0000",
         {welcome + "font:bold 10pt 宋体;color:#ff0000;\">欢迎</font><br />",
          notice + "font:bold 10pt 宋体;color:#ff0000;\">公告</font><br />"}},
    };
    // Each case gets its own client, with texts placed at TRoomInfo's welcome (347), notice (96)
    // and style (1134) offsets. Tags are removed and '<', '>' and '&' escaped in the text. The
    // style keeps only declarations that stay inside the attribute and load nothing, each ended
    // with ';'. An empty welcome or notice gives no line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoomInfo room = Room(2);
        room.setText(347, 250, c.welcome);
        room.setText(96, 250, c.notice);
        room.setText(1134, 100, c.style);
        RoomClient client(Me(), room);
        client.Send(TEnterAck());
        client.Tick();
        EXPECT_EQ(client.view.lines, c.lines);
    }
}

TEST_F(RoomFixture, UnansweredRequestsExpireAfterTenSecondsAndAnswersRemoveThem)
{
    // Two user-information requests, for users 5 and 6, wait in the over-time table.
    session.OverTime().Register(roomcmd::kUserInformation, 5);
    session.OverTime().Register(roomcmd::kUserInformation, 6);
    TRecord answer(TRoomHeader::kSize + 4); // 19002 for user 6: the tag at offset 20
    answer.setI32(0, kEnvelopeMagic);
    answer.setI32(4, roomcmd::kUserInformationAnswer);
    answer.setI32(20, 6);
    Send(TMessage(answer.data(), answer.size()));
    Tick();
    // The answer for user 6 removes only that entry, leaving the one for 5.
    EXPECT_EQ(session.OverTime().Count(), 1);
    // The time-out converted into ticks: the entry for 5 expires and posts a system message naming
    // user 5.
    Tick(TEventOverTime::kTimeout / TRoomSession::kQueueInterval);
    EXPECT_EQ(view.system, std::vector<std::string>{"2/0 网络超时!查看用户(5)信息失败!请稍候再试!"});
    EXPECT_EQ(session.OverTime().Count(), 0);
}

TEST_F(RoomFixture, UsersComeAndGoAndMessagesAboutAbsentUsersDoNothing)
{
    TRoomUser a, b;
    a.setI32(0, 20001);
    a.SetNickname("甲");
    b.setI32(0, 20002);
    b.SetNickname("乙");
    // User a arrives in a list page and user b through an entered message; both are added to the
    // user list.
    Send(TUserListPage({a}));
    Tick();
    TUserEntered entered;
    entered.SetUserNumber(20002);
    entered.SetUser(b);
    Send(entered);
    Tick();
    ASSERT_EQ(session.Users().Count(), 2);

    TUserLeft absent;
    absent.SetUserNumber(30000);
    // A leave message for 30000, never present, must change nothing; Tick(2) then dispatches both
    // leave messages in order.
    Send(absent);
    TUserLeft gone;
    gone.SetUserNumber(20001);
    Send(gone);
    Tick(2);
    EXPECT_EQ(session.Users().Count(), 1);
    EXPECT_TRUE(session.Users().PresentUser(20002));
    // The view records a removal as the user number prefixed with '-'.
    EXPECT_EQ(view.users.back(), "-20001");
}
