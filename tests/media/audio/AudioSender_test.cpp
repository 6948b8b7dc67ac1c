// The sender turns captured blocks into numbered, stamped packets of whole IMC blocks without
// losing or repeating a sample at chunk edges, stays silent for formats it cannot encode, and
// survives devices that are missing, refuse or end.
#include "base/ManualClock.h"
#include "media/audio/AudioSender.h"
#include "media/audio/ImcEncoder.h"
#include "support/FakeCapture.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vlk {
namespace {

using test::TFakeCapture;
using test::TSentPacket;
using test::TSentPackets;

constexpr uint32_t kStartTick = 100000;

// Counts what it is fed and keeps a copy.
class TRecordingMonitor : public IPcmMonitor {
public:
    void Feed(std::span<const int16_t> pcm) override
    {
        std::lock_guard lock(mutex_);
        chunks.push_back(pcm.size());
        samples.insert(samples.end(), pcm.begin(), pcm.end());
    }
    std::vector<size_t> Chunks()
    {
        std::lock_guard lock(mutex_);
        return chunks;
    }
    std::vector<int16_t> Samples()
    {
        std::lock_guard lock(mutex_);
        return samples;
    }

private:
    std::mutex mutex_;
    std::vector<size_t> chunks;
    std::vector<int16_t> samples;
};

// A sender on a fake device and a manual clock that moves 20 ms with every block, as the blocks of
// a real device arrive.
class AudioSenderTest : public testing::Test {
protected:
    AudioSenderTest() : scope_(clock_)
    {
        sender_.OnAudioOut = packets_.Handler();
        sender_.OnError = [this](const std::string& message) { errors_.push_back(message); };
    }

    // Pushes the samples from `from` in device blocks; the clock reads each block's capture time.
    void Push(const std::vector<int16_t>& pcm, size_t from, size_t count)
    {
        for (size_t off = from; off < from + count; off += kDeviceBlockSamples) {
            clock_.Advance(20);
            ASSERT_TRUE(device_.Push(std::span(pcm).subspan(off, kDeviceBlockSamples)));
        }
    }

    ManualClock clock_{kStartTick};
    ClockScope scope_;
    TFakeCapture device_;
    TSentPackets packets_;
    std::vector<std::string> errors_;
    TAudioSender sender_{device_};
};

TEST_F(AudioSenderTest, OnlyTheRoomFormatHasAnEncoder)
{
    const struct {
        std::string text;
        int result;
        TAudioFormat format;
    } cases[] = {
        {"AQQBAIA+AACgDwAAQAACAAAA", 0, TAudioFormat::Imc()},
        {"", -1, TAudioFormat::Mp3()},
        {"garbage", -1, TAudioFormat::Pcm()},
        {TAudioFormat::Pcm().Text(), -1, TAudioFormat::Pcm()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sender_.SetFormat(c.text), c.result) << c.text;
        EXPECT_EQ(sender_.Config().Format(), c.format) << c.text;
    }
    EXPECT_EQ(sender_.Config().FormatText(), TAudioFormat::Pcm().Text());
    sender_.SetFormat("");
    EXPECT_EQ(sender_.Config().FormatText(), "VQABACJWAACgDwAAAQAAAAwAAQACAAAAaAABAHEF");
}

TEST_F(AudioSenderTest, FormatsWithoutAnEncoderRecordButSendNothing)
{
    // A new sender has the configuration's MP3 default.
    EXPECT_EQ(sender_.Config().Format(), TAudioFormat::Mp3());
    TRecordingMonitor monitor;
    sender_.AddMonitor(&monitor);
    ASSERT_EQ(sender_.StartCapture(), 0);
    const auto pcm = test::TestSignal(16000);
    Push(pcm, 0, 8000);
    EXPECT_EQ(sender_.SetFormat("garbage"), -1);
    Push(pcm, 8000, 8000);
    sender_.StopCapture();
    EXPECT_EQ(monitor.Chunks(), std::vector<size_t>(10, 1600));
    EXPECT_EQ(monitor.Samples(), pcm);
    EXPECT_TRUE(packets_.Take().empty());
}

// Every rate cuts 2 s of sound into packets whose data is exactly what one encoder makes of the
// whole sound, stamped with the capture time of the chunk's last sample even when the audio thread
// takes a second of blocks at once.
TEST_F(AudioSenderTest, PacketsCarryEverySampleOnceAndTheirCaptureTime)
{
    const auto pcm = test::TestSignal(32000);
    TImcEncoder reference;
    const std::vector<uint8_t> expected = reference.Encode(pcm);
    for (int rate : {10, 8, 25, 32, 4, 50}) {
        SCOPED_TRACE(rate);
        sender_.SetChunksPerSecond(rate);
        ASSERT_EQ(sender_.ChunksPerSecond(), rate);
        ASSERT_EQ(sender_.SetFormat(TAudioFormat::Imc().Text()), 0);
        const uint32_t start = clock_.Now();
        ASSERT_EQ(sender_.StartCapture(), 0);
        // A second at a time: the ring holds more than that.
        Push(pcm, 0, 16000);
        packets_.WaitFor(static_cast<size_t>(rate));
        Push(pcm, 16000, 16000);
        const auto packets = packets_.WaitFor(2 * static_cast<size_t>(rate));
        sender_.StopCapture();
        ASSERT_EQ(packets.size(), 2u * rate);
        const size_t chunk = 16000 / rate;
        for (size_t i = 0; i < packets.size(); ++i) {
            const TSentPacket& p = packets[i];
            EXPECT_EQ(p.Kind(), 9990u);
            EXPECT_EQ(p.Length(), p.bytes.size() - 16);
            EXPECT_EQ(p.Length() % 64, 0u);
            EXPECT_LE(p.bytes.size(), TAudioSender::kMaxPacketSize);
            const double captured = start + static_cast<double>((i + 1) * chunk) / 16.0;
            EXPECT_NEAR(p.Stamp(), captured, 1.0) << "packet " << i;
        }
        EXPECT_EQ(test::Payloads(packets), std::vector<uint8_t>(expected.begin(), expected.end())) << "rate " << rate;
        packets_.Take();
    }
}

TEST_F(AudioSenderTest, TenChunksASecondGiveSixOrSevenBlocks)
{
    ASSERT_EQ(sender_.SetFormat(TAudioFormat::Imc().Text()), 0);
    ASSERT_EQ(sender_.StartCapture(), 0);
    const auto pcm = test::TestSignal(12800);
    Push(pcm, 0, pcm.size());
    std::vector<uint32_t> lengths;
    for (const TSentPacket& p : packets_.WaitFor(8))
        lengths.push_back(p.Length());
    EXPECT_EQ(lengths, (std::vector<uint32_t>{384, 384, 384, 448, 384, 384, 384, 448}));
}

// The numbers go on across stop and start; the new capture starts a new piece of sound, with
// nothing of the old one's unfinished chunk or encoder state in it.
TEST_F(AudioSenderTest, NumbersContinueAndEachCaptureStartsAfresh)
{
    ASSERT_EQ(sender_.SetFormat(TAudioFormat::Imc().Text()), 0);
    const auto pcm = test::TestSignal(32000);
    ASSERT_EQ(sender_.StartCapture(), 0);
    EXPECT_EQ(sender_.StartCapture(), 0) << "a second start leaves capture running";
    Push(pcm, 0, 16000 + 3 * kDeviceBlockSamples);
    packets_.WaitFor(10);
    sender_.StopCapture();
    EXPECT_FALSE(sender_.Capturing());
    EXPECT_FALSE(device_.Push(std::span(pcm).first(kDeviceBlockSamples))) << "capture is closed";
    ASSERT_EQ(sender_.StartCapture(), 0);
    Push(pcm, 16000, 16000);
    const auto packets = packets_.WaitFor(20);
    ASSERT_EQ(packets.size(), 20u);
    for (size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].Number(), i);
    TImcEncoder fresh;
    EXPECT_EQ(test::Payloads({packets.begin() + 10, packets.end()}), fresh.Encode(std::span(pcm).subspan(16000)));
}

TEST_F(AudioSenderTest, StartCaptureFailsWithoutAUsableDevice)
{
    EXPECT_TRUE(sender_.HasInputDevice());
    sender_.SetDevice("no such mic");
    EXPECT_EQ(sender_.StartCapture(), -1);
    sender_.SetDevice("");
    device_.refuseOpen = true;
    EXPECT_EQ(sender_.StartCapture(), -1);
    device_.refuseOpen = false;
    const auto devices = device_.devices;
    device_.devices.clear();
    EXPECT_FALSE(sender_.HasInputDevice());
    EXPECT_EQ(sender_.StartCapture(), -1);
    EXPECT_FALSE(sender_.Capturing());
    device_.devices = devices;
    sender_.SetDevice("second mic");
    EXPECT_EQ(sender_.StartCapture(), 0);
    EXPECT_EQ(device_.opened, "second mic");
    EXPECT_TRUE(sender_.Capturing());
}

TEST_F(AudioSenderTest, DeviceEndingMidStreamClosesCaptureAndANewStartWorks)
{
    ASSERT_EQ(sender_.SetFormat(TAudioFormat::Imc().Text()), 0);
    const auto pcm = test::TestSignal(16000);
    ASSERT_EQ(sender_.StartCapture(), 0);
    Push(pcm, 0, 7 * kDeviceBlockSamples);
    device_.End("unplugged");
    EXPECT_FALSE(sender_.Capturing());
    // The chunk completed before the end still goes out.
    EXPECT_EQ(packets_.WaitFor(1).size(), 1u);
    sender_.SetDevice("second mic");
    ASSERT_EQ(sender_.StartCapture(), 0);
    EXPECT_EQ(device_.opened, "second mic");
    Push(pcm, 0, 5 * kDeviceBlockSamples);
    const auto packets = packets_.WaitFor(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].Number(), 1u);
}

TEST_F(AudioSenderTest, InvalidChunkRatesReportTheErrorAndKeepTheOldRate)
{
    EXPECT_EQ(sender_.ChunksPerSecond(), 10);
    ASSERT_EQ(sender_.StartCapture(), 0);
    sender_.SetChunksPerSecond(25);
    EXPECT_FALSE(sender_.Capturing()) << "a rate change closes capture";
    EXPECT_EQ(sender_.ChunksPerSecond(), 25);
    // 3 and 7 cut no whole samples, 64 a chunk shorter than a device block, 1 and 2 a packet
    // larger than a media packet holds.
    for (int rate : {0, -10, 1, 2, 3, 7, 51, 64, 16000}) {
        sender_.SetChunksPerSecond(rate);
        EXPECT_EQ(sender_.ChunksPerSecond(), 25) << rate;
    }
    EXPECT_EQ(errors_, std::vector<std::string>(9, "SetChunksPerSecond 出错"));
    std::vector<int> valid;
    for (int rate = -5; rate <= 16000; ++rate)
        if (TAudioSender::ValidChunksPerSecond(rate))
            valid.push_back(rate);
    EXPECT_EQ(valid, (std::vector<int>{4, 5, 8, 10, 16, 20, 25, 32, 40, 50}));
}

TEST_F(AudioSenderTest, MonitorsGetEveryChunkUntilRemoved)
{
    ASSERT_EQ(sender_.SetFormat(TAudioFormat::Imc().Text()), 0);
    TRecordingMonitor first, second;
    sender_.AddMonitor(&first);
    sender_.AddMonitor(&second);
    sender_.AddMonitor(&second);
    ASSERT_EQ(sender_.StartCapture(), 0);
    const auto pcm = test::TestSignal(32000);
    Push(pcm, 0, 16000);
    packets_.WaitFor(10);
    sender_.RemoveMonitor(&second);
    Push(pcm, 16000, 16000);
    packets_.WaitFor(20);
    sender_.StopCapture();
    EXPECT_EQ(first.Samples(), pcm);
    EXPECT_EQ(second.Samples(), std::vector<int16_t>(pcm.begin(), pcm.begin() + 16000)) << "fed once, until removed";
}

} // namespace
} // namespace vlk
