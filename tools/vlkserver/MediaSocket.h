#pragma once
// A non-blocking UDP socket read on the main loop, for the media server and the relay: their
// datagrams are handled where they are read, with no receive thread and no queue between.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vlk {
class PollLoop;
}

namespace vlk::server {

class TMediaSocket {
public:
    // Datagrams read per wake-up, so that one busy socket cannot hold the loop.
    static constexpr int kBurst = 64;
    static constexpr int kBufferBytes = 1 << 20;

    TMediaSocket() = default;
    ~TMediaSocket();
    TMediaSocket(const TMediaSocket&) = delete;
    TMediaSocket& operator=(const TMediaSocket&) = delete;

    // Binds address:port (network order; port 0: any) and reads on the loop; throws TUDPException
    // when it cannot.
    void Open(PollLoop& loop, uint32_t address, uint16_t port);
    void Close();
    // The port bound, once open.
    uint16_t Port() const { return port_; }

    // One datagram; errors (a full buffer, an unreachable peer) are dropped as a lost datagram would be.
    void Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) const;

    // Main loop: one datagram and its sender.
    std::function<void(const uint8_t* data, size_t size, uint32_t address, uint16_t port)> OnDatagram;

private:
    void ReadWaiting();

    PollLoop* loop_ = nullptr;
    int fd_ = -1;
    uint16_t port_ = 0;
};

} // namespace vlk::server
