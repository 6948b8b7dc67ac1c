#pragma once
// The configuration object: program directory, web addresses, site settings, the hall server list
// and the settings of the user in the per-user folder.
#include <cstdint>
#include <string>
#include <vector>

namespace vlk {

// The community's home page: the default of the web addresses a site leaves out.
inline constexpr char kHomePageURL[] = "http://www.vlkchat.com/";

class TvlkChatCFG {
public:
    std::string AppPath;
    int32_t CurrentUserID = 0;
    int32_t ClientID = 0;
    bool RoomLayout = true;
    int32_t ShortGiftCount = 1;
    int32_t ShortGiftID = 0;
    std::string SiteName = "2012";
    std::string ForgotPasswordURL = kHomePageURL;
    std::string HelpURL = kHomePageURL;
    std::string IPLookupURL;
    std::string RechargeURL = kHomePageURL;
    bool StartedFromCommandLine = false;
    // Room windows open with the microphone switched on (VLKCHAT_MIC_OPEN=1: a sample member who
    // sings by itself); otherwise it starts closed until the member opens it.
    bool MicOpenAtStart = false;
    bool RememberPassword = false;
    std::string PlainPassword;
    int32_t ServerCount = 0;
    std::vector<uint32_t> ServerAddresses;
    int32_t MediaValue = 0;
    std::string GetMoneyURL = kHomePageURL;
    std::string OpinionURL = kHomePageURL;
    std::string ChatFilter;
    std::string SecondHallURL;
    std::string HallNotice;
    bool SavePwd = false;
    std::string StoredPassword;
    std::string LogoutAdv;

    // AppPath, server list, Config.ini and site.ini.
    void LoadGlobal();
    void LoadSavePwd();
    void WriteSavePwd(bool on);

    // The per-user folder "<AppPath><user>/", and its settings file.
    std::string UserFolder(int32_t userId) const;
    bool UserFolderExists(int32_t userId) const;
    void SaveUserPassword(int32_t userId, const std::string& clearPassword);
    void LoadUserPassword(int32_t userId);
    void LoadUserSettings();
    void SetRoomLayout(bool on);
    void SetShortGiftCount(int32_t count);
    void SetShortGiftID(int32_t id);

    // What the hall does once its log-in succeeds: recent numbers, the remembered password, settings.
    void SaveLogin(int32_t userId);

    // RechargeURL with "[UserID]" and "[RoomID]" filled in.
    std::string RechargeAddress(int32_t userId, int32_t roomId) const;

private:
    std::string UserConfigPath() const;
    bool CurrentUserFolderExists() const;
};

// AVSet.ini [AVSet] VideoDrvIndex: the camera to capture from.
int32_t VideoDriverIndex(const std::string& appPath);
// AVSet.ini [AVSet] AudioInput and AudioOutput: the microphone and the speaker by device name; empty
// for the system's default device.
std::string AudioInputDevice(const std::string& appPath);
std::string AudioOutputDevice(const std::string& appPath);

// The choices the camera and sound set-up tool leaves for the next send start.
struct TAVSettings {
    int32_t VideoDrvIndex = 0;
    std::string AudioInput;
    std::string AudioOutput;
};
// Writes the three keys into AVSet.ini, keeping everything else in the file; false when the file
// could not be written.
bool SaveAVSettings(const std::string& appPath, const TAVSettings& settings);

} // namespace vlk
