#pragma once
// TRoomMics: the local user's place on the mics of one room. The mic state is kept in one place,
// the local user's record; the public panel the user holds is kept here.
#include "room/RoomCore.h"

#include <cstdint>

namespace vlk {

class TRoomMics {
public:
    explicit TRoomMics(IRoomCore& core) : core_(core) {}

    // The local user's mic: its state (as in the user records, 0 for none) and the public panel
    // held (-1 for none).
    void SetMyMic(uint8_t state, int panelIndex);
    int MyPanelIndex() const { return myPanelIndex_; }
    bool HoldsMic() const { return myPanelIndex_ >= 0 || core_.LocalUser().MicState() != 0; }
    // Leaving the room: holding a mic, public or private, the server is told first (30021).
    void LeaveMic();
    // 20120: asks for the media address of a user on a public mic.
    void AskMicAddress(int32_t number);

private:
    IRoomCore& core_;
    int myPanelIndex_ = -1;
};

} // namespace vlk
