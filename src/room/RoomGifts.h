#pragma once
// TRoomGifts: gifts, seals, the loudspeaker and the balances of one room.
#include "room/RoomCore.h"

#include <cstdint>

namespace vlk {

class TRoomGifts {
public:
    explicit TRoomGifts(IRoomCore& core) : core_(core) {}

    // 20218 from the system (requester 0): the seal on the user has run out.
    void ClearExpiredSeal(int32_t number, int32_t sealNumber);

private:
    IRoomCore& core_;
};

} // namespace vlk
