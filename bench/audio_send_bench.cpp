// CPU per second of microphone sound through the sender's whole path (device blocks into the ring,
// the audio thread's wake-up, chunking, IMC encoding, the packet header and OnAudioOut), against
// the IMC encoder alone on the same PCM in the same 100 ms chunks. The path is driven by a fake
// device that hands in a second of 20 ms blocks at a time; CPU is counted for the whole process, so
// the audio thread's share is in it. core_pct is the share of one core that one sending member
// costs; allocations counts the heap allocations during the timed loop (none per chunk).
#include "AllocationCount.h"
#include "RatioReporter.h"

#include "media/audio/AudioSender.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/support/FakeCapture.h"

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

using namespace vlk;

constexpr size_t kSecond = kDeviceSampleRate;

// A second of speech-like sound: two tones under a 4 Hz swell, with some noise.
std::vector<int16_t> Sound()
{
    std::vector<int16_t> pcm(kSecond);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kDeviceSampleRate;
        noise = noise * 1664525u + 1013904223u;
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
        pcm[i] = static_cast<int16_t>(envelope *
                                          (7000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 1250 * t)) +
                                      static_cast<int>(noise >> 22) - 512);
    }
    return pcm;
}

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void Finish(benchmark::State& state, double cpuBefore, uint64_t allocationsBefore)
{
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // One iteration is one second of sound.
    state.counters["core_pct"] = 100.0 * cpu / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(bench::AllocationCount() - allocationsBefore);
    state.SetItemsProcessed(state.iterations() * 10);
}

void BM_AudioSenderPath(benchmark::State& state)
{
    const std::vector<int16_t> pcm = Sound();
    test::TFakeCapture device;
    TAudioSender sender(device);
    sender.SetFormat(TAudioFormat::Imc().Text());
    std::mutex mutex;
    std::condition_variable sent;
    uint64_t packets = 0;
    sender.OnAudioOut = [&](const uint8_t* packet, size_t size) {
        benchmark::DoNotOptimize(packet);
        std::lock_guard lock(mutex);
        ++packets;
        sent.notify_one();
    };
    if (sender.StartCapture() != 0) {
        state.SkipWithError("the fake device did not open");
        return;
    }
    uint64_t expected = 0;
    const uint64_t allocationsBefore = bench::AllocationCount();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        for (size_t off = 0; off < pcm.size(); off += kDeviceBlockSamples)
            device.Push(std::span(pcm).subspan(off, kDeviceBlockSamples));
        expected += 10;
        std::unique_lock lock(mutex);
        sent.wait(lock, [&] { return packets == expected; });
    }
    Finish(state, cpuBefore, allocationsBefore);
    sender.StopCapture();
}

void BM_ImcEncoderAlone(benchmark::State& state)
{
    const std::vector<int16_t> pcm = Sound();
    TImcEncoder encoder;
    std::vector<uint8_t> blocks;
    blocks.reserve(TAudioSender::kMaxPacketSize);
    const uint64_t allocationsBefore = bench::AllocationCount();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        for (size_t off = 0; off < pcm.size(); off += 1600) {
            blocks.clear();
            encoder.Encode(std::span(pcm).subspan(off, 1600), blocks);
            benchmark::DoNotOptimize(blocks.data());
        }
    }
    Finish(state, cpuBefore, allocationsBefore);
}

} // namespace

BENCHMARK(BM_AudioSenderPath)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImcEncoderAlone)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv,
                                     {{"BM_AudioSenderPath/process_time", "BM_ImcEncoderAlone/process_time"}});
}
