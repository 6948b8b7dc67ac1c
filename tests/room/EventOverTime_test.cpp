// The room's request time-outs on the manual clock: what expires when, what an answer removes, and
// the lines the room window is given.
#include "room/EventOverTime.h"

#include "base/ManualClock.h"
#include "base/Record.h"
#include "net/Envelope.h"
#include "room/RoomCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

// The fixture's tracker collects every expiry line in lines. The clock starts at 500000 unless a
// subclass passes another start. clock and scope are declared before tracker, so both exist before
// it is built.
class EventOverTimeTest : public ::testing::Test {
protected:
    explicit EventOverTimeTest(uint32_t start = 500000) : clock(start), scope(clock)
    {
        tracker.SetExpiryHandler([this](const std::string& text) { lines.push_back(text); });
    }

    // Moves the clock and runs one queue-timer check.
    void After(uint32_t ms)
    {
        // Expiry is noticed only at CheckExpired, so the tests always advance and check together.
        clock.Advance(ms);
        tracker.CheckExpired();
    }

    ManualClock clock;
    ClockScope scope;
    TEventOverTime tracker;
    std::vector<std::string> lines;
};

TEST_F(EventOverTimeTest, EveryTrackedRequestHasItsLine)
{
    struct Case {
        int32_t command;
        const char* line;
    } cases[] = {
        {roomcmd::kUserInformation, "网络超时!查看用户(5)信息失败!请稍候再试!"},
        {roomcmd::kKick, "网络超时!踢用户(5)出房间时失败!请稍候再试!"},
        {roomcmd::kUserAddress, "网络超时!查看用户(5)IP失败！请稍候再试!"},
        {roomcmd::kMute, "网络超时!请稍候再试!"},
        {roomcmd::kGift, "网络超时!给用户(5)送礼失败!请稍候再试!"},
        {roomcmd::kFunWord, "网络超时!请稍候再试!"},
        {roomcmd::kExchangeGifts, "网络超时!兑换礼品不成功!请稍候再试!"},
        {roomcmd::kOneToOneRequest, "网络超时!打开用户(5)私麦失败!请稍候再试!"},
        {roomcmd::kMicRequest, "网络超时!请求上麦无应答!请稍候再试!"},
        {roomcmd::kSeal, "网络超时!请稍候再试!"},
    };
    // Each command is registered with tag 5, and exactly one line comes after kTimeout. The entry
    // is then gone, so the next case starts empty.
    for (const auto& c : cases) {
        lines.clear();
        tracker.Register(c.command, 5);
        After(TEventOverTime::kTimeout);
        ASSERT_EQ(lines.size(), 1u) << c.command;
        EXPECT_EQ(lines[0], c.line) << c.command;
        EXPECT_EQ(tracker.Count(), 0);
    }
}

TEST_F(EventOverTimeTest, ARequestExpiresAfterTenSecondsAndIsReportedOnce)
{
    tracker.Register(roomcmd::kGift, 5);
    // One millisecond short of kTimeout nothing expires. At exactly kTimeout the entry goes, and
    // it is not reported again later.
    After(TEventOverTime::kTimeout - 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(tracker.Count(), 1);
    After(1);
    EXPECT_EQ(lines, std::vector<std::string>{"网络超时!给用户(5)送礼失败!请稍候再试!"});
    After(TEventOverTime::kTimeout);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(EventOverTimeTest, RegisteringAgainKeepsTheFirstEntryAndItsTick)
{
    // Register returns the entry's index. A repeat of (gift, 5) five seconds later returns 0 and
    // keeps the first tick. (kick, 5) gets index 2 and its own tick, which is 5000 later.
    EXPECT_EQ(tracker.Register(roomcmd::kGift, 5), 0);
    EXPECT_EQ(tracker.Register(roomcmd::kGift, 6), 1);
    clock.Advance(5000);
    EXPECT_EQ(tracker.Register(roomcmd::kGift, 5), 0);
    EXPECT_EQ(tracker.Register(roomcmd::kKick, 5), 2) << "another command with the same tag is its own request";
    EXPECT_EQ(tracker.Count(), 3);

    // The two gift entries from the start expire. Tag 6 is reported first, as the last registered,
    // and kick 5 survives.
    After(5000); // ten seconds after the first registration of (gift, 5)
    EXPECT_EQ(lines, (std::vector<std::string>{"网络超时!给用户(6)送礼失败!请稍候再试!",
                                               "网络超时!给用户(5)送礼失败!请稍候再试!"}));

    // Two gifts to the same user: one answer clears the only entry, so nothing expires.
    lines.clear();
    tracker.Register(roomcmd::kGift, 7);
    tracker.Register(roomcmd::kGift, 7);
    EXPECT_TRUE(tracker.Remove(roomcmd::kGift, 7));
    After(TEventOverTime::kTimeout);
    // Only the kick remains to expire, so the doubled gift 7 had a single entry.
    EXPECT_EQ(lines, std::vector<std::string>{"网络超时!踢用户(5)出房间时失败!请稍候再试!"});
}

// An answer as the server sends it: the envelope, zeros, and the tag where this answer carries it.
std::vector<uint8_t> Answer(int32_t code, size_t tagOffset, int32_t tag, size_t length = 64)
{
    // For example, with offset 20 and length 23, 24 > 23 leaves the tag out. That is how the
    // truncated cases below are built.
    TRecord message(length);
    message.setI32(0, kEnvelopeMagic);
    message.setI32(4, code);
    if (tagOffset + 4 <= length)
        message.setI32(tagOffset, tag);
    return {message.data(), message.data() + message.size()};
}

bool RemoveAnswer(TEventOverTime& tracker, const std::vector<uint8_t>& message)
{
    return tracker.RemoveAnswer(message.data(), message.size());
}

TEST_F(EventOverTimeTest, EachAnswerRemovesTheRequestItAnswers)
{
    struct Case {
        int32_t answer;
        size_t tagOffset;
        int32_t request;
    } cases[] = {
        {roomcmd::kUserInformationAnswer, 20, roomcmd::kUserInformation},
        {roomcmd::kKickResult, 21, roomcmd::kKick},
        {roomcmd::kUserAddressAnswer, 20, roomcmd::kUserAddress},
        {roomcmd::kMuteResult, 21, roomcmd::kMute},
        {roomcmd::kGiftResult, 20, roomcmd::kGift},
        {roomcmd::kFunWordResult, 20, roomcmd::kFunWord},
        {roomcmd::kExchangeResult, 8, roomcmd::kExchangeGifts},
        {roomcmd::kOneToOneRefused, 51, roomcmd::kOneToOneRequest},
        {roomcmd::kOneToOneGranted, 20, roomcmd::kOneToOneRequest},
        {roomcmd::kMicRequestResult, 8, roomcmd::kMicRequest},
        {roomcmd::kLocalSendAddress, 32, roomcmd::kMicRequest},
    };
    for (const auto& c : cases) {
        tracker.Register(c.request, 9);
        tracker.Register(c.request, 10);
        // Tags 9 and 10 are registered. A wrong tag and a message one byte too short both remove
        // nothing. The right tag removes once, leaving tag 10.
        EXPECT_FALSE(RemoveAnswer(tracker, Answer(c.answer, c.tagOffset, 11))) << "another tag answers another request";
        EXPECT_FALSE(RemoveAnswer(tracker, Answer(c.answer, c.tagOffset, 9, c.tagOffset + 3)))
            << "a message too short to hold the tag removes nothing";
        EXPECT_TRUE(RemoveAnswer(tracker, Answer(c.answer, c.tagOffset, 9))) << c.answer;
        EXPECT_FALSE(RemoveAnswer(tracker, Answer(c.answer, c.tagOffset, 9))) << "nothing left for a second answer";
        EXPECT_EQ(tracker.Count(), 1) << c.answer;
        tracker.Clear();
    }
    tracker.Register(roomcmd::kGift, 9);
    // A gift notice with a matching tag at offset 20 still leaves the gift request in place.
    EXPECT_FALSE(RemoveAnswer(tracker, Answer(roomcmd::kGiftSent, 20, 9))) << "a notice answers nothing";
    EXPECT_EQ(tracker.Count(), 1);
}

TEST_F(EventOverTimeTest, AnAnswerAfterTheExpiryFindsNothing)
{
    tracker.Register(roomcmd::kUserAddress, 42);
    After(TEventOverTime::kTimeout);
    EXPECT_EQ(lines, std::vector<std::string>{"网络超时!查看用户(42)IP失败！请稍候再试!"});
    // Expiry removed the entry, so a late answer finds nothing.
    EXPECT_FALSE(RemoveAnswer(tracker, Answer(roomcmd::kUserAddressAnswer, 20, 42)));
}

TEST_F(EventOverTimeTest, OnlyTheOldEntriesExpireAndTheLastRegisteredIsReportedFirst)
{
    tracker.Register(roomcmd::kUserInformation, 1);
    tracker.Register(roomcmd::kKick, 2);
    clock.Advance(4000);
    tracker.Register(roomcmd::kGift, 3);
    // The clock is now 10000 past the first two entries but only 6000 past the gift. So only kick
    // 2 and information 1 expire, kick first.
    After(6000);
    EXPECT_EQ(lines, (std::vector<std::string>{"网络超时!踢用户(2)出房间时失败!请稍候再试!",
                                               "网络超时!查看用户(1)信息失败!请稍候再试!"}));
    EXPECT_EQ(tracker.Count(), 1);
    EXPECT_EQ(tracker.Register(roomcmd::kGift, 3), 0) << "the younger entry moved up";
}

TEST_F(EventOverTimeTest, AHandlerMayRegisterWhileEntriesExpire)
{
    tracker.Register(roomcmd::kMicRequest, 1);
    tracker.Register(roomcmd::kGift, 2);
    // Registering from the handler during CheckExpired must not disturb the expiry run.
    tracker.SetExpiryHandler([this](const std::string& text) {
        lines.push_back(text);
        tracker.Register(roomcmd::kMicRequest, 1); // asks again at once
    });
    After(TEventOverTime::kTimeout);
    EXPECT_EQ(lines.size(), 2u);
    // The new entry takes the clock at the moment of registering, so it lasts a full kTimeout from
    // then.
    EXPECT_EQ(tracker.Count(), 1) << "the new request waits its own ten seconds";
    After(TEventOverTime::kTimeout - 1);
    EXPECT_EQ(lines.size(), 2u);
    After(1);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(EventOverTimeTest, WithoutAHandlerExpiredEntriesStillGo)
{
    // No expiry handler is set here, and the entry still expires and is removed.
    TEventOverTime silent;
    silent.Register(roomcmd::kGift, 1);
    clock.Advance(TEventOverTime::kTimeout);
    silent.CheckExpired();
    EXPECT_EQ(silent.Count(), 0);
}

class EventOverTimeWrapTest : public EventOverTimeTest {
protected:
    // The start sits 3000 below the top of the 32-bit range, so the clock passes zero before
    // kTimeout elapses.
    EventOverTimeWrapTest() : EventOverTimeTest(0xFFFFFFFFu - 3000) {}
};

TEST_F(EventOverTimeWrapTest, AgesAreRightAcrossTheTickWrap)
{
    tracker.Register(roomcmd::kGift, 5);
    After(TEventOverTime::kTimeout - 1); // the tick has wrapped past zero
    EXPECT_TRUE(lines.empty());
    After(1);
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
} // namespace vlk
