// Packets per second forwarded from one broadcaster to 16 watchers over loopback, and process CPU
// per forwarded packet: vlkserver's media server and relay on its poll loop (registration, uplink
// bookkeeping, store, forwarding by channel mask) against a plain UDP loop that only reads each
// datagram and sends it on to the same 16 sockets.
#include "RatioReporter.h"

#include "MediaLine.h"
#include "OnlineUsers.h"
#include "ServerConfig.h"

#include "base/PollLoop.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/MediaPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace vlk;

// inet_addr already gives network byte order, so the value goes into s_addr as it is, with no
// htonl.
const uint32_t kLoopback = inet_addr("127.0.0.1");
// 4 << 20 is 4194304 bytes, asked for both the receive and the send buffer of every socket so that
// a round's datagrams wait in the kernel.
constexpr int kBufferBytes = 4 << 20;
constexpr size_t kWatchers = 16;
constexpr size_t kPayload = 1000; // about a video chunk
constexpr size_t kBatch = 64;     // packets per round: 1024 forwarded datagrams, well within the buffers

constexpr char kConfig[] = R"({
  "mediaPorts": [41011, 41022, 41033], "relayPorts": [41012, 41023, 41034],
  "accounts": [
    {"number": 10001, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "a"},
    {"number": 10002, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "b"}
  ],
  "rooms": [{"number": 501, "name": "r", "line": 1}]
})";

// User plus system time of the whole process, so it covers the sending, forwarding and draining
// alike; 1 s user and 0.5 s system give 1.5e6.
double ProcessCpuMicros()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// Nonblocking, so recv returns -1 once a socket is empty and the draining loops end; binding port
// 0 lets the kernel choose, and getsockname reads the chosen port back into port.
int OpenSocket(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kBufferBytes, sizeof kBufferBytes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = kLoopback;
    socklen_t length = sizeof local;
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    port = ntohs(local.sin_port);
    return fd;
}

void SendTo(int fd, uint16_t port, const void* data, size_t size)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = kLoopback;
    to.sin_port = htons(port);
    sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Reads everything waiting on the sockets; how many datagrams that was.
size_t Drain(const std::vector<int>& fds)
{
    // The buffer is larger than a header plus kPayload, so each datagram is read whole; replies
    // and forwarded datagrams count alike.
    size_t count = 0;
    uint8_t buffer[2048];
    for (int fd : fds)
        while (recv(fd, buffer, sizeof buffer, 0) > 0)
            ++count;
    return count;
}

// The broadcaster's packets of one round, channels 1 and 2 taking turns.
struct Packets {
    std::vector<std::vector<uint8_t>> datagrams;
    // Sequence numbers per channel, indexed by channel 1 and 2 (index 0 stays unused); they
    // persist across Make, so round two continues at 32 on each channel.
    uint32_t next[3] = {0, 0, 0};

    void Make()
    {
        // Every datagram is rebuilt each round, so this allocation and filling is inside the
        // measured time of both benchmarks.
        datagrams.assign(kBatch, std::vector<uint8_t>(media::kDataHeaderSize + kPayload, 0x5A));
        for (size_t i = 0; i < kBatch; ++i) {
            // i = 0 gives channel 1 and i = 1 channel 2, so each channel gets 32 of the 64
            // packets.
            const uint8_t channel = static_cast<uint8_t>(1 + i % 2);
            WriteDataHeader(datagrams[i].data(), next[channel]++, kPayload, channel);
        }
    }
};

// Runs rounds of kBatch packets; forward() moves what waits at the forwarder and returns when
// asked again. Counts the datagrams the watchers received.
template <class Forward>
void Rounds(benchmark::State& state, int broadcaster, uint16_t to, const std::vector<int>& watchers, Forward forward)
{
    Packets packets;
    size_t arrived = 0, sent = 0;
    const double cpuBefore = ProcessCpuMicros();
    for (auto _ : state) {
        packets.Make();
        for (const auto& d : packets.datagrams)
            SendTo(broadcaster, to, d.data(), d.size());
        // Each packet is expected at all 16 watchers: 64 × 16 = 1024 more arrivals per round.
        sent += kBatch * kWatchers;
        // arrived and sent are running totals, so a shortfall left when the 2 s deadline ends a
        // round carries into later rounds and shows at the end as lost.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (arrived < sent && std::chrono::steady_clock::now() < deadline) {
            forward();
            arrived += Drain(watchers);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(arrived));
    // Divided by arrived rather than sent, so lost datagrams raise the cost of each one delivered.
    state.counters["cpu_us_per_packet"] = (ProcessCpuMicros() - cpuBefore) / static_cast<double>(arrived);
    state.counters["lost"] = static_cast<double>(sent - arrived);
}

void BM_Relay(benchmark::State& state)
{
    const server::TServerConfig config = server::ParseServerConfig(kConfig);
    PollLoop loop;
    // The poll loop serves as the clock while the scope lasts.
    ClockScope scope(loop);
    server::TOnlineUsers online;
    server::TOnlineUser sender, watcher;
    sender.UserID = 10001;
    watcher.UserID = 10002;
    online.Add(sender);
    online.Add(watcher);
    server::TMediaLine line(config, 1, online);
    line.Start(loop);
    // The sender gets the mic in room 501.
    line.Server().SetMic(501, 10001, true);

    uint16_t port = 0;
    const int broadcaster = OpenSocket(port);
    const auto registration = BuildRegister({mediacmd::kRegisterSender, RegisterText(sender.MediaValue), 0});
    SendTo(broadcaster, config.MediaPorts[0], registration.data(), registration.size());
    // Every watcher socket registers as the same user 10002, asking for broadcaster 10001.
    const auto ask = BuildRegister({mediacmd::kRegisterWatcher, RegisterText(watcher.MediaValue), 10001});
    std::vector<int> watchers;
    for (size_t i = 0; i < kWatchers; ++i) {
        watchers.push_back(OpenSocket(port));
        SendTo(watchers.back(), config.MediaPorts[0], ask.data(), ask.size());
        // One loop pass handles the registration before the subscribe for that socket is sent.
        loop.RunFor(0);
        const auto subscribe = BuildSubscribe({10001, media::kAllChannels});
        SendTo(watchers.back(), config.RelayPorts[0], subscribe.data(), subscribe.size());
        loop.RunFor(0);
    }
    // The replies to registration and subscription are read and thrown away here, so they are not
    // counted as forwarded packets.
    loop.RunFor(10);
    Drain(watchers);
    Drain({broadcaster});
    if (line.Relay().SubscriberCount() != kWatchers) {
        state.SkipWithError("the watchers did not subscribe");
        return;
    }
    // Forwarding is a single pass of the poll loop on this thread.
    Rounds(state, broadcaster, config.MediaPorts[0], watchers, [&] { loop.RunFor(0); });
    line.Stop();
    for (int fd : watchers)
        close(fd);
    close(broadcaster);
}

void BM_PlainForward(benchmark::State& state)
{
    uint16_t forwarderPort = 0, port = 0;
    const int forwarder = OpenSocket(forwarderPort);
    const int broadcaster = OpenSocket(port);
    std::vector<int> watchers;
    std::vector<uint16_t> watcherPorts;
    for (size_t i = 0; i < kWatchers; ++i) {
        watchers.push_back(OpenSocket(port));
        watcherPorts.push_back(port);
    }
    Rounds(state, broadcaster, forwarderPort, watchers, [&] {
        uint8_t buffer[2048];
        ssize_t n;
        // Each datagram read is sent to the 16 watchers before the next is read, until the socket
        // is empty.
        while ((n = recv(forwarder, buffer, sizeof buffer, 0)) > 0)
            for (uint16_t to : watcherPorts)
                SendTo(forwarder, to, buffer, static_cast<size_t>(n));
    });
    for (int fd : watchers)
        close(fd);
    close(broadcaster);
    close(forwarder);
}

} // namespace

// Real time, because the datagrams cross loopback and wait in kernel buffers; items are the
// arrived datagrams.
BENCHMARK(BM_Relay)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainForward)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv, {{"BM_Relay/real_time", "BM_PlainForward/real_time"}});
}
