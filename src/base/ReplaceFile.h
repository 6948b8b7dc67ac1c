#pragma once
// Replacing a file's contents safely: the bytes go to a temporary file beside it ("<path>.tmp"),
// which is renamed over the file only once it is complete and on disk. A crash or a full disk
// during the write leaves the old file as it was.
#include <string>
#include <string_view>

namespace vlk {

// False when the file could not be replaced; error then says why.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace vlk
