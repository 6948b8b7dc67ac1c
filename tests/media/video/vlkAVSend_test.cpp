// The member's send component on a real loopback uplink to a small media server: the start count,
// the audio and video switches, and the own panels as monitors of the camera and microphone.
#include "base/ManualClock.h"
#include "media/audio/support/FakeCapture.h"
#include "media/audio/support/SentPackets.h"
#include "media/transport/support/LoopbackMediaServer.h"
#include "media/video/support/FakeCamera.h"
#include "media/video/vlkAVSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <vector>

namespace vlk {
namespace {

using test::kLoopback;
using test::WaitUntil;

class TCountingMonitor : public IAVMonitor, public IPcmMonitor {
public:
    void ShowFrame(const uint8_t* frame, size_t size) override
    {
        EXPECT_EQ(size, video::kHeaderSize + ReadVideoHeader(frame).frameLength);
        ++frames;
    }
    IPcmMonitor& Analyser() override { return *this; }
    void Feed(std::span<const int16_t> pcm) override { samples += pcm.size(); }

    std::atomic<int> frames{0};
    std::atomic<size_t> samples{0};
};

class vlkAVSendTest : public ::testing::Test {
protected:
    void Start(int deviceIndex = 0) { send.Start(0, kLoopback, server.Port(), deviceIndex, 4242); }

    // A camera frame 101 ms after the last, on the clock the encoder paces by.
    bool PushFrame()
    {
        clock.Advance(101);
        const bool taken = camera.Push(clock.Now(), ++step);
        pushed += taken;
        return taken;
    }
    // 200 ms of sound: two audio packets once the audio thread has taken it.
    void PushSound()
    {
        const auto pcm = test::TestSignal(kDeviceBlockSamples);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(mic.Push(pcm));
    }
    // Frames until the server has chunks of one (the uplink registers on its first datagrams).
    bool VideoArrives()
    {
        return WaitUntil([&] {
            PushFrame();
            return server.Count(media::kVideoChannel) > 0;
        });
    }

    ManualClock clock{100000};
    ClockScope scope{clock};
    test::MediaServer server;
    test::TFakeCapture mic;
    test::TFakeCamera camera;
    TvlkAVSend send{mic, camera};
    int step = 0;
    int pushed = 0; // frames the camera gave
};

TEST_F(vlkAVSendTest, OnlyTheFirstStartAndTheLastStopAct)
{
    EXPECT_EQ(send.VideoMode(), TVideoDispMode::vm176);
    EXPECT_TRUE(send.AudioOn());
    EXPECT_TRUE(send.VideoEnabled());
    Start();
    Start();
    EXPECT_EQ(send.StartCount(), 2);
    EXPECT_EQ(camera.opens, 1);
    send.Stop();
    EXPECT_TRUE(send.Active());
    EXPECT_TRUE(send.Uplink().Started());
    ASSERT_TRUE(VideoArrives()) << "one Stop after two Starts keeps sending";

    send.Stop();
    EXPECT_FALSE(send.Active());
    EXPECT_FALSE(send.Uplink().Started());
    EXPECT_FALSE(send.AudioSend().Active());
    EXPECT_FALSE(send.VideoSend().Active());
    EXPECT_FALSE(camera.Running());
    EXPECT_FALSE(mic.Running());
    send.Stop();
    EXPECT_EQ(send.StartCount(), 0);

    Start();
    Start();
    Start();
    send.StopAll();
    EXPECT_EQ(send.StartCount(), 0);
    EXPECT_FALSE(send.Active());
    EXPECT_FALSE(camera.Running());
    Start();
    EXPECT_EQ(send.StartCount(), 1) << "StopAll left the count at 0";
    EXPECT_TRUE(camera.Running());
}

TEST_F(vlkAVSendTest, VideoOffStopsTheChunksAndThePreviewWhileAudioGoesOn)
{
    TCountingMonitor panel;
    send.AddMonitor(&panel);
    Start();
    ASSERT_TRUE(VideoArrives());
    EXPECT_GT(panel.frames, 0);
    PushSound();
    ASSERT_TRUE(WaitUntil([&] { return server.Count(media::kAudioChannel) >= 2; }));
    EXPECT_GT(panel.samples, 0u);

    send.SetVideoEnabled(false);
    const size_t chunks = server.Count(media::kVideoChannel);
    const int frames = panel.frames;
    const size_t packets = server.Count(media::kAudioChannel);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PushFrame());
    PushSound();
    // The frames went before the sound, on the same socket: by now they would have arrived.
    ASSERT_TRUE(WaitUntil([&] { return server.Count(media::kAudioChannel) >= packets + 2; }));
    EXPECT_EQ(server.Count(media::kVideoChannel), chunks);
    EXPECT_EQ(panel.frames, frames);

    send.SetVideoEnabled(true);
    ASSERT_TRUE(PushFrame());
    EXPECT_EQ(panel.frames, frames + 1);
    EXPECT_TRUE(WaitUntil([&] { return server.Count(media::kVideoChannel) > chunks; }));
    send.RemoveMonitor(&panel);
}

TEST_F(vlkAVSendTest, AudioOffStopsThePacketsAndTheMicrophoneWhileVideoGoesOn)
{
    Start();
    send.SetAudio(false);
    EXPECT_FALSE(send.AudioOn());
    EXPECT_FALSE(mic.Running());
    ASSERT_TRUE(VideoArrives());
    EXPECT_EQ(server.Count(media::kAudioChannel), 0u);
    send.SetAudio(true);
    EXPECT_TRUE(mic.Running());
    PushSound();
    EXPECT_TRUE(WaitUntil([&] { return server.Count(media::kAudioChannel) >= 2; }));
}

TEST_F(vlkAVSendTest, APanelIsAMonitorOnceAndNotCalledOnceRemoved)
{
    TCountingMonitor panel;
    send.AddMonitor(&panel);
    send.AddMonitor(&panel);
    Start();
    ASSERT_TRUE(VideoArrives());
    EXPECT_EQ(panel.frames, pushed) << "shown once each";
    PushSound();
    // Each chunk feeds the monitors before it is sent.
    ASSERT_TRUE(WaitUntil([&] { return server.Count(media::kAudioChannel) >= 2; }));
    EXPECT_EQ(panel.samples, 3200u) << "its analyser was added once";

    send.RemoveMonitor(&panel);
    send.RemoveMonitor(&panel);
    ASSERT_TRUE(PushFrame());
    PushSound();
    ASSERT_TRUE(WaitUntil([&] { return server.Count(media::kAudioChannel) >= 4; }));
    EXPECT_EQ(panel.frames, pushed - 1);
    EXPECT_EQ(panel.samples, 3200u);
}

TEST_F(vlkAVSendTest, WithoutACameraOnlyAudioIsSent)
{
    Start(-1);
    EXPECT_TRUE(send.Active());
    EXPECT_EQ(camera.opens, 0);
    EXPECT_FALSE(PushFrame());
    // Until the uplink has registered, packets are dropped.
    EXPECT_TRUE(WaitUntil([&] {
        PushSound();
        return server.Count(media::kAudioChannel) >= 2;
    }));
    EXPECT_EQ(server.Count(media::kVideoChannel), 0u);
}

} // namespace
} // namespace vlk
