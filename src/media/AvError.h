#pragma once
// libavcodec's error codes as text, for the debug log.
#include <string>

namespace vlk {

std::string AvErrorText(int err);

} // namespace vlk
