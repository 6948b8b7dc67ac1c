// A mic holder's test camera and beeping microphone seen and heard by another member through a real
// vlkserver over loopback, every hop losing 10% of its datagrams each way. The pictures carry their
// frame counter and capture tick, so the watcher reads from each picture it shows which frame it is
// and how long it took; the flashes of the picture and the beeps of the sound are both on the
// capture clock, so the watcher can tell whether they come out together.
#include "base/Clock.h"
#include "media/audio/AudioPlayout.h"
#include "media/devices/TestPatternCamera.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/ClockBeepCapture.h"
#include "media/support/FirstBlockTimer.h"
#include "media/support/TonePackets.h"
#include "media/support/WatchThroughServer.h"
#include "media/transport/ReleaseThread.h"
#include "media/video/AVReceiver.h"
#include "media/video/vlkAVSend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

using namespace vlk;
using namespace vlk::test;

namespace {

constexpr uint16_t kMediaPort = 24211;
constexpr uint32_t kSendMs = 8000;

// The own panel's stand-in at the sender: which frames the camera handed to the sender.
class TSentFrames : public IAVMonitor, private IPcmMonitor {
public:
    void ShowFrame(const uint8_t* frame, size_t size) override
    {
        const TVideoHeader header = ReadVideoHeader(frame);
        if (size < video::kHeaderSize + size_t(header.width) * header.height * 3)
            return;
        if (const auto stamp = ReadPatternStamp(frame + video::kHeaderSize, header.width, header.height)) {
            std::lock_guard lock(mutex_);
            counters_.insert(stamp->counter);
        }
    }
    IPcmMonitor& Analyser() override { return *this; }
    std::set<uint32_t> Counters()
    {
        std::lock_guard lock(mutex_);
        return counters_;
    }

private:
    void Feed(std::span<const int16_t>) override {}
    std::mutex mutex_;
    std::set<uint32_t> counters_;
};

struct TShown {
    TPatternStamp stamp;
    uint32_t shownTick = 0;
};

// What the watcher's panel shows: every picture put into its slot, read back for its stamp.
class TShownPictures {
public:
    explicit TShownPictures(TAVReceiver& receiver) : receiver_(receiver)
    {
        // The media thread is the slot's only reader here: it takes each picture as it is put.
        receiver_.OnPicture = [this] { Take(); };
    }
    std::vector<TShown> Shown()
    {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    void Take()
    {
        const uint32_t now = GetTickCount();
        const TPicture* picture = receiver_.TakeNewest();
        if (!picture)
            return;
        // The slot's pictures are top-down 32-bit; the stamp reader wants a bottom-up bitmap.
        bgr_.resize(size_t(picture->width) * picture->height * 3);
        for (int y = 0; y < picture->height; ++y) {
            const uint8_t* in = picture->pixels.data() + size_t(picture->height - 1 - y) * picture->width * 4;
            uint8_t* out = bgr_.data() + size_t(y) * picture->width * 3;
            for (int x = 0; x < picture->width; ++x)
                std::copy_n(in + x * 4, 3, out + x * 3);
        }
        const auto stamp = ReadPatternStamp(bgr_.data(), picture->width, picture->height);
        std::lock_guard lock(mutex_);
        if (stamp)
            shown_.push_back({*stamp, now});
        else
            ++unreadable_;
    }

    TAVReceiver& receiver_;
    std::vector<uint8_t> bgr_;
    std::mutex mutex_;
    std::vector<TShown> shown_;
    int unreadable_ = 0;
};

// The samples where a beep starts: loud after at least 300 ms of quiet.
std::vector<size_t> BeepOnsets(const std::vector<int16_t>& pcm)
{
    std::vector<size_t> onsets;
    size_t quiet = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (std::abs(pcm[i]) > 2000) {
            if (quiet >= 300 * 16)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

class VideoThroughServer : public ::testing::Test {
protected:
    // A watcher asks for a lost chunk twice at most, and a frame that stays incomplete freezes the
    // picture until the next key frame; a hop that may drop the same request twice would test
    // that limit rather than the picture's path, so each datagram is dropped once at most.
    VideoThroughServer() : net_("127.0.0.51", kMediaPort, 2, 1) {}
    void SetUp() override { ASSERT_TRUE(net_.Ready()); }

    TLossyMediaServer net_;
};

} // namespace

TEST_F(VideoThroughServer, PicturesComeThroughLossyHopsOnTimeAndInStepWithTheSound)
{
    const auto heardPath = net_.Dir().path() / "heard.wav";
    TTestPatternCamera camera;
    TClockBeepCapture microphone;
    TFirstBlockTimer speaker(std::make_unique<TWaveFilePlayback>(heardPath.string()));
    TSentFrames sent;
    std::vector<TShown> shown;
    TAVCounters figures;
    {
        TAudioPlayout playout(speaker, "");
        ASSERT_TRUE(playout.Start());
        TReleaseThread videoThread;
        videoThread.Start();
        TAVReceiver panel(playout, videoThread);
        panel.SetViewSize(320, 240);
        TShownPictures pictures(panel);

        TvlkAVSend singer(microphone, camera);
        singer.SetVideoMode(TVideoDispMode::vm320);
        singer.AddMonitor(&sent);
        ASSERT_TRUE(WatchThroughServer(net_, singer, panel));

        singer.Start(0, net_.server, net_.UplinkPort(), 0, net_.MediaValue(0));
        net_.loop.RunFor(kSendMs);
        // A loss shows only when a later packet comes: in a room the stream goes on, here a few
        // more small packets after the camera stops reveal the losses among the last chunks.
        singer.VideoSend().Stop();
        const std::vector<uint8_t> warmUp(kWarmUpSize, 0);
        RunUntil(
            net_.loop,
            [&] {
                singer.Uplink().SendPack(media::kVideoChannel, warmUp.data(), warmUp.size());
                return false;
            },
            500);
        singer.StopAll();
        net_.loop.RunFor(1500);
        figures = panel.Counters();
        panel.Stop();
        shown = pictures.Shown();
    }

    // At least 95% of the frames sent are shown, or dropped while the picture waited for a key
    // frame; each shown once the cache delay has passed since its capture and not much later; from
    // the first sound on, the picture waits for the sound captured with it too (the hold-back).
    const std::set<uint32_t> sentFrames = sent.Counters();
    std::set<uint32_t> shownFrames;
    const uint32_t holdBack = figures.video.holdBackMs;
    for (const TShown& s : shown) {
        shownFrames.insert(s.stamp.counter);
        const uint32_t delay = s.shownTick - s.stamp.captureTick;
        EXPECT_GE(delay, 1000u) << "frame " << s.stamp.counter;
#ifndef VLK_SANITIZED
        EXPECT_LE(delay, 1060u + holdBack) << "frame " << s.stamp.counter;
#endif
    }
    EXPECT_GT(sentFrames.size(), kSendMs / 140);
    size_t seen = 0;
    for (uint32_t counter : sentFrames)
        seen += shownFrames.count(counter);
    std::printf("%zu of %zu frames shown; video chunks: %llu gaps, %llu repaired, %llu given up; %llu frames dropped "
                "waiting for a key frame; hold-back %u ms\n",
                seen, sentFrames.size(), static_cast<unsigned long long>(figures.videoChannel.gaps),
                static_cast<unsigned long long>(figures.videoChannel.repaired),
                static_cast<unsigned long long>(figures.videoChannel.givenUp),
                static_cast<unsigned long long>(figures.video.waiting), holdBack);
    // A watcher asks for a lost chunk twice at most; a chunk given up costs the pictures up to the
    // next key frame. Every other frame must come through.
    EXPECT_GE((seen + figures.video.waiting) * 100, sentFrames.size() * 95)
        << "frames lost other than while waiting for a key frame after a chunk given up";
    EXPECT_GT(figures.videoChannel.repaired, 0u) << "the hops lost chunks and had them resent";

    // Each flash (its first picture shown) against its beep: the delay from capture to the eye
    // against the delay from capture to the ear.
    const std::vector<int16_t> heard = WaveSamples(heardPath.string());
    ASSERT_FALSE(heard.empty());
    const auto first = speaker.First();
    ASSERT_TRUE(first);
    const uint32_t speakerStart = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(first->time_since_epoch()).count());
    std::map<uint32_t, int64_t> earDelay, eyeDelay; // by the second of capture
    for (size_t onset : BeepOnsets(heard)) {
        const uint32_t outTick = speakerStart + static_cast<uint32_t>(onset / 16);
        // The beep that started on the last whole second at least a second before it came out.
        const uint32_t captured = (outTick - 1000) / TClockBeepCapture::kPeriodMs * TClockBeepCapture::kPeriodMs;
        earDelay[captured / 1000] = outTick - captured;
    }
    // The first flash may come before any sound did: there is nothing yet to keep the picture with.
    bool previousFlash = false;
    const uint32_t firstCapture = shown.empty() ? 0 : shown.front().stamp.captureTick;
    for (const TShown& s : shown) {
        const bool startUp = s.stamp.captureTick - firstCapture < TClockBeepCapture::kPeriodMs;
        if (s.stamp.flash && !previousFlash && !startUp && !eyeDelay.count(s.stamp.captureTick / 1000))
            eyeDelay[s.stamp.captureTick / 1000] = s.shownTick - s.stamp.captureTick;
        previousFlash = s.stamp.flash;
    }
    int pairs = 0;
    for (const auto& [second, eye] : eyeDelay) {
        const auto ear = earDelay.find(second);
        if (ear == earDelay.end())
            continue;
        ++pairs;
        std::printf("flash of second %u: seen %lld ms, heard %lld ms after capture\n", second,
                    static_cast<long long>(eye), static_cast<long long>(ear->second));
#ifndef VLK_SANITIZED
        EXPECT_LE(std::abs(eye - ear->second), 45) << "second " << second;
#endif
    }
    EXPECT_GE(pairs, 5);
}
