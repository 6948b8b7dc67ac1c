/*
 * Runs one background thread that moves datagrams between the socket facing A and each link's
 * socket facing B. Each datagram read may be dropped (at most a set number of times per payload),
 * copied once more, and queued with a random delay. The queue is ordered by due time, then by an
 * ever-rising sequence number. Each pass of the loop sends what is due and then polls again. The
 * constructor opens the sockets before starting the thread, and the destructor stops and joins it
 * before closing them. Only the stats are locked, because GetStats may be called from other
 * threads.
 */
#include "net/support/ImpairmentRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vlk::test {
namespace {

// Non-blocking, so Forward can read until recvfrom fails and never waits. Both buffers are asked
// for at 4 << 20 bytes (4 MiB), so bursts queue in the kernel rather than being lost there.
// Binding port 0 lets the system choose the port, which getsockname then reports through the port
// argument. Any failure throws runtime_error.
int OpenSocket(uint32_t address, uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int size = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    socklen_t length = sizeof local;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        throw std::runtime_error("relay socket");
    port = ntohs(local.sin_port);
    return fd;
}

// Hashes the bytes one at a time, xor then multiply. Equal payloads share one key in drops_, so
// resends of the same bytes count against the same limit.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

} // namespace

// A zero portA turns on learning, and links are then made as senders appear. Otherwise the one
// fixed link and its socket exist before the thread starts, so PortFacingB is valid at once.
// random_ is seeded from options.seed, so the same seed gives the same sequence of draws.
TImpairmentRelay::TImpairmentRelay(uint32_t address, uint32_t addrA, uint16_t portA, uint32_t addrB, uint16_t portB,
                                   Options options)
    : options_(options), address_(address), learning_(portA == 0), addrB_(addrB), portB_(portB), random_(options.seed)
{
    fdA_ = OpenSocket(address, portFacingA_);
    if (!learning_) {
        Link link{-1, 0, addrA, portA};
        link.fd = OpenSocket(address, link.portFacingB);
        links_.push_back(link);
    }
    thread_ = std::thread(&TImpairmentRelay::Run, this);
}

TImpairmentRelay::~TImpairmentRelay()
{
    // stop_ is set before join. The loop checks it on every pass, and poll waits at most 5 ms, so
    // join returns within about one pass.
    stop_ = true;
    thread_.join();
    close(fdA_);
    for (const Link& link : links_)
        close(link.fd);
}

// Returns the link whose socket carries a datagram from this sender toward B.
TImpairmentRelay::Link& TImpairmentRelay::LinkFor(uint32_t address, uint16_t port)
{
    // With a fixed A there is only one link, whoever sent.
    if (!learning_)
        return links_.front();
    for (Link& link : links_)
        if (link.peerAddress == address && link.peerPort == port)
            return link;
    // Past kMaxPeers (64) links, new senders go out through the last link's socket. B's answers
    // there return only to that link's own peer.
    if (links_.size() >= kMaxPeers)
        return links_.back();
    Link link{-1, 0, address, port};
    // Bound to no address: B sees the host the sender would be seen as without the relay between.
    link.fd = OpenSocket(0, link.portFacingB);
    links_.push_back(link);
    return links_.back();
}

TImpairmentRelay::Stats TImpairmentRelay::GetStats() const
{
    std::lock_guard lock(statsLock_);
    return stats_;
}

int64_t TImpairmentRelay::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pollfd list is rebuilt on every pass because Forward may add links through LinkFor.
void TImpairmentRelay::Run()
{
    std::vector<pollfd> fds;
    while (!stop_) {
        fds.assign(1, {fdA_, POLLIN, 0});
        for (const Link& link : links_)
            fds.push_back({link.fd, POLLIN, 0});
        const int64_t now = NowMs();
        // Flushing before poll sends whatever came due while the previous pass was reading.
        Flush(now);
        int timeout = 5;
        if (!queue_.empty())
            timeout = static_cast<int>(std::min<int64_t>(5, std::max<int64_t>(0, queue_.top().due - now)));
        // A timeout or a failed poll just starts the next pass, which flushes again.
        if (poll(fds.data(), fds.size(), timeout) <= 0)
            continue;
        for (const auto& p : fds)
            if (p.revents & POLLIN)
                Forward(p.fd);
    }
}

void TImpairmentRelay::Forward(int from)
{
    // 65536 bytes holds any UDP payload, so no datagram is cut short.
    std::vector<uint8_t> bytes(65536);
    while (true) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t n = recvfrom(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender),
                                   &senderLength);
        if (n < 0)
            return;
        std::vector<uint8_t> datagram(bytes.begin(), bytes.begin() + n);
        std::uniform_real_distribution<double> chance(0, 1);
        // Loss is drawn once per datagram. When the payload has already been dropped
        // maxDropsOfOneDatagram times, it is forwarded even if the draw says lose.
        if (chance(random_) < options_.loss) {
            int& drops = drops_[Fingerprint(datagram)];
            if (drops < options_.maxDropsOfOneDatagram) {
                ++drops;
                std::lock_guard lock(statsLock_);
                ++stats_.dropped;
                continue;
            }
        }
        // By default the datagram goes out from fdA_ back toward A. A datagram that came in on
        // fdA_ goes out instead from its sender's link toward B at addrB_ and portB_.
        Pending out{0, 0, fdA_, 0, 0, datagram};
        if (from == fdA_) {
            out.fd = LinkFor(sender.sin_addr.s_addr, ntohs(sender.sin_port)).fd;
            out.address = addrB_;
            out.port = portB_;
        } else {
            // A datagram from B goes to the peer of the link whose socket it came in on.
            for (const Link& link : links_)
                if (link.fd == from) {
                    out.address = link.peerAddress;
                    out.port = link.peerPort;
                }
        }
        // Each copy gets its own delay and sequence number, so a duplicate may go out before the
        // first copy.
        const int copies = chance(random_) < options_.duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            // The delay is uniform over 0..maxDelayMs, both ends included. With the default of 15
            // that is 0 to 15 ms after now.
            out.due = NowMs() + std::uniform_int_distribution<uint32_t>(0, options_.maxDelayMs)(random_);
            out.order = order_++;
            queue_.push(out);
        }
        std::lock_guard lock(statsLock_);
        stats_.duplicated += copies - 1;
    }
}

void TImpairmentRelay::Flush(int64_t now)
{
    // Sends every entry due by now, earliest first. Entries due at the same time go in the order
    // they were queued.
    while (!queue_.empty() && queue_.top().due <= now) {
        const Pending& p = queue_.top();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = p.address;
        to.sin_port = htons(p.port);
        sendto(p.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        {
            std::lock_guard lock(statsLock_);
            ++stats_.forwarded;
        }
        // The pop comes after the send, because p refers to the top entry.
        queue_.pop();
    }
}

} // namespace vlk::test
