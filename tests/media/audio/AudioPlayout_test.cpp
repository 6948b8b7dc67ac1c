// The playout in real time: receivers fed at a sender's pace mix into one WAV playback stream,
// without gaps and within the delay budget; a device that refuses or ends leaves the receivers
// releasing, and Reopen brings the sound back.
#include "media/audio/AudioPlayout.h"

#include "media/audio/vlkAudioRecv.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/TonePackets.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vlk {
namespace {

using namespace std::chrono_literals;
using namespace vlk::test;

constexpr uint32_t kDelay = 200; // a short cache delay keeps the runs short

// Counts the streams opened, to show that there is one whatever the number of receivers.
class CountingDevice : public AudioDevice {
public:
    explicit CountingDevice(AudioDevice& inner) : inner_(inner) {}
    std::vector<TAudioDeviceInfo> Devices() const override { return inner_.Devices(); }
    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override
    {
        ++opened;
        return inner_.Open(name, error);
    }
    int opened = 0;

private:
    AudioDevice& inner_;
};

// A device that goes away right after it starts, as an unplugged card.
class VanishingDevice : public AudioDevice {
    class Stream : public AudioStream {
    public:
        ~Stream() override { Stop(); }
        bool Start(TAudioStreamCallbacks callbacks, std::string&) override
        {
            thread_ = std::thread([callbacks = std::move(callbacks)] { callbacks.ended("unplugged"); });
            return true;
        }
        void Stop() override
        {
            if (thread_.joinable())
                thread_.join();
        }

    private:
        std::thread thread_;
    };

public:
    std::vector<TAudioDeviceInfo> Devices() const override { return {{"card", true}}; }
    std::unique_ptr<AudioStream> Open(const std::string&, std::string&) override { return std::make_unique<Stream>(); }
};

TEST(AudioPlayoutThreads, TwoReceiversMixIntoOneStream)
{
    TestDir dir;
    const std::string path = (dir.path() / "out.wav").string();
    TWaveFilePlayback wave(path);
    CountingDevice device(wave);
    TAudioPlayout playout(device, "");
    ASSERT_TRUE(playout.Start());
    TvlkAudioRecv a(playout);
    TvlkAudioRecv b(playout);
    for (TvlkAudioRecv* r : {&a, &b}) {
        r->SetMaxCacheTick(kDelay);
        r->Start(false);
    }
    const auto low = TonePackets(500, 14000, 15, 1000);
    const auto high = TonePackets(1300, 14000, 15, 777000);
    std::thread feedA = FeedAtRealPace(a, low);
    std::thread feedB = FeedAtRealPace(b, high);
    feedA.join();
    feedB.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(kDelay + 300));
    playout.Stop();

    EXPECT_EQ(device.opened, 1);
    EXPECT_EQ(a.Counters().played, 15u);
    EXPECT_EQ(b.Counters().played, 15u);
    const auto out = WaveSamples(path);
    const size_t from = FirstSound(out) + 1600;
    const size_t to = from + 10 * 1600;
    ASSERT_LE(to, out.size());
    EXPECT_GT(ToneAmplitude(out, from, to, 500), 7000);
    EXPECT_GT(ToneAmplitude(out, from, to, 1300), 7000);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LT(std::abs(int{out[i]}), TAudioMixer::kCeiling) << "clipped at " << i;
}

TEST(AudioPlayoutThreads, NoGapsAndWithinTheDelayBudget)
{
    TestDir dir;
    const std::string path = (dir.path() / "out.wav").string();
    TWaveFilePlayback device(path);
    TAudioPlayout playout(device, "");
    TvlkAudioRecv recv(playout);
    recv.SetMaxCacheTick(kDelay);
    recv.Start(false);
    const auto packets = TonePackets(440, 10000, 20, 50000);
    const auto streamStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(playout.Start());
    std::this_thread::sleep_for(30ms); // the feed starts out of phase with the device's blocks
    const auto feedStart = std::chrono::steady_clock::now();
    std::thread feed = FeedAtRealPace(recv, packets);
    feed.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(kDelay + 300));
    playout.Stop();

    const auto out = WaveSamples(path);
    const size_t first = FirstSound(out);
    ASSERT_LT(first, out.size());
    const size_t last = first + (packets.size() - 1) * 1600; // the last packet's sound begins here
    // Running dry between two chunks leaves 3 to 5 ms of silence here, so any run of zeros longer
    // than 1 ms counts: a tone never has one.
    EXPECT_EQ(ZeroRuns(out, first, last, 16), 0u) << "silences longer than 1 ms";

    // The first packet holds the 100 ms of sound before it was sent. Sample n leaves the device
    // with block n / 320, written 20 ms x (n / 320 + 1) after the stream started.
    const double inputStart = std::chrono::duration<double, std::milli>(feedStart - streamStart).count() - 100;
    const double output = 20.0 * (first / 320 + 1);
    const double latency = output - inputStart;
    std::printf("input to output: %.1f ms (cache delay %u ms + 100 ms chunk + %.1f ms)\n", latency, kDelay,
                latency - kDelay - 100);
    RecordProperty("latency_ms", std::to_string(latency));
    EXPECT_LE(latency, kDelay + 100 + 60);
    EXPECT_EQ(recv.Counters().played, packets.size());
}

TEST(AudioPlayoutThreads, DeviceThatRefusesOrEndsLeavesTheReleasesRunning)
{
    TestDir dir;
    const std::string path = (dir.path() / "out.wav").string();
    TWaveFilePlayback wave(path);
    VanishingDevice vanishing;
    struct Case {
        const char* what;
        AudioDevice& device;
        std::string name;
        bool opens;
        std::string reopen; // a device name that works, or "" to leave it there
    } cases[] = {
        {"refuses", wave, "no such device", false, path},
        {"ends by itself", vanishing, "", true, ""},
    };
    for (const auto& c : cases) {
        TAudioPlayout playout(c.device, c.name);
        EXPECT_EQ(playout.Start(), c.opens) << c.what;
        TvlkAudioRecv recv(playout);
        recv.SetMaxCacheTick(0);
        recv.Start(false);
        for (const auto& p : TonePackets(440, 10000, 3, 1000))
            recv.AddPacket(p.data(), p.size());
        for (int i = 0; i < 100 && (recv.Counters().played < 3 || playout.StreamLive()); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(recv.Counters().played, 3u) << c.what;
        EXPECT_TRUE(recv.HasAudioData()) << c.what;
        EXPECT_FALSE(playout.StreamLive()) << c.what;
        if (c.reopen.empty())
            continue;
        ASSERT_TRUE(playout.Reopen(c.reopen)) << c.what;
        EXPECT_TRUE(playout.StreamLive()) << c.what;
        recv.Stop();
        recv.Start(false);
        for (const auto& p : TonePackets(440, 10000, 3, 1000))
            recv.AddPacket(p.data(), p.size());
        std::this_thread::sleep_for(200ms);
        playout.Stop();
        const auto out = WaveSamples(path);
        EXPECT_LT(FirstSound(out), out.size()) << c.what << ": sound after Reopen";
        EXPECT_LT(FirstSound(out), 3200u) << c.what << ": no backlog from before Reopen";
    }
}

} // namespace
} // namespace vlk
