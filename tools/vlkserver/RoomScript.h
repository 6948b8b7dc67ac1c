#pragma once
// A room's scripted conversation (demos and tests): each time the member it waits for enters the
// room, it starts over and plays its lines in order on the server's timers, each as if its speaker
// had said it, through the same paths as the members' own requests.
#include "ServerConfig.h"

#include "base/Clock.h"

#include <cstddef>
#include <cstdint>

namespace vlk::server {

class THostedRoom;

class TRoomScript {
public:
    TRoomScript(const TScriptConfig& config, THostedRoom& room);

    // Someone has entered the room.
    void OnEntered(int32_t number);

private:
    void PlayNext();
    void Play(const TScriptLine& line, size_t index);

    const TScriptConfig& config_;
    THostedRoom& room_;
    TTimer timer_;
    size_t next_ = 0; // the line the timer plays
};

} // namespace vlk::server
