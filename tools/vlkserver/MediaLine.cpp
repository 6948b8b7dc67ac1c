/*
 * Ties one line's two UDP sockets to its media server and relay: datagrams on the media port go to
 * the server's Handle, and those on the relay port go to the relay's Downlink. Start binds both
 * sockets before enabling the timers, and Stop disables the timers before closing the sockets.
 */
#include "MediaLine.h"

#include "SignalServer.h"

#include "base/DebugLog.h"

namespace vlk::server {

TMediaLine::TMediaLine(const TServerConfig& config, int32_t line, const TOnlineUsers& online)
    : config_(config),
      relay_([this](uint32_t a, uint16_t p, const uint8_t* d, size_t n) { media_.Send(a, p, d, n); },
             [this](uint32_t a, uint16_t p, const uint8_t* d, size_t n) { relaySocket_.Send(a, p, d, n); }),
      server_(config, line, online, relay_,
              [this](uint32_t a, uint16_t p, const uint8_t* d, size_t n) { media_.Send(a, p, d, n); })
{
    media_.OnDatagram = [this](const uint8_t* d, size_t n, uint32_t a, uint16_t p) { server_.Handle(d, n, a, p); };
    relaySocket_.OnDatagram = [this](const uint8_t* d, size_t n, uint32_t a, uint16_t p) {
        relay_.Downlink(d, n, a, p);
    };
}

void TMediaLine::Start(PollLoop& loop)
{
    media_.Open(loop, config_.ListenAddress, server_.Port());
    relaySocket_.Open(loop, config_.ListenAddress, server_.RelayPort());
    relay_.Start();
    server_.Start();
    DebugLog().info("media server on {}, relay on {}", Peer(config_.ListenAddress, media_.Port()),
                    Peer(config_.ListenAddress, relaySocket_.Port()));
}

void TMediaLine::Stop()
{
    server_.Stop();
    relay_.Stop();
    relaySocket_.Close();
    media_.Close();
}

} // namespace vlk::server
