// The server end of signalling on vlkserver's poll loop, over real loopback sockets: with nothing
// to do the loop sleeps, its timers still fire, and a message wakes it at once.
#include "SignalServer.h"

#include "base/PollLoop.h"
#include "hall/HallMessages.h"
#include "net/Encrypt.h"
#include "net/Envelope.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

using namespace vlk;

namespace {

constexpr char kAddress[] = "127.0.0.42";

// Times this thread gave up the processor, each sleep in poll among them.
long VoluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(SignalServerLoopTest, AnIdleServerSleepsAndAMessageWakesItAtOnce)
{
    using Clock = std::chrono::steady_clock;
    PollLoop loop;
    ClockScope scope(loop);
    server::TSignalServer server(std::make_unique<TUDP>());
    std::vector<int32_t> received;
    Clock::time_point receivedAt;
    server.OnMessage = [&](const std::vector<uint8_t>& message, uint32_t, uint16_t) {
        received.push_back(CommandCode(message.data(), message.size()));
        receivedAt = Clock::now();
        loop.Quit();
    };
    server.Open(inet_addr(kAddress), kHallPort);
    loop.Watch(server.ReadyFd(), [&] { server.Drain(); });

    TTimer timer;
    int fired = 0;
    timer.SetInterval(100);
    timer.OnTimer = [&](TTimer&) { ++fired; };
    timer.SetEnabled(true);
    const long switches = VoluntarySwitches();
    loop.RunFor(350);
    EXPECT_LT(VoluntarySwitches() - switches, 15) << "the loop woke with nothing to do";
    EXPECT_GE(fired, 2) << "a sleeping loop still runs its timers";
    timer.SetEnabled(false);

    TPackUdp channel;
    channel.BindAddress = inet_addr("127.0.0.1");
    channel.SetActive(true);
    TSignalSession client(channel, Cipher(), 0);
    const THallProbe probe;
    const Clock::time_point sent = Clock::now();
    client.SendCommand(inet_addr(kAddress), kHallPort, probe.size(), probe.data());
    loop.RunFor(5000);
    ASSERT_EQ(received, std::vector<int32_t>{THallProbe::kCode});
    EXPECT_LT(receivedAt - sent, std::chrono::milliseconds(200));
    server.Close();
}

} // namespace
