/*
 * Checks TIniFile against real files in a test folder. It reads GBK files and UTF-8 files with a
 * byte order mark, matching sections and keys without regard to case, and gives defaults for
 * missing or malformed values. Writes land on disk in GBK and keep the existing key order, and a
 * write that fails part way leaves the old file as it was. Fresh TIniFile objects reread the file
 * so each check sees what is on disk.
 */
#include "shell/IniFile.h"

#include "base/Gbk.h"
#include "support/FileSizeLimit.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

using namespace vlk;
using vlk::test::TestDir;

TEST(IniFile, ReadsGbkAndUtf8FilesCaseInsensitively)
{
    TestDir dir;
    // The value is padded with blanks and the lines end in CRLF, so the read must trim both; "12x"
    // is not a whole number.
    dir.write("gbk.ini", Utf8ToGbk("[SET]\r\nSiteName = 音乐社区 \r\nCount=12\r\nBad=12x\r\n"));
    // The file starts with the UTF-8 byte order mark and spells the section and key in lower case.
    dir.write("utf8.ini", "\xEF\xBB\xBF[set]\nsitename=音乐社区\n");
    for (const char* name : {"gbk.ini", "utf8.ini"}) {
        const TIniFile ini(dir.appPath() + name);
        EXPECT_EQ(ini.ReadString("set", "SITENAME"), "音乐社区") << name;
    }
    const TIniFile ini(dir.appPath() + "gbk.ini");
    EXPECT_EQ(ini.ReadInteger("SET", "Count", 0), 12);
    EXPECT_EQ(ini.ReadInteger("SET", "Bad", 7), 7) << "a value that is not a number gives the default";
    EXPECT_EQ(ini.ReadInteger("SET", "Missing", -3), -3);
    EXPECT_EQ(ini.ReadString("Nowhere", "Key", "def"), "def");
    // A file that does not exist reads as empty: defaults come back and sections have no keys.
    const TIniFile missing(dir.appPath() + "missing.ini");
    EXPECT_TRUE(missing.ReadBool("A", "B", true));
    EXPECT_TRUE(missing.ReadSection("A").empty());
}

TEST(IniFile, WritesGoToDiskAtOnceAsGbkAndKeepOrder)
{
    TestDir dir;
    // The keys are out of alphabetical order, so keeping file order can be told apart from
    // sorting.
    dir.write("a.ini", "[UserInRoom]\nzeta=1\nalpha=2\nmid=3\n");
    {
        TIniFile ini(dir.appPath() + "a.ini");
        EXPECT_TRUE(ini.WriteString("UserInRoom", "新角色", "进入房间！"));
        // "ALPHA" removes "alpha", so deleting ignores case too.
        EXPECT_TRUE(ini.DeleteKey("UserInRoom", "ALPHA"));
        EXPECT_TRUE(ini.WriteBool("Other", "On", true));
    }
    const std::string bytes = dir.read("a.ini");
    EXPECT_NE(bytes.find(Utf8ToGbk("新角色")), std::string::npos);
    // GBK bytes for these characters are not valid UTF-8, which shows the file was not written as
    // UTF-8.
    EXPECT_FALSE(IsValidUtf8(bytes));

    const TIniFile ini(dir.appPath() + "a.ini");
    const auto section = ini.ReadSection("UserInRoom");
    // zeta and mid keep their order, and the new key comes after them.
    ASSERT_EQ(section.size(), 3u);
    EXPECT_EQ(section[0].first, "zeta");
    EXPECT_EQ(section[1].first, "mid");
    EXPECT_EQ(section[2].first, "新角色");
    EXPECT_EQ(section[2].second, "进入房间！");
    EXPECT_TRUE(ini.ReadBool("Other", "On", false));

    // The folder does not exist, so the write reports failure.
    TIniFile unwritable(dir.appPath() + "no-folder/x.ini");
    EXPECT_FALSE(unwritable.WriteString("A", "B", "C"));
}

TEST(IniFile, WriteThatFailsHalfWayLeavesTheOldFile)
{
    TestDir dir;
    const std::string old = "[SET]\nSiteName=old\n[HallLoginSet]\nSavePwd=0\n";
    dir.write("Config.ini", old);
    TIniFile ini(dir.appPath() + "Config.ini");
    {
        // For this scope the file may not grow past the old size plus 10 bytes, so the
        // 200-character value cannot fit.
        test::FileSizeLimit full(old.size() + 10);
        EXPECT_FALSE(ini.WriteString("ServerHall", "HallNotice", std::string(200, 'x')));
    }
    EXPECT_EQ(dir.read("Config.ini"), old);
    EXPECT_FALSE(dir.exists("Config.ini.tmp"));

    // The same object writes normally once the limit is lifted.
    EXPECT_TRUE(ini.WriteString("ServerHall", "HallNotice", "short"));
    EXPECT_EQ(TIniFile(dir.appPath() + "Config.ini").ReadString("ServerHall", "HallNotice"), "short");
}
