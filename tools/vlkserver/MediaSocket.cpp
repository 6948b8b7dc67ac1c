/*
 * Owns one non-blocking IPv4 UDP socket that is watched on a PollLoop. Each time the loop reports
 * it readable, up to kBurst datagrams are read and handed to OnDatagram, with the sender's address
 * in network order and its port in host order. Open closes any earlier socket first, and Close
 * unwatches the descriptor before closing it; the destructor calls Close.
 */
#include "MediaSocket.h"

#include "base/PollLoop.h"
#include "media/transport/MediaPacket.h"
#include "net/kpUDPSocket.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vlk::server {

TMediaSocket::~TMediaSocket()
{
    Close();
}

void TMediaSocket::Open(PollLoop& loop, uint32_t address, uint16_t port)
{
    // Calling Open on an open socket drops the old binding and binds afresh.
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw TUDPException(std::string("media socket: ") + std::strerror(errno));
    // A stream to many watchers comes in bursts; larger buffers lose less of them.
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &kBufferBytes, sizeof kBufferBytes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    // getsockname reads back the bound port, which is the kernel's choice when port is 0.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // errno is copied before Close, because the close call may overwrite it.
        const std::string error = std::strerror(errno);
        Close();
        throw TUDPException("media socket: port " + std::to_string(port) + ": " + error);
    }
    port_ = ntohs(local.sin_port);
    loop_ = &loop;
    loop.Watch(fd_, [this] { ReadWaiting(); });
}

void TMediaSocket::Close()
{
    if (fd_ < 0)
        return;
    if (loop_)
        loop_->Unwatch(fd_);
    ::close(fd_);
    fd_ = -1;
    loop_ = nullptr;
}

void TMediaSocket::Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) const
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(port);
    sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

void TMediaSocket::ReadWaiting()
{
    uint8_t buffer[media::kMaxDatagram];
    // fd_ is checked on every round, so a handler that calls Close ends the burst; datagrams left
    // after kBurst reads wait for the next wake-up.
    for (int i = 0; i < kBurst && fd_ >= 0; ++i) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // MSG_TRUNC: the datagram's own length, so that a cut one is not taken for a shorter packet.
        const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&peer), &length);
        if (n < 0)
            return; // drained (EAGAIN), or an error the next datagram does not share
        // With MSG_TRUNC, a result larger than the buffer means the datagram was cut, and it is
        // skipped whole.
        if (static_cast<size_t>(n) > sizeof buffer)
            continue;
        if (OnDatagram)
            OnDatagram(buffer, static_cast<size_t>(n), peer.sin_addr.s_addr, ntohs(peer.sin_port));
    }
}

} // namespace vlk::server
