// The room's chat rules: what may leave the client and what the chat frame is handed for each line
// that arrives, through the real channel on the manual clock.
#include "room/support/RoomSessionFixture.h"

#include "base/Gbk.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"

using namespace vlk;
using namespace vlk::test;

namespace {

// 555, used below, is nobody's number here, so it stands for a sender or receiver who is not in
// the room.
constexpr int32_t kMe = 10001, kBob = 20002, kCarol = 20003;

TRoomUser User(int32_t number, const char* nick)
{
    TRoomUser user;
    user.SetUserNumber(number);
    user.SetNickname(nick);
    return user;
}

// Copies Me() and overrides level, room role and mute; in these tests level 15 gets the
// registered-user texts, 16 the guest texts and 3 may throw dice.
TLocalUserInfo Local(uint8_t level, uint8_t role = 0, bool muted = false)
{
    TLocalUserInfo me = Me();
    me.SetLevel(level);
    me.SetRoomRole(role);
    me.SetMuted(muted);
    return me;
}

// Builds a room on Room(2) with the given chat permissions and an interval in seconds: an interval
// of 10 is first met after 10000 ms on the clock.
TRoomInfo ChatRoom(int32_t permissions, int32_t interval)
{
    TRoomInfo room = Room(2);
    room.SetChatPermissions(permissions);
    room.SetChatInterval(interval);
    return room;
}

// A client in a room with Bob and Carol present, at 12:00:00.
struct ChatClient : RoomClient {
    // DateTimeNow returns 0.5, which the expected lines show as the local time 12:00:00. The
    // default room uses permissions 15, which no case refuses, and interval 0. Clearing atServer
    // last means Sent() sees only what the test causes.
    explicit ChatClient(const TLocalUserInfo& me = Local(0), const TRoomInfo& room = ChatRoom(15, 0))
        : RoomClient(me, room)
    {
        session.DateTimeNow = [] { return 0.5; };
        session.Users().AddUser(User(kMe, "小明"));
        session.Users().AddUser(User(kBob, "Bob"));
        session.Users().AddUser(User(kCarol, "Carol"));
        atServer.clear();
    }
    // Sends with a fixed font and auto-reply off; Pump is needed before atServer holds the
    // message.
    void Chat(int32_t to, bool whisper, const std::string& html = "hi")
    {
        session.Chat().OnSendChat(to, whisper, html, TChatFont{"宋体", 10, 255, 1}, false);
        Pump();
    }
    // Only messages that ParseAs accepts as TChat are kept; every other message in atServer is
    // skipped.
    std::vector<TChat> Sent() const
    {
        std::vector<TChat> sent;
        for (const auto& m : atServer)
            if (auto chat = ParseAs<TChat>(m.data(), m.size()))
                sent.push_back(*chat);
        return sent;
    }
    // Send hands m to the session and Tick lets it be handled, so the view shows its effect once
    // Arrive returns.
    void Arrive(const TMessage& m)
    {
        Send(m);
        Tick();
    }
};

// The fixed send time 9:05:03 differs from the local 12:00:00, so each expected line shows whether
// the sender's time or the local time was used.
TPublicChat PublicChat(uint32_t from, uint32_t to, bool whisper, const std::string& text)
{
    TPublicChat chat(text);
    chat.SetSender(from);
    chat.SetReceiver(to);
    chat.SetSendTime("9:05:03");
    chat.SetPrivate(whisper);
    return chat;
}

} // namespace

TEST(RoomChatRules, EachRuleRefusesWithItsTextOrTheLineLeaves)
{
    struct Case {
        const char* name;
        TLocalUserInfo me;
        int32_t permissions;
        int32_t to;
        bool whisper;
        std::string refusal; // empty: sent
    };
    // "muted before any permission" uses permissions 0 and still gets the mute text, so mute is
    // checked before the permission rules; the temporary admin is sent even with permissions 0,
    // and "receiver gone" aims at 555.
    const std::vector<Case> cases = {
        {"receiver gone", Local(15), 15, 555, false, "2/0 此人已不在房间！"},
        {"muted before any permission", Local(15, 0, true), 0, 0, false, "3/0 您已被禁言，不能发送聊天消息！"},
        {"member public", Local(15), 14, 0, false, "3/0 本房间不允许注册用户公聊！您所发送的信息未发出！"},
        {"member private", Local(15), 13, kBob, true, "3/0 本房间不允许注册用户私聊！您所发送的信息未发出！"},
        {"guest public allowed", Local(16), 4, 0, false, ""},
        {"guest private refused", Local(16), 4, kBob, true, "3/0 本房间不允许游客私聊！您所发送的信息未发出！"},
        {"guest public refused", Local(16), 8, 0, false, "3/0 本房间不允许游客公聊！您所发送的信息未发出！"},
        {"temporary admin in a room without member chat", Local(15, kTempAdminRole), 0, 0, false, ""},
        {"whisper to a member", Local(15), 2, kBob, true, ""},
    };
    for (const Case& c : cases) {
        ChatClient client(c.me, ChatRoom(c.permissions, 3));
        // The interval counts from the client's creation; advancing exactly the room's 3 seconds
        // meets it, so only the permission rules decide each case.
        client.clock.Advance(3000);
        client.Chat(c.to, c.whisper);
        if (c.refusal.empty()) {
            EXPECT_TRUE(client.view.system.empty()) << c.name;
            EXPECT_EQ(client.Sent().size(), 1u) << c.name;
        } else {
            EXPECT_EQ(client.view.system, std::vector<std::string>{c.refusal}) << c.name;
            EXPECT_TRUE(client.Sent().empty()) << c.name;
            EXPECT_TRUE(client.view.chat.empty()) << c.name;
        }
    }
}

TEST(RoomChatRules, TheIntervalCountsFromTheWindowAndRefusalsDoNotMoveIt)
{
    const std::string tooSoon = "3/0 注册用户的公聊间隔时间还没有到！您所发送的信息未发出！";
    ChatClient member(Local(15), ChatRoom(15, 10));
    // Trace with a 10 s interval: at 0 ms refused (the window just opened), at 10000 sent, at
    // 19500 the whisper is refused with the same public-chat text, at 20000 sent because the
    // refusal at 19500 did not restart the count. That gives two refusals and two sent lines.
    member.Chat(0, false);
    member.clock.Advance(10000);
    member.Chat(0, false);
    member.clock.Advance(9500);
    member.Chat(kBob, true);
    member.clock.Advance(500);
    member.Chat(0, false);
    EXPECT_EQ(member.view.system, (std::vector<std::string>{tooSoon, tooSoon}));
    EXPECT_EQ(member.Sent().size(), 2u);

    // A room role lifts the interval.
    ChatClient admin(Local(15, kAdminRole), ChatRoom(15, 10));
    // Two lines at 0 ms, with no wait after the window opens or between them, both leave.
    admin.Chat(0, false);
    admin.Chat(0, false);
    EXPECT_EQ(admin.Sent().size(), 2u);
}

TEST(RoomChatRules, TheLineIsShownPrivatelyAndSentWithEveryField)
{
    ChatClient client;
    // The font fields come back in order as FontName, FontSize, FontColor and FontStyle; the final
    // true comes back as AutoReply(), and the emoticon code passes unchanged.
    client.session.Chat().OnSendChat(kBob, true, "你好{B1FA4F3083A8C30051CAEE463A9D1A77}", {"黑体", 12, 0xff, 5}, true);
    client.Pump();
    ASSERT_EQ(client.view.chat,
              std::vector<std::string>{"pri 10001>20002 w 你好{B1FA4F3083A8C30051CAEE463A9D1A77} (12:00:00)"});
    const auto sent = client.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Receiver(), static_cast<uint32_t>(kBob));
    // The send time is the local time from DateTimeNow, not anything the caller passed.
    EXPECT_EQ(sent[0].SendTime(), "12:00:00");
    EXPECT_TRUE(sent[0].Private());
    EXPECT_TRUE(sent[0].AutoReply());
    EXPECT_EQ(sent[0].FontName(), "黑体");
    EXPECT_EQ(sent[0].FontSize(), 12u);
    EXPECT_EQ(sent[0].FontColor(), 0xffu);
    EXPECT_EQ(sent[0].FontStyle(), 5);
    EXPECT_EQ(sent[0].Text(), "你好{B1FA4F3083A8C30051CAEE463A9D1A77}");
    // UserNumber carries the sender's own number, while Receiver carries kBob.
    EXPECT_EQ(sent[0].UserNumber(), kMe);
}

TEST(RoomChatRules, ALongTextIsCutToItsFirstThousandBytesAfterANotice)
{
    ChatClient client;
    client.Chat(0, false, std::string(1200, 'a'));
    EXPECT_EQ(client.view.notices, std::vector<std::string>{"提示:你发送的文本内容过大,将自动截断"});
    ASSERT_EQ(client.Sent().size(), 1u);
    EXPECT_EQ(client.Sent()[0].Text(), std::string(1000, 'a'));
    // The text takes 1000 of the 1075 bytes, so the rest of the message is 75 bytes.
    EXPECT_EQ(client.Sent()[0].size(), 1075u);

    // Two-byte characters are never split: "a" and 600 characters of two bytes are cut to 999 bytes.
    ChatClient chinese;
    // "a" plus 600 two-byte characters is 1201 GBK bytes. Character k takes bytes 2k-1 and 2k, so
    // byte 999, the thousandth, is the first half of character 500; the cut keeps "a" and 499
    // characters, 999 bytes.
    std::string text = "a";
    for (int i = 0; i < 600; ++i)
        text += "好";
    chinese.Chat(0, false, text);
    ASSERT_EQ(chinese.Sent().size(), 1u);
    // Text() is UTF-8, while the limit counts GBK bytes, so the size is measured after Utf8ToGbk.
    EXPECT_EQ(Utf8ToGbk(chinese.Sent()[0].Text()).size(), 999u);
}

// Only bytes 998 and 999 of the crossing piece fit the 1000-byte limit: a tag, entity or emoticon
// code that would be split is dropped whole, one two-byte character fits, plain text keeps two
// bytes, and "<" not opening markup counts as text.
TEST(RoomChatRules, ALongLineIsCutWhereItSplitsNoMarkup)
{
    struct Case {
        const char* name;
        std::string crossing; // starts at byte 998 of the line
        std::string kept;     // what of it is sent
    };
    const std::vector<Case> cases = {
        {"a break", "<BR>", ""},
        {"a picture", "<img src=\"/app/Picture/Emotion/a.gif\">", ""},
        {"a reference", "&amp;", ""},
        {"an emoticon code", "{B1FA4F3083A8C30051CAEE463A9D1A77}", ""},
        {"a character of two bytes fits", "好好", "好"},
        {"plain text", "bcd", "bc"},
        {"a stray '<' is text", "<<x", "<<"},
    };
    for (const Case& c : cases) {
        ChatClient client;
        const std::string head(998, 'a');
        // The 300 trailing 'z' keep the line over the limit in every case, so the cut always
        // happens inside the crossing piece.
        client.Chat(0, false, head + c.crossing + std::string(300, 'z'));
        ASSERT_EQ(client.Sent().size(), 1u) << c.name;
        EXPECT_EQ(client.Sent()[0].Text(), head + c.kept) << c.name;
    }
}

TEST(RoomChatRules, TheOwnLineIsShownAsTheOthersWillSeeIt)
{
    ChatClient client;
    const std::string html = "<b onclick=\"x()\">hi</b><script>alert(1)</script>&#x202E;b&#97;d";
    client.Chat(kBob, false, html);
    // The shown line drops the onclick attribute, the script element and the &#x202E; reference
    // and turns &#97; into "a", while the sent text below is the html exactly as typed.
    EXPECT_EQ(client.view.chat, std::vector<std::string>{"pri 10001>20002 <b>hi</b>bad (12:00:00)"});
    ASSERT_EQ(client.Sent().size(), 1u);
    EXPECT_EQ(client.Sent()[0].Text(), html);
}

TEST(RoomChatRules, WithoutTheOwnRecordNothingIsShownOrSent)
{
    ChatClient client;
    // Without the own user record, the line is neither shown nor sent.
    client.session.Users().RemoveUser(kMe);
    client.Chat(0, false);
    EXPECT_TRUE(client.view.chat.empty());
    EXPECT_TRUE(client.Sent().empty());
}

TEST(RoomChatReceiving, PublicLinesGoWhereTheyBelong)
{
    ChatClient client;
    // Trace: the echo of the own line, the whisper between Bob and Carol and the line from 555 are
    // dropped; the open line to Carol and the whisper to me are shown with the sender's time, and
    // only the whisper to me raises attention.
    client.Arrive(PublicChat(kMe, 0, false, "echo of my own line"));
    client.Arrive(PublicChat(kBob, 0, false, "to all"));
    client.Arrive(PublicChat(kBob, kCarol, true, "secret between others"));
    client.Arrive(PublicChat(kBob, kCarol, false, "to Carol openly"));
    client.Arrive(PublicChat(555, 0, false, "from nobody present"));
    client.Arrive(PublicChat(kBob, kMe, true, "to me"));
    EXPECT_EQ(client.view.chat,
              (std::vector<std::string>{"pub 20002>0 to all (9:05:03)", "pub 20002>20003 to Carol openly (9:05:03)",
                                        "pri 20002>10001 w to me (9:05:03)"}));
    EXPECT_EQ(client.view.attention, 1);
}

TEST(RoomChatReceiving, WhispersGoPrivateWhenToMeAndAlwaysDrawAttention)
{
    ChatClient client;
    // Unlike a TPublicChat whisper between others, which is dropped, a TPrivateChat to Carol is
    // shown as "pub" with "w", and each of the two raises attention.
    for (const auto& [from, to] : {std::pair{kBob, kMe}, {kBob, kCarol}}) {
        TPrivateChat chat("悄悄话");
        chat.SetSender(static_cast<uint32_t>(from));
        chat.SetReceiver(static_cast<uint32_t>(to));
        chat.SetSendTime("9:05:03");
        chat.SetPrivate(true);
        client.Arrive(chat);
    }
    EXPECT_EQ(client.view.chat,
              (std::vector<std::string>{"pri 20002>10001 w 悄悄话 (9:05:03)", "pub 20002>20003 w 悄悄话 (9:05:03)"}));
    EXPECT_EQ(client.view.attention, 2);
}

TEST(RoomChatReceiving, OtherMembersMarkupIsCutDownToOurOwn)
{
    ChatClient client;
    client.Arrive(PublicChat(kBob, 0, false,
                             "<b onclick=\"x()\">hi</b><script>alert(1)</script><img src=\"http://evil/x.png\">"
                             "<a href=\"http://evil\">link</a>"));
    ASSERT_EQ(client.view.chat.size(), 1u);
    const std::string& line = client.view.chat[0];
    // Event handlers, scripts, outside links and anchors are all absent from the shown line, while
    // plain bold markup is kept.
    for (const char* gone : {"onclick", "<script", "http://evil", "<a "})
        EXPECT_EQ(line.find(gone), std::string::npos) << gone << " in " << line;
    EXPECT_NE(line.find("<b>hi</b>"), std::string::npos) << line;
}

// A message can carry 65535 bytes; a room lets a line carry 1000, and no more is ever read.
TEST(RoomChatReceiving, AReceivedTextIsCutToTheThousandBytesOfARoom)
{
    // gbk is "a" followed by two-byte characters up to 60000 bytes; cut is "a" plus 499
    // characters, 999 bytes, because the 500th character would straddle byte 1000.
    std::string gbk = "a";
    while (gbk.size() < 60000)
        gbk += Utf8ToGbk("好");
    std::string cut = "a";
    for (int i = 0; i < 499; ++i)
        cut += "好";

    ChatClient client;
    TPublicChat spoken = TPublicChat::FromGbk(gbk);
    spoken.SetSender(kBob);
    spoken.SetSendTime("9:05:03");
    client.Arrive(spoken);
    TPrivateChat whispered = TPrivateChat::FromGbk(std::string(60000, 'b'));
    whispered.SetSender(kBob);
    whispered.SetReceiver(kMe);
    whispered.SetSendTime("9:05:03");
    // The whisper of 60000 single-byte 'b' has no character to split, so exactly 1000 bytes are
    // shown.
    client.Arrive(whispered);
    EXPECT_EQ(client.view.chat, (std::vector<std::string>{"pub 20002>0 " + cut + " (9:05:03)",
                                                          "pri 20002>10001 " + std::string(1000, 'b') + " (9:05:03)"}));
}

TEST(RoomChatReceiving, OtherMembersFontSizesAreBoundToOurFontDialog)
{
    ChatClient client;
    // Sent sizes are bound to 8..24: 99999 and 25 become 24, 0 becomes 8, 12 stays, and 0xFFFFFFFF
    // is read as a large unsigned value, giving 24 rather than 8.
    const std::vector<std::pair<uint32_t, int32_t>> sizes = {{99999, 24}, {0, 8}, {12, 12}, {0xFFFFFFFF, 24}, {25, 24}};
    for (const auto& [sent, shown] : sizes) {
        TPublicChat chat = PublicChat(kBob, 0, false, "x");
        chat.SetFontSize(sent);
        client.Arrive(chat);
    }
    ASSERT_EQ(client.view.chatFonts.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(client.view.chatFonts[i].size, sizes[i].second) << sizes[i].first;
}

TEST(RoomChatReceiving, RefusalsByTheServer)
{
    ChatClient client;
    // Reasons 1, 2 and 3 each give one line; 0 and 4 give none.
    for (int32_t reason : {1, 2, 3, 0, 4}) {
        TChatRefused refused;
        refused.SetReason(reason);
        client.Arrive(refused);
    }
    EXPECT_EQ(client.view.system, (std::vector<std::string>{"2/1 用户等级小于本房间公聊最低用户等级,请升级会员！",
                                                            "2/1 用户等级小于本房间私聊最低用户等级,请升级会员！",
                                                            "2/1 巡管号码禁止聊天！"}));
}

TEST(RoomFunWords, TwoSecondsApartTrackedUntilAnswered)
{
    ChatClient client;
    // Trace with a 2 s spacing: 4005 leaves at 0 ms, 4006 at 1500 ms is refused with 500 ms left,
    // shown as 1 second, and 4007 at 2100 ms leaves. The word to oneself is not refused here; the
    // server's answer says so later.
    client.session.Chat().OnSendFunWord(kBob, 4005);
    client.clock.Advance(1500);
    client.session.Chat().OnSendFunWord(kBob, 4006);
    client.clock.Advance(600);
    client.session.Chat().OnSendFunWord(kMe, 4007);
    client.Pump();
    EXPECT_EQ(client.view.system, std::vector<std::string>{"2/1 发送系统语言时间间隔为2秒，现在还有1秒。"});
    std::vector<uint32_t> numbers;
    for (const auto& m : client.atServer)
        if (auto word = ParseAs<TFunWord>(m.data(), m.size()))
            numbers.push_back(word->FunWordNumber());
    EXPECT_EQ(numbers, (std::vector<uint32_t>{4005, 4007}));
    // OverTime holds one entry for each word that left, two here.
    EXPECT_EQ(client.session.OverTime().Count(), 2);

    // The answer's request tag is the receiver's number: tag kMe with result 1 clears 4007 with
    // the "not to yourself" line, and tag kBob with result 2 clears 4005 with the "receiver has
    // left" line.
    for (const auto& [result, tag] : {std::pair{1, kMe}, {2, kBob}}) {
        TFunWordResult answer;
        answer.SetResult(result);
        answer.SetRequestTag(static_cast<uint32_t>(tag));
        client.Arrive(answer);
    }
    EXPECT_EQ(client.session.OverTime().Count(), 0);
    EXPECT_EQ(client.view.system,
              (std::vector<std::string>{"2/1 发送系统语言时间间隔为2秒，现在还有1秒。", "2/0 不能对自己发送趣语",
                                        "2/0 接受趣语用户已经退出房间，发送失败"}));
}

TEST(RoomFunWords, PhrasesReadAsChatAndActionsAsFunWordLines)
{
    ChatClient client;
    // Number 1 to me is shown as a chat line at the local time, since the notice carries no send
    // time; 4001 and 4002 become fun word lines, and the one addressed to me is marked "pri".
    for (const auto& [from, to, number] : {std::tuple{kBob, kMe, 1}, {kBob, kCarol, 4001}, {kBob, kMe, 4002}}) {
        TFunWordNotice notice;
        notice.SetSender(static_cast<uint32_t>(from));
        notice.SetReceiver(static_cast<uint32_t>(to));
        notice.SetFunWordNumber(number);
        client.Arrive(notice);
    }
    ASSERT_EQ(client.view.chat.size(), 1u);
    EXPECT_EQ(client.view.chat[0].rfind("pri 20002>10001 ", 0), 0u) << client.view.chat[0];
    EXPECT_NE(client.view.chat[0].find("(12:00:00)"), std::string::npos) << client.view.chat[0];
    EXPECT_EQ(client.view.funWords, (std::vector<std::string>{"20002>20003 4001", "20002>10001 4002 pri"}));
    EXPECT_EQ(client.view.attention, 2);
}

TEST(RoomDice, PlainMembersMayNotThrowOthersEveryFiveSeconds)
{
    // Level 15 is refused dice with the VIP text, before anything is sent.
    ChatClient member(Local(15));
    member.session.Chat().OnGame();
    EXPECT_EQ(member.view.system, std::vector<std::string>{"1/0 提示：您的等级不够，请升级VIP！"});

    ChatClient vip(Local(3));
    // Trace with 5 s spacing: throws at 0 and 5000 ms leave; the throw at 3000 ms is refused with
    // 2 seconds left.
    vip.session.Chat().OnGame();
    vip.clock.Advance(3000);
    vip.session.Chat().OnGame();
    vip.clock.Advance(2000);
    vip.session.Chat().OnGame();
    vip.Pump();
    EXPECT_EQ(vip.view.system, std::vector<std::string>{"2/1 骰子时间间隔为5秒，现在还有2秒。"});
    int throws = 0;
    for (const auto& m : vip.atServer)
        throws += ParseAs<TDice>(m.data(), m.size()).has_value();
    EXPECT_EQ(throws, 2);

    TDiceResult result;
    result.SetUserNumber(kBob);
    result.SetFirstDie(3);
    result.SetSecondDie(6);
    vip.Arrive(result);
    // A result for 555, who is not in the room, shows nothing; Bob's result is shown with his
    // nickname and number.
    result.SetUserNumber(555);
    vip.Arrive(result);
    EXPECT_EQ(vip.view.dice, std::vector<std::string>{"★系统提示★：Bob(20002) 掷出骰子 3,6"});
}

TEST(RoomAnnouncements, TagsGoTheFirstLineStaysAndGameWinsReachTheLoudspeaker)
{
    ChatClient client;
    // Tags are removed, "&" is escaped, only the text before "\r\n" is kept, and the result is
    // wrapped in a red font line.
    client.Arrive(TAnnouncement("<b>今晚</b>八点 K歌 & 比赛\r\n第二行"));
    EXPECT_EQ(client.view.lines.back(),
              "<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：今晚八点 K歌 &amp; 比赛</FONT></BR>");

    TGameWin win;
    win.SetUserNumber(kBob);
    // The nickname is escaped, not stripped, in the loudspeaker line, which carries the local
    // time.
    win.SetNickname("<i>Bob</i>");
    win.SetGameName("斗地主");
    win.SetCoinsWon(300);
    client.Arrive(win);
    EXPECT_EQ(client.view.laba, std::vector<std::string>{"20002(&lt;i&gt;Bob&lt;/i&gt;) 在游戏 斗地主 中幸运赢得<font "
                                                         "color=\"#FF0000\">300金币</font>，恭喜恭喜！(12:00:00)"});
}

TEST(RoomChatRules, TheIntervalIsAnnouncedOnEnteringToPlainMembersOnly)
{
    struct Case {
        TLocalUserInfo me;
        int32_t interval;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {Local(15), 5, {"2/0 您是注册用户，您进房间5秒后才能发公聊信息，公聊的间隔时间是5秒！"}},
        {Local(16), 3, {"2/0 您是游客用户，您进房间3秒后才能发公聊信息，公聊的间隔时间是3秒！"}},
        {Local(15), 0, {}},
        {Local(15, kAdminRole), 5, {}},
    };
    // TEnterAck announces the interval only to level 15 and 16 without a room role and only when
    // the interval is not 0.
    for (const Case& c : cases) {
        ChatClient client(c.me, ChatRoom(15, c.interval));
        client.Arrive(TEnterAck());
        EXPECT_EQ(client.view.system, c.expected) << c.interval;
    }
}
