/*
 * Wraps one non-blocking IPv4 datagram socket that has its own receive thread. Open binds, reads
 * back the actual port, applies the buffer sizes, creates a wake-up pipe and starts ReceiveLoop.
 * Close writes to that pipe so poll returns, joins the thread and closes all three descriptors.
 * The loop calls OnRead whenever the socket is readable, and the handler reads through RecvBuf or
 * DiscardDatagram. It also runs OnTick on its interval.
 */
#include "net/kpUDPSocket.h"

#include "base/Clock.h"
#include "base/DebugLog.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vlk {
namespace {

constexpr char kOpenFailed[] = "初始化套接字发生错误，错误码是%d";
constexpr char kThreadFailed[] = "建立监听线程发生错误!";
constexpr char kEventCreateFailed[] = "创建套接字事件句柄出错。错误码是%d";
constexpr char kSendBufferFailed[] = "设置发送缓冲区错误。错误码是%d";
constexpr char kRecvBufferFailed[] = "设置接收缓冲区出错。错误码是%d";
constexpr char kBadRemoteHost[] = "无效的远程主机地址!";

bool WouldBlock(int code)
{
    return code == EAGAIN || code == EWOULDBLOCK;
}

} // namespace

std::string FormatSocketMessage(const char* format, int code)
{
    char text[256];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

TkpUDPSocket::~TkpUDPSocket()
{
    Close();
}

void TkpUDPSocket::SetActive(bool on)
{
    if (on == active_)
        return;
    if (on)
        Open();
    else
        Close();
}

void TkpUDPSocket::Open()
{
    // Non-blocking, so a read with nothing queued returns EAGAIN instead of stalling the loop.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int code = 0;
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = bindAddress_;
    local.sin_port = htons(localPort_);
    socklen_t length = sizeof local;
    // Address reuse only for a port asked for by number: with it, Linux may choose for port 0 a port
    // another reusing socket already holds, and the datagrams for one of them reach the other.
    if (fd < 0 || (localPort_ != 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // errno is saved before close can overwrite it.
        code = errno;
        if (fd >= 0)
            close(fd);
        if (OnError)
            OnError(*this, TSocketErrorKind::Open, code);
        if (code != 0)
            throw TUDPException(FormatSocketMessage(kOpenFailed, code));
        return;
    }
    // fd_ must be set before the buffer sizes are applied, because ApplyBufferSize skips a
    // negative descriptor.
    fd_ = fd;
    // For port 0 this records the port the kernel chose.
    localPort_ = ntohs(local.sin_port);
    active_ = true;
    try {
        ApplyBufferSize(SO_SNDBUF, sendBufferSize_, kSendBufferFailed);
        ApplyBufferSize(SO_RCVBUF, recvBufferSize_, kRecvBufferFailed);
        int wake[2];
        if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
            throw TUDPException(FormatSocketMessage(kEventCreateFailed, errno));
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        // Reset before the thread starts, so a flag left by an earlier Close does not end the new
        // loop at once.
        terminated_ = false;
        thread_ = std::thread(&TkpUDPSocket::ReceiveLoop, this);
    } catch (const std::exception& e) {
        DebugLog().warn("socket receive thread not started: {}", e.what());
        // Any failure here closes the socket and pipe again, and the caller sees the same thread
        // error.
        Close();
        throw TUDPException(kThreadFailed);
    }
}

void TkpUDPSocket::Close()
{
    if (thread_.joinable()) {
        // Set before the wake-up, so the loop sees it as soon as poll returns.
        terminated_ = true;
        const char byte = 1;
        // EAGAIN means the pipe is already full, which wakes poll just the same.
        if (write(wakeWrite_, &byte, 1) < 0 && errno != EAGAIN)
            DebugLog().warn("socket wake-up failed: {}", errno);
        thread_.join();
    }
    for (int* fd : {&wakeRead_, &wakeWrite_, &fd_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    active_ = false;
}

void TkpUDPSocket::ReceiveLoop()
{
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int failures = 0;
    uint32_t lastTick = GetTickCount();
    while (!terminated_) {
        if (poll_(fds, 2, TickWait(lastTick)) < 0) {
            const int code = errno;
            if (code == EINTR)
                continue;
            // Ending the thread here would leave an active socket that never reads again: wait a
            // little (a close still wakes the wait at once) and poll again.
            if (failures++ == 0)
                DebugLog().error("socket poll failed: {}; polling again every {} ms", code, kPollRetryMs);
            pollfd wake{wakeRead_, POLLIN, 0};
            ::poll(&wake, 1, kPollRetryMs);
            continue;
        }
        if (failures > 0) {
            DebugLog().warn("socket poll works again after {} failures", failures);
            failures = 0;
        }
        // A wake-up through the pipe ends the loop without reading the socket.
        if (terminated_)
            return;
        // POLLERR is dispatched too, so a pending socket error is collected through RecvBuf
        // instead of being reported again.
        if (!(fds[0].revents & (POLLIN | POLLERR)))
            continue;
        if (OnRead)
            OnRead(*this);
        else
            DiscardDatagram(); // or poll would report it forever
    }
}

// Returns the poll timeout in milliseconds: -1 waits indefinitely; with interval 100 and 30
// elapsed it waits 70; with 120 elapsed it runs OnTick and waits 100.
int TkpUDPSocket::TickWait(uint32_t& lastTick)
{
    if (tickInterval_ == 0 || !OnTick)
        return -1;
    const uint32_t now = GetTickCount();
    const uint32_t elapsed = TickDiff(now, lastTick);
    if (elapsed < tickInterval_)
        return static_cast<int>(tickInterval_ - elapsed);
    lastTick = now;
    OnTick(*this);
    return static_cast<int>(tickInterval_);
}

// Receiving one byte removes the whole datagram, because UDP discards the rest of it.
void TkpUDPSocket::DiscardDatagram()
{
    char discard;
    recv(fd_, &discard, 1, 0);
}

void TkpUDPSocket::ApplyBufferSize(int option, int bytes, const char* messageFormat)
{
    if (fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, option, &bytes, sizeof bytes) != 0)
        throw TUDPException(FormatSocketMessage(messageFormat, errno));
}

void TkpUDPSocket::SetSendBufferSize(int bytes)
{
    // While closed, fd_ is negative, so only the value is stored, and Open applies it later.
    if (bytes == sendBufferSize_)
        return;
    ApplyBufferSize(SO_SNDBUF, bytes, kSendBufferFailed);
    sendBufferSize_ = bytes;
}

void TkpUDPSocket::SetRecvBufferSize(int bytes)
{
    if (bytes == recvBufferSize_)
        return;
    ApplyBufferSize(SO_RCVBUF, bytes, kRecvBufferFailed);
    recvBufferSize_ = bytes;
}

bool TkpUDPSocket::SendBuf(const void* data, size_t length, uint16_t port, uint32_t address)
{
    // 0xFFFFFFFF equals INADDR_NONE.
    if (address == 0xFFFFFFFF)
        throw TUDPException(kBadRemoteHost);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE.
    if (sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0)
        return true;
    int code = errno;
    // A full send buffer is not reported; the datagram is lost and false is returned.
    if (!WouldBlock(code) && OnError)
        OnError(*this, TSocketErrorKind::Send, code);
    return false;
}

size_t TkpUDPSocket::RecvBuf(void* buffer, size_t capacity)
{
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC reports the datagram's real size, so an oversized one is noticed, not cut silently.
    const ssize_t n = recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) {
        int code = errno;
        // ECONNREFUSED is an earlier send that the remote host refused: nothing to read.
        if (WouldBlock(code) || code == ECONNREFUSED)
            return 0;
        if (OnError)
            OnError(*this, TSocketErrorKind::Receive, code);
        if (code != 0)
            DebugLog().warn("socket receive error {}", code);
        return 0;
    }
    // The datagram was truncated: it is dropped and 0 returned, so callers treat it as nothing
    // read.
    if (static_cast<size_t>(n) > capacity) {
        int code = EMSGSIZE;
        if (OnError)
            OnError(*this, TSocketErrorKind::Receive, code);
        if (code != 0)
            peerWarnings_.Write(from.sin_addr.s_addr, "dropped a datagram of {} bytes from {:08x}:{} (room for {})", n,
                                from.sin_addr.s_addr, ntohs(from.sin_port), capacity);
        return 0;
    }
    // Updated only on success, so after a 0 return the peer still names the previous sender.
    peerAddress_ = from.sin_addr.s_addr;
    peerPort_ = ntohs(from.sin_port);
    return static_cast<size_t>(n);
}

} // namespace vlk
