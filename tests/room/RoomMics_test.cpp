// The room's mic rules against a scripted room server and a recording media view: asking for mics,
// the server's notices moving users between mic states and panels, the queue, mic time, private
// mics and their viewers, recording, and leaving the room.
#include "room/support/RoomSessionFixture.h"

#include "gifts/CatalogueFile.h"
#include "gifts/Gift.h"
#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/MicMessagesIn.h"
#include "room/MicMessagesOut.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"
#include "support/TestDir.h"

#include <limits>
#include <map>
#include <optional>

using namespace vlk;
using namespace vlk::test;

namespace {

// The room window's media side: public panels by index, private panels by user, the sender and the
// dialogs; every call is recorded in order.
struct TFakeMedia : IRoomMediaView {
    // Broadcaster of each of the three public panels, where 0 means the panel is empty.
    std::vector<int32_t> pub = std::vector<int32_t>(3, 0); // broadcaster per public panel
    // A key is present only between CreatePrivatePanel and FreePrivatePanel, so Slot finds no slot
    // for any private panel outside that span.
    std::map<int32_t, int32_t> pri;                        // private panel user -> broadcaster
    // Tests compare this whole log with exact expected sequences, so the order of media calls is
    // part of what they check.
    std::vector<std::string> calls;
    // Records only panel 0, together with the clock tick of each update, for the countdown tests.
    std::vector<std::pair<uint32_t, int32_t>> micTimes; // (tick, ms left) of panel 0
    // micClosed, muted and recordAllowed are answers the session reads back from the view. running
    // mirrors the sender's start and stop calls, and recordingWorks is what StartRecording
    // returns.
    bool micClosed = false, muted = false, recordAllowed = true, running = false, recordingWorks = true;
    uint8_t mask = 0;
    std::optional<TPaidMicCondition> condition;
    int conditionAsked = 0;
    // When true, Confirm runs its yes action at once, as if the user had agreed.
    bool confirmAnswer = true;
    std::vector<std::string> questions;
    // Kept from AskConnection so a test can answer the dialog later, or after other messages have
    // arrived.
    std::function<void(bool)> answerConnection;
    std::vector<int32_t> connectionAsks;
    std::vector<TMicViewer> shownViewers;
    // Kept from ShowViewers so a test can ban a viewer the way the list's menu would.
    std::function<void(int32_t)> banViewer;

    static std::string Name(const TMediaPanel& p)
    {
        return (p.Kind == TMediaPanel::TKind::Public ? "pub" : "pri") + std::to_string(p.Key);
    }
    // A public panel outside the window's array is a fault of the caller: it is recorded.
    int32_t* Slot(const TMediaPanel& p)
    {
        // Returns the broadcaster slot a start or clear writes to. A private panel that was never
        // created gives null, so StartAV and ClearAV on it only log.
        if (p.Kind == TMediaPanel::TKind::Public) {
            if (p.Key >= 0 && p.Key < static_cast<int>(pub.size()))
                return &pub[static_cast<size_t>(p.Key)];
            Call("OutOfRange " + Name(p));
            return nullptr;
        }
        const auto it = pri.find(p.Key);
        return it == pri.end() ? nullptr : &it->second;
    }
    void Call(const std::string& text) { calls.push_back(text); }

    int PanelCount() const override { return static_cast<int>(pub.size()); }
    int32_t BroadcasterId(const TMediaPanel& p) const override
    {
        // Slot is non-const because it may log an out-of-range panel; the const_cast lets a read
        // through this const method still show up in calls.
        const int32_t* slot = const_cast<TFakeMedia*>(this)->Slot(p);
        return slot ? *slot : 0;
    }
    // A panel counts as receiving exactly when it has a nonzero broadcaster.
    bool ReceiverActive(const TMediaPanel& p) const override { return BroadcasterId(p) != 0; }
    // The address is ignored; the log keeps the user, whether the stream is the local user's own,
    // and the port, which tests match against the message's media port.
    void StartAV(const TMediaPanel& p, int32_t user, bool own, uint32_t, uint16_t port) override
    {
        if (int32_t* slot = Slot(p))
            *slot = user;
        Call("StartAV " + Name(p) + " " + std::to_string(user) + (own ? " own " : " recv ") + std::to_string(port));
    }
    void ClearAV(const TMediaPanel& p) override
    {
        if (int32_t* slot = Slot(p))
            *slot = 0;
        Call("ClearAV " + Name(p));
    }
    void SetPanelMode(const TMediaPanel& p, int mode) override { Call("Mode " + Name(p) + " " + std::to_string(mode)); }
    void SetAudioOn(const TMediaPanel& p, bool on) override { Call("AudioOn " + Name(p) + " " + std::to_string(on)); }
    void SetAVOn(const TMediaPanel& p, bool on) override { Call("AVOn " + Name(p) + " " + std::to_string(on)); }
    // Panel time updates for other panels are dropped rather than logged, so countdowns never show
    // up in calls.
    void SetMicTime(const TMediaPanel& p, int32_t msLeft) override
    {
        if (p == TMediaPanel::Public(0))
            micTimes.emplace_back(GetTickCount(), msLeft);
    }
    bool StartRecording(const TMediaPanel& p) override
    {
        Call("Record " + Name(p));
        return recordingWorks;
    }
    // A new private panel starts with broadcaster 0; k is logged so tests can see how the session
    // stacks the panels.
    void CreatePrivatePanel(int32_t number, int k) override
    {
        pri[number] = 0;
        Call("Create pri" + std::to_string(number) + " k" + std::to_string(k));
    }
    void FreePrivatePanel(int32_t number) override
    {
        pri.erase(number);
        Call("Free pri" + std::to_string(number));
    }
    // running follows start and stop, so SenderRunning gives the session the state its own calls
    // left.
    void SenderStart(uint32_t, uint16_t port) override
    {
        running = true;
        Call("SenderStart " + std::to_string(port));
    }
    void SenderStop() override
    {
        running = false;
        Call("SenderStop");
    }
    // Logged apart from SenderStop so a test can tell a full stop at the end from the normal stop
    // on leaving a mic.
    void SenderStopAll() override
    {
        running = false;
        Call("SenderStopAll");
    }
    bool SenderRunning() const override { return running; }
    void SenderSetAudio(bool on) override { Call("SenderAudio " + std::to_string(on)); }
    void SenderVideoEnabled(bool on) override { Call("SenderVideo " + std::to_string(on)); }
    void AddMonitor(const TMediaPanel& p) override { Call("Monitor " + Name(p)); }
    void RemoveMonitor(const TMediaPanel& p) override { Call("Unmonitor " + Name(p)); }
    bool MicClosed() const override { return micClosed; }
    bool Muted() const override { return muted; }
    bool RecordAllowed() const override { return recordAllowed; }
    void SetMicMenuMask(uint8_t m) override { mask = m; }
    // Counts the questions asked and returns whatever the test preset, where nullopt stands for a
    // cancelled dialog.
    std::optional<TPaidMicCondition> AskPaidMicCondition() override
    {
        ++conditionAsked;
        return condition;
    }
    // Records caption and text joined by a colon, then runs yes only if confirmAnswer is set.
    void Confirm(const std::string& caption, const std::string& text, std::function<void()> yes) override
    {
        questions.push_back(caption + ":" + text);
        if (confirmAnswer)
            yes();
    }
    // Records the requester but does not answer; the session waits until the test calls
    // answerConnection.
    void AskConnection(int32_t requester, const std::string&, std::function<void(bool)> answer) override
    {
        connectionAsks.push_back(requester);
        answerConnection = std::move(answer);
    }
    void ShowViewers(const std::vector<TMicViewer>& viewers, std::function<void(int32_t)> ban) override
    {
        shownViewers = viewers;
        banViewer = std::move(ban);
    }
    void SetGiftReceiver(int32_t number, const std::string&) override
    {
        Call("GiftReceiver " + std::to_string(number));
    }
};

// The mic order list "麦序" as the room window draws it.
struct TOrderView : IUserView {
    // The user numbers in the order the list shows them; each view call edits this vector at the
    // same row.
    std::vector<int32_t> rows;
    void InsertRow(int row, const TRoomUser& user) override { rows.insert(rows.begin() + row, user.UserNumber()); }
    void RemoveRow(int row) override { rows.erase(rows.begin() + row); }
    // The row is removed before it is inserted again, so to is an index into the shortened list.
    void MoveRow(int from, int to) override
    {
        const int32_t n = rows[static_cast<size_t>(from)];
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, n);
    }
    void ClearRows() override { rows.clear(); }
    void Refresh() override {}
    void SelectRow(int32_t) override {}
    void SetKingID(int32_t) override {}
    void SetQueenID(int32_t) override {}
    void UserCountChange(int) override {}
};

// The tests treat kMe as the local user; the other three numbers belong to users present in the
// room.
constexpr int32_t kMe = 10001;
constexpr int32_t kAnna = 20001; // other users present in the room
constexpr int32_t kBob = 20002;
constexpr int32_t kCarl = 20003;

// Defaults to no mic (state 0) and level 1.
TRoomUser User(int32_t number, const std::string& nickname, uint8_t state = 0, uint8_t level = 1)
{
    TRoomUser user;
    user.SetUserNumber(number);
    user.SetNickname(nickname);
    user.SetMicState(state);
    user.SetLevel(level);
    return user;
}

// Mask 0x7E sets bits 1 to 6 and leaves bit 7 clear. The tests show kinds 1, 5 and 6 offered and
// kind 7 refused.
TRoomRights AllMicRights()
{
    TRoomRights rights;
    rights.SetMicMenuMask(0x7E);
    rights.SetCanReorderMicQueue(true);
    rights.SetCanAddMicTime(true);
    rights.SetCanConnectPrivateMics(true);
    return rights;
}

TLocalUserInfo MeWith(const TRoomRights& rights, uint8_t level = 1)
{
    TLocalUserInfo me = Me();
    me.SetLevel(level);
    me.SetLevelRights(rights);
    return me;
}

// Always port 7000, which the expected StartAV lines repeat.
TUserGotMic GotMic(int32_t user, int32_t actor, uint8_t previous, uint8_t state, int16_t panel)
{
    TUserGotMic m;
    m.SetUserNumber(static_cast<uint32_t>(user));
    m.SetActingUser(static_cast<uint32_t>(actor));
    m.SetPreviousMicState(previous);
    m.SetMicState(state);
    m.SetPanelIndex(panel);
    m.SetMediaPort(7000);
    return m;
}

TUserLeftMic LeftMic(int32_t user, int32_t actor, int16_t panel, int16_t reason)
{
    TUserLeftMic m;
    m.SetUserNumber(static_cast<uint32_t>(user));
    m.SetActingUser(actor);
    m.SetPanelIndex(panel);
    m.SetReason(reason);
    return m;
}

// A room entered with the media view attached, the mic order list shown, and three other users.
struct MicsClient : RoomClient {
    TFakeMedia media;
    TOrderView order;

    // Attaches the media view and the mic order list before the user page arrives, so users
    // already on a mic reach both. It then clears the server log and system lines so each test
    // sees only its own traffic.
    explicit MicsClient(const TLocalUserInfo& me = MeWith(AllMicRights()), TUserManageSources sources = {},
                        std::vector<TRoomUser> users = {})
        : RoomClient(me, Room(2), std::move(sources))
    {
        session.AttachMediaView(media);
        session.Users().AttachView(order, TUserListKind::MicOrder);
        // Without an explicit list, the room holds the local user and the three others, none of
        // them on a mic.
        if (users.empty())
            users = {User(kMe, "小明"), User(kAnna, "安娜"), User(kBob, "鲍勃"), User(kCarl, "卡尔")};
        Receive(TUserListPage(users));
        atServer.clear();
        view.system.clear();
    }
    // The room is left while its media view still stands, as the room window does.
    ~MicsClient()
    {
        // Leaves the room first so the panels and the sender are cleared while the media view
        // still stands; only then is the list view detached.
        session.Leave();
        session.Users().DetachView(order);
    }

    // Delivers a server message and lets the queue timer hand it on.
    void Receive(const TMessage& m)
    {
        // One Tick lets the queue timer hand the message to the session, so its effects are
        // visible as soon as Receive returns.
        Send(m);
        Tick();
    }
    template <class M>
    std::vector<M> SentAs() const
    {
        // Keeps only messages whose command code matches M and that parse as M; other traffic in
        // atServer is skipped.
        std::vector<M> sent;
        for (const auto& m : atServer)
            if (CommandCode(m.data(), m.size()) == M::kCode)
                if (auto parsed = ParseAs<M>(m.data(), m.size()))
                    sent.push_back(*parsed);
        return sent;
    }
    // Dereferences the lookup without a check, so it is valid only for users still present in the
    // room.
    uint8_t StateOf(int32_t number) { return session.Users().PresentUser(number)->MicState(); }
};

struct MicsFixture : ::testing::Test, MicsClient {};

} // namespace

// --- Asking for a mic ---

TEST_F(MicsFixture, AMicKindIsAskedForOnlyWithItsRightAndThePaidKindOnlyWithItsCondition)
{
    // Kind 0 asks to leave the mic, 1 asks for the public mic, 5 for the paid private mic and 6
    // for the queue. The paid kind goes out only when the dialog returns a nonzero gift and a
    // nonzero count, and when the gift number fits the message's 16-bit field, which 40000 does
    // not.
    struct Case {
        const char* name;
        int kind;
        std::optional<TPaidMicCondition> condition;
        std::vector<int> sentKindGiftCount; // empty: nothing sent
        const char* line;
    };
    const Case cases[] = {
        {"public", 1, std::nullopt, {1, 0, 0}, nullptr},
        {"queue", 6, std::nullopt, {6, 0, 0}, nullptr},
        {"paid, cancelled", 5, std::nullopt, {}, nullptr},
        {"paid, no gift", 5, TPaidMicCondition{0, 3}, {}, nullptr},
        {"paid, no count", 5, TPaidMicCondition{9, 0}, {}, nullptr},
        {"paid, beyond 16 bits", 5, TPaidMicCondition{40000, 1}, {}, nullptr},
        {"paid", 5, TPaidMicCondition{9, 3}, {5, 9, 3}, nullptr},
        {"kind 7 not offered", 7, std::nullopt, {}, "1/0 您的权限不够！"},
        {"leaving while on no mic", 0, std::nullopt, {}, "2/0 你没有上麦,不能下麦！"},
    };
    for (const Case& c : cases) {
        atServer.clear();
        view.system.clear();
        media.condition = c.condition;
        // OnMicKind sends through the session's queue, so Pump must run before the sent messages
        // can be read.
        session.Mics().OnMicKind(c.kind);
        Pump();
        const auto sent = SentAs<TMicRequest>();
        if (c.sentKindGiftCount.empty()) {
            EXPECT_TRUE(sent.empty()) << c.name;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ((std::vector<int>{sent[0].MicKind(), sent[0].GiftNumber(), sent[0].GiftCount()}),
                      c.sentKindGiftCount)
                << c.name;
        }
        // A refused kind must also leave its system line, and a sent or cancelled request must
        // leave none.
        EXPECT_EQ(view.system, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.name;
    }
}

// The mask reaches the media view on entry. Kind 6 needs bit 6, so with only bit 1 set it is
// refused locally and nothing is sent.
TEST(RoomMics, AMemberWithoutTheKindsBitIsRefusedAndTheControlFrameOffersOnlyHisKinds)
{
    TRoomRights rights;
    rights.SetMicMenuMask(0x02); // the public mic only
    MicsClient c(MeWith(rights));
    EXPECT_EQ(c.media.mask, 0x02);
    c.session.Mics().OnMicKind(6);
    c.Pump();
    EXPECT_TRUE(c.SentAs<TMicRequest>().empty());
    EXPECT_EQ(c.view.system, std::vector<std::string>{"1/0 您的权限不够！"});
}

// No result arrives, so after more than 10000 ms of queue ticks the request ends with its time-out
// line.
TEST_F(MicsFixture, AnUnansweredMicRequestEndsWithItsTimeOutLine)
{
    session.Mics().OnMicKind(1);
    Pump();
    // Whole intervals that cover 10 seconds, plus one more, so the elapsed time is certainly past
    // the limit.
    Tick(10000 / TRoomSession::kQueueInterval + 1);
    EXPECT_EQ(view.system, std::vector<std::string>{"2/0 网络超时!请求上麦无应答!请稍候再试!"});
}

// Results 1 to 8 each have their own line; result 9 shows nothing.
TEST_F(MicsFixture, MicRequestResultsShowTheirLines)
{
    struct Case {
        int32_t result;
        const char* line;
    };
    const Case cases[] = {
        {1, "1/0 权限不够"},
        {2, "2/0 你已在麦序"},
        {3, "2/0 上麦间隔时间未到"},
        {4, "2/0 你被禁止上私麦"},
        {5, "2/0 你已经在私麦上了,并且当前状态和请求的状态一致"},
        {6, "2/0 本房间未开启自动排麦，麦序已满，请先将麦上用户抱下或有空麦时再上麦"},
        {7, "2/0 当前麦状态和你请求一样，请求失败！"},
        {8, "2/0 麦序已满，你已在排麦列表等待"},
        {9, nullptr},
    };
    for (const Case& c : cases) {
        view.system.clear();
        TMicRequestResult m;
        m.SetResult(c.result);
        Receive(m);
        EXPECT_EQ(view.system, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.result;
    }
}

// A queued state starts nothing, because a queued user has nothing to send. For a mic state the
// sender starts on the message's port and its audio follows the closed microphone switch, here
// off.
TEST_F(MicsFixture, TheLocalSendAddressStartsTheSenderUnlessQueued)
{
    TLocalSendAddress m;
    m.SetMicState(micstate::kQueue);
    m.SetMediaPort(6000);
    Receive(m);
    EXPECT_TRUE(media.calls.empty());
    m.SetMicState(micstate::kPublic);
    media.micClosed = true;
    Receive(m);
    EXPECT_EQ(media.calls, (std::vector<std::string>{"SenderStart 6000", "SenderAudio 0"}));
}

// The first LeaveMic sends one TLeaveMic and clears the panel index to -1. The second finds no mic
// and only shows the line.
TEST_F(MicsFixture, LeavingTheMicSendsOnceAndThenSaysThereIsNoMic)
{
    session.Mics().SetMyMic(micstate::kPublic, 1);
    session.Mics().OnMicKind(0);
    session.Mics().LeaveMic();
    Pump();
    EXPECT_EQ(SentAs<TLeaveMic>().size(), 1u);
    EXPECT_EQ(session.Mics().MyPanelIndex(), -1);
    EXPECT_EQ(view.system, std::vector<std::string>{"2/0 你没有上麦！"});
}

// --- Users getting and leaving mics ---

TEST_F(MicsFixture, TheLocalUserGettingPanelOneOfThreeShowsHisOwnStreamThere)
{
    // The local user's own stream starts on panel 1, then sender audio, monitoring and the panel
    // switches follow, in that order. The mic-state line reads as user, then actor, then new state
    // after old state.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    EXPECT_EQ(media.calls, (std::vector<std::string>{"StartAV pub1 10001 own 7000", "SenderAudio 1", "Monitor pub1",
                                                     "AVOn pub1 1", "AudioOn pub1 1"}));
    EXPECT_EQ(session.Mics().MyPanelIndex(), 1);
    EXPECT_EQ(session.LocalUser().MicState(), micstate::kPublic);
    EXPECT_EQ(StateOf(kMe), micstate::kPublic);
    EXPECT_EQ(view.micStates, std::vector<std::string>{"10001>10001 1<-0"});
}

TEST_F(MicsFixture, AnotherUserOnAPublicMicIsReceivedAndReplacesWhoeverWasThere)
{
    // Bob already fills panel 2, so Anna's stream first clears it. Because the local user is
    // muted, the received audio is switched off.
    media.pub[2] = kBob;
    media.muted = true;
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 2));
    EXPECT_EQ(media.calls, (std::vector<std::string>{"ClearAV pub2", "StartAV pub2 20001 recv 7000", "AVOn pub2 1",
                                                     "AudioOn pub2 0"}));
    EXPECT_EQ(session.LocalUser().MicState(), 0);
}

TEST_F(MicsFixture, APanelIndexOutsideThePublicPanelsIsRefusedAndLeavesTheRecord)
{
    // Both 3 (one past the last of three panels) and -1 are refused: no media call is made and
    // Anna's mic state stays 0.
    for (const int16_t panel : {int16_t(3), int16_t(-1)}) {
        view.system.clear();
        media.calls.clear();
        Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, panel));
        EXPECT_EQ(view.system, std::vector<std::string>{"2/1 获得麦号失败，上麦失败！"}) << panel;
        EXPECT_TRUE(media.calls.empty()) << panel;
        EXPECT_EQ(StateOf(kAnna), 0) << panel;
    }
}

// No media view is attached, so the room has no panels and even panel 0 is refused with the
// failure line.
TEST(RoomMics, ARoomWithoutPanelsRefusesEveryPublicMic)
{
    RoomClient c(MeWith(AllMicRights()));
    c.Send(TUserListPage({User(kAnna, "安娜")}));
    c.Tick();
    c.Send(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    c.Tick();
    EXPECT_EQ(c.view.system.back(), "2/1 获得麦号失败，上麦失败！");
}

// Queued users have panel -1 and only enter and leave the mic order list. Leaving the room also
// takes a queued user out of the list.
TEST_F(MicsFixture, QueuedUsersJoinTheMicOrderAndLeaveItWithoutTouchingPanels)
{
    Receive(GotMic(kAnna, kAnna, 0, micstate::kQueue, -1));
    Receive(GotMic(kBob, kBob, 0, micstate::kQueue, -1));
    EXPECT_EQ(order.rows, (std::vector<int32_t>{kAnna, kBob}));
    Receive(LeftMic(kAnna, kAnna, -1, 11));
    EXPECT_EQ(order.rows, std::vector<int32_t>{kBob});
    EXPECT_EQ(StateOf(kAnna), 0);
    TUserLeft left;
    left.SetUserNumber(kBob);
    Receive(left);
    EXPECT_TRUE(order.rows.empty());
    EXPECT_TRUE(media.calls.empty());
}

TEST_F(MicsFixture, LeavingTheQueueByHimselfOrBeingMovedDrawsTheLocalUsersAttention)
{
    // Anna moving from the queue to a mic by herself, and another user putting the local user on a
    // mic, each draw attention once. Bob put up by Anna draws none.
    const int before = view.attention;
    Receive(GotMic(kAnna, kAnna, micstate::kQueue, micstate::kPublic, 0)); // left the queue himself
    Receive(GotMic(kMe, kAnna, 0, micstate::kPublic, 1));                  // someone else acted on me
    Receive(GotMic(kBob, kAnna, 0, micstate::kPublic, 2));                 // nothing of mine
    EXPECT_EQ(view.attention - before, 2);
}

TEST_F(MicsFixture, TheLocalUserOnHisOwnPrivateMicGetsAPrivatePanelFromTheSender)
{
    // The local user's private mic creates a private panel keyed by his own number and stacked at
    // k0, in mode 2, and shows his own stream there.
    Receive(GotMic(kMe, kMe, 0, micstate::kPrivateFriends, -1));
    EXPECT_EQ(media.calls,
              (std::vector<std::string>{"Create pri10001 k0", "Mode pri10001 2", "StartAV pri10001 10001 own 7000",
                                        "SenderAudio 1", "Monitor pri10001", "AVOn pri10001 1", "AudioOn pri10001 1"}));
    EXPECT_EQ(session.LocalUser().MicState(), micstate::kPrivateFriends);
    media.calls.clear();
    // Another user's private mic is his own business: the local mic state stays.
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPrivateAnyone, -1));
    EXPECT_TRUE(media.calls.empty());
    EXPECT_EQ(session.LocalUser().MicState(), micstate::kPrivateFriends);
}

TEST_F(MicsFixture, AWatchedPrivateMicTurningPaidWarnsTheViewer)
{
    // A granted connection makes the local user a viewer of Anna's private mic, which is why her
    // change to a paid mic warns him.
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    granted.SetMicOwner(kAnna);
    Receive(granted);
    view.system.clear();
    Receive(GotMic(kAnna, kAnna, micstate::kPrivateAnyone, micstate::kPrivatePaid, -1));
    EXPECT_EQ(view.system, std::vector<std::string>{"0/0 用户安娜(20001) 转为收费私麦15秒之后开始收费！"});
}

TEST_F(MicsFixture, EveryReasonForLeavingAMicHasItsLine)
{
    struct Case {
        int16_t reason;
        int32_t actor;
        const char* line;
    };
    // Actor -3 is shown as 系统, and -2 with reason 3 gets the relogin wording. The local user as
    // actor is shown as 你. An unknown reason such as 99 falls back to the plain success line, and
    // reason 13 is written with no space after the number.
    const Case cases[] = {
        {1, kAnna, "安娜(20001) 因上麦时间到下麦"},
        {2, kAnna, "安娜(20001) 因网络通讯差下麦"},
        {3, kBob, "安娜(20001) 被 鲍勃(20002) 强制下麦"},
        {3, kMe, "安娜(20001) 被 你 强制下麦"},
        {4, kBob, "安娜(20001) 因 鲍勃(20002) 上麦而下麦"},
        {5, kAnna, "安娜(20001) 因为上排麦而下公麦"},
        {6, kAnna, "安娜(20001) 因为上排麦而下私麦"},
        {7, -3, "安娜(20001) 被 系统 强制下私麦，邀请上公麦"},
        {8, kAnna, "安娜(20001) 因为上公麦而下私麦"},
        {9, kAnna, "安娜(20001) 因为上私麦而下公麦"},
        {10, kAnna, "安娜(20001) 因为上私麦而下排麦"},
        {11, kAnna, "安娜(20001) 因为上公麦而下排麦"},
        {12, kBob, "安娜(20001) 被 鲍勃(20002) 由排麦抱上公麦"},
        {13, -3, "安娜(20001)因为公麦被关闭而强制下麦"},
        {3, -2, "安娜(20001) 因重新登陆房间 被 系统 强制下麦"},
        {3, kAnna, "安娜(20001) 被 安娜(20001) 强制下麦"},
        {99, kAnna, "安娜(20001) 下麦成功"},
    };
    for (const Case& c : cases) {
        view.system.clear();
        Receive(LeftMic(kAnna, c.actor, -1, c.reason));
        EXPECT_EQ(view.system, std::vector<std::string>{std::string("0/1 ") + c.line}) << c.reason;
    }
}

TEST_F(MicsFixture, APublicMicClosedByTheSystemClearsItsPanel)
{
    // Anna is put on panel 2 first so there is a stream for the close to clear.
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 2));
    media.calls.clear();
    view.system.clear();
    // The system closing the public mic clears its panel and resets Anna's state, besides showing
    // the line.
    Receive(LeftMic(kAnna, -3, 2, 13));
    EXPECT_EQ(view.system, std::vector<std::string>{"0/1 安娜(20001)因为公麦被关闭而强制下麦"});
    EXPECT_EQ(media.calls, std::vector<std::string>{"ClearAV pub2"});
    EXPECT_EQ(StateOf(kAnna), 0);
}

TEST_F(MicsFixture, TheLocalUserLeavingHisPublicMicStopsTheSenderAndIsToldAboutIt)
{
    // The local user on panel 0; running is set by hand because the fake only starts the sender
    // through TLocalSendAddress.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 0));
    media.running = true;
    media.calls.clear();
    const int before = view.attention;
    // Being taken down by Anna stops monitoring and the sender before clearing the panel, resets
    // the panel index and draws attention once.
    Receive(LeftMic(kMe, kAnna, 0, 3));
    EXPECT_EQ(media.calls, (std::vector<std::string>{"Unmonitor pub0", "SenderStop", "ClearAV pub0"}));
    EXPECT_EQ(session.Mics().MyPanelIndex(), -1);
    EXPECT_EQ(view.attention - before, 1);
    EXPECT_EQ(view.system.back(), "0/1 你 被 安娜(20001) 强制下麦");
}

TEST_F(MicsFixture, PanelIndexesFromTheServerOutsideThePanelsAreIgnored)
{
    // A mode for panel 3, an address entry for panel 5 and a left mic on panel 7 all make no media
    // call. The address still records Anna's public mic state.
    TPanelMode mode;
    mode.SetPanelIndex(3);
    Receive(mode);
    TMicEntry entry;
    entry.SetUserNumber(kAnna);
    entry.SetPanelIndex(5);
    entry.SetMicState(micstate::kPublic);
    TMicAddress address;
    address.SetEntry(entry);
    Receive(address);
    EXPECT_TRUE(media.calls.empty());
    EXPECT_EQ(StateOf(kAnna), micstate::kPublic);
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    media.calls.clear();
    Receive(LeftMic(kAnna, kAnna, 7, 2));
    EXPECT_TRUE(media.calls.empty());
    // Inside the range the same messages reach the panels; the address entry has no port set, so
    // the stream starts on port 0.
    mode.SetPanelIndex(1);
    mode.SetModeFlag(true);
    Receive(mode);
    entry.SetPanelIndex(2);
    address.SetEntry(entry);
    Receive(address);
    EXPECT_EQ(media.calls, (std::vector<std::string>{"Mode pub1 0", "StartAV pub2 20001 recv 0"}));
}

// --- The mic queue ---

TEST_F(MicsFixture, TheQueueIsReplacedWholeInTheServersOrder)
{
    // The server's queue replaces the whole list: Carl, queued before, is dropped, and 99999, not
    // present in the room, is skipped.
    Receive(GotMic(kCarl, kCarl, 0, micstate::kQueue, -1));
    Receive(TMicQueue({kBob, 99999, kAnna}));
    EXPECT_EQ(order.rows, (std::vector<int32_t>{kBob, kAnna}));
    Receive(TMicQueueList({kAnna, kBob}));
    EXPECT_EQ(order.rows, (std::vector<int32_t>{kAnna, kBob}));
}

TEST_F(MicsFixture, QueueMovesAreSentOnlyWhenTheyMoveSomething)
{
    // A move that cannot change a row is not sent: down or to the end from the last row, up or to
    // the top from the first. Every other case sends the row index and the direction.
    Receive(TMicQueue({kAnna, kBob, kCarl}));
    struct Case {
        int row;
        TMoveDirec move;
        bool sent;
    };
    const Case cases[] = {
        {2, MoveDown, false}, {2, LastDown, false}, {0, FirstUP, false}, {0, MoveUP, false},
        {1, MoveDown, true},  {1, FirstUP, true},   {2, MoveUP, true},   {0, LastDown, true},
    };
    for (const Case& c : cases) {
        atServer.clear();
        session.Mics().MoveInMicQueue(order.rows[static_cast<size_t>(c.row)], c.row, c.move);
        Pump();
        const auto sent = SentAs<TMoveInMicQueue>();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.row << "/" << c.move;
        if (c.sent) {
            EXPECT_EQ(sent[0].QueueIndex(), static_cast<uint32_t>(c.row));
            EXPECT_EQ(sent[0].Move(), c.move);
        }
    }
}

TEST_F(MicsFixture, AQueueOfOneIsNeverMoved)
{
    // With one user every move changes nothing, so none is sent.
    Receive(TMicQueue({kAnna}));
    session.Mics().MoveInMicQueue(kAnna, 0, MoveDown);
    Pump();
    EXPECT_TRUE(SentAs<TMoveInMicQueue>().empty());
}

TEST(RoomMics, QueueMovesAndTheirRefusalNeedTheQueueRight)
{
    // Without the queue right the move is refused locally with the same line the server's refusal
    // result 1 shows.
    MicsClient c(MeWith(TRoomRights()));
    c.Receive(TMicQueue({kAnna, kBob}));
    c.session.Mics().MoveInMicQueue(kAnna, 0, MoveDown);
    TMicQueueResult refused;
    refused.SetResult(1);
    c.Receive(refused);
    EXPECT_TRUE(c.SentAs<TMoveInMicQueue>().empty());
    EXPECT_EQ(c.view.system,
              (std::vector<std::string>{"1/0 权限不够，调整麦序失败！", "1/0 权限不够，调整麦序失败！"}));
}

TEST_F(MicsFixture, AMovedQueueUserMovesInTheListWithTheActorsLine)
{
    // FirstUP puts Carl first, and LastDown from the local user puts him back last. Another user's
    // move names that user, while the local user's own move gets the shorter line.
    Receive(TMicQueue({kAnna, kBob, kCarl}));
    TMicQueueMoved moved;
    moved.SetActingUser(kBob);
    moved.SetMovedUser(kCarl);
    moved.SetNewPosition(FirstUP);
    Receive(moved);
    EXPECT_EQ(order.rows, (std::vector<int32_t>{kCarl, kAnna, kBob}));
    moved.SetActingUser(kMe);
    moved.SetNewPosition(LastDown);
    Receive(moved);
    EXPECT_EQ(order.rows, (std::vector<int32_t>{kAnna, kBob, kCarl}));
    EXPECT_EQ(view.system, (std::vector<std::string>{"2/1 用户鲍勃(20002)调整麦序成功！", "2/0 调整麦序成功！"}));
}

// --- Holding up and down, mic time ---

TEST_F(MicsFixture, UsersOnAMicAreTakenDownAndOthersHeldUp)
{
    // Anna is on a public mic and is taken down. Bob in the queue, Carl with no mic and the absent
    // 55555 are held up, and the local user himself gets neither message.
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    Receive(GotMic(kBob, kBob, 0, micstate::kQueue, -1));
    atServer.clear();
    for (const int32_t n : {kAnna, kBob, kCarl, 55555, kMe})
        session.Mics().HoldMic(n);
    Pump();
    const auto down = SentAs<TTakeDown>();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].User(), static_cast<uint32_t>(kAnna));
    std::vector<uint32_t> up;
    for (const auto& m : SentAs<THoldUp>())
        up.push_back(m.User());
    EXPECT_EQ(up, (std::vector<uint32_t>{kBob, kCarl, 55555}));
}

TEST(RoomMics, HoldingNeedsTheHoldLevels)
{
    // The hold levels allow only level 0, and the local user is level 1, so holding is refused
    // before anything is sent.
    TRoomRights rights;
    TLevelSet onlyZero;
    onlyZero.Insert(0);
    rights.SetMicHoldLevels(onlyZero);
    MicsClient c(MeWith(rights));
    c.session.Mics().HoldMic(kAnna);
    c.Pump();
    EXPECT_TRUE(c.SentAs<THoldUp>().empty());
    EXPECT_EQ(c.view.system, std::vector<std::string>{"1/0 您的权限不够！"});
}

TEST_F(MicsFixture, HoldResultsShowTheirLines)
{
    struct Case {
        bool up;
        int32_t result;
        const char* line;
    };
    // Take-down result 0 reports success, while hold-up result 0 shows nothing; the other results
    // have their own lines.
    const Case cases[] = {
        {false, 0, "2/0 成功抱用户下麦"},
        {false, 1, "1/0 抱用户下麦失败,只能操作比自己等级低的用户"},
        {true, 1, "1/0 抱用户上麦操作失败,只能操作比自己等级低的用户"},
        {true, 3, "2/0 麦序已满，请先将麦上用户抱下或有空麦时再抱用户上麦"},
        {true, 4, "2/0 被抱用户不存在"},
        {true, 5, "2/0 被抱用户已经在公麦"},
        {true, 6, "2/0 被抱用户已经在私麦"},
        {true, -2, "2/0 不能抱游客上麦"},
        {true, 0, nullptr},
    };
    for (const Case& c : cases) {
        view.system.clear();
        if (c.up) {
            THoldUpResult m;
            m.SetResult(c.result);
            Receive(m);
        } else {
            TTakeDownResult m;
            m.SetResult(c.result);
            Receive(m);
        }
        EXPECT_EQ(view.system, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.result;
    }
}

TEST_F(MicsFixture, TakingAUserOffAPrivateMicNamesThePartiesFromTheLocalUsersSide)
{
    struct Case {
        int32_t actor, user, result;
        const char* line;
    };
    // The wording depends on whether the local user was taken off or did the taking. Result 3 is
    // shown only to the local user as actor; for another actor it shows nothing.
    const Case cases[] = {
        {kAnna, kMe, 0, "2/0 你被 安娜(20001) 抱下私麦!"},
        {kMe, kAnna, 0, "2/0 用户 安娜(20001) 被你抱下私麦!"},
        {kBob, kAnna, 0, "2/1 用户 安娜(20001) 被用户 鲍勃(20002) 抱下私麦!"},
        {kMe, kAnna, 3, "1/1 被操作用户上的不是私麦,取消私麦操作失败"},
        {kBob, kAnna, 3, nullptr},
    };
    for (const Case& c : cases) {
        view.system.clear();
        TTakenOffPrivateMic m;
        m.SetActingUser(static_cast<uint32_t>(c.actor));
        m.SetUserNumber(static_cast<uint32_t>(c.user));
        m.SetResult(c.result);
        Receive(m);
        EXPECT_EQ(view.system, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.line;
    }
}

TEST_F(MicsFixture, TheLocalUserTakenOffHisPrivateMicLosesItsPanelAndState)
{
    // After the local user's private mic is taken off, the sender stops before his private panel
    // is cleared and freed, and both the local record and the user list drop his mic state.
    Receive(GotMic(kMe, kMe, 0, micstate::kPrivateAnyone, -1));
    media.running = true;
    media.calls.clear();
    TTakenOffPrivateMic m;
    m.SetActingUser(kAnna);
    m.SetUserNumber(kMe);
    Receive(m);
    EXPECT_EQ(media.calls,
              (std::vector<std::string>{"Unmonitor pri10001", "SenderStop", "ClearAV pri10001", "Free pri10001"}));
    EXPECT_EQ(session.LocalUser().MicState(), 0);
    EXPECT_EQ(StateOf(kMe), 0);
}

TEST_F(MicsFixture, MicTimeIsAddedOnlyToPresentUsersOnAFreeMic)
{
    // Anna's entry has kFixedMicTime and is refused as a fixed mic, and the absent 55555 is
    // refused as not in the room. Only Bob, allowed 60000 ms, gets a request; the local user's
    // call sends nothing and shows no line.
    TMicEntry fixed, free;
    fixed.SetUserNumber(kAnna);
    fixed.SetMicState(micstate::kPublic);
    fixed.SetMicTimeAllowed(TRoomMics::kFixedMicTime);
    free = fixed;
    free.SetUserNumber(kBob);
    free.SetMicTimeAllowed(60000);
    Receive(TMicPositions({fixed, free}));
    for (const int32_t n : {kAnna, 55555, kBob, kMe})
        session.Mics().AddMicTime(n);
    Pump();
    const auto sent = SentAs<TAddMicTime>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].User(), static_cast<uint32_t>(kBob));
    EXPECT_EQ(view.system,
              (std::vector<std::string>{"1/0 此麦是非自由麦，添加麦时操作失败", "1/0 用户不在房间,操作失败！"}));
}

TEST_F(MicsFixture, AddedMicTimeNamesBothUsersFromTheMessage)
{
    // The line names the holder as 安娜(20001), not the raw nickname from the message with its
    // markup and line break.
    TMicTimeAdded m;
    m.SetActingUser(kMe);
    m.SetHolder(kAnna);
    m.SetHolderNickname("<安娜>\r\n二");
    Receive(m);
    TAddMicTimeResult result;
    result.SetResult(3);
    Receive(result);
    EXPECT_EQ(view.system, (std::vector<std::string>{"0/1 你 给 安娜(20001) 增加5分钟麦时",
                                                     "2/0 被操作用户不在公麦上，操作失败！"}));
}

TEST_F(MicsFixture, TheMicTimeLeftCountsDownAtMostEvery200ms)
{
    // Allows 3 minutes 5 seconds. After 2000 ms of clock, the first report must be at least 200 ms
    // lower and still read 3 minutes 4 seconds.
    TUserGotMic m = GotMic(kAnna, kAnna, 0, micstate::kPublic, 0);
    m.SetMicTimeAllowed(3 * 60000 + 5000);
    Receive(m);
    media.micTimes.clear();
    clock.Advance(2000);
    ASSERT_FALSE(media.micTimes.empty());
    const int32_t first = media.micTimes[0].second;
    EXPECT_LE(first, 3 * 60000 + 4800);
    EXPECT_EQ(first / 60000, 3); // the panel shows 3:4
    EXPECT_EQ(first % 60000 / 1000, 4);
    // Reports come at least kMicTimeUpdate apart, and each drops by exactly the ticks elapsed
    // since the one before.
    for (size_t i = 1; i < media.micTimes.size(); ++i) {
        EXPECT_GE(TickDiff(media.micTimes[i].first, media.micTimes[i - 1].first), TRoomMics::kMicTimeUpdate);
        EXPECT_EQ(media.micTimes[i - 1].second - media.micTimes[i].second,
                  static_cast<int32_t>(TickDiff(media.micTimes[i].first, media.micTimes[i - 1].first)));
    }
    // Used time starts at 0 here, so it equals the allowance minus the last time left shown.
    EXPECT_EQ(session.Users().PresentUser(kAnna)->MicTimeUsed(), 3 * 60000 + 5000 - media.micTimes.back().second);
}

TEST_F(MicsFixture, MicTimesAtTheEdgesOfTheirRangeNeverOverflow)
{
    // Used time near INT32_MAX and an allowance near INT32_MIN: after 1000 ms the used time clamps
    // at the maximum and the time left at the minimum, neither wrapping.
    TUserGotMic m = GotMic(kAnna, kAnna, 0, micstate::kPublic, 0);
    m.SetMicTimeUsed(std::numeric_limits<int32_t>::max() - 100);
    m.SetMicTimeAllowed(std::numeric_limits<int32_t>::min() + 1);
    Receive(m);
    media.micTimes.clear();
    clock.Advance(1000);
    ASSERT_FALSE(media.micTimes.empty());
    EXPECT_EQ(session.Users().PresentUser(kAnna)->MicTimeUsed(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(media.micTimes.back().second, std::numeric_limits<int32_t>::min());
}

TEST_F(MicsFixture, MicsWithoutALimitShowNoTime)
{
    // An allowance of 0 or of -1 means no limit, and no countdown is shown.
    for (const int32_t allowed : {0, -1}) {
        TUserGotMic m = GotMic(kAnna, kAnna, 0, micstate::kPublic, 0);
        m.SetMicTimeAllowed(allowed);
        Receive(m);
        media.micTimes.clear();
        clock.Advance(1000);
        EXPECT_TRUE(media.micTimes.empty()) << allowed;
    }
}

TEST_F(MicsFixture, AClosedVideoIsAnnouncedWithTheCleanedNickname)
{
    // The angle brackets, the line break and the text after it are removed, so the nickname
    // becomes b安娜/b. The local user's own closed video shows no line.
    TVideoClosed m;
    m.SetUserNumber(kAnna);
    m.SetNickname("<b>安娜</b>\r\n第二行");
    Receive(m);
    m.SetUserNumber(kMe);
    Receive(m);
    EXPECT_EQ(view.system, std::vector<std::string>{"2/1 用户b安娜/b(20001)关闭了视频"});
}

// --- Switches and panel events ---

TEST_F(MicsFixture, TheMicrophoneSwitchReachesTheSenderAndTheOwnPanels)
{
    // The microphone switch affects only the sender and the local user's own panel 1. The mute
    // switch turns off audio on every occupied panel, panel 0 before panel 1.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    media.calls.clear();
    media.micClosed = true;
    session.Mics().OnMicSwitch();
    EXPECT_EQ(media.calls, (std::vector<std::string>{"SenderAudio 0", "AudioOn pub1 0"}));
    media.calls.clear();
    media.muted = true;
    session.Mics().OnMuteSwitch();
    EXPECT_EQ(media.calls, (std::vector<std::string>{"AudioOn pub0 0", "AudioOn pub1 0"}));
}

TEST_F(MicsFixture, OnlyTheOwnPanelTurnsTheSendersAudioAndVideo)
{
    // Panel 0 is Anna's and gives no call. On the own panel 1, turning AV off stops video and
    // audio, turning it on starts both, and the audio switches touch only sender audio.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    media.calls.clear();
    auto& mics = session.Mics();
    for (const int p : {0, 1}) {
        mics.OnTurnOffAV(TMediaPanel::Public(p));
        mics.OnTurnOnAV(TMediaPanel::Public(p));
        mics.OnTurnOffAudio(TMediaPanel::Public(p));
        mics.OnTurnOnAudio(TMediaPanel::Public(p));
    }
    EXPECT_EQ(media.calls, (std::vector<std::string>{"SenderVideo 0", "SenderAudio 0", "SenderVideo 1", "SenderAudio 1",
                                                     "SenderAudio 0", "SenderAudio 1"}));
}

TEST_F(MicsFixture, PanelMenusActOnAnotherUserOnly)
{
    // Panel 0 holds Anna and acts; the own panel 1 and the empty panel 2 do nothing, so one chat
    // target, one gift receiver and one information request result.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    media.calls.clear();
    atServer.clear();
    for (const int p : {0, 1, 2}) {
        session.Mics().OnChatWith(TMediaPanel::Public(p));
        session.Mics().OnGiveMenu(TMediaPanel::Public(p));
        session.Mics().OnUserInfo(TMediaPanel::Public(p));
    }
    Pump();
    EXPECT_EQ(view.targets, std::vector<int32_t>{kAnna});
    EXPECT_EQ(media.calls, std::vector<std::string>{"GiftReceiver 20001"});
    const auto asked = SentAs<TUserInformationRequest>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].User(), static_cast<uint32_t>(kAnna));
}

// --- Private mics and one-to-one connections ---

TEST(RoomMics, ConnectingToAPrivateMicFollowsTheOwnersMicState)
{
    // The outcome follows the owner's mic state. A confirm-mode mic is refused at levels 15 and 16
    // and allowed at level 5. Every outcome shows exactly one line, and only the allowed ones send
    // a request.
    struct Case {
        const char* name;
        uint8_t state;
        uint8_t myLevel;
        bool sent;
        const char* line;
    };
    const Case cases[] = {
        {"friends only", micstate::kPrivateFriends, 1, true, "请求单连操作成功，等待连接中。。。"},
        {"anyone", micstate::kPrivateAnyone, 15, true, "请求单连操作成功，等待连接中。。。"},
        {"paid", micstate::kPrivatePaid, 16, true, "请求单连操作成功，等待连接中。。。"},
        {"confirm, member", micstate::kPrivateConfirm, 15, false, "您是注册用户，不能连接需确认可连接的麦！"},
        {"confirm, guest", micstate::kPrivateConfirm, 16, false, "您是注册用户，不能连接需确认可连接的麦！"},
        {"confirm, VIP", micstate::kPrivateConfirm, 5, true, "请求单连操作成功，等待连接中。。。"},
        {"no mic", micstate::kNone, 1, false, "该用户没有上麦，不能连接！"},
        {"public", micstate::kPublic, 1, false, "该用户已经上了公麦！"},
        {"queued", micstate::kQueue, 1, false, "该用户已经在排麦, 不能连接！"},
    };
    for (const Case& c : cases) {
        MicsClient client(MeWith(AllMicRights(), c.myLevel), {}, {User(kMe, "小明"), User(kAnna, "安娜", c.state)});
        client.session.Mics().ConnectPrivateMic(kAnna);
        client.Pump();
        const auto sent = client.SentAs<TOneToOneRequest>();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.name;
        if (c.sent) {
            EXPECT_EQ(sent[0].User(), static_cast<uint32_t>(kAnna));
        }
        EXPECT_EQ(client.view.system, std::vector<std::string>{std::string("2/0 ") + c.line}) << c.name;
    }
}

TEST(RoomMics, ConnectingNeedsTheConnectRight)
{
    // The rights grant no connection, so the request is refused locally even though Anna's mic
    // accepts anyone.
    MicsClient c(MeWith(TRoomRights()), {}, {User(kMe, "小明"), User(kAnna, "安娜", micstate::kPrivateAnyone)});
    c.session.Mics().ConnectPrivateMic(kAnna);
    c.Pump();
    EXPECT_TRUE(c.SentAs<TOneToOneRequest>().empty());
    EXPECT_EQ(c.view.system, std::vector<std::string>{"2/0 您的权限不够,连接失败！"});
}

TEST_F(MicsFixture, AGrantedConnectionOpensOnePrivatePanelPerOwnerStackedByCount)
{
    // Anna gets the first private panel at k0 and Bob the next at k1. A second grant for Anna only
    // reports that her mic is already open, and the absent 55555 gets no panel and no line. The
    // audio switch comes before the stream starts.
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    granted.SetMediaPort(9000);
    for (const int32_t owner : {kAnna, kBob, kAnna, 55555}) {
        granted.SetMicOwner(static_cast<uint32_t>(owner));
        Receive(granted);
    }
    EXPECT_EQ(media.calls,
              (std::vector<std::string>{"Create pri20001 k0", "Mode pri20001 2", "AudioOn pri20001 1",
                                        "StartAV pri20001 20001 recv 9000", "Create pri20002 k1", "Mode pri20002 2",
                                        "AudioOn pri20002 1", "StartAV pri20002 20002 recv 9000"}));
    EXPECT_EQ(view.system,
              (std::vector<std::string>{"2/0 单连视频成功！", "2/0 单连视频成功！", "2/0 你已经打开了该用户的私麦！"}));
    // Asking again for an owner whose panel is open is refused locally with the same line, without
    // a request.
    session.Mics().ConnectPrivateMic(kAnna);
    EXPECT_EQ(view.system.back(), "2/0 你已经打开了该用户的私麦！");
}

TEST_F(MicsFixture, ClosingAWatchedPrivatePanelStopsWatching)
{
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    granted.SetMicOwner(kAnna);
    Receive(granted);
    media.calls.clear();
    atServer.clear();
    // Closing a watched owner's panel sends a stop for that owner and frees the panel, which
    // leaves no private panels.
    session.Mics().OnClosePanel(TMediaPanel::Private(kAnna));
    Pump();
    const auto sent = SentAs<TStopWatchingPrivateMic>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].MicOwner(), static_cast<uint32_t>(kAnna));
    EXPECT_EQ(media.calls, std::vector<std::string>{"Free pri20001"});
    EXPECT_TRUE(session.Mics().PrivatePanels().empty());
}

TEST_F(MicsFixture, ClosingTheOwnPrivatePanelLeavesTheMic)
{
    Receive(GotMic(kMe, kMe, 0, micstate::kPrivateAnyone, -1));
    media.running = true;
    media.calls.clear();
    // Closing the local user's own private panel stops the sender, frees the panel and sends a
    // leave-mic message, which resets his mic state.
    session.Mics().OnClosePanel(TMediaPanel::Private(kMe));
    Pump();
    EXPECT_EQ(media.calls, (std::vector<std::string>{"Unmonitor pri10001", "SenderStop", "Free pri10001"}));
    EXPECT_EQ(SentAs<TLeaveMic>().size(), 1u);
    EXPECT_EQ(session.LocalUser().MicState(), 0);
}

TEST(RoomMics, AConfirmModeRequestIsAnsweredThroughTheDialog)
{
    // A fresh client per answer, because an accepted viewer would otherwise carry over to the next
    // case.
    for (const bool accept : {true, false}) {
        MicsClient c;
        c.Receive(GotMic(kMe, kMe, 0, micstate::kPrivateConfirm, -1));
        TOneToOneRequested request;
        request.SetRequestingUser(kAnna);
        request.SetNeedsConfirmation(true);
        c.Receive(request);
        ASSERT_EQ(c.media.connectionAsks, std::vector<int32_t>{kAnna});
        // A confirm-mode request adds no viewer until the dialog is answered.
        EXPECT_TRUE(c.session.Mics().Viewers().empty()) << "not before the answer";
        // The stored answer sends TOneToOneAnswer, and only acceptance adds the requester as a
        // viewer.
        c.media.answerConnection(accept);
        c.Pump();
        const auto sent = c.SentAs<TOneToOneAnswer>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].RequestingUser(), static_cast<uint32_t>(kAnna));
        EXPECT_EQ(sent[0].Accept(), accept);
        EXPECT_EQ(c.session.Mics().Viewers().size(), accept ? 1u : 0u);
    }
}

TEST_F(MicsFixture, ARequesterWhoLeftBeforeTheAnswerIsNoViewer)
{
    // Anna leaves between the request and the answer, so accepting afterwards adds no viewer.
    Receive(GotMic(kMe, kMe, 0, micstate::kPrivateConfirm, -1));
    TOneToOneRequested request;
    request.SetRequestingUser(kAnna);
    request.SetNeedsConfirmation(true);
    Receive(request);
    TUserLeft left;
    left.SetUserNumber(kAnna);
    Receive(left);
    media.answerConnection(true);
    EXPECT_TRUE(session.Mics().Viewers().empty());
}

TEST_F(MicsFixture, ViewersArePresentUsersListedOnceAndGoWhenTheyLeave)
{
    // Anyone-mode requests are accepted without a dialog. A repeated Anna and the absent 55555 add
    // no viewer, which leaves two.
    Receive(GotMic(kMe, kMe, 0, micstate::kPrivateAnyone, -1));
    TOneToOneRequested request;
    for (const int32_t n : {kAnna, kBob, kAnna, 55555}) {
        request.SetRequestingUser(static_cast<uint32_t>(n));
        Receive(request);
    }
    EXPECT_TRUE(media.connectionAsks.empty());
    session.Mics().OnMyPrivateMic();
    ASSERT_EQ(media.shownViewers.size(), 2u);
    EXPECT_EQ(media.shownViewers[1].Nickname, "鲍勃");
    // The ban callback from the viewer list sends one ban message for Bob.
    media.banViewer(kBob);
    Pump();
    ASSERT_EQ(SentAs<TBanPrivateMicViewer>().size(), 1u);
    EXPECT_EQ(SentAs<TBanPrivateMicViewer>()[0].Viewer(), static_cast<uint32_t>(kBob));
    // Result 1 is a refused ban: the line names Bob and both viewers stay.
    TViewerBanAnswer refused;
    refused.SetResult(1);
    refused.SetViewer(kBob);
    refused.SetViewerNickname("鲍勃");
    Receive(refused);
    EXPECT_EQ(view.system.back(), "0/0 【系统】：您不能禁止用户 鲍勃(20002) 观看您的私麦");
    EXPECT_EQ(session.Mics().Viewers().size(), 2u);
    // Anna leaving removes her as a viewer, and a ban answer with its result left unset removes
    // Bob.
    TUserLeft left;
    left.SetUserNumber(kAnna);
    Receive(left);
    TViewerBanAnswer banned;
    banned.SetViewer(kBob);
    Receive(banned);
    EXPECT_TRUE(session.Mics().Viewers().empty());
}

TEST_F(MicsFixture, MyPrivateMicNeedsAPrivateMic)
{
    // Without a private mic the viewer list is not shown, only the line.
    session.Mics().OnMyPrivateMic();
    EXPECT_EQ(view.system, std::vector<std::string>{"2/0 你没有上私麦！"});
}

TEST_F(MicsFixture, OneToOneAnswersAndRefusalsShowTheirLines)
{
    // Acceptance and refusal each show a line naming the answering user. Of the three refusal
    // reasons, only two produce a line.
    TOneToOneAnswered answered;
    answered.SetRequester(kMe);
    answered.SetAnsweringUser(kAnna);
    answered.SetAccepted(true);
    Receive(answered);
    answered.SetAccepted(false);
    Receive(answered);
    TOneToOneRefused refused;
    for (const int32_t reason : {1, 2, 3}) {
        refused.SetReason(reason);
        Receive(refused);
    }
    EXPECT_EQ(view.system, (std::vector<std::string>{"2/0 用户安娜(20001)同意你的单连视频请求",
                                                     "2/0 用户安娜(20001)拒绝你的单连视频请求",
                                                     "2/0 被请求用户已不再线，单连请求操作失败",
                                                     "2/0 请求对方好友私麦操作失败，请确认自己是否是对方好友"}));
}

TEST_F(MicsFixture, EndedOrBannedWatchingClosesTheOwnersPanel)
{
    // A paid mic ending for lack of coins closes Anna's panel, and a ban closes Bob's, which
    // leaves no private panels.
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    for (const int32_t owner : {kAnna, kBob}) {
        granted.SetMicOwner(static_cast<uint32_t>(owner));
        Receive(granted);
    }
    view.system.clear();
    TPaidMicEnded ended;
    ended.SetViewer(kMe);
    ended.SetMicOwner(kAnna);
    ended.SetOwnerNickname("安娜");
    Receive(ended);
    TBannedFromPrivateMic banned;
    banned.SetBannedUser(kMe);
    banned.SetMicOwner(kBob);
    Receive(banned);
    EXPECT_TRUE(session.Mics().PrivatePanels().empty());
    EXPECT_EQ(view.system, (std::vector<std::string>{"2/0 用户因虚拟币不够而无法继续观看安娜(20001)的收费私麦",
                                                     "2/0 用户 鲍勃(20002) 禁止你观看他(她)的私麦"}));
}

TEST_F(MicsFixture, AUserLeavingOrKickedLosesHisPanels)
{
    // Anna leaving clears and frees her private panel. Bob being kicked clears his public panel 2.
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    granted.SetMicOwner(kAnna);
    Receive(granted);
    Receive(GotMic(kBob, kBob, 0, micstate::kPublic, 2));
    media.calls.clear();
    TUserLeft left;
    left.SetUserNumber(kAnna);
    Receive(left);
    TKickNotice kicked;
    kicked.SetUser(kBob);
    Receive(kicked);
    EXPECT_EQ(media.calls, (std::vector<std::string>{"ClearAV pri20001", "Free pri20001", "ClearAV pub2"}));
}

TEST(RoomMics, APaidMicPriceIsAskedOnlyForACatalogueGift)
{
    // The catalogue holds only gift 1, whose name has spaces that the question shows trimmed. A
    // price naming gift 2 asks nothing; gift 1 asks once, and the automatic yes sends the watch
    // request with that gift and count.
    TestDir dir;
    dir.write("Picture/Gift/rose.gif", "GIF89a");
    TGiftRecord rose;
    rose.SetNumber(1);
    rose.SetName(" 玫瑰 ");
    WriteRecords(dir.appPath() + TGift::kFileName, std::vector<TGiftRecord>{rose});
    TGift gifts(dir.appPath());
    TUserManageSources sources;
    sources.Gifts = &gifts;
    MicsClient c(MeWith(AllMicRights()), sources);
    TPaidMicPrice price;
    price.SetMicOwner(kAnna);
    price.SetGiftCount(3);
    for (const int32_t gift : {2, 1}) {
        price.SetGiftNumber(gift);
        c.Receive(price);
    }
    EXPECT_EQ(c.media.questions, std::vector<std::string>{"查看密麦:查看该用户私麦,需要向其赠送[3]个[玫瑰]"});
    const auto sent = c.SentAs<TWatchPaidMic>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].MicOwner(), static_cast<uint32_t>(kAnna));
    EXPECT_EQ(sent[0].GiftNumber(), 1);
    EXPECT_EQ(sent[0].GiftCount(), 3);
}

TEST_F(MicsFixture, APaidMicGiftFailureForLackOfCoinsShowsTheBalance)
{
    // Reason 1 shows its line but keeps the coin count. Reason 19 shows the balance line and sets
    // the local user's coins to the 77 from the message.
    TPaidMicGiftFailed failed;
    failed.SetReason(1);
    failed.SetCoins(77);
    Receive(failed);
    EXPECT_NE(session.LocalUser().Coins(), 77);
    failed.SetReason(19);
    Receive(failed);
    EXPECT_EQ(session.LocalUser().Coins(), 77);
    EXPECT_EQ(view.system, (std::vector<std::string>{"2/0 当前用户已经不在收费麦，送礼失败，连接收费麦失败！",
                                                     "2/0 余额不够，发送收费麦礼品失败，连接收费麦失败！"}));
}

// --- Recording ---

TEST_F(MicsFixture, RecordingTheOwnPanelStartsAtOnceAndAnotherUsersIsAskedFor)
{
    // Recording the own panel 1 starts at once without asking anyone. Anna's panel 0 sends a
    // request for her and shows the waiting line.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 0));
    media.calls.clear();
    atServer.clear();
    session.Mics().OnStartRecordRequest(TMediaPanel::Public(1));
    session.Mics().OnStartRecordRequest(TMediaPanel::Public(0));
    Pump();
    EXPECT_EQ(media.calls, std::vector<std::string>{"Record pub1"});
    const auto sent = SentAs<TRecordRequest>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].User(), static_cast<uint32_t>(kAnna));
    EXPECT_EQ(view.system, std::vector<std::string>{"0/0 你请求录制用户 安娜(20001) 的视频，请等待应答！"});
}

TEST_F(MicsFixture, ARecordingRequestIsAnsweredWithTheControlFramesSwitch)
{
    // With the record switch off the answer refuses. It carries the local mic state, and a request
    // meant for Bob gets no answer.
    Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 1));
    atServer.clear();
    media.recordAllowed = false;
    TRecordRequested request;
    request.SetRequester(kAnna);
    request.SetUserToRecord(kMe);
    Receive(request);
    request.SetUserToRecord(kBob);
    Receive(request);
    const auto sent = SentAs<TRecordAnswer>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].RequestingUser(), static_cast<uint32_t>(kAnna));
    EXPECT_EQ(sent[0].LocalMicState(), micstate::kPublic);
    EXPECT_FALSE(sent[0].Consent());
}

TEST_F(MicsFixture, ARecordingAnswerStartsRecordingTheAnswerersPublicPanel)
{
    // Anna on panel 2: a refusal only shows its line, and consent records her panel; a recording
    // that fails also shows the failure line.
    Receive(GotMic(kAnna, kAnna, 0, micstate::kPublic, 2));
    struct Case {
        bool consent;
        bool works;
        const char* line;
        bool recorded;
    };
    const Case cases[] = {
        {false, true, "0/0 用户 安娜(20001) 拒绝你的录制视频请求！", false},
        {true, true, "2/0 用户安娜(20001)同意你的录像请求，视频已经开始录制！", true},
        {true, false, "2/0 录制视频失败！", true},
    };
    for (const Case& c : cases) {
        view.system.clear();
        media.calls.clear();
        media.recordingWorks = c.works;
        TRecordAnswered answer;
        answer.SetRequester(kMe);
        answer.SetAnsweringUser(kAnna);
        answer.SetPublicPanel(true);
        answer.SetConsent(c.consent);
        Receive(answer);
        EXPECT_EQ(view.system, std::vector<std::string>{c.line}) << c.line;
        EXPECT_EQ(media.calls, c.recorded ? std::vector<std::string>{"Record pub2"} : std::vector<std::string>{});
    }
}

// --- Leaving the room ---

TEST(RoomMics, LeavingTheRoomClearsPrivatePanelsLastFirstThenPublicOnesThenStopsTheSender)
{
    // Two watched private panels, the own panel 0 and Carl on panel 2, with the sender marked
    // running.
    MicsClient c;
    TOneToOneGranted granted;
    granted.SetRequester(kMe);
    for (const int32_t owner : {kAnna, kBob}) {
        granted.SetMicOwner(static_cast<uint32_t>(owner));
        c.Receive(granted);
    }
    c.Receive(GotMic(kMe, kMe, 0, micstate::kPublic, 0));
    c.Receive(GotMic(kCarl, kCarl, 0, micstate::kPublic, 2));
    c.media.running = true;
    c.media.calls.clear();
    c.atServer.clear();
    // Private panels are cleared and freed newest first. The own panel's monitor and the sender
    // are stopped before it is cleared, other public panels follow, and only then does the
    // leave-room message go after the leave-mic one.
    c.session.Leave();
    c.Pump();
    EXPECT_EQ(c.media.calls,
              (std::vector<std::string>{"ClearAV pri20002", "Free pri20002", "ClearAV pri20001", "Free pri20001",
                                        "Unmonitor pub0", "SenderStop", "ClearAV pub0", "ClearAV pub2"}));
    EXPECT_EQ(c.Codes(), (std::vector<int32_t>{TLeaveMic::kCode, TLeaveRoom::kCode}));
}

TEST(RoomMics, ASenderStillRunningAtTheEndIsStoppedCompletely)
{
    // No mic is held but the sender still runs, so Leave stops it completely with SenderStopAll.
    MicsClient c;
    c.media.running = true;
    c.session.Leave();
    EXPECT_EQ(c.media.calls, std::vector<std::string>{"SenderStopAll"});
}

TEST_F(RoomFixture, LeavingWhileHoldingAMicLeavesTheMicFirst)
{
    // Each state and panel is set directly, then the room is left twice. The datagrams are
    // decrypted to read their command codes: with any mic held, TLeaveMic goes out before
    // TLeaveRoom.
    struct Case {
        uint8_t state;
        int panel;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {0, -1, {TLeaveRoom::kCode}},
        {1, 0, {TLeaveMic::kCode, TLeaveRoom::kCode}},
        {3, -1, {TLeaveMic::kCode, TLeaveRoom::kCode}}, // a private mic
    };
    for (const Case& c : cases) {
        TFakeRoomView view;
        std::vector<int32_t> codes;
        TMemoryChannel peer;
        // Each datagram the session sent is decrypted before its command code is read.
        peer.channel.OnReceive = [&](uint32_t, uint16_t, const uint8_t* d, size_t n) {
            std::vector<uint8_t> plain(d, d + n);
            Cipher().Decrypt(plain, n);
            codes.push_back(CommandCode(plain.data(), plain.size()));
        };
        // The session owns the UDP object through the unique_ptr; the raw pointer is kept only to
        // read what it sent while the room still exists.
        auto* ep = new TMemoryUDP;
        TRoomSession room("/app/", 0, view, view, {}, std::unique_ptr<TUDP>(ep));
        room.EnterRoom(TLocalUserInfo(), Room(1));
        room.Mics().SetMyMic(c.state, c.panel);
        room.Leave();
        // The second Leave must send nothing more, so the expected codes list each message once.
        room.Leave(); // once only
        for (const auto& d : ep->sent)
            peer.Deliver(kClient, kClientPort, d.bytes);
        // The first datagram is the enter-room command from EnterRoom, which is not part of the
        // expected codes.
        codes.erase(codes.begin()); // the enter command
        EXPECT_EQ(codes, c.codes) << int(c.state);
    }
}

TEST_F(RoomFixture, TheMicStateIsKeptInTheLocalUsersRecord)
{
    // SetMyMic writes into the local user's record as well as the panel index; state 0 with panel
    // -1 means no mic is held.
    session.Mics().SetMyMic(micstate::kPublic, 2);
    EXPECT_EQ(session.LocalUser().MicState(), micstate::kPublic);
    EXPECT_EQ(session.Mics().MyPanelIndex(), 2);
    session.Mics().SetMyMic(0, -1);
    EXPECT_FALSE(session.Mics().HoldsMic());
}

TEST_F(RoomFixture, UsersArrivingOnAPublicMicHaveTheirMediaAddressAskedFor)
{
    // Of the two users in the page, only the singer is on a public mic, so only his media address
    // is asked for.
    TRoomUser singer, listener;
    singer.SetUserNumber(20001);
    singer.SetMicState(micstate::kPublic);
    listener.SetUserNumber(20002);
    Send(TUserListPage({singer, listener}));
    Tick();
    std::vector<uint32_t> asked;
    for (const auto& m : atServer)
        if (const auto request = ParseAs<TMicAddressRequest>(m.data(), m.size()))
            asked.push_back(request->User());
    EXPECT_EQ(asked, std::vector<uint32_t>{20001});
}
