/*
 * Builds a clear-seal request for one user and one seal, addressed with the room's current
 * identity, and sends it untracked.
 */
#include "room/RoomGifts.h"

#include "room/GiftMessagesOut.h"

namespace vlk {

void TRoomGifts::ClearExpiredSeal(int32_t number, int32_t sealNumber)
{
    TClearSeal clear(core_.Identity());
    clear.SetUser(static_cast<uint32_t>(number));
    clear.SetSealNumber(static_cast<uint32_t>(sealNumber));
    core_.Send(clear);
}

} // namespace vlk
