#pragma once
// The media server of one line. A broadcaster registers with 3000 and then sends its data packets
// here; a watcher asks with 1501 where a broadcaster's stream is and is told the relay's address.
// Both are known by the register text, which names a hall session through its MediaValue, and a
// stream belongs only to a member who holds a mic in a room of the line. The data packets go to
// the line's relay, which repairs and spreads them.
#include "OnlineUsers.h"
#include "Relay.h"
#include "ServerConfig.h"

#include "base/Clock.h"
#include "base/WarningLimiter.h"
#include "media/transport/ControlMessages.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

namespace vlk::server {

class TMediaServer {
public:
    // The result of a refused 3000; 0 accepts.
    static constexpr uint8_t kRefused = 1;
    // How often streams whose broadcaster left the hall are ended.
    static constexpr uint32_t kSweepInterval = 10000;

    // send: this server's socket. 1502 names the listen address and the line's relay port.
    TMediaServer(const TServerConfig& config, int32_t line, const TOnlineUsers& online, TRelay& relay,
                 TSendDatagram send);

    void Start();
    void Stop();

    // Main loop: one datagram that came to this server's port.
    void Handle(const uint8_t* data, size_t size, uint32_t address, uint16_t port);
    // Puts the user (a room number: a member's number or a guest's) on a mic of the room or takes
    // it off; false when the room is not one of this line. Taking the last mic ends the stream.
    bool SetMic(int32_t room, int32_t user, bool on);
    bool HoldsMic(int32_t user) const { return mics_.contains(user); }
    // Ends the streams of broadcasters whose hall session has ended (the sweep timer's work).
    void Sweep();

    uint16_t Port() const { return config_.MediaPorts[line_ - 1]; }
    uint16_t RelayPort() const { return config_.RelayPorts[line_ - 1]; }

private:
    // The session whose MediaValue the register text carries.
    const TOnlineUser* Session(const std::string& registerText) const;
    void OnRegisterSender(const TRegister& m, uint32_t address, uint16_t port);
    void OnRegisterWatcher(const TRegister& m, uint32_t address, uint16_t port);

    const TServerConfig& config_;
    int32_t line_;
    const TOnlineUsers& online_;
    TRelay& relay_;
    TSendDatagram send_;
    TTimer sweepTimer_;
    std::map<int32_t, std::set<int32_t>> mics_; // user -> rooms of the line where the user holds a mic
    struct TSessionKey {
        uint32_t HallKey = 0;
        int32_t UserID = 0;
    };
    std::map<int32_t, TSessionKey> broadcasters_; // registered user -> the session it registered in
    TWarningLimiter peerLog_{spdlog::level::info};
};

} // namespace vlk::server
