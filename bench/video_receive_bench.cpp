// CPU share of receiving and showing video in the audio/video panels, against the H.264 decoder
// alone on the same frames. Ten seconds of the 320 x 240 test pattern are encoded once at the
// room's settings (libx264, 10 frames a second) and cut into stamped chunks as the sender cuts
// them. A feeder thread hands them at real time to each panel's receiver as its downlink would;
// the panels (TvlkAVRecv, 220 x 180, started as watchers of a broadcaster on a server that never
// answers) take them through the video cache, the video media thread's 1000 ms release, decoding
// and scaling, and paint them on the GUI thread of an offscreen window.
//
// The panels' figures are the process's CPU time over the middle of the run (the releases come a
// second after the first chunk) less that of the same window with the panels idle, as a share of
// one core. Throughout, a 5 ms timer on the GUI thread records how late it fires and a thread posts
// an event to the GUI thread every 10 ms and times the answer, which shows whether the event loop
// keeps answering while sixteen streams play.
//
//     QT_QPA_PLATFORM=offscreen build/bench/video_receive_bench      (offscreen unless set)
#include "base/ManualClock.h"
#include "base/ui/QtClock.h"
#include "media/audio/AudioPlayout.h"
#include "media/devices/TestPatternCamera.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/transport/ReleaseThread.h"
#include "media/ui/vlkAVRecv.h"
#include "media/video/VideoCompress.h"
#include "media/video/VideoDecompress.h"
#include "media/video/support/EncodedStream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vlk;
using Clock = std::chrono::steady_clock;
using TBytes = std::vector<uint8_t>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrameMs = 100;
constexpr int kFrames = 100; // ten seconds of video
constexpr int kPanelWidth = 220;
constexpr int kPanelHeight = 180;
constexpr int kDecodePasses = 5;
// The panels are measured while chunks both come and go: from after the first releases to the
// last chunks.
constexpr int kWindowStartMs = 1500;
constexpr int kWindowEndMs = 9900;
constexpr int kIdleMs = 3000;
constexpr int kSettleMs = 300;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The coded test pattern, frame by frame (video header and H.264 data), as the sender's encoder
// gives it.
std::vector<TBytes> EncodeTestPattern()
{
    ManualClock clock(5000);
    ClockScope scope(clock);
    TVideoCompress encoder;
    encoder.SetMode(TVideoDispMode::vm320);
    encoder.SetFrameRate(10);
    encoder.StartEncoder();
    TBytes captured(video::kHeaderSize + static_cast<size_t>(kWidth) * kHeight * 3);
    TVideoHeader h;
    h.mode = static_cast<int32_t>(TVideoDispMode::vm320);
    h.width = kWidth;
    h.height = kHeight;
    h.frameLength = static_cast<uint32_t>(captured.size() - video::kHeaderSize);
    std::vector<TBytes> frames;
    for (int i = 0; i < kFrames; ++i) {
        clock.Advance(kFrameMs);
        h.stamp = clock.Now();
        WriteVideoHeader(captured.data(), h);
        DrawTestPattern(captured.data() + video::kHeaderSize, kWidth, kHeight, static_cast<uint32_t>(i), clock.Now());
        std::span<const uint8_t> encoded;
        if (encoder.Encode(captured.data(), captured.size(), encoded) != 0)
            throw std::runtime_error("the encoder skipped a frame");
        frames.emplace_back(encoded.begin(), encoded.end());
    }
    return frames;
}

// CPU seconds per second of video through TVideoDecompress alone, best of a few passes.
double DecodeOnlySeconds(const std::vector<TBytes>& frames)
{
    TVideoDecompress decoder;
    decoder.StartDecoder();
    double best = 1e9;
    for (int pass = 0; pass < kDecodePasses; ++pass) {
        const double start = CpuSeconds();
        for (const TBytes& frame : frames) {
            std::span<const uint8_t> decoded;
            if (!decoder.Decode(frame.data(), frame.size(), decoded))
                throw std::runtime_error("the decoder refused a frame");
        }
        best = std::min(best, CpuSeconds() - start);
    }
    return best / (static_cast<double>(frames.size()) * kFrameMs / 1000.0);
}

struct TLatency {
    double p99Ms = 0;
    double maxMs = 0;
    size_t samples = 0;
};

TLatency Summary(std::vector<double> ms)
{
    TLatency out;
    out.samples = ms.size();
    if (ms.empty())
        return out;
    std::sort(ms.begin(), ms.end());
    out.p99Ms = ms[(ms.size() * 99 + 99) / 100 - 1];
    out.maxMs = ms.back();
    return out;
}

// How quickly the GUI thread's event loop answers: a 5 ms precise timer that records by how much
// each interval overran, and a thread that posts an event every 10 ms and waits for it to run.
class TLoopProbe {
public:
    TLoopProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            if (lastFire_ != Clock::time_point{})
                timerLate_.push_back(std::max(0.0, Ms(now - lastFire_) - 5));
            lastFire_ = now;
        });
        timer_.start();
        poster_ = std::thread([this] { Post(); });
    }
    ~TLoopProbe()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        answer_.notify_all();
        poster_.join();
    }

    // Thread: GUI.
    void Reset()
    {
        std::lock_guard lock(mutex_);
        timerLate_.clear();
        roundTrips_.clear();
        lastFire_ = {};
    }
    TLatency TimerLateness()
    {
        std::lock_guard lock(mutex_);
        return Summary(timerLate_);
    }
    TLatency RoundTrip()
    {
        std::lock_guard lock(mutex_);
        return Summary(roundTrips_);
    }

private:
    void Post()
    {
        auto next = Clock::now();
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            next += std::chrono::milliseconds(10);
            lock.unlock();
            std::this_thread::sleep_until(next);
            const auto posted = Clock::now();
            lock.lock();
            answered_ = false;
            QMetaObject::invokeMethod(
                &context_,
                [this] {
                    std::lock_guard answer(mutex_);
                    answered_ = true;
                    answer_.notify_all();
                },
                Qt::QueuedConnection);
            answer_.wait(lock, [this] { return answered_ || stopping_; });
            if (answered_)
                roundTrips_.push_back(Ms(Clock::now() - posted));
            next = std::max(next, Clock::now());
        }
    }

    QObject context_; // GUI thread's; what is still posted to it goes with it
    QTimer timer_;
    std::mutex mutex_;
    std::condition_variable answer_;
    bool answered_ = false;
    bool stopping_ = false;
    Clock::time_point lastFire_;
    std::vector<double> timerLate_;
    std::vector<double> roundTrips_;
    std::thread poster_;
};

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void RunEventLoopUntil(Clock::time_point when)
{
    const double ms = Ms(when - Clock::now());
    if (ms > 0)
        RunEventLoop(static_cast<int>(ms));
}

// A window of count panels in a grid of columns, none started.
struct TPanels {
    TPanels(TAudioPlayout& playout, TReleaseThread& videoThread, int count, int columns)
    {
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        for (int i = 0; i < count; ++i) {
            auto* panel = new TvlkAVRecv(playout, videoThread, &window);
            panel->setFixedSize(kPanelWidth, kPanelHeight);
            grid->addWidget(panel, i / columns, i % columns);
            panels.push_back(panel);
        }
        window.show();
    }
    QWidget window;
    std::vector<TvlkAVRecv*> panels;
};

struct TPhase {
    double corePct = 0; // the process over the window
    TLatency timer;
    TLatency roundTrip;
};

// The process's CPU share over ms of the event loop, with the probe's figures for that time.
TPhase Measure(TLoopProbe& probe, int ms)
{
    probe.Reset();
    QElapsedTimer wall;
    wall.start();
    const double cpu = CpuSeconds();
    RunEventLoop(ms);
    TPhase out;
    out.corePct = (CpuSeconds() - cpu) / (static_cast<double>(wall.nsecsElapsed()) * 1e-9) * 100;
    out.timer = probe.TimerLateness();
    out.roundTrip = probe.RoundTrip();
    return out;
}

struct TPictures {
    uint64_t decoded = 0;
    uint64_t published = 0;
    uint64_t replaced = 0;
    uint64_t late = 0;
    uint32_t maxDelayMs = 0;
    bool everyPanelShowed = true;
};

// Every panel's chunks at real time, stream s offset by s x kFrameMs / count so that the streams
// do not all come in the same millisecond, as independent broadcasters would not.
TPhase Stream(TLoopProbe& probe, TPanels& panels, const std::vector<std::vector<TBytes>>& chunks, TPictures& pictures)
{
    const size_t count = panels.panels.size();
    for (size_t s = 0; s < count; ++s)
        panels.panels[s]->Start(1000 + static_cast<uint32_t>(s), false, inet_addr("127.0.0.1"), 9, 0);
    const auto start = Clock::now();
    std::thread feeder([&] {
        for (int f = 0; f < kFrames; ++f)
            for (size_t s = 0; s < count; ++s) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(f * kFrameMs) +
                                              std::chrono::microseconds(s * kFrameMs * 1000 / count));
                for (const TBytes& chunk : chunks[f])
                    panels.panels[s]->Receiver().OnAVPack(1, chunk.data(), chunk.size());
            }
    });
    RunEventLoopUntil(start + std::chrono::milliseconds(kWindowStartMs));
    const TPhase out = Measure(probe, kWindowEndMs - kWindowStartMs);
    // The last frames' releases, then the figures.
    RunEventLoopUntil(start + std::chrono::milliseconds(kFrames * kFrameMs + 1300));
    feeder.join();
    for (TvlkAVRecv* panel : panels.panels) {
        const TAVCounters c = panel->Receiver().Counters();
        pictures.decoded += c.video.shown;
        pictures.published += c.pictures;
        pictures.replaced += c.picturesReplaced;
        pictures.late += c.video.late;
        pictures.maxDelayMs = std::max(pictures.maxDelayMs, c.video.maxDelayMs);
        pictures.everyPanelShowed = pictures.everyPanelShowed && c.video.shown > 0;
        panel->Stop();
    }
    return out;
}

// net: the panels' share, or nothing for an idle run.
void PrintRow(const char* what, const TPhase& phase, std::optional<double> net)
{
    char netText[16] = "";
    if (net)
        std::snprintf(netText, sizeof netText, "%7.2f%%", *net);
    std::printf("| %-26s | %7.2f%% | %8s | %5.2f / %5.2f ms | %5.2f / %5.2f ms |\n", what, phase.corePct, netText,
                phase.timer.p99Ms, phase.timer.maxMs, phase.roundTrip.p99Ms, phase.roundTrip.maxMs);
}

void PrintPictures(const char* what, size_t panels, const TPictures& p)
{
    std::printf("%s: %zu frames fed, %llu decoded, %llu pictures published, of which %llu painted and %llu replaced "
                "before a paint; %llu chunks released late, longest release delay %u ms\n",
                what, panels * kFrames, static_cast<unsigned long long>(p.decoded),
                static_cast<unsigned long long>(p.published), static_cast<unsigned long long>(p.published - p.replaced),
                static_cast<unsigned long long>(p.replaced), static_cast<unsigned long long>(p.late), p.maxDelayMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const std::vector<TBytes> frames = EncodeTestPattern();
    // Stamped as the sender stamps them: a frame's chunks at its capture tick, +1 each.
    std::vector<std::vector<TBytes>> chunks;
    size_t chunkCount = 0;
    for (int f = 0; f < kFrames; ++f) {
        chunks.push_back(test::Chunks(frames[f], static_cast<uint32_t>(f * kFrameMs)));
        chunkCount += chunks.back().size();
    }
    const double decodeSeconds = DecodeOnlySeconds(frames);
    const double decodePct = decodeSeconds * 100;

    QApplication app(argc, argv);
    // The client's clock: the downlink's timers run on the GUI thread.
    QtClock clock;
    ClockScope clockScope(clock);
    // Never started: the panels' sound goes nowhere, and no file is written.
    TWaveFilePlayback device((std::filesystem::temp_directory_path() / "video_receive_bench.wav").string());
    TAudioPlayout playout(device, "");
    TReleaseThread videoThread;
    videoThread.Start();
    TLoopProbe probe;

    TPhase idle1, one, idle16, sixteen;
    TPictures onePictures, sixteenPictures;
    {
        TPanels panels(playout, videoThread, 1, 1);
        RunEventLoop(kSettleMs);
        idle1 = Measure(probe, kIdleMs);
        one = Stream(probe, panels, chunks, onePictures);
    }
    {
        TPanels panels(playout, videoThread, 16, 4);
        RunEventLoop(kSettleMs);
        idle16 = Measure(probe, kIdleMs);
        sixteen = Stream(probe, panels, chunks, sixteenPictures);
    }
    videoThread.Stop();

    const double oneNet = one.corePct - idle1.corePct;
    const double sixteenNet = sixteen.corePct - idle16.corePct;
    std::printf("320 x 240 test pattern at 10 frames/s, %d frames of %.1f chunks on average; panels %d x %d\n\n",
                kFrames, static_cast<double>(chunkCount) / kFrames, kPanelWidth, kPanelHeight);
    std::printf("| %-26s | %8s | %8s | %-17s | %-17s |\n", "run", "process", "panels", "5 ms timer late",
                "posted round trip");
    std::printf("| %-26s | %8s | %8s | %-17s | %-17s |\n", "", "% core", "% core", "p99 / max", "p99 / max");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| %-26s | %7.2f%% | %7.2f%% | %-17s | %-17s |\n", "decoding alone, 1 stream", decodePct, decodePct, "",
                "");
    PrintRow("1 panel, idle", idle1, std::nullopt);
    PrintRow("1 panel, 1 stream", one, oneNet);
    PrintRow("16 panels, idle", idle16, std::nullopt);
    PrintRow("16 panels, 16 streams", sixteen, sixteenNet);
    std::printf("\n");
    PrintPictures("1 stream", 1, onePictures);
    PrintPictures("16 streams", 16, sixteenPictures);
    std::printf("\nratios to decoding alone: 1 stream %.2fx; 16 streams %.2fx, per stream %.2fx\n", oneNet / decodePct,
                sixteenNet / decodePct, sixteenNet / 16 / decodePct);
    const double slowest = std::max(
        {one.timer.maxMs, one.roundTrip.maxMs, sixteen.timer.maxMs, sixteen.roundTrip.maxMs});
    std::printf("goals: 1 stream at most 2%% of a core (%s), 16 streams within one core (%s), the event loop answering "
                "within 20 ms (%s)\n",
                oneNet <= 2 ? "met" : "missed", sixteen.corePct < 100 ? "met" : "missed",
                slowest <= 20 ? "met" : "missed");

    if (!onePictures.everyPanelShowed || !sixteenPictures.everyPanelShowed) {
        std::fprintf(stderr, "a panel decoded no frame: the figures do not measure the video path\n");
        return 1;
    }
    return 0;
}
