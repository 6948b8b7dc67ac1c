#include "media/AlbumFile.h"

#include <cstdio>
#include <filesystem>

namespace vlk {

std::string AlbumTimeText(const std::tm& local)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d%d%d_%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string AlbumFile(const std::string& appPath, std::string_view extension, const std::tm& local)
{
    const std::string folder = appPath + kAlbumFolder + "/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Two pictures or recordings in one second, or two dates the unpadded names make alike, must not
    // overwrite each other: a name taken gets a number.
    const std::string stem = folder + AlbumTimeText(local);
    std::string file = stem + std::string(extension);
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = stem + "_" + std::to_string(n) + std::string(extension);
    return file;
}

std::string AlbumFileNow(const std::string& appPath, std::string_view extension)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return AlbumFile(appPath, extension, local);
}

} // namespace vlk
