// What the room servers make of chat lines, fun words and dice from the room windows, of
// announcements and of a room's script: who hears what, under the room's rules (muted members,
// chat permissions by level), over memory endpoints on the manual clock.
#include "vlkserver/support/RoomServerFixture.h"

#include "Console.h"

#include "base/Gbk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <sstream>

using namespace vlk;
using namespace vlk::test;

namespace {

// 10003 is muted in 501. 502 lets members whisper and guests speak in public, 503 the other way
// round. 504 plays its script when 10004 comes in; 10003 is never there.
constexpr char kChatConfig[] = R"({
  "listen": "127.0.0.1",
  "accounts": [
    {"number": 10001, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小明"},
    {"number": 10002, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小红"},
    {"number": 10003, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "阿强"},
    {"number": 10004, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "老王"}
  ],
  "rooms": [
    {"number": 501, "name": "音乐大厅", "line": 1, "owner": 10001, "muted": [10003]},
    {"number": 502, "name": "K歌之王", "line": 1, "owner": 10001, "chatPermissions": 6},
    {"number": 503, "name": "小屋", "line": 2, "chatPermissions": 9},
    {"number": 504, "name": "夜色温柔", "line": 3, "script": {"startWhen": 10004, "lines": [
      {"afterMs": 1000, "from": 10002, "text": "第一句{B1FA4F3083A8C30051CAEE463A9D1A77}",
       "font": {"name": "黑体", "size": 12, "color": 255, "style": 1}},
      {"afterMs": 500, "from": 10003, "text": "没人听见"},
      {"afterMs": 500, "from": 10002, "to": 10004, "whisper": true, "text": "悄悄话"},
      {"afterMs": 500, "from": 10002, "to": 10004, "funWord": 4005},
      {"afterMs": 500, "from": 10002, "dice": true},
      {"afterMs": 500, "announce": "公告"}]}}
  ]
})";

struct RoomChatTest : RoomServerFixture {
    RoomChatTest() : RoomServerFixture(kChatConfig) {}

    // Forgets what the members' windows have received so far.
    static void Clear(std::initializer_list<Member*> members)
    {
        // Tests clear the windows after entering, so the enter ack and user list pages already
        // received do not show up in the Codes() and All() checks that follow.
        for (Member* m : members)
            m->window->received.clear();
    }
};

// A chat line with the text's bytes as given, whatever they are.
TChat Line(const TRoomIdentity& id, uint32_t receiver, bool whisper, const std::string& bytes)
{
    // The chat is built with a placeholder text of the same size, then setRaw overwrites that
    // region at kMinLength with the given bytes, so the text goes out byte for byte whatever its
    // encoding, even the non-GBK pair in kOddText.
    TChat chat(id, std::string(bytes.size(), 'x'));
    chat.setRaw(TChat::kMinLength, bytes);
    chat.SetReceiver(receiver);
    chat.SetPrivate(whisper);
    // The fixed send time, auto-reply flag and font are what ExpectLine checks on the relayed
    // copy, so each field shows the server passes the sender's own values on.
    chat.SetSendTime("9:05:07");
    chat.SetAutoReply(true);
    chat.SetFontName("黑体");
    chat.SetFontSize(12);
    chat.SetFontColor(0x0000FF);
    chat.SetFontStyle(3);
    return chat;
}

// Copies the message's wire bytes so a test can alter them, as withLength does, or send them raw
// through SendBytes.
std::vector<uint8_t> Bytes(const TMessage& m)
{
    return {m.data(), m.data() + m.size()};
}

// What Line sets, as a relayed line carries it.
template <class M>
void ExpectLine(const M& m, uint32_t sender, uint32_t receiver, const std::string& bytes)
{
    EXPECT_EQ(m.Sender(), sender);
    EXPECT_EQ(m.Receiver(), receiver);
    EXPECT_EQ(m.SendTime(), "9:05:07");
    EXPECT_TRUE(m.AutoReply());
    EXPECT_EQ(m.FontName(), "黑体");
    EXPECT_EQ(m.FontSize(), 12u);
    EXPECT_EQ(m.FontColor(), 0x0000FFu);
    EXPECT_EQ(m.FontStyle(), 3);
    EXPECT_EQ(m.TextLength(), bytes.size());
    // Compares the text region, from kMinLength for TextLength bytes, with what was sent, so any
    // conversion of the text on the way would fail here.
    EXPECT_EQ(m.raw(M::kMinLength, m.TextLength()), bytes);
}

// Emoticon code and a byte pair that is no GBK: only bytes passed on unchanged arrive as sent.
const std::string kOddText = Utf8ToGbk("大家好{B1FA4F3083A8C30051CAEE463A9D1A77}") + "\x80\xff";

TEST_F(RoomChatTest, APublicLineReachesEverybodyButTheSenderAsSent)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002), c = LogIn(11, 10004);
    for (Member* m : {&a, &b, &c})
        ASSERT_TRUE(Enter(*m, 501));
    Clear({&a, &b, &c});

    // Exchange returns what the sender's window got back; empty means the line was relayed without
    // a refusal.
    EXPECT_TRUE(Exchange(*a.window, 501, Line(a.id, 0, false, kOddText)).empty());
    // In public to one of them: still everybody's to read.
    EXPECT_TRUE(Exchange(*a.window, 501, Line(a.id, 10002, false, "hi")).empty());
    // A text of exactly kMaxText bytes must still be relayed; the next test shows one byte more
    // reaches nobody.
    const std::string longest(TChat::kMaxText, 'y');
    Exchange(*a.window, 501, Line(a.id, 0, false, longest));
    for (Member* m : {&b, &c}) {
        SCOPED_TRACE(m->id.user);
        EXPECT_EQ(m->window->Codes(), std::vector<int32_t>(3, TPublicChat::kCode));
        const auto lines = m->window->All<TPublicChat>();
        ASSERT_EQ(lines.size(), 3u);
        ExpectLine(lines[0], 10001, 0, kOddText);
        EXPECT_FALSE(lines[0].Private());
        ExpectLine(lines[1], 10001, 10002, "hi");
        // For the longest line only the length is checked; the bytes were compared on the first
        // two lines.
        EXPECT_EQ(lines[2].TextLength(), TChat::kMaxText);
    }
}

TEST_F(RoomChatTest, LinesToAnAbsentReceiverOrTooLongOrCutShortReachNobody)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002);
    ASSERT_TRUE(Enter(a, 501));
    ASSERT_TRUE(Enter(b, 501));
    Clear({&a, &b});

    // Overwrites the 4-byte text length at offset 71 in native byte order, so the header can
    // disagree with the bytes that follow.
    auto withLength = [](std::vector<uint8_t> bytes, uint32_t length) {
        std::memcpy(bytes.data() + 71, &length, 4); // the text length
        return bytes;
    };
    // kMaxText bytes plus one appended, with the length then set to kMaxText + 1, so header and
    // body agree and only the size limit is in question.
    std::vector<uint8_t> tooLong = Bytes(Line(a.id, 0, false, std::string(TChat::kMaxText, 'y')));
    tooLong.push_back('y');
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"public to an absent member", Bytes(Line(a.id, 10003, false, "hi"))},
        {"whispered to an absent member", Bytes(Line(a.id, 10003, true, "hi"))},
        {"whispered to a guest number nobody has", Bytes(Line(a.id, 2000000123, true, "hi"))},
        {"1001 bytes of text", withLength(tooLong, TChat::kMaxText + 1)},
        {"a text length past the end", withLength(Bytes(Line(a.id, 0, false, "hi")), 3)},
        {"a text length beyond any message", withLength(Bytes(Line(a.id, 0, false, "hi")), 0xFFFFFFFF)},
    };
    // Each case goes out raw, and neither window gets anything back, not even a refusal: bad lines
    // are dropped silently. "hi" claims 3 bytes, one past its end; 0xFFFFFFFF is past any message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.SendBytes(*a.window, 20011, c.bytes);
        EXPECT_TRUE(a.window->received.empty());
        EXPECT_TRUE(b.window->received.empty());
    }
}

TEST_F(RoomChatTest, AWhisperReachesOnlyItsReceiverAndOneToEverybodyGoesOutInPublic)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002), c = LogIn(11, 10004);
    for (Member* m : {&a, &b, &c})
        ASSERT_TRUE(Enter(*m, 501));
    Clear({&a, &b, &c});

    EXPECT_TRUE(Exchange(*a.window, 501, Line(a.id, 10002, true, kOddText)).empty());
    EXPECT_EQ(b.window->Codes(), std::vector<int32_t>{TPrivateChat::kCode});
    EXPECT_TRUE(c.window->received.empty());
    const auto whispered = b.window->Last<TPrivateChat>().value();
    // The raw words at offsets 16 and 20 carry the receiver and then the sender, as the accessors
    // in ExpectLine also read them.
    EXPECT_EQ(whispered.u32(16), 10002u) << "the receiver";
    EXPECT_EQ(whispered.u32(20), 10001u) << "the sender";
    ExpectLine(whispered, 10001, 10002, kOddText);
    EXPECT_TRUE(whispered.Private());

    Clear({&b});
    // A whisper addressed to 0 goes out as a public line to b and c, with the private flag
    // cleared.
    EXPECT_TRUE(Exchange(*a.window, 501, Line(a.id, 0, true, "hi")).empty());
    for (Member* m : {&b, &c}) {
        const auto spoken = m->window->All<TPublicChat>();
        ASSERT_EQ(spoken.size(), 1u);
        ExpectLine(spoken[0], 10001, 0, "hi");
        EXPECT_FALSE(spoken[0].Private());
    }
}

TEST_F(RoomChatTest, AMutedMemberIsFlaggedInThatRoomAloneAndItsLinesReachNobody)
{
    Member o = LogIn(9, 10001), muted = LogIn(10, 10003);
    ASSERT_TRUE(Enter(o, 501));
    ASSERT_TRUE(Enter(muted, 501));
    // The mute shows in the local user info that the room info answer brings to the muted member's
    // hall socket.
    const auto local = TLocalUserInfo::Parse(muted.hall->Last<TRoomInfoAnswer>()->LocalUserBytes().data(),
                                             TLocalUserInfo::kSize)
                           .value();
    EXPECT_TRUE(local.Muted());
    // Others see the flag too: in the entering notice, and in the user list page, where only 10003
    // is marked.
    EXPECT_TRUE(o.window->Last<TUserEntered>()->User().Muted());
    for (const auto& u : muted.window->Last<TUserListPage>()->Users())
        EXPECT_EQ(u.Muted(), u.UserNumber() == 10003) << u.UserNumber();
    Clear({&o, &muted});

    Exchange(*muted.window, 501, Line(muted.id, 0, false, "hi"));
    Exchange(*muted.window, 501, Line(muted.id, 10001, true, "hi"));
    EXPECT_TRUE(o.window->received.empty());
    // Both the public line and the whisper vanish, and the muted sender gets no refusal either.
    EXPECT_TRUE(muted.window->received.empty()) << "dropped, not refused";

    // Elsewhere the member speaks freely.
    Member there = muted;
    // The copy keeps the member's login but uses a second window client, port 6001 of the same
    // host, to enter 504.
    there.window = &h.Client(10, 6001);
    ASSERT_TRUE(Enter(there, 504));
    // 504 lists no muted members, so the flag is off there: a mute belongs to one room.
    EXPECT_FALSE(
        TLocalUserInfo::Parse(there.hall->Last<TRoomInfoAnswer>()->LocalUserBytes().data(), TLocalUserInfo::kSize)
            ->Muted());
    Member listener = o;
    listener.window = &h.Client(9, 6001);
    // Neither member is 10004, so 504's script stays idle and the one public line the listener
    // gets is the muted member's.
    ASSERT_TRUE(Enter(listener, 504));
    Exchange(*there.window, 504, Line(there.id, 0, false, "hi"));
    EXPECT_EQ(listener.window->All<TPublicChat>().size(), 1u);
}

TEST_F(RoomChatTest, ChatPermissionsRefuseByLevelAndKindWhomeverHasNoRoomRole)
{
    // 502: members may whisper, guests speak in public; 503 the other way round.
    Member owner = LogIn(9, 10001), member2 = LogIn(10, 10002), guest2 = LogIn(11, 0);
    Member member3 = LogIn(12, 10003), guest3 = LogIn(13, 0), listener3 = LogIn(14, 10004);
    for (Member* m : {&owner, &member2, &guest2})
        ASSERT_TRUE(Enter(*m, 502));
    // listener3 (10004) enters 503 first, so it is present to hear or receive each line sent
    // there.
    for (Member* m : {&listener3, &member3, &guest3})
        ASSERT_TRUE(Enter(*m, 503));
    // Reason 1 refuses a public line and 2 a whisper, by the table below: in 502 a member may not
    // speak in public nor a guest whisper, and in 503 the reverse, while the owner speaks in
    // public in 502 all the same.
    const struct {
        const char* name;
        Member& sender;
        bool whisper;
        Member& listener; // the line's receiver, or one who hears a public line
        int32_t refusal;  // 0: relayed
    } cases[] = {
        {"member in public, 502", member2, false, owner, 1},
        {"member whispering, 502", member2, true, owner, 0},
        {"guest in public, 502", guest2, false, owner, 0},
        {"guest whispering, 502", guest2, true, owner, 2},
        {"the owner in public, 502", owner, false, member2, 0},
        {"member in public, 503", member3, false, listener3, 0},
        {"member whispering, 503", member3, true, listener3, 2},
        {"guest in public, 503", guest3, false, listener3, 1},
        {"guest whispering, 503", guest3, true, listener3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear({&c.listener});
        // A whisper is addressed to the listener; a public line goes to 0, and the listener hears
        // it as one of everybody.
        const uint32_t receiver = c.whisper ? static_cast<uint32_t>(c.listener.id.user) : 0;
        const auto answers = Exchange(*c.sender.window, c.sender.id.room, Line(c.sender.id, receiver, c.whisper, "hi"));
        // A refusal is exactly one TChatRefused back to the sender, and the listener then gets
        // nothing.
        if (c.refusal) {
            ASSERT_EQ(answers.size(), 1u);
            const auto refused = ParseAs<TChatRefused>(answers[0].data(), answers[0].size());
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->Reason(), c.refusal);
            EXPECT_TRUE(c.listener.window->received.empty());
        } else {
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(c.listener.window->Codes(),
                      std::vector<int32_t>{c.whisper ? TPrivateChat::kCode : TPublicChat::kCode});
        }
    }
}

TEST_F(RoomChatTest, RequestsNotFromThePresenceAreDropped)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002);
    ASSERT_TRUE(Enter(a, 501));
    ASSERT_TRUE(Enter(b, 501));
    Clear({&a, &b});
    // Copies a's identity and applies one change, so each case differs from a valid request in
    // exactly one field.
    auto with = [&](auto change) {
        TRoomIdentity id = a.id;
        change(id);
        return id;
    };
    const TRoomIdentity otherTag = with([](TRoomIdentity& id) { id.tag.value ^= 1; });
    const TRoomIdentity otherKey = with([](TRoomIdentity& id) { id.hallKey ^= 0x8000; });
    const TRoomIdentity asB = with([&](TRoomIdentity& id) { id.user = b.id.user; });
    TFunWord funWord(otherKey);
    funWord.SetReceiver(0);
    funWord.SetFunWordNumber(4001);
    const struct {
        const char* name;
        TServerHarness::TClient& from;
        std::vector<uint8_t> message;
    } cases[] = {
        {"chat with another tag", *a.window, Bytes(Line(otherTag, 0, false, "hi"))},
        {"chat from another port", h.Client(9, 6001), Bytes(Line(a.id, 0, false, "hi"))},
        {"chat in another's name", *a.window, Bytes(Line(asB, 0, false, "hi"))},
        {"fun word with another hall key", *a.window, Bytes(funWord)},
        {"dice from another port", h.Client(9, 6001), Bytes(TDice(a.id))},
        {"dice from the hall's socket", *a.hall, Bytes(TDice(a.id))},
        {"dice with another hall key", *a.window, Bytes(TDice(otherKey))},
        {"dice in another's name", *a.window, Bytes(TDice(asB))},
        {"dice in another room of the line", *a.window, Bytes(TDice(with([](TRoomIdentity& id) { id.room = 502; })))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sender's count is taken first because the check is that nothing at all comes back:
        // these requests are dropped, not refused.
        const size_t before = c.from.received.size();
        h.SendBytes(c.from, 20011, c.message);
        EXPECT_TRUE(a.window->received.empty());
        EXPECT_TRUE(b.window->received.empty());
        EXPECT_EQ(c.from.received.size(), before);
    }
}

TEST_F(RoomChatTest, FunWordResultsCarryTheReceiverAsTheirTag)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002);
    ASSERT_TRUE(Enter(a, 501));
    ASSERT_TRUE(Enter(b, 501));
    const struct {
        const char* name;
        uint32_t receiver;
        // 0 means the word went out, 1 it was addressed to the sender itself, and 2 the receiver
        // is not in the room.
        int32_t result;
    } cases[] = {
        {"to everybody", 0, 0},
        {"to one present", 10002, 0},
        {"to oneself", 10001, 1},
        {"to one absent", 10003, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear({&a, &b});
        TFunWord word(a.id);
        word.SetReceiver(c.receiver);
        word.SetFunWordNumber(4005);
        Exchange(*a.window, 501, word);
        const auto result = a.window->Last<TFunWordResult>();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Result(), c.result);
        // The result echoes the receiver number as its request tag, and only the sender gets a
        // result.
        EXPECT_EQ(result->RequestTag(), c.receiver);
        EXPECT_TRUE(b.window->All<TFunWordResult>().empty());
        for (Member* m : {&a, &b}) {
            const auto notices = m->window->All<TFunWordNotice>();
            // On success both windows get one notice, the sender's included; on failure neither
            // gets one.
            ASSERT_EQ(notices.size(), c.result == 0 ? 1u : 0u);
            if (c.result == 0) {
                EXPECT_EQ(notices[0].Sender(), 10001u);
                EXPECT_EQ(notices[0].Receiver(), c.receiver);
                EXPECT_EQ(notices[0].FunWordNumber(), 4005);
                EXPECT_EQ(notices[0].SendTime(), "");
            }
        }
    }
}

TEST_F(RoomChatTest, DiceReachEverybodyWithTwoValuesFromOneToSix)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002);
    ASSERT_TRUE(Enter(a, 501));
    ASSERT_TRUE(Enter(b, 501));
    Clear({&a, &b});
    constexpr int kThrows = 60;
    for (int i = 0; i < kThrows; ++i)
        Exchange(*a.window, 501, TDice(a.id));
    const auto thrown = a.window->All<TDiceResult>();
    ASSERT_EQ(thrown.size(), static_cast<size_t>(kThrows));
    // Byte-for-byte equal windows mean each throw was sent to everybody as the same message, not
    // rolled for each member.
    EXPECT_EQ(b.window->received, a.window->received) << "the same throw for everybody";
    std::set<int32_t> seen;
    for (const auto& d : thrown) {
        EXPECT_EQ(d.UserNumber(), 10001u);
        for (int32_t die : {d.FirstDie(), d.SecondDie()}) {
            EXPECT_GE(die, 1);
            EXPECT_LE(die, 6);
            seen.insert(die);
        }
    }
    // 60 throws give 120 dice; with fair dice a face is missing with a chance of about 6 ×
    // (5/6)^120, about 2 in a billion.
    EXPECT_EQ(seen.size(), 6u) << "60 throws show every face";
}

TEST_F(RoomChatTest, AnAnnouncementCommandReachesEveryRoomOfEveryLine)
{
    Member a = LogIn(9, 10001), b = LogIn(10, 10002), c = LogIn(11, 0);
    ASSERT_TRUE(Enter(a, 501));
    ASSERT_TRUE(Enter(b, 503));
    ASSERT_TRUE(Enter(c, 504));
    std::ostringstream out, err;
    server::TConsole console(out, err);
    // The console only parses the command; this hook carries the text to every line's Announce.
    console.OnAnnounce = [&](const std::string& text) {
        for (auto& line : h.lines)
            line->Announce(text);
    };
    // The command is split over two feeds: the console must gather input until the newline before
    // acting.
    console.Feed("annou");
    console.Feed("nce 今晚八点 K歌擂台\n");
    // 1201 bytes in GBK: cut before the character that would pass 1000.
    std::string longText = "a";
    for (int i = 0; i < 600; ++i)
        longText += "好";
    console.Feed("announce " + longText + "\n");
    h.Settle();
    std::string cut = "a";
    for (int i = 0; i < 499; ++i)
        cut += "好";
    for (Member* m : {&a, &b, &c}) {
        SCOPED_TRACE(m->id.room);
        const auto notices = m->window->All<TAnnouncement>();
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[0].Text(), "今晚八点 K歌擂台");
        EXPECT_EQ(notices[1].Text(), cut);
        EXPECT_EQ(notices[1].TextLength(), 999);
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(RoomChatTest, AScriptPlaysItsLinesInOrderAfterTheirDelaysAndStartsOverWithItsMember)
{
    Member speaker = LogIn(10, 10002), listener = LogIn(9, 10001), starter = LogIn(12, 10004);
    ASSERT_TRUE(Enter(speaker, 504));
    ASSERT_TRUE(Enter(listener, 504));
    // With only 10002 and 10001 in 504, three seconds pass without a line, because the script
    // starts when 10004 comes in.
    h.Idle(3000);
    EXPECT_EQ(listener.window->Codes(), (std::vector<int32_t>{TEnterAck::kCode, TUserListPage::kCode}))
        << "nobody else starts it";
    ASSERT_TRUE(Enter(starter, 504));
    Clear({&speaker, &listener, &starter});
    auto heard = [](const Member& m) { return m.window->Codes(); };
    using Codes = std::vector<int32_t>;

    // The first line is due 1000 ms after 10004 enters: nothing at 900, the line by 1100.
    h.Idle(900);
    EXPECT_EQ(heard(listener), Codes{});
    h.Idle(200);
    EXPECT_EQ(heard(listener), Codes{TPublicChat::kCode});
    EXPECT_EQ(heard(starter), Codes{TPublicChat::kCode});
    // The script's line is from 10002, and like any public line it skips its speaker.
    EXPECT_EQ(heard(speaker), Codes{}) << "a public line goes to all but its speaker";
    const auto first = starter.window->Last<TPublicChat>().value();
    EXPECT_EQ(first.Sender(), 10002u);
    EXPECT_EQ(first.Receiver(), 0u);
    EXPECT_EQ(first.raw(TPublicChat::kMinLength, first.TextLength()),
              Utf8ToGbk("第一句{B1FA4F3083A8C30051CAEE463A9D1A77}"));
    EXPECT_EQ(first.FontName(), "黑体");
    EXPECT_EQ(first.FontSize(), 12u);
    EXPECT_EQ(first.FontColor(), 255u);
    EXPECT_EQ(first.FontStyle(), 1);
    // The send time is filled in when the line plays, in the h:mm:ss or hh:mm:ss form of the
    // clock.
    EXPECT_TRUE(std::regex_match(first.SendTime(), std::regex(R"(\d{1,2}:\d\d:\d\d)"))) << first.SendTime();

    Clear({&speaker, &listener, &starter});
    // At 1600 the line from 10003 is due, but 10003 is never in 504, so nothing arrives; at 2100
    // the whisper reaches 10004 alone.
    h.Idle(500); // the absent 10003's line
    h.Idle(500);
    EXPECT_EQ(heard(starter), Codes{TPrivateChat::kCode});
    EXPECT_EQ(starter.window->Last<TPrivateChat>()->Text(), "悄悄话");
    EXPECT_EQ(heard(listener), Codes{});
    // The fun word, dice and announcement follow at 2600, 3100 and 3600 ms.
    h.Idle(500);
    h.Idle(500);
    h.Idle(500);
    for (Member* m : {&speaker, &listener}) {
        SCOPED_TRACE(m->id.user);
        // The speaker hears its own fun word notice, dice and announcement, unlike its public
        // line.
        EXPECT_EQ(heard(*m), (Codes{TFunWordNotice::kCode, TDiceResult::kCode, TAnnouncement::kCode}));
    }
    EXPECT_EQ(heard(starter),
              (Codes{TPrivateChat::kCode, TFunWordNotice::kCode, TDiceResult::kCode, TAnnouncement::kCode}));
    EXPECT_EQ(speaker.window->Last<TFunWordNotice>()->Receiver(), 10004u);
    EXPECT_EQ(speaker.window->Last<TFunWordNotice>()->FunWordNumber(), 4005);
    EXPECT_EQ(speaker.window->Last<TDiceResult>()->UserNumber(), 10002u);
    EXPECT_EQ(speaker.window->Last<TAnnouncement>()->Text(), "公告");
    Clear({&speaker, &listener, &starter});
    // Ten more seconds bring nothing: one entry of 10004 plays the script once.
    h.Idle(10000);
    EXPECT_EQ(heard(listener), Codes{}) << "played once";

    // Coming back starts it over, and so does coming back while it plays.
    ASSERT_TRUE(Enter(starter, 504));
    // Coming back starts the script again, and its first line comes 1000 ms later.
    h.Idle(1100);
    EXPECT_EQ(listener.window->All<TPublicChat>().size(), 1u);
    ASSERT_TRUE(Enter(starter, 504));
    Clear({&speaker, &listener, &starter});
    // This entry falls 1100 ms into a run whose whisper was due at 2100, 1000 ms from now; at 950
    // nothing has come, and by 1100 only the new run's public line, so the earlier run was
    // stopped.
    h.Idle(950);
    EXPECT_EQ(heard(starter), Codes{}) << "the whisper of the earlier run does not come";
    h.Idle(150);
    EXPECT_EQ(heard(starter), Codes{TPublicChat::kCode});
}

} // namespace
