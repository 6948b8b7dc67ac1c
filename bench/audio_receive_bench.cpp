// CPU per second of received audio per stream: a packet a 100 ms through the whole receiving path
// (AddPacket into the jitter cache, the media step releasing it at its due time, decoding into a
// mixer source and the spectrum analyser, and the device's pull of the mix), against the IMC
// decoder alone on the same packets. Driven on the manual clock, so nothing sleeps.
//
// core_pct is the share of one core that one stream takes (CPU time per 100 ms of audio x 10 x
// 100); the ratio shows what the path adds to the decoding.
#include "RatioReporter.h"

#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/audio/AudioPlayout.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/vlkAudioRecv.h"
#include "media/devices/AudioDevice.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace vlk;

constexpr size_t kChunk = 1600; // 100 ms
constexpr size_t kPackets = 50;

// Five seconds of a voice-like sound (a 150 Hz tone with harmonics, swelling and fading), as
// packets with a 16-byte header; the time stamp is written per use.
std::vector<std::vector<uint8_t>> Packets()
{
    TImcEncoder encoder;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int16_t> pcm(kChunk);
    size_t t = 0;
    for (size_t p = 0; p < kPackets; ++p) {
        for (auto& s : pcm) {
            const double x = 2 * std::numbers::pi * 150 * t / 16000.0;
            const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 16000.0);
            s = static_cast<int16_t>(6000 * swell * (std::sin(x) + 0.5 * std::sin(3 * x) + 0.25 * std::sin(7 * x)));
            ++t;
        }
        const auto data = encoder.Encode(pcm);
        std::vector<uint8_t> packet;
        AppendLe(packet, 9990, 4);
        AppendLe(packet, static_cast<uint32_t>(p), 4);
        AppendLe(packet, 0, 4);
        AppendLe(packet, static_cast<uint32_t>(data.size()), 4);
        packet.insert(packet.end(), data.begin(), data.end());
        packets.push_back(std::move(packet));
    }
    return packets;
}

// Never opened: the benchmark pulls the mix itself.
class NoDevice : public AudioDevice {
public:
    std::vector<TAudioDeviceInfo> Devices() const override { return {}; }
    std::unique_ptr<AudioStream> Open(const std::string&, std::string& error) override
    {
        error = "none";
        return nullptr;
    }
};

void SetCorePercent(benchmark::State& state)
{
    // Inverted rate: CPU seconds / (iterations x 0.001) = CPU seconds per 100 ms of audio x 1000.
    state.counters["core_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.001,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReceivePath(benchmark::State& state)
{
    auto packets = Packets();
    ManualClock clock(1000);
    ClockScope scope(clock);
    NoDevice device;
    TAudioPlayout playout(device, "");
    TvlkAudioRecv recv(playout);
    recv.Start(false);
    std::vector<int16_t> out(kChunk);
    uint32_t stamp = 0;
    size_t i = 0;
    for (auto _ : state) {
        std::vector<uint8_t>& p = packets[i];
        i = i + 1 == kPackets ? 0 : i + 1;
        StoreU32Le(p.data() + 8, stamp);
        stamp += 100;
        recv.AddPacket(p.data(), p.size());
        clock.Advance(100);
        playout.RunDue(clock.Now());
        playout.Mixer().Mix(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    if (recv.Counters().refused != 0)
        state.SkipWithError("packets refused");
    SetCorePercent(state);
}

void BM_DecodeOnly(benchmark::State& state)
{
    const auto packets = Packets();
    TImcDecoder decoder;
    std::vector<int16_t> pcm;
    pcm.reserve(8 * kChunk);
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& p = packets[i];
        i = i + 1 == kPackets ? 0 : i + 1;
        pcm.clear();
        decoder.Decode(std::span(p).subspan(16), pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    SetCorePercent(state);
}

} // namespace

BENCHMARK(BM_ReceivePath);
BENCHMARK(BM_DecodeOnly);

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv, {{"BM_ReceivePath", "BM_DecodeOnly"}});
}
