// What recording a panel costs the picture: the time from a 320 x 240 camera frame's hand-over to
// ShowFrame until its picture is ready to paint in a 220 x 180 panel while the panel records,
// against the same panel not recording. call_us is the whole ShowFrame call (recording adds the
// copy for the recorder after the picture is out), allocations_per_frame the heap allocations on
// that path. Frames come every 33 ms (a 30-per-second camera). cpu_share is the whole process's CPU
// time over the run's real time: recording adds the writer thread's MPEG-4 encoding and file
// writing at 10 frames a second.
#include "AllocationCount.h"
#include "RatioReporter.h"

#include "media/audio/AudioPlayout.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/transport/ReleaseThread.h"
#include "media/video/AVReceiver.h"
#include "media/video/support/TestPicture.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vlk;

constexpr int kPictures = 30;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void ShowFrames(benchmark::State& state, bool recording)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kPictures; ++i)
        frames.push_back(test::CapturedFrame(320, 240, i));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vlk_record_bench";
    std::filesystem::create_directories(dir);
    TWaveFilePlayback speaker((dir / "speaker.wav").string());
    TAudioPlayout playout(speaker, "");
    TReleaseThread videoThread;
    videoThread.Start();
    TAVReceiver panel(playout, videoThread);
    panel.SetViewSize(220, 180);
    panel.Start(10001, true, 0, 0, 0);
    panel.ShowFrame(frames[0].data(), frames[0].size());
    std::string error;
    if (recording && !panel.StartRecord((dir / "recording.avi").string(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::chrono::steady_clock::time_point pictureAt;
    panel.OnPicture = [&] { pictureAt = std::chrono::steady_clock::now(); };
    size_t frame = 1;
    uint64_t allocations = 0;
    double callSeconds = 0;
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& f = frames[frame++ % kPictures];
        const uint64_t allocationsBefore = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        panel.ShowFrame(f.data(), f.size());
        const auto end = std::chrono::steady_clock::now();
        allocations += bench::AllocationCount() - allocationsBefore;
        callSeconds += std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(pictureAt - start).count());
        std::this_thread::sleep_until(start + std::chrono::milliseconds(33));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    state.counters["cpu_share"] = benchmark::Counter((CpuSeconds() - cpuBefore) / wall);
    state.counters["call_us"] = benchmark::Counter(callSeconds * 1e6 / static_cast<double>(state.iterations()));
    state.counters["allocations_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                                 static_cast<double>(state.iterations()));
    panel.Stop();
    videoThread.Stop();
    std::filesystem::remove_all(dir);
}

void BM_ShowFrameRecording(benchmark::State& state)
{
    ShowFrames(state, true);
}

void BM_ShowFrameAlone(benchmark::State& state)
{
    ShowFrames(state, false);
}

} // namespace

BENCHMARK(BM_ShowFrameRecording)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowFrameAlone)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv,
                                     {{"BM_ShowFrameRecording/iterations:300/manual_time",
                                       "BM_ShowFrameAlone/iterations:300/manual_time"}});
}
