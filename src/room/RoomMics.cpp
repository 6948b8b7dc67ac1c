#include "room/RoomMics.h"

#include "room/MicMessagesOut.h"

namespace vlk {

void TRoomMics::SetMyMic(uint8_t state, int panelIndex)
{
    core_.EditLocalUser().SetMicState(state);
    myPanelIndex_ = panelIndex;
}

void TRoomMics::LeaveMic()
{
    if (HoldsMic())
        core_.Send(TLeaveMic(core_.Identity()));
}

void TRoomMics::AskMicAddress(int32_t number)
{
    TMicAddressRequest request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    core_.Send(request);
}

} // namespace vlk
