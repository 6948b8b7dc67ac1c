// The chat frame's rules: whisper flag, automatic reply, menu numbers, dice faces and the target
// list.
#include "chat/FrameChatRules.h"

#include "chat/ChatTargets.h"
#include "chat/PhraseLibrary.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

// WhisperFlag takes the whisper box's state and the target number. The three cases show it is true
// only when the box is checked and the target is not 0, the everybody entry. With either the box
// off or the target 0, the line goes out in public.
TEST(FrameChatRules, WhisperNeedsAUser)
{
    EXPECT_FALSE(WhisperFlag(true, 0));
    EXPECT_TRUE(WhisperFlag(true, 10001));
    EXPECT_FALSE(WhisperFlag(false, 10001));
}

// The member is number 7 and the line is addressed to 7. After the first case, each expectation
// breaks exactly one condition: auto reply switched off, an empty answer, a member number that is
// not the receiver, a line already marked as an automatic reply, and a line the member sent.
TEST(FrameChatRules, AutoReplyAnswersLinesToTheMemberOnceAndNeverAReply)
{
    TChatMessage line;
    line.sender = {10002, "小红"};
    line.receiver = {7, "我"};
    EXPECT_TRUE(ShouldAutoReply(line, 7, true, "忙"));
    EXPECT_FALSE(ShouldAutoReply(line, 7, false, "忙"));
    EXPECT_FALSE(ShouldAutoReply(line, 7, true, ""));
    EXPECT_FALSE(ShouldAutoReply(line, 8, true, "忙"));
    line.autoReply = true;
    EXPECT_FALSE(ShouldAutoReply(line, 7, true, "忙"));
    // The flag is cleared again so that the last case fails only because the sender is the member.
    line.autoReply = false;
    line.sender = {7, "我"};
    EXPECT_FALSE(ShouldAutoReply(line, 7, true, "忙"));
}

// The arguments are the hide setting, a second flag, the receiver and the member. With hiding off,
// the line shows for both values of the second flag. With hiding on, it shows only when the
// receiver is the member and the second flag is false.
TEST(FrameChatRules, HiddenGiftLinesStillShowGiftsToTheMember)
{
    EXPECT_TRUE(GiftLineShown(false, false, 1001, 7));
    EXPECT_TRUE(GiftLineShown(false, true, 1001, 7));
    EXPECT_FALSE(GiftLineShown(true, false, 1001, 7));
    EXPECT_TRUE(GiftLineShown(true, false, 7, 7));
    EXPECT_FALSE(GiftLineShown(true, true, 7, 7));
}

// Streaming the state into each expectation names the value that failed inside the loop.
TEST(FrameChatRules, PrivateMicStatesGoToThePrivateScreen)
{
    for (int32_t state : {2, 3, 4, 5, 0x82})
        EXPECT_TRUE(MicStateOnPrivateScreen(state)) << state;
    for (int32_t state : {0, 1, 6, 0x81})
        EXPECT_FALSE(MicStateOnPrivateScreen(state)) << state;
}

// FunWordNumber maps menu index i in 0..23 to 4001 + i, so 23 gives 4024, and gives 0 outside that
// range. FlowerNumber maps index 0..3 through TPhraseLibrary::GetTag of the flower codes and gives
// 0 past the fourth item.
TEST(FrameChatRules, MenuItemsSendTheirNumbers)
{
    EXPECT_EQ(FunWordNumber(0), 4001);
    EXPECT_EQ(FunWordNumber(23), 4024);
    EXPECT_EQ(FunWordNumber(24), 0);
    EXPECT_EQ(FunWordNumber(-1), 0);
    EXPECT_EQ(FlowerNumber(0), TPhraseLibrary::GetTag(1100));
    EXPECT_EQ(FlowerNumber(3), TPhraseLibrary::GetTag(2200));
    EXPECT_NE(FlowerNumber(3), 0);
    EXPECT_EQ(FlowerNumber(4), 0);
}

TEST(FrameChatRules, DiceShowTheFacesOfKnownValues)
{
    // All six faces are written so that a value is dropped only because it is out of range, never
    // because its picture is missing.
    test::TestDir dir;
    for (int i = 1; i <= 6; ++i)
        dir.write("Picture/Room/Dice" + std::to_string(i) + ".png", "png");
    const auto face = [&](int v) {
        return "<img src=\"" + dir.appPath() + "Picture/Room/Dice" + std::to_string(v) + ".png\">";
    };
    EXPECT_EQ(DiceLine("<b>掷出</b>", dir.appPath(), 1, 6), "<b>掷出</b>" + face(1) + face(6));
    // Both 0 and 7 fall outside 1..6, so no face is added and the empty prefix leaves an empty
    // line.
    EXPECT_EQ(DiceLine("", dir.appPath(), 0, 7), "");
    EXPECT_EQ(DiceLine("x", dir.appPath(), 3, -2), "x" + face(3));
}

// Select returns the row of the user. Row 0 is the everybody entry whatever nick is passed with
// number 0.
TEST(ChatTargets, UsersAreListedOnceAfterEverybody)
{
    TChatTargets targets;
    EXPECT_EQ(targets.Select(0, "whatever"), 0);
    EXPECT_EQ(targets.Select(10001, "小明"), 1);
    EXPECT_EQ(targets.Select(10002, "小红"), 2);
    // Selecting 10001 again returns its existing row 1 without adding one, so three rows remain.
    EXPECT_EQ(targets.Select(10001, "小明"), 1);
    ASSERT_EQ(targets.Rows().size(), 3u);
    EXPECT_EQ(targets.Rows()[0].nick, "大家");
    EXPECT_EQ(targets.Number(2), 10002);
    // A row past the end gives number 0.
    EXPECT_EQ(targets.Number(3), 0);
    // Remove returns the row it took out, or -1 when the user is not listed. Number 0 is never
    // removable, and later rows move up, so Bob becomes row 1.
    EXPECT_EQ(targets.Remove(10001), 1);
    EXPECT_EQ(targets.Remove(10001), -1);
    EXPECT_EQ(targets.Remove(0), -1);
    EXPECT_EQ(targets.Number(1), 10002);
}

} // namespace
} // namespace vlk
