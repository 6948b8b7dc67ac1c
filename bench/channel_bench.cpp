// Messages per second and process CPU per message through two signalling channels on loopback,
// against plain UDP carrying the same payload in the same number of datagrams.
#include "RatioReporter.h"

#include "base/PollLoop.h"
#include "net/PackUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace vlk;

// inet_addr returns the address already in network byte order. It is stored as is in BindAddress
// and in sin_addr.s_addr, so both channel ends and both plain sockets use the same loopback
// address.
const uint32_t kLoopback = inet_addr("127.0.0.1");
// 4 MiB (4 << 20 bytes) is asked for as both the send and the receive buffer of every socket in
// both benchmarks, so that one whole batch can sit in the kernel while the receiver catches up.
constexpr int kBufferBytes = 4 << 20;

// Adds user and system CPU time of the whole process, in microseconds, so any other thread's work
// counts as well. For example, 1 s of user time, 0 s of system time and 250 microseconds gives
// 1000250.
double ProcessCpuMicros()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// Enough messages per round to keep the pipe busy, few enough that no socket buffer overflows.
size_t Batch(size_t size)
{
    // 16 messages of 65528 bytes is about 1 MiB per round, and 256 messages of 100 bytes is 25.6
    // KB. Both stay well under the 4 MiB buffers.
    return size > 1000 ? 16 : 256;
}

// Counts arrivals; the benchmark thread waits for a target count.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`; it only grows, and it is never reset between rounds.
    size_t count = 0;

    void Add(size_t n = 1)
    {
        std::lock_guard lock(mutex);
        count += n;
        // notify_all, so every waiter wakes and rechecks its own target.
        changed.notify_all();
    }
    // Waits up to `ms` for the target; false on time-out.
    bool WaitFor(size_t target, int ms)
    {
        std::unique_lock lock(mutex);
        // The predicate form returns the predicate's final value, so a target that is reached just
        // as the wait times out still gives true.
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count >= target; });
    }
};

// Items are messages and bytes are messages x size, both totalled over all rounds. The CPU per
// message is therefore an average over the whole run.
void Finish(benchmark::State& state, size_t messages, size_t size, double cpuMicros)
{
    state.SetItemsProcessed(static_cast<int64_t>(messages));
    state.SetBytesProcessed(static_cast<int64_t>(messages * size));
    state.counters["cpu_us_per_msg"] = cpuMicros / static_cast<double>(messages);
}

// range(0) is the message size. a sends to b, and b's OnReceive counts one arrival per delivered
// message, whatever its fragment count.
void BM_Channel(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    PollLoop loop;
    ClockScope scope(loop);
    TPackUdp a, b;
    Arrivals arrivals;
    b.OnReceive = [&](uint32_t, uint16_t, const uint8_t*, size_t) { arrivals.Add(); };
    // Both ends bind to loopback and get the large buffers before SetActive(true) is called.
    for (TPackUdp* c : {&a, &b}) {
        c->BindAddress = kLoopback;
        c->Endpoint().Socket().SetRecvBufferSize(kBufferBytes);
        c->Endpoint().Socket().SetSendBufferSize(kBufferBytes);
        c->SetActive(true);
    }
    // The port is read from b after it is activated. a addresses every message to it.
    const uint16_t port = b.Endpoint().Socket().LocalPort();
    const std::vector<uint8_t> message(size, 0x5A);
    size_t messages = 0;
    // The CPU baseline is taken after setup, so opening the sockets is not charged to the
    // messages.
    const double cpuBefore = ProcessCpuMicros();
    for (auto _ : state) {
        const size_t batch = Batch(size);
        for (size_t i = 0; i < batch; ++i)
            a.Send(kLoopback, port, true, size, message.data());
        // `messages` is a running total, so the wait below targets everything sent so far, not
        // only this batch.
        messages += batch;
        // Lost fragments come back through the resend timer, which runs on this thread.
        while (!arrivals.WaitFor(messages, 20))
            loop.RunFor(0);
        // One more pass of the loop after the target is reached, so that events still pending run
        // before the next batch is sent.
        loop.RunFor(0);
    }
    Finish(state, messages, size, ProcessCpuMicros() - cpuBefore);
}

// Binds to loopback with port 0, left by the value-initialised sockaddr_in, so the kernel picks a
// port. getsockname then reads it back into `port` in host order.
int OpenPlainSocket(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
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

void BM_PlainUdp(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    // Ceiling division, because the reading thread counts datagrams, not messages. For example, a
    // size of two and a half fragments needs 3 datagrams.
    const size_t datagramsPerMessage = (size + packudp::kMaxFragment - 1) / packudp::kMaxFragment;
    uint16_t receiverPort = 0, senderPort = 0;
    const int receiver = OpenPlainSocket(receiverPort);
    const int sender = OpenPlainSocket(senderPort);
    // A 100 ms receive time-out makes recv return even when nothing arrives. The reading thread
    // can then see `stop`, and the join at the end cannot block for good.
    timeval wake{0, 100000};
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
    Arrivals arrivals;
    std::atomic<bool> stop{false};
    std::thread reading([&] {
        std::vector<uint8_t> buffer(2048);
        while (!stop)
            if (recv(receiver, buffer.data(), buffer.size(), 0) > 0)
                arrivals.Add();
    });
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = kLoopback;
    to.sin_port = htons(receiverPort);
    const std::vector<uint8_t> message(size, 0x5A);
    size_t messages = 0;
    const double cpuBefore = ProcessCpuMicros();
    for (auto _ : state) {
        const size_t batch = Batch(size);
        for (size_t i = 0; i < batch; ++i)
            for (size_t offset = 0; offset < size; offset += packudp::kMaxFragment)
                sendto(sender, message.data() + offset, std::min(packudp::kMaxFragment, size - offset), 0,
                       reinterpret_cast<sockaddr*>(&to), sizeof to);
        messages += batch;
        // Plain UDP never resends, so if the datagrams do not all arrive within 2 s, some were
        // lost. The case is then marked as an error, not left to wait.
        if (!arrivals.WaitFor(messages * datagramsPerMessage, 2000)) {
            state.SkipWithError("plain UDP lost datagrams");
            break;
        }
    }
    // Finish runs before the thread is stopped and the sockets are closed, so the teardown is not
    // counted.
    Finish(state, messages, size, ProcessCpuMicros() - cpuBefore);
    stop = true;
    reading.join();
    close(receiver);
    close(sender);
}

} // namespace

// Real time is used because each round includes waiting for another thread or for loop passes.
// Rates from the benchmark thread's CPU alone would leave that out.
BENCHMARK(BM_Channel)->Arg(100)->Arg(65528)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUdp)->Arg(100)->Arg(65528)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The pair names carry the "/real_time" suffix that UseRealTime adds to the reported names.
    return vlk::bench::RunWithRatios(argc, argv,
                                     {{"BM_Channel/100/real_time", "BM_PlainUdp/100/real_time"},
                                      {"BM_Channel/65528/real_time", "BM_PlainUdp/65528/real_time"}});
}
