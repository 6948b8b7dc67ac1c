// The member's microphone component: packets only while Active, stamps that never repeat or go
// back, capture without sending for the own panel, monitors that can be taken away while the audio
// thread runs, and a real run on the WAV microphone at real-time pace.
#include "base/ManualClock.h"
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/WaveFile.h"
#include "media/audio/vlkAudioSend.h"
#include "media/devices/WaveFileCapture.h"
#include "support/FakeCapture.h"
#include "support/SentPackets.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vlk {
namespace {

using test::TFakeCapture;
using test::TSentPacket;
using test::TSentPackets;

class TCountingMonitor : public IPcmMonitor {
public:
    void Feed(std::span<const int16_t> pcm) override
    {
        samples += pcm.size();
        if (!attached)
            ++calledAfterRemoval;
    }
    std::atomic<size_t> samples{0};
    std::atomic<bool> attached{false};
    std::atomic<int> calledAfterRemoval{0};
};

std::vector<uint32_t> Numbers(const std::vector<TSentPacket>& packets)
{
    std::vector<uint32_t> numbers;
    for (const TSentPacket& p : packets)
        numbers.push_back(p.Number());
    return numbers;
}

std::vector<uint32_t> Range(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> numbers;
    for (uint32_t n = from; n < to; ++n)
        numbers.push_back(n);
    return numbers;
}

void PushSecond(TFakeCapture& device, const std::vector<int16_t>& pcm)
{
    for (size_t off = 0; off < 16000; off += kDeviceBlockSamples)
        ASSERT_TRUE(device.Push(std::span(pcm).subspan(off, kDeviceBlockSamples)));
}

TEST(vlkAudioSend, StartsInTheRoomFormatAtTenChunksASecond)
{
    TFakeCapture device;
    TvlkAudioSend send(device);
    EXPECT_FALSE(send.Active());
    EXPECT_FALSE(send.AudioCapture());
    EXPECT_EQ(send.Sender().ChunksPerSecond(), 10);
    EXPECT_EQ(send.Sender().Config().FormatText(), "AQQBAIA+AACgDwAAQAACAAAA");
    EXPECT_EQ(send.Sender().Config().Format(), TAudioFormat::Imc());
    EXPECT_TRUE(send.HasAudio());
    device.devices.clear();
    EXPECT_FALSE(send.HasAudio());
    EXPECT_EQ(send.Start(), -1);
    EXPECT_TRUE(send.Active()) << "sending is allowed even without a microphone";
}

// The clock stands still, as a stalled system tick would: the stamps still rise, by one each, and
// go on rising across Stop and Start.
TEST(vlkAudioSend, SendsOnlyWhileActiveWithRisingStamps)
{
    ManualClock clock(5000);
    ClockScope scope(clock);
    TFakeCapture device;
    TSentPackets packets;
    TCountingMonitor monitor;
    monitor.attached = true;
    TvlkAudioSend send(device);
    send.OnAudioPack = packets.Handler();
    send.AddMonitor(&monitor);
    const auto pcm = test::TestSignal(16000);

    send.SetAudioCapture(true);
    EXPECT_TRUE(send.AudioCapture());
    EXPECT_FALSE(send.Active());
    PushSecond(device, pcm);
    send.SetAudioCapture(false);
    EXPECT_EQ(monitor.samples, 16000u) << "recorded";
    EXPECT_TRUE(packets.Take().empty()) << "but not sent";

    ASSERT_EQ(send.Start(), 0);
    PushSecond(device, pcm);
    packets.WaitFor(10);
    send.Stop();
    EXPECT_FALSE(send.Active());
    EXPECT_FALSE(device.Running());
    ASSERT_EQ(send.Start(), 0);
    PushSecond(device, pcm);
    const auto sent = packets.WaitFor(20);
    send.Stop();
    // The sender numbered the dropped chunks too.
    EXPECT_EQ(Numbers(sent), Range(10, 30));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].Stamp(), 5000 + i) << i;
}

// Monitors come and go while the device delivers on its own thread: once RemoveMonitor returns the
// monitor is never called again.
TEST(vlkAudioSend, RemovedMonitorIsNeverCalledAgain)
{
    TFakeCapture device;
    TvlkAudioSend send(device);
    send.SetAudioCapture(true);
    std::atomic<bool> done{false};
    std::thread deviceThread([&] {
        const auto pcm = test::TestSignal(kDeviceBlockSamples);
        while (!done) {
            device.Push(pcm);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    TCountingMonitor monitor;
    for (int round = 0; round < 20; ++round) {
        monitor.attached = true;
        send.AddMonitor(&monitor);
        const size_t before = monitor.samples;
        while (monitor.samples == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        send.RemoveMonitor(&monitor);
        monitor.attached = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    deviceThread.join();
    EXPECT_EQ(monitor.calledAfterRemoval, 0);
}

double SnrDb(std::span<const int16_t> reference, std::span<const int16_t> decoded)
{
    double signal = 0, error = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        error += (double(decoded[i]) - reference[i]) * (double(decoded[i]) - reference[i]);
    }
    return 10 * std::log10(signal / error);
}

// The WAV microphone plays 1.05 s at real-time pace and then ends like an unplugged card: ten
// packets about 100 ms apart whose sound is the codec's own round trip, capture closed, and a new
// Start records again.
TEST(vlkAudioSend, WaveMicrophoneAtRealTimePace)
{
    test::TestDir dir;
    const auto pcm = test::TestSignal(16800);
    const auto wave = MakeWave(pcm, kDeviceSampleRate, 1);
    dir.write("mic.wav", std::string(wave.begin(), wave.end()));
    TWaveFileCapture device((dir.path() / "mic.wav").string());
    TSentPackets packets;
    TvlkAudioSend send(device);
    send.OnAudioPack = packets.Handler();
    ASSERT_EQ(send.Start(), 0);
    const auto sent = packets.WaitFor(10, std::chrono::seconds(5));
    for (int wait = 0; wait < 100 && send.Sender().Capturing(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(send.Sender().Capturing()) << "the file's end closes capture";
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(Numbers(sent), Range(0, 10));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].Length(), i % 4 == 3 ? 448u : 384u);
        if (i > 0) {
            // Stamped at capture, so the audio thread's own delays do not show.
            const uint32_t step = sent[i].Stamp() - sent[i - 1].Stamp();
            EXPECT_GE(step, 70u);
            EXPECT_LE(step, 130u);
        }
    }
    EXPECT_NEAR(sent.back().Stamp() - sent.front().Stamp(), 900.0, 40.0);

    const std::vector<uint8_t> data = test::Payloads(sent);
    TImcEncoder reference;
    EXPECT_EQ(data, reference.Encode(std::span(pcm).first(16000)));
    TImcDecoder decoder;
    std::vector<int16_t> decoded;
    ASSERT_EQ(decoder.Decode(data, decoded), TImcDecodeStatus::Ok);
    // The decoder lags by one block; the last block's overlap is still in the encoder.
    const size_t compared = decoded.size() - 2 * TImcEncoder::kDelaySamples;
    EXPECT_GT(SnrDb(std::span(pcm).first(compared),
                    std::span<const int16_t>(decoded).subspan(TImcEncoder::kDelaySamples, compared)),
              20.0);

    ASSERT_EQ(send.Start(), 0) << "the device opens again after its end";
    const auto again = packets.WaitFor(11, std::chrono::seconds(3));
    send.Stop();
    ASSERT_EQ(again.size(), 11u);
    EXPECT_EQ(again.back().Number(), 10u);
    EXPECT_GT(again.back().Stamp(), sent.back().Stamp());
}

} // namespace
} // namespace vlk
