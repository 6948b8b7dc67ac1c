#pragma once
// The user levels every layer tells apart: the registered member's and the guest's.
#include <cstdint>

namespace vlk {

inline constexpr uint8_t kMemberLevel = 15;
inline constexpr uint8_t kGuestLevel = 16;

} // namespace vlk
