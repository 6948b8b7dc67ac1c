#pragma once
// The media side of one line on the main loop: the media server on the line's media port and the
// relay on its relay port, each with its own socket.
#include "MediaServer.h"
#include "MediaSocket.h"
#include "Relay.h"

namespace vlk::server {

class TMediaLine {
public:
    TMediaLine(const TServerConfig& config, int32_t line, const TOnlineUsers& online);

    // Binds both ports of the line's configuration; throws TUDPException when it cannot.
    void Start(PollLoop& loop);
    void Stop();

    TMediaServer& Server() { return server_; }
    TRelay& Relay() { return relay_; }

private:
    const TServerConfig& config_;
    TMediaSocket media_;
    TMediaSocket relaySocket_;
    TRelay relay_;
    TMediaServer server_;
};

} // namespace vlk::server
