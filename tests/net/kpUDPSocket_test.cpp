// The raw socket over real loopback: binding, errors and their texts, the receive thread's life;
// and the endpoint's read routine on top of it.
#include "net/kpUDPSocket.h"

#include "base/ManualClock.h"
#include "net/UDP.h"
#include "support/LogCapture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace vlk;

namespace {

// inet_addr gives network byte order. The tests compare PeerAddress directly against this value,
// so they expect it in the same order.
const uint32_t kLoopback = inet_addr("127.0.0.1");

// Reads every datagram into a buffer of the given size and keeps what it read.
struct Reader {
    // Stores the read buffer size, binds to loopback, installs the poll function and both
    // handlers, and only then activates. The handlers are therefore in place before the socket
    // opens.
    explicit Reader(size_t capacity, TkpUDPSocket::TPollFunction poll = ::poll) : capacity(capacity)
    {
        socket.SetBindAddress(kLoopback);
        socket.SetPollFunction(std::move(poll));
        socket.OnRead = [this](TkpUDPSocket& s) {
            // A fresh buffer of capacity bytes for each datagram. n is what RecvBuf reports, and
            // the oversized test expects 0 there, which leaves an empty entry.
            std::vector<uint8_t> buffer(this->capacity);
            const size_t n = s.RecvBuf(buffer.data(), buffer.size());
            std::lock_guard lock(mutex);
            reads.emplace_back(buffer.begin(), buffer.begin() + n);
        };
        // code is left as given. Only the held-port test changes it, setting it to 0 to keep
        // SetActive from throwing.
        socket.OnError = [this](TkpUDPSocket&, TSocketErrorKind kind, int& code) {
            std::lock_guard lock(mutex);
            errors.emplace_back(kind, code);
        };
        socket.SetActive(true);
    }
    size_t Count()
    {
        // The lock makes reads appended by the socket's callbacks visible to the test thread.
        std::lock_guard lock(mutex);
        return reads.size();
    }
    bool WaitFor(size_t count)
    {
        // Checks up to 500 times at 5 ms intervals, about 2.5 s, before giving up.
        for (int i = 0; i < 500 && Count() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Count() >= count;
    }

    size_t capacity;
    TkpUDPSocket socket;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> reads;
    std::vector<std::pair<TSocketErrorKind, int>> errors;
};

} // namespace

TEST(kpUDPSocket, PortZeroBindsAChosenPortAndDatagramsArriveWithTheirSender)
{
    // Leaving the local port unset lets the system choose one, and LocalPort then reports it.
    Reader reader(64);
    ASSERT_TRUE(reader.socket.Active());
    EXPECT_NE(reader.socket.LocalPort(), 0);

    TkpUDPSocket sender;
    sender.SetBindAddress(kLoopback);
    sender.SetActive(true);
    EXPECT_TRUE(sender.SendBuf("hello", 5, reader.socket.LocalPort(), kLoopback));
    ASSERT_TRUE(reader.WaitFor(1));
    EXPECT_EQ(reader.reads[0], (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // The peer address and port are those of the last datagram read, here the sender's own chosen
    // port.
    EXPECT_EQ(reader.socket.PeerAddress(), kLoopback);
    EXPECT_EQ(reader.socket.PeerPort(), sender.LocalPort());

    // The inner catch checks the exact text and rethrows, so EXPECT_THROW also sees the type.
    EXPECT_THROW(
        {
            try {
                sender.SendBuf("x", 1, 9, 0xFFFFFFFF);
            } catch (const TUDPException& e) {
                EXPECT_STREQ(e.what(), "无效的远程主机地址!");
                throw;
            }
        },
        TUDPException);
}

TEST(kpUDPSocket, PortsTheSystemChoosesAreNeverShared)
{
    // A thousand sockets open at once (three descriptors each): where port 0 could be given a port
    // already held, some twenty of them would share one.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to at least the smaller of the hard limit and 4096. For example, soft
    // 1024 with hard 524288 gives 4096, and hard 2048 gives 2048. That leaves room for the 3000
    // descriptors.
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
    std::vector<std::unique_ptr<TkpUDPSocket>> sockets;
    std::set<uint16_t> ports;
    for (int i = 0; i < 1000; ++i) {
        sockets.push_back(std::make_unique<TkpUDPSocket>());
        sockets.back()->SetBindAddress(kLoopback);
        sockets.back()->SetActive(true);
        ports.insert(sockets.back()->LocalPort());
    }
    // The set is as large as the vector only when all 1000 ports differ.
    EXPECT_EQ(ports.size(), sockets.size());
}

TEST(kpUDPSocket, OpeningAPortHeldWithoutAddressReuseFails)
{
    // A plain socket bound to port 0 on loopback without address reuse. getsockname then reads
    // back the port it holds.
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = kLoopback;
    socklen_t length = sizeof local;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    getsockname(holder, reinterpret_cast<sockaddr*>(&local), &length);

    TkpUDPSocket s;
    s.SetBindAddress(kLoopback);
    s.SetLocalPort(ntohs(local.sin_port));
    // With no OnError handler, the failed open throws, and its text carries EADDRINUSE.
    try {
        s.SetActive(true);
        ADD_FAILURE() << "opened a held port";
    } catch (const TUDPException& e) {
        EXPECT_EQ(std::string(e.what()), FormatSocketMessage("初始化套接字发生错误，错误码是%d", EADDRINUSE));
    }
    EXPECT_FALSE(s.Active());

    int seen = 0;
    // The handler sees the Open kind and the error number. Setting code to 0 makes SetActive
    // return quietly, with the socket still closed.
    s.OnError = [&](TkpUDPSocket&, TSocketErrorKind kind, int& code) {
        EXPECT_EQ(kind, TSocketErrorKind::Open);
        seen = code;
        code = 0; // handled: no exception
    };
    EXPECT_NO_THROW(s.SetActive(true));
    EXPECT_EQ(seen, EADDRINUSE);
    EXPECT_FALSE(s.Active());

    close(holder);
    // The same SetLocalPort value is kept, so this opens the very port the holder just released.
    s.SetActive(true); // can be opened again once the port is free
    EXPECT_TRUE(s.Active());
}

TEST(kpUDPSocket, OversizedDatagramIsReportedAndTheThreadReadsOn)
{
    Reader reader(100);
    TkpUDPSocket sender;
    sender.SetActive(true);
    // 100 bytes fills the reader's buffer exactly, and 101 is one byte over. The trailing 3 bytes
    // show that reading goes on afterwards.
    const std::vector<uint8_t> exact(100, 7), oversized(101, 8), after(3, 9);
    sender.SendBuf(exact.data(), exact.size(), reader.socket.LocalPort(), kLoopback);
    sender.SendBuf(oversized.data(), oversized.size(), reader.socket.LocalPort(), kLoopback);
    sender.SendBuf(after.data(), after.size(), reader.socket.LocalPort(), kLoopback);
    ASSERT_TRUE(reader.WaitFor(3));
    EXPECT_EQ(reader.reads[0], exact) << "a datagram of exactly the buffer size is read whole";
    EXPECT_TRUE(reader.reads[1].empty());
    EXPECT_EQ(reader.reads[2], after);
    // Only the oversized datagram is reported, as a Receive error with EMSGSIZE.
    ASSERT_EQ(reader.errors.size(), 1u);
    EXPECT_EQ(reader.errors[0].first, TSocketErrorKind::Receive);
    EXPECT_EQ(reader.errors[0].second, EMSGSIZE);
}

TEST(kpUDPSocket, ClosingUnderFloodStopsPromptlyAndNoReadFollows)
{
    std::atomic<bool> closed{false};
    std::atomic<int> lateReads{0};
    TkpUDPSocket receiver;
    receiver.SetBindAddress(kLoopback);
    receiver.OnRead = [&](TkpUDPSocket& s) {
        char buffer[64];
        s.RecvBuf(buffer, sizeof buffer);
        // closed is set only after SetActive(false) returns, so any read counted here came after
        // closing.
        if (closed)
            ++lateReads;
    };
    receiver.SetActive(true);
    const uint16_t port = receiver.LocalPort();

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        TkpUDPSocket sender;
        sender.SetActive(true);
        while (flooding)
            sender.SendBuf("flood", 5, port, kLoopback);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    receiver.SetActive(false);
    closed = true;
    const auto took = std::chrono::steady_clock::now() - start;
    // Keeps the flood going briefly so that a thread still running would get a chance to read
    // late.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flooding = false;
    flood.join();
    EXPECT_LT(took, std::chrono::seconds(2)) << "closing waits for the thread, which must end promptly";
    EXPECT_EQ(lateReads, 0);
    EXPECT_FALSE(receiver.Active());

    // Port 0 asks the system for a fresh port instead of reusing the one LocalPort last reported.
    receiver.SetLocalPort(0);
    receiver.SetActive(true); // reopens afresh
    EXPECT_TRUE(receiver.Active());
}

TEST(kpUDPSocket, TheTickRunsOnTheReceiveThreadByTheClockEvenUnderAFlood)
{
    // Ticks follow this manual clock, starting at 50000, not real time.
    ManualClock clock(50000);
    ClockScope scope(clock);
    std::atomic<int> ticks{0};
    std::atomic<bool> onReceiveThread{true};
    const auto testThread = std::this_thread::get_id();
    TkpUDPSocket receiver;
    receiver.SetBindAddress(kLoopback);
    // Each datagram is discarded unread, so the flood costs little per wake-up.
    receiver.OnRead = [](TkpUDPSocket& s) { s.DiscardDatagram(); };
    receiver.OnTick = [&](TkpUDPSocket&) {
        // Latches false if any tick ever runs on the test thread.
        onReceiveThread = onReceiveThread && std::this_thread::get_id() != testThread;
        ++ticks;
    };
    receiver.SetTickInterval(100);
    receiver.SetActive(true);
    const auto waitForTicks = [&](int n) {
        for (int i = 0; i < 400 && ticks < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ticks >= n;
    };

    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // 250 ms of real time passes with no clock movement, and no tick fires.
    EXPECT_EQ(ticks, 0) << "the clock has not moved";
    clock.Advance(100);
    EXPECT_TRUE(waitForTicks(1));

    std::atomic<bool> flooding{true};
    const uint16_t port = receiver.LocalPort();
    std::thread flood([&] {
        TkpUDPSocket sender;
        sender.SetActive(true);
        while (flooding)
            sender.SendBuf("flood", 5, port, kLoopback);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.Advance(100);
    EXPECT_TRUE(waitForTicks(2)) << "datagrams do not hold the tick off";
    flooding = false;
    flood.join();
    receiver.SetActive(false);
    // Exactly two ticks for two 100 ms advances. The flood added none and held none off.
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(onReceiveThread);
}

TEST(kpUDPSocket, FailingPollIsRetriedAndTheSocketReadsOn)
{
    test::LogCapture log;
    std::atomic<int> failuresLeft{3};
    // The injected poll fails three times with ENOMEM and then calls the real poll.
    Reader reader(64, [&](pollfd* fds, nfds_t count, int timeoutMs) {
        if (failuresLeft > 0) {
            --failuresLeft;
            errno = ENOMEM;
            return -1;
        }
        return ::poll(fds, count, timeoutMs);
    });
    TkpUDPSocket sender;
    sender.SetActive(true);
    sender.SendBuf("after", 5, reader.socket.LocalPort(), kLoopback);
    ASSERT_TRUE(reader.WaitFor(1)) << "the receive thread gave up after poll failed";
    EXPECT_EQ(reader.reads[0], (std::vector<uint8_t>{'a', 'f', 't', 'e', 'r'}));
    reader.socket.SetActive(false);
    // The log has one line when failures start and one when poll recovers, and that second line
    // gives the count of 3.
    EXPECT_EQ(log.Count("socket poll failed"), 1u) << "one line for a run of failures, not one per retry";
    EXPECT_EQ(log.Count("socket poll works again after 3 failures"), 1u);
}

TEST(kpUDPSocket, OversizedDatagramsFromOnePeerWriteOnlyAFewLines)
{
    test::LogCapture log;
    Reader reader(16);
    TkpUDPSocket sender;
    sender.SetActive(true);
    const std::vector<uint8_t> oversized(17, 1);
    // Waits for each read before the next send, so all 20 come from one peer in turn.
    for (size_t i = 0; i < 20; ++i) {
        sender.SendBuf(oversized.data(), oversized.size(), reader.socket.LocalPort(), kLoopback);
        ASSERT_TRUE(reader.WaitFor(i + 1));
    }
    reader.socket.SetActive(false);
    EXPECT_EQ(reader.errors.size(), 20u) << "every one is still reported to OnError";
    // The log shows only TWarningLimiter::kBurst lines, while OnError still counts all 20.
    EXPECT_EQ(log.Count("dropped a datagram of 17 bytes"), TWarningLimiter::kBurst);
}

namespace {

std::atomic<int> gChunkRequests{0};

// A block source that never succeeds and counts each request, so the test can see one request per
// datagram.
void* NoChunk(size_t, size_t)
{
    ++gChunkRequests;
    return nullptr;
}

} // namespace

TEST(UDPEndpoint, DatagramIsDroppedWhenNoReceiveBlockCanBeHad)
{
    gChunkRequests = 0;
    std::atomic<int> delivered{0};
    TUDP endpoint(NoChunk);
    endpoint.BindAddress = kLoopback;
    endpoint.OnReceive = [&](uint32_t, uint16_t, size_t, const uint8_t*) { ++delivered; };
    endpoint.SetActive(true);
    TkpUDPSocket sender;
    sender.SetActive(true);
    for (int i = 1; i <= 3; ++i) {
        sender.SendBuf("x", 1, endpoint.Socket().LocalPort(), kLoopback);
        // Waits up to about 2.5 s for the i-th request before sending again.
        for (int wait = 0; wait < 500 && gChunkRequests < i; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A datagram left on the socket would wake the thread again at once, asking for a block each time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Three datagrams make exactly three requests, so each failed datagram was dropped rather than
    // left on the socket.
    EXPECT_EQ(gChunkRequests, 3);
    EXPECT_EQ(delivered, 0);
    endpoint.SetActive(false);
}
