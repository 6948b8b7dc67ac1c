/*
 * Keeps the recent login numbers in LoginInfo.dat under the app folder, in section LoginID, with
 * keys "0" up to kMaxLoginIDs - 1 and the newest at "0".
 */
#include "shell/LoginInfo.h"

#include "shell/IniFile.h"
#include "shell/TextHelpers.h"

#include <utility>

namespace vlk {
namespace {

const std::string kSection = "LoginID";

std::string FilePath(const std::string& appPath)
{
    return appPath + "LoginInfo.dat";
}

} // namespace

std::vector<std::string> ReadLoginIDs(const std::string& appPath)
{
    std::vector<std::string> ids;
    TIniFile ini(FilePath(appPath));
    for (int i = 0; i < kMaxLoginIDs; ++i) {
        // Gaps are skipped: with keys 0 and 2 filled and 1 empty, the result has two entries.
        std::string value = ini.ReadString(kSection, std::to_string(i));
        if (!Trim(value).empty())
            ids.push_back(std::move(value));
    }
    return ids;
}

void SaveLoginID(const std::string& appPath, const std::string& userId)
{
    // For example, a list of a, b, c and user b gives 0=b, 1=a, 2=c. The new user leads, its older
    // copy is dropped, and the list is cut at kMaxLoginIDs.
    std::vector<std::pair<std::string, std::string>> entries{{"0", userId}};
    for (const auto& id : ReadLoginIDs(appPath)) {
        if (entries.size() >= kMaxLoginIDs)
            break;
        if (id != userId)
            entries.emplace_back(std::to_string(entries.size()), id);
    }
    // The section is rewritten whole, so no stale key can bring back an entry that moved.
    TIniFile(FilePath(appPath)).ReplaceSection(kSection, entries);
}

bool DeleteLoginID(const std::string& appPath, const std::string& userId)
{
    TIniFile ini(FilePath(appPath));
    const std::string wanted = Trim(userId);
    for (int i = 0; i < kMaxLoginIDs; ++i) {
        const std::string key = std::to_string(i);
        if (ini.ValueExists(kSection, key) && Trim(ini.ReadString(kSection, key)) == wanted) {
            // Only the first match is removed. The other keys keep their numbers, which leaves a
            // gap that ReadLoginIDs skips.
            ini.DeleteKey(kSection, key);
            return true;
        }
    }
    return false;
}

} // namespace vlk
