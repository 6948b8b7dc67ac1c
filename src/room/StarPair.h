#pragma once
// TStarPair: one week or month star, as the hall hears it and the room announces it.
#include <cstdint>

namespace vlk {

struct TStarPair {
    int32_t UserID = 0;
    int32_t GiftID = 0;
    bool operator==(const TStarPair&) const = default;
};

} // namespace vlk
