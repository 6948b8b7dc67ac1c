/*
 * Tests TvlkChatCFG and the settings helpers beside it, each inside a TestDir whose folder becomes
 * AppPath. Loaded builds a configuration the way the program starts, LoadGlobal and then
 * LoadSavePwd, so each test reads back the files it has just written. The checks cover defaults
 * when files are missing, GBK files read as UTF-8, keeping other keys when one key is written, the
 * server list module velka_C.key, and the per-user folder named after the user id.
 */
#include "shell/vlkChatCFG.h"

#include "base/Gbk.h"
#include "shell/IniFile.h"
#include "shell/LoginInfo.h"
#include "shell/TextCipher.h"
#include "support/TestDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace vlk;
using vlk::test::TestDir;

namespace {

TvlkChatCFG Loaded()
{
    TvlkChatCFG cfg;
    cfg.LoadGlobal();
    cfg.LoadSavePwd();
    return cfg;
}

// inet_addr returns the address in network byte order, the form that ServerAddresses is compared
// in.
uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// The module is loaded only under the name velka_C.key in the program folder.
void InstallModule(const TestDir& dir, const std::filesystem::path& module)
{
    std::filesystem::copy_file(module, dir.path() / "velka_C.key");
}

} // namespace

TEST(vlkChatCFG, MissingFilesGiveTheDefaults)
{
    TestDir dir;
    const TvlkChatCFG cfg = Loaded();
    EXPECT_EQ(cfg.AppPath, dir.appPath());
    EXPECT_EQ(cfg.SiteName, "2012");
    EXPECT_EQ(cfg.ClientID, 0);
    EXPECT_FALSE(cfg.SavePwd);
    EXPECT_EQ(cfg.ForgotPasswordURL, kHomePageURL);
    EXPECT_EQ(cfg.IPLookupURL, "");
    EXPECT_EQ(cfg.ServerCount, 0);
    EXPECT_TRUE(cfg.ServerAddresses.empty());
    EXPECT_EQ(VideoDriverIndex(dir.appPath()), 0);
}

TEST(vlkChatCFG, ReadsConfigSiteAndAvSettings)
{
    TestDir dir;
    // Config.ini is stored in GBK and SiteName comes back in UTF-8. Every [UserID] and [RoomID] in
    // rechargestr is replaced, so 10001 and 88 fill all three places.
    dir.write("Config.ini", Utf8ToGbk("[SET]\nSiteName=唯乐社区\n[ServerHall]\nIP=http://ip.example\n"
                                      "rechargestr=http://pay/?u=[UserID]&r=[RoomID]&again=[UserID]\n"
                                      "[HallLoginSet]\nSavePwd=1\n"));
    dir.write("site.ini", "[SET]\nClientID=17\n");
    dir.write("AVSet.ini", "[AVSet]\nVideoDrvIndex=2\n");
    TvlkChatCFG cfg = Loaded();
    EXPECT_EQ(cfg.SiteName, "唯乐社区");
    EXPECT_EQ(cfg.IPLookupURL, "http://ip.example");
    EXPECT_EQ(cfg.ClientID, 17);
    EXPECT_TRUE(cfg.SavePwd);
    EXPECT_EQ(cfg.RechargeAddress(10001, 88), "http://pay/?u=10001&r=88&again=10001");
    EXPECT_EQ(VideoDriverIndex(dir.appPath()), 2);

    // WriteSavePwd rewrites only its own key, as the SiteName check after it shows.
    cfg.WriteSavePwd(false);
    EXPECT_FALSE(Loaded().SavePwd);
    EXPECT_EQ(Loaded().SiteName, "唯乐社区") << "writing one key keeps the rest of the file";
}

TEST(vlkChatCFG, AvSettingsSavedBesideTheOtherKeys)
{
    TestDir dir;
    EXPECT_EQ(AudioInputDevice(dir.appPath()), "") << "no file: the default devices";
    EXPECT_EQ(AudioOutputDevice(dir.appPath()), "");

    dir.write("AVSet.ini", Utf8ToGbk("[AVSet]\nVideoDrvIndex=0\nFrameRate=15\n[Other]\n备注=保留\n"));
    // Device names containing spaces, a colon and non-ASCII text round trip, and the section and
    // keys of others stay.
    ASSERT_TRUE(SaveAVSettings(dir.appPath(), {2, "USB 麦克风: Audio (hw:1,0)", "pulse"}));
    EXPECT_EQ(VideoDriverIndex(dir.appPath()), 2);
    EXPECT_EQ(AudioInputDevice(dir.appPath()), "USB 麦克风: Audio (hw:1,0)");
    EXPECT_EQ(AudioOutputDevice(dir.appPath()), "pulse");
    const TIniFile ini(dir.appPath() + "AVSet.ini");
    EXPECT_EQ(ini.ReadString("AVSet", "FrameRate"), "15") << "keys of others stay";
    EXPECT_EQ(ini.ReadString("Other", "备注"), "保留");

    ASSERT_TRUE(SaveAVSettings(dir.appPath(), {0, "", ""}));
    EXPECT_EQ(AudioInputDevice(dir.appPath()), "") << "back to the default devices";
    EXPECT_EQ(AudioOutputDevice(dir.appPath()), "");

    // "blocked" exists but "missing" below it does not, so the save returns false rather than
    // creating the path.
    std::filesystem::create_directory(dir.path() / "blocked");
    EXPECT_FALSE(SaveAVSettings((dir.path() / "blocked" / "missing" / "").string(), {1, "", ""}))
        << "a folder that cannot take the file says so";
}

TEST(vlkChatCFG, ServerListModule)
{
    const std::filesystem::path modules = VLK_TEST_MODULE_DIR;
    {
        TestDir dir;
        InstallModule(dir, std::filesystem::path(VLK_BIN_DIR) / "velka_C.key");
        const TvlkChatCFG cfg = Loaded();
        EXPECT_EQ(cfg.ServerCount, 1);
        EXPECT_EQ(cfg.ServerAddresses, (std::vector<uint32_t>{Ip("127.0.0.1")}));
    }
    {
        TestDir dir; // host name, dotted address and two damaged entries, which are left out
        InstallModule(dir, modules / "mixed/velka_C.key");
        const TvlkChatCFG cfg = Loaded();
        // The two damaged entries are skipped, and the order of the entries in the module is kept.
        EXPECT_EQ(cfg.ServerCount, 2);
        EXPECT_EQ(cfg.ServerAddresses, (std::vector<uint32_t>{Ip("127.0.0.5"), Ip("127.0.0.1")}));
    }
    {
        TestDir dir; // seven entries: only six fit
        InstallModule(dir, modules / "seven/velka_C.key");
        const TvlkChatCFG cfg = Loaded();
        EXPECT_EQ(cfg.ServerCount, 6);
        ASSERT_EQ(cfg.ServerAddresses.size(), 6u);
        EXPECT_EQ(cfg.ServerAddresses.back(), Ip("1.1.1.6"));
    }
    // A module without the export and a file that is not a shared object both leave the list
    // empty, and loading does not fail.
    for (const char* broken : {"noexport", "not-a-module"}) {
        TestDir dir;
        if (std::string(broken) == "noexport")
            InstallModule(dir, modules / "noexport/velka_C.key");
        else
            dir.write("velka_C.key", "this is not a shared object");
        const TvlkChatCFG cfg = Loaded();
        EXPECT_EQ(cfg.ServerCount, 0) << broken;
        EXPECT_TRUE(cfg.ServerAddresses.empty()) << broken;
    }
}

TEST(vlkChatCFG, StoredPasswordRoundTripsThroughThePerUserFolder)
{
    TestDir dir;
    TvlkChatCFG cfg = Loaded();
    cfg.LoadUserPassword(10001);
    EXPECT_EQ(cfg.StoredPassword, "");

    // Saving sets CurrentUserID and creates the user's folder with its Config.ini. The plain text
    // "password" must not appear in that file.
    cfg.SaveUserPassword(10001, "我的 password");
    EXPECT_EQ(cfg.CurrentUserID, 10001);
    EXPECT_TRUE(dir.exists("10001/Config.ini"));
    EXPECT_EQ(dir.read("10001/Config.ini").find("password"), std::string::npos) << "never in clear";
    cfg.StoredPassword.clear();
    cfg.LoadUserPassword(10001);
    EXPECT_EQ(cfg.StoredPassword, "我的 password");

    // An empty password writes an empty UserPwd value instead of removing the key, so the default
    // "x" is not returned.
    cfg.SaveUserPassword(10001, "");
    cfg.LoadUserPassword(10001);
    EXPECT_EQ(cfg.StoredPassword, "");
    EXPECT_EQ(TIniFile(dir.appPath() + "10001/Config.ini").ReadString("Set", "UserPwd", "x"), "");
}

TEST(vlkChatCFG, UserSettingsAreWrittenOnlyWhenTheFolderExists)
{
    TestDir dir;
    TvlkChatCFG cfg = Loaded();

    // Setters write to disk only when the user has a folder; otherwise they change memory only.
    // SetRoomLayout is the exception and leaves RoomLayout false.
    cfg.CurrentUserID = 0; // a guest: memory only
    cfg.SetShortGiftCount(9);
    EXPECT_EQ(cfg.ShortGiftCount, 9);
    EXPECT_FALSE(dir.exists("0"));

    cfg.CurrentUserID = 555; // no folder yet: memory only, and no room layout
    cfg.SetShortGiftID(3);
    cfg.SetRoomLayout(true);
    EXPECT_EQ(cfg.ShortGiftID, 3);
    EXPECT_FALSE(cfg.RoomLayout);
    EXPECT_FALSE(dir.exists("555"));

    // SaveUserPassword creates folder 555, so from here the setters persist, and a second
    // configuration reads them back through LoadUserSettings.
    cfg.SaveUserPassword(555, "pw");
    cfg.SetRoomLayout(false);
    cfg.SetShortGiftID(12);
    cfg.SetShortGiftCount(99);
    TvlkChatCFG again = Loaded();
    again.CurrentUserID = 555;
    again.LoadUserSettings();
    EXPECT_FALSE(again.RoomLayout);
    EXPECT_EQ(again.ShortGiftID, 12);
    EXPECT_EQ(again.ShortGiftCount, 99);

    cfg.SetRoomLayout(true);
    again.LoadUserSettings();
    EXPECT_TRUE(again.RoomLayout);
}

TEST(vlkChatCFG, SavingALogInRemembersOnlyWhenAsked)
{
    TestDir dir;
    TvlkChatCFG cfg = Loaded();
    cfg.RememberPassword = true;
    cfg.PlainPassword = "secret";
    // SaveLogin stores the plain password only while RememberPassword is set, adds the id to the
    // login list and leaves RoomLayout true. Saving again with the flag unset clears the stored
    // password.
    cfg.SaveLogin(20002);
    cfg.LoadUserPassword(20002);
    EXPECT_EQ(cfg.StoredPassword, "secret");
    EXPECT_TRUE(cfg.RoomLayout);
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"20002"}));

    cfg.RememberPassword = false;
    cfg.SaveLogin(20002);
    cfg.LoadUserPassword(20002);
    EXPECT_EQ(cfg.StoredPassword, "");

    cfg.CurrentUserID = 0;
    // User 0 creates no folder and adds nothing to the login list.
    cfg.SaveLogin(0); // a guest leaves no trace
    EXPECT_FALSE(dir.exists("0"));
    EXPECT_EQ(ReadLoginIDs(dir.appPath()), (std::vector<std::string>{"20002"}));
}
