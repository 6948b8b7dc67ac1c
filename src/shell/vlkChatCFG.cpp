/*
 * Loads and saves the chat client's settings from INI files under AppPath: Config.ini and site.ini
 * for the whole program, a Config.ini in a per-user folder named by user id, and AVSet.ini for
 * camera and sound devices. LoadGlobal must run first, because every path is built from the
 * AppPath it sets. SaveUserPassword, and SaveLogin through it, set CurrentUserID. LoadUserSettings
 * and the per-user setters then use that id. The setters update the field but write the file only
 * when that user's folder exists.
 */
#include "shell/vlkChatCFG.h"

#include "base/Gbk.h"
#include "shell/AppPath.h"
#include "shell/IniFile.h"
#include "shell/LoginInfo.h"
#include "shell/ServerList.h"
#include "shell/TextCipher.h"
#include "shell/TextHelpers.h"

#include <filesystem>

namespace vlk {
namespace {

const std::string kUserSection = "Set";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement containing the pattern is not
    // replaced again; e.g. "a[UserID]b" with 42 becomes "a42b" and the next search starts at index
    // 3.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

void TvlkChatCFG::LoadGlobal()
{
    // Set first: every file read below, and every later per-user path, is built on AppPath.
    AppPath = vlk::AppPath();
    const TServerList servers = LoadServerList(AppPath);
    ServerCount = servers.ServerCount;
    ServerAddresses = servers.ServerAddresses;

    const TIniFile config(AppPath + "Config.ini");
    SiteName = config.ReadString("SET", "SiteName", "2012");
    HallNotice = config.ReadString("ServerHall", "HallNotice", "");
    GetMoneyURL = config.ReadString("ServerHall", "GetMoney", kHomePageURL);
    OpinionURL = config.ReadString("ServerHall", "OpinionIndict", kHomePageURL);
    RechargeURL = config.ReadString("ServerHall", "rechargestr", kHomePageURL);
    IPLookupURL = config.ReadString("ServerHall", "IP", "");
    HelpURL = config.ReadString("ServerHall", "help", kHomePageURL);
    ForgotPasswordURL = config.ReadString("ServerHall", "ForgotPassword", kHomePageURL);
    LogoutAdv = config.ReadString("ServerHall", "LogoutAdv", "");

    // ClientID comes from site.ini, not Config.ini, and is 0 when absent.
    ClientID = TIniFile(AppPath + "site.ini").ReadInteger("SET", "ClientID", 0);
    MediaValue = 0;
}

void TvlkChatCFG::LoadSavePwd()
{
    SavePwd = TIniFile(AppPath + "Config.ini").ReadBool("HallLoginSet", "SavePwd", false);
}

void TvlkChatCFG::WriteSavePwd(bool on)
{
    SavePwd = on;
    TIniFile(AppPath + "Config.ini").WriteBool("HallLoginSet", "SavePwd", on);
}

std::string TvlkChatCFG::UserFolder(int32_t userId) const
{
    return AppPath + std::to_string(userId) + "/";
}

bool TvlkChatCFG::UserFolderExists(int32_t userId) const
{
    std::error_code ec;
    // The error_code overload turns filesystem errors into false instead of an exception.
    return std::filesystem::is_directory(UserFolder(userId), ec);
}

bool TvlkChatCFG::CurrentUserFolderExists() const
{
    // Id 0 means no user is set, so it never counts as having a folder.
    return CurrentUserID != 0 && UserFolderExists(CurrentUserID);
}

std::string TvlkChatCFG::UserConfigPath() const
{
    return UserFolder(CurrentUserID) + "Config.ini";
}

void TvlkChatCFG::SaveUserPassword(int32_t userId, const std::string& clearPassword)
{
    CurrentUserID = userId;
    std::error_code ec;
    std::filesystem::create_directories(UserFolder(userId), ec);
    // The password is converted to GBK and then encoded; LoadUserPassword undoes the two steps in
    // reverse order.
    TIniFile(UserConfigPath()).WriteString(kUserSection, "UserPwd", EncodeStoredPassword(Utf8ToGbk(clearPassword)));
}

void TvlkChatCFG::LoadUserPassword(int32_t userId)
{
    // Cleared first so that a missing folder leaves no earlier password behind.
    StoredPassword.clear();
    if (!UserFolderExists(userId))
        return;
    const TIniFile ini(UserFolder(userId) + "Config.ini");
    StoredPassword = Trim(GbkToUtf8(DecodeStoredPassword(ini.ReadString(kUserSection, "UserPwd"))));
}

void TvlkChatCFG::LoadUserSettings()
{
    // Without a folder for the current id, the room layout falls back to off and the gift fields
    // keep their values.
    if (!UserFolderExists(CurrentUserID)) {
        RoomLayout = false;
        return;
    }
    if (CurrentUserID == 0)
        return;
    const TIniFile ini(UserConfigPath());
    RoomLayout = ini.ReadInteger(kUserSection, "RoomLayout", 1) != 0;
    ShortGiftID = ini.ReadInteger(kUserSection, "ShortGiftID", 0);
    ShortGiftCount = ini.ReadInteger(kUserSection, "ShortGiftCount", 1);
}

void TvlkChatCFG::SetRoomLayout(bool on)
{
    RoomLayout = on;
    // The field is set first; if there is no folder to write to, RoomLayout is forced off, as
    // LoadUserSettings does.
    if (CurrentUserFolderExists())
        TIniFile(UserConfigPath()).WriteInteger(kUserSection, "RoomLayout", on ? 1 : 0);
    else if (!UserFolderExists(CurrentUserID))
        RoomLayout = false;
}

void TvlkChatCFG::SetShortGiftCount(int32_t count)
{
    ShortGiftCount = count;
    if (CurrentUserFolderExists())
        TIniFile(UserConfigPath()).WriteInteger(kUserSection, "ShortGiftCount", count);
}

void TvlkChatCFG::SetShortGiftID(int32_t id)
{
    ShortGiftID = id;
    if (CurrentUserFolderExists())
        TIniFile(UserConfigPath()).WriteInteger(kUserSection, "ShortGiftID", id);
}

void TvlkChatCFG::SaveLogin(int32_t userId)
{
    // Id 0 skips the recent-number record and the password, but the settings are still reloaded.
    if (userId != 0) {
        SaveLoginID(AppPath, std::to_string(userId));
        // When the password is not to be remembered, an empty one is stored, replacing any earlier
        // one. This call also makes userId the current user for LoadUserSettings below.
        SaveUserPassword(userId, RememberPassword ? PlainPassword : std::string());
    }
    LoadUserSettings();
}

std::string TvlkChatCFG::RechargeAddress(int32_t userId, int32_t roomId) const
{
    // e.g. RechargeURL "pay?u=[UserID]&r=[RoomID]" with 42 and 7 gives "pay?u=42&r=7".
    return ReplaceAll(ReplaceAll(RechargeURL, "[UserID]", std::to_string(userId)), "[RoomID]", std::to_string(roomId));
}

namespace {

constexpr char kAVSetFile[] = "AVSet.ini";
constexpr char kAVSetSection[] = "AVSet";

} // namespace

int32_t VideoDriverIndex(const std::string& appPath)
{
    return TIniFile(appPath + kAVSetFile).ReadInteger(kAVSetSection, "VideoDrvIndex", 0);
}

std::string AudioInputDevice(const std::string& appPath)
{
    return TIniFile(appPath + kAVSetFile).ReadString(kAVSetSection, "AudioInput");
}

std::string AudioOutputDevice(const std::string& appPath)
{
    return TIniFile(appPath + kAVSetFile).ReadString(kAVSetSection, "AudioOutput");
}

bool SaveAVSettings(const std::string& appPath, const TAVSettings& settings)
{
    TIniFile ini(appPath + kAVSetFile);
    // && stops at the first failed write, so the later keys stay as they were and the result is
    // false.
    return ini.WriteInteger(kAVSetSection, "VideoDrvIndex", settings.VideoDrvIndex) &&
           ini.WriteString(kAVSetSection, "AudioInput", settings.AudioInput) &&
           ini.WriteString(kAVSetSection, "AudioOutput", settings.AudioOutput);
}

} // namespace vlk
