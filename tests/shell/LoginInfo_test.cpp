/*
 * Checks the recent-login list kept under [LoginID] in LoginInfo.dat. Reading skips blank values
 * and gives nothing for a missing file. Saving puts a number first, drops duplicates and keeps at
 * most ten by dropping the last. Deleting removes one match, and a save that cannot be written
 * leaves the old file byte for byte.
 */
#include "shell/LoginInfo.h"

#include "support/FileSizeLimit.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// Consecutive numbers as strings; for example, Numbers(100, 3) gives "100", "101", "102".
std::vector<std::string> Numbers(int from, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(from + i));
    return out;
}

// Replaces the file, writing the ids under keys 0, 1, 2 and so on in order.
void WriteIds(const TestDir& dir, const std::vector<std::string>& ids)
{
    std::string text = "[LoginID]\n";
    for (size_t i = 0; i < ids.size(); ++i)
        text += std::to_string(i) + "=" + ids[i] + "\n";
    dir.write("LoginInfo.dat", text);
}

} // namespace

TEST(LoginInfo, ReadSkipsBlankValuesAndMissingFile)
{
    TestDir dir;
    EXPECT_TRUE(ReadLoginIDs(dir.appPath()).empty());
    // Keys 1 and 2 hold only blanks and are skipped, and the value under key 12 is not read
    // either.
    dir.write("LoginInfo.dat", "[LoginID]\n0=10001\n1=\n2=   \n3=10003\n12=99\n");
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"10001", "10003"}));
}

TEST(LoginInfo, TenUsersRotate)
{
    TestDir dir;
    const auto ten = Numbers(100, 10);
    WriteIds(dir, ten);

    // 105 goes from index 5 to the front.
    SaveLoginID(dir.appPath(), "105"); // one of them moves to the front, the rest keep their order
    EXPECT_EQ(ReadLoginIDs(dir.appPath()),
              (std::vector<std::string>{"105", "100", "101", "102", "103", "104", "106", "107", "108", "109"}));

    WriteIds(dir, ten);
    // 200 goes first, and 109, the last of the ten, drops out.
    SaveLoginID(dir.appPath(), "200"); // an eleventh drops the oldest
    auto expected = Numbers(100, 9);
    expected.insert(expected.begin(), "200");
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), expected);
}

TEST(LoginInfo, SaveIntoEmptyAndDuplicatesDoNotComeBack)
{
    TestDir dir;
    SaveLoginID(dir.appPath(), "7");
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"7"}));
    // "1" is stored twice, and saving "1" again leaves it once, at the front.
    WriteIds(dir, {"1", "1", "2"});
    SaveLoginID(dir.appPath(), "1");
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"1", "2"}));
}

TEST(LoginInfo, DeleteRemovesTheFirstMatchOnly)
{
    TestDir dir;
    dir.write("LoginInfo.dat", "[LoginID]\n0=5\n1= 6 \n2=6\n");
    // An argument with a trailing blank still matches a 6, and only one of the two 6 entries goes.
    EXPECT_TRUE(DeleteLoginID(dir.appPath(), "6 "));
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"5", "6"}));
    EXPECT_FALSE(DeleteLoginID(dir.appPath(), "42"));
}

TEST(LoginInfo, SaveThatCannotBeWrittenLeavesTheListAsItWas)
{
    TestDir dir;
    WriteIds(dir, Numbers(100, 10));
    const std::string before = dir.read("LoginInfo.dat");
    {
        // The limit equals the old file's size, and the new list is longer, so the write cannot
        // finish.
        test::FileSizeLimit full(before.size()); // the new list is longer than the old one
        SaveLoginID(dir.appPath(), "1234567890");
    }
    EXPECT_EQ(dir.read("LoginInfo.dat"), before) << "not one entry of the old list may be lost";
    EXPECT_FALSE(dir.exists("LoginInfo.dat.tmp"));

    SaveLoginID(dir.appPath(), "1234567890");
    EXPECT_EQ(ReadLoginIDs(dir.appPath()).front(), "1234567890");
}
