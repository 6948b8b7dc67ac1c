// The album's file names: the local time unpadded where the names have it so, and the folder made
// when missing.
#include "media/AlbumFile.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vlk {
namespace {

std::tm Local(int year, int month, int day, int hour, int minute, int second)
{
    // Only the calendar and clock fields are set. The day of week, day of year and DST flag stay
    // zero, and nothing normalises the value.
    std::tm t{};
    // std::tm counts years from 1900 and months from 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(AlbumFile, TimeTextDropsLeadingZerosOfMonthDayAndHourOnly)
{
    const struct {
        std::tm local;
        const char* text;
    } cases[] = {
        {Local(2009, 3, 2, 9, 5, 7), "200932_90507"},         {Local(2009, 12, 31, 23, 59, 59), "20091231_235959"},
        {Local(2026, 1, 1, 0, 0, 0), "202611_00000"},         {Local(2010, 10, 9, 10, 0, 9), "2010109_100009"},
        {Local(1999, 11, 30, 12, 30, 45), "19991130_123045"},
    };
    // The expected text is streamed into each failure, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(AlbumTimeText(c.local), c.text) << c.text;
}

TEST(AlbumFile, FileLiesInTheAlbumFolderWhichIsCreated)
{
    test::TestDir dir;
    // The folder is absent before the first call, so the next check shows that AlbumFile made it.
    ASSERT_FALSE(dir.exists("相册"));
    const std::string file = AlbumFile(dir.appPath(), ".bmp", Local(2009, 3, 2, 9, 5, 7));
    EXPECT_EQ(file, dir.appPath() + "相册/200932_90507.bmp");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "相册"));
    // A folder already there is kept with what it holds.
    dir.write("相册/old.avi", "x");
    // The second call, one second later, finds the folder already there.
    EXPECT_EQ(AlbumFile(dir.appPath(), ".avi", Local(2009, 3, 2, 9, 5, 8)), dir.appPath() + "相册/200932_90508.avi");
    EXPECT_TRUE(dir.exists("相册/old.avi"));
}

TEST(AlbumFile, ANameTakenGetsANumberSoNothingIsOverwritten)
{
    test::TestDir dir;
    // 2009-1-12 and 2009-11-2 have the same unpadded date.
    dir.write("相册/2009112_90507.avi", "x");
    dir.write("相册/2009112_90507_2.avi", "x");
    // The plain name and the one with "_2" are both taken, so "_3" follows.
    EXPECT_EQ(AlbumFile(dir.appPath(), ".avi", Local(2009, 11, 2, 9, 5, 7)),
              dir.appPath() + "相册/2009112_90507_3.avi");
    // The taken files all end in .avi, so a .bmp with the same time text needs no number: the
    // check is on the whole file name.
    EXPECT_EQ(AlbumFile(dir.appPath(), ".bmp", Local(2009, 1, 12, 9, 5, 7)), dir.appPath() + "相册/2009112_90507.bmp");
}

TEST(AlbumFile, NowIsTheLocalTimeNow)
{
    test::TestDir dir;
    // The call may cross a second boundary, so the stamps from both before and after the call are
    // accepted.
    const std::time_t before = std::time(nullptr);
    const std::string file = AlbumFileNow(dir.appPath(), ".avi");
    const std::time_t after = std::time(nullptr);
    std::string expected[2];
    int i = 0;
    for (std::time_t t : {before, after}) {
        std::tm local{};
        // localtime_r fills the caller's struct instead of a shared static one.
        localtime_r(&t, &local);
        expected[i++] = dir.appPath() + "相册/" + AlbumTimeText(local) + ".avi";
    }
    EXPECT_TRUE(file == expected[0] || file == expected[1]) << file;
}

} // namespace
} // namespace vlk
