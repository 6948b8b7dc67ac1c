#pragma once
// Where snapshots and recordings go: the album folder 相册 below the program folder, one file per
// moment, named after the local time.
#include <ctime>
#include <string>
#include <string_view>

namespace vlk {

inline constexpr char kAlbumFolder[] = "相册";

// The local time as "yyyyMd_Hmmss": month, day and hour without leading zeros, so 9:05:07 on
// 2 March 2009 is "200932_90507".
std::string AlbumTimeText(const std::tm& local);

// appPath (with its trailing '/') + "相册/" + the time + extension (".bmp", ".avi"); when a file of
// that name exists, the time + "_2", "_3"... The folder is created when missing; when it cannot
// be, writing the file fails and tells.
std::string AlbumFile(const std::string& appPath, std::string_view extension, const std::tm& local);
// The same at the local time now.
std::string AlbumFileNow(const std::string& appPath, std::string_view extension);

} // namespace vlk
