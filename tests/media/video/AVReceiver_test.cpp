// A panel's receiver without its widget, on the manual clock: chunks on channel 1 become a picture
// at the view size when due, audio on channel 2 plays, the own panel draws captured frames, and
// Suspend, Resume and Stop take the picture away and bring it back; malformed frames draw nothing.
// Once more with the video's media thread running while the GUI side takes the pictures.
#include "media/video/AVReceiver.h"

#include "base/ManualClock.h"
#include "media/audio/support/FakeCapture.h"
#include "media/audio/support/SentPackets.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/TonePackets.h"
#include "media/transport/support/LoopbackMediaServer.h"
#include "media/video/support/EncodedStream.h"
#include "media/video/support/FakeCamera.h"
#include "media/video/vlkAVSend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace vlk {
namespace {

using test::Chunks;
using test::TBytes;

constexpr uint32_t kLoopback = 0x0100007F; // 127.0.0.1, where nothing answers on port 1
constexpr uint16_t kNoServer = 1;

// A function-local static, so the three frames of the scene are encoded once and shared by every
// test here, including the receive thread of the threaded test.
const std::vector<TBytes>& Stream()
{
    static const std::vector<TBytes> frames = test::EncodeScene(320, 240, 3);
    return frames;
}

// The picture the panel should show for a scene picture: the original scaled to the view.
std::vector<uint8_t> Scaled(int step, int width, int height)
{
    const auto original = test::ScenePicture(320, 240, step);
    // Four bytes a pixel: 220 x 180 gives 158400 bytes; the cast to size_t makes the product be
    // computed outside int.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    TVideoScaler scaler;
    // A failed scale is recorded here, but the buffer is still returned, so the caller's
    // comparison fails as well.
    EXPECT_TRUE(scaler.Scale(original.data(), 320, 240, out.data(), width, height));
    return out;
}

// Members are built in declaration order and destroyed in reverse, so the clock scope is in place
// before the playout, release thread and receiver, and it outlives them; the receiver is built
// after the playout and thread it is given.
class AVReceiverTest : public ::testing::Test {
protected:
    ManualClock clock_{20000};
    ClockScope scope_{clock_};
    TWaveFilePlayback device_{"never-opened.wav"};
    TAudioPlayout audio_{device_, ""};
    TReleaseThread video_; // not started: the test runs its steps
    TAVReceiver recv_{audio_, video_};
    int pictures_ = 0;
    // The clock reading at construction; RunAt takes its times relative to it.
    uint32_t start_ = clock_.Now();

    void SetUp() override
    {
        // Counts each time the receiver reports a new picture; tests compare it with the draws
        // they expect.
        recv_.OnPicture = [this] { ++pictures_; };
        // Every picture the fixture's tests take is expected at this size unless a test changes
        // it.
        recv_.SetViewSize(220, 180);
    }
    void RunAt(uint32_t ms)
    {
        // Advances by the gap from the current relative time: from the start, RunAt(999) advances
        // 999, then RunAt(1003) advances 4; times must never go back, or the unsigned difference
        // wraps into a huge advance.
        clock_.Advance(ms - (clock_.Now() - start_));
        // Both sides run whatever is due at the same instant, audio first.
        audio_.RunDue(clock_.Now());
        video_.RunDue(clock_.Now());
    }
    void Pack(uint8_t channel, const TBytes& p) { recv_.OnAVPack(channel, p.data(), p.size()); }
};

TEST_F(AVReceiverTest, ChunksAndAudioFromTheDownlinkPlayWhenDue)
{
    // A remote broadcaster 42 with a downlink to a port where nothing answers, so only the packets
    // the test hands in arrive.
    recv_.Start(42, false, kLoopback, kNoServer, 7);
    EXPECT_TRUE(recv_.Active());
    EXPECT_EQ(recv_.BroadcasterId(), 42u);
    const auto chunks = Chunks(Stream()[0], 3000);
    for (const TBytes& c : chunks)
        Pack(1, c);
    Pack(2, test::TonePackets(800, 8000, 1, 3000)[0]);
    Pack(3, chunks[0]); // another channel: ignored
    // 999 is short of the first chunk's due time, and 1000 plus the chunk count is past the last
    // one's, so the whole frame is drawn between the two runs.
    RunAt(999);
    EXPECT_EQ(recv_.TakeNewest(), nullptr);
    EXPECT_EQ(pictures_, 0);
    RunAt(1000 + static_cast<uint32_t>(chunks.size()));
    ASSERT_EQ(pictures_, 1);
    const TPicture* p = recv_.TakeNewest();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 220);
    EXPECT_EQ(p->height, 180);
    const auto expected = Scaled(0, 220, 180);
    // Compared by PSNR rather than byte for byte, as this picture went through the encoder before
    // being scaled.
    EXPECT_GT(test::Psnr(expected.data(), p->pixels.data(), expected.size()), 28.0);

    const TAVCounters c = recv_.Counters();
    // Only channel 1 counts: the copy sent on channel 3 is not among the received chunks.
    EXPECT_EQ(c.video.received, chunks.size());
    EXPECT_EQ(c.video.shown, 1u);
    EXPECT_EQ(c.audio.played, 1u);
    EXPECT_EQ(c.pictures, 1u);
    EXPECT_EQ(c.videoChannel.received, 0u); // nothing came over the network
}

TEST_F(AVReceiverTest, CountersCarryTheDelaysOfBothCaches)
{
    recv_.Start(42, false, kLoopback, kNoServer, 7);
    TAVCounters c = recv_.Counters();
    // Counters reads each cache's current delay, so the settings changed below show up on the next
    // call.
    EXPECT_EQ(c.videoCacheMs, TVideoCache::kDefaultMaxCacheTick);
    EXPECT_EQ(c.audioCacheMs, TAudioCache::kDefaultMaxCacheTick);
    recv_.VideoCache().SetMaxCacheTick(700);
    recv_.AudioRecv().SetMaxCacheTick(1300);
    c = recv_.Counters();
    EXPECT_EQ(c.videoCacheMs, 700u);
    EXPECT_EQ(c.audioCacheMs, 1300u);
}

TEST_F(AVReceiverTest, TheOwnPanelDrawsCapturedFramesUntilSuspendedOrStopped)
{
    const TBytes captured = test::CapturedFrame(320, 240, 1);
    const auto show = [&] { recv_.ShowFrame(captured.data(), captured.size()); };
    show(); // idle
    EXPECT_EQ(recv_.TakeNewest(), nullptr);

    // The own panel with no downlink address: pictures come only from ShowFrame.
    recv_.Start(9, true, 0, 0, 0);
    show();
    const TPicture* p = recv_.TakeNewest();
    ASSERT_NE(p, nullptr);
    const auto expected = Scaled(1, 220, 180);
    // Exact equality here, unlike the downlink test, since a captured frame is only scaled, not
    // coded.
    EXPECT_EQ(p->pixels, expected);

    recv_.Suspend();
    EXPECT_TRUE(recv_.Active());
    EXPECT_TRUE(recv_.Suspended());
    EXPECT_FALSE(recv_.AudioRecv().Active()); // muted
    // Suspending also drops the picture already in the slot.
    EXPECT_EQ(recv_.TakeNewest(), nullptr);
    show();
    EXPECT_EQ(recv_.TakeNewest(), nullptr);

    recv_.Resume();
    EXPECT_FALSE(recv_.Suspended());
    EXPECT_TRUE(recv_.AudioRecv().Active());
    show();
    EXPECT_NE(recv_.TakeNewest(), nullptr);

    recv_.Stop();
    EXPECT_FALSE(recv_.Active());
    EXPECT_EQ(recv_.BroadcasterId(), 0u);
    EXPECT_EQ(recv_.TakeNewest(), nullptr);
    show();
    EXPECT_EQ(recv_.TakeNewest(), nullptr);
    // Only the draw after Start and the one after Resume count; draws while idle, suspended or
    // stopped report nothing.
    EXPECT_EQ(pictures_, 2);
}

// Suspended, the panel takes no chunks; resumed, it starts afresh and waits for a key frame.
TEST_F(AVReceiverTest, ResumeStartsTheVideoAfresh)
{
    recv_.Start(42, false, kLoopback, kNoServer, 7);
    recv_.Suspend();
    for (const TBytes& c : Chunks(Stream()[0], 100))
        Pack(1, c);
    // Chunks handed in while suspended are not cached at all.
    EXPECT_EQ(recv_.VideoCache().Count(), 0u);
    recv_.Resume();
    for (const TBytes& c : Chunks(Stream()[1], 200))
        Pack(1, c);
    for (const TBytes& c : Chunks(Stream()[2], 300))
        Pack(1, c);
    // Past both frames' due times, yet nothing is drawn: the key frame 0 came while suspended, so
    // frames 1 and 2 both wait.
    RunAt(2000);
    EXPECT_EQ(pictures_, 0);
    EXPECT_EQ(recv_.Counters().video.waiting, 2u);
}

TEST_F(AVReceiverTest, MalformedFramesDrawNothing)
{
    recv_.Start(9, true, 0, 0, 0);
    const TBytes good = test::CapturedFrame(160, 120, 0);
    // The good frame with its header changed.
    const auto changed = [&](auto change, size_t size) {
        TBytes frame = good;
        frame.resize(size);
        TVideoHeader h = ReadVideoHeader(good.data());
        change(h);
        WriteVideoHeader(frame.data(), h);
        return frame;
    };
    const TBytes bits32 = changed([](TVideoHeader& h) { h.bitCount = 32; }, good.size());
    const TBytes noWidth = changed([](TVideoHeader& h) { h.width = 0; }, good.size());
    const TBytes tooLarge = changed(
        [](TVideoHeader& h) {
            h.width = 1280;
            h.height = 960;
        },
        video::kHeaderSize + 1280 * 960 * 3);
    struct Case {
        const char* what;
        TBytes frame;
    } cases[] = {
        {"header only, 36 bytes", TBytes(good.begin(), good.begin() + 36)},
        {"32 bits a pixel", bits32},
        {"no width", noWidth},
        {"picture cut short", TBytes(good.begin(), good.end() - 1)},
        {"larger than the largest mode", tooLarge},
    };
    for (const auto& c : cases) {
        recv_.ShowFrame(c.frame.data(), c.frame.size());
        EXPECT_EQ(recv_.TakeNewest(), nullptr) << c.what;
    }
    // With no view size there is nowhere to draw, even for a good frame.
    recv_.SetViewSize(0, 0);
    recv_.ShowFrame(good.data(), good.size());
    EXPECT_EQ(recv_.TakeNewest(), nullptr) << "no view size";
    recv_.SetViewSize(80, 60);
    recv_.ShowFrame(good.data(), good.size());
    ASSERT_NE(recv_.TakeNewest(), nullptr);
    // A second take with nothing new returns the same picture.
    EXPECT_EQ(recv_.TakeNewest()->width, 80);
    EXPECT_EQ(pictures_, 1);
}

// The own panel as the sender's monitor: each camera frame is drawn, and the microphone feeds the
// panel's meter.
TEST_F(AVReceiverTest, TheOwnPanelShowsTheCameraAndTheMicrophoneThroughTheSender)
{
    test::MediaServer server;
    test::TFakeCapture mic;
    test::TFakeCamera camera;
    TvlkAVSend send(mic, camera);
    recv_.Start(0, true, 0, 0, 0);
    // The panel is registered as the sender's monitor before the sender starts.
    send.AddMonitor(&recv_);
    send.Start(0, test::kLoopback, server.Port(), 0, 4242);
    int taken = 0;
    for (int step = 1; step <= 3; ++step) {
        // 101 ms between pushes; taken adds up what each push reports, so it is the number of
        // frames the camera delivered for capture.
        clock_.Advance(101);
        taken += camera.Push(clock_.Now(), step);
    }
    ASSERT_GT(taken, 0);
    EXPECT_EQ(pictures_, taken);
    const TPicture* p = recv_.TakeNewest();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 220);
    const auto sound = test::TestSignal(kDeviceBlockSamples);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(mic.Push(sound));
    // The microphone is played on another thread, so the test polls until some band of the panel's
    // analyser rises above zero.
    EXPECT_TRUE(test::WaitUntil([&] {
        const auto bands = recv_.AudioRecv().Analyser().Bands();
        return std::any_of(bands.begin(), bands.end(), [](float v) { return v > 0; });
    }));
    send.RemoveMonitor(&recv_);
    send.StopAll();
}

// The video's media thread draws while the GUI side takes pictures and finally stops the panel.
TEST(AVReceiverThreads, TheMediaThreadDrawsWhileTheGuiTakesPictures)
{
    TWaveFilePlayback device("never-opened.wav");
    TAudioPlayout audio(device, "");
    TReleaseThread video;
    // Unlike the fixture, the release thread really runs here, on the real clock.
    video.Start();
    TAVReceiver recv(audio, video);
    // A 50 ms delay lets frames stamped 100 ms apart come out well within the polling loop.
    recv.VideoCache().SetMaxCacheTick(50);
    recv.SetViewSize(176, 132);
    std::atomic<int> pictures{0};
    recv.OnPicture = [&] { ++pictures; };
    recv.Start(42, true, 0, 0, 0); // no downlink: the test is the receive thread
    // Chunks are stamped from the real tick count, frame i from base + 100 x i.
    const uint32_t base = GetTickCount();
    std::thread receive([&] {
        for (uint32_t i = 0; i < Stream().size(); ++i)
            for (const TBytes& c : Chunks(Stream()[i], base + 100 * i))
                recv.OnAVPack(1, c.data(), c.size());
    });
    int taken = 0;
    // At most 400 polls 5 ms apart, about two seconds, ending early once every frame has been
    // reported.
    for (int i = 0; i < 400 && pictures < static_cast<int>(Stream().size()); ++i) {
        if (const TPicture* p = recv.TakeNewest()) {
            EXPECT_EQ(p->width, 176);
            ++taken;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Joined first, so every chunk has been handed in before Stop.
    receive.join();
    recv.Stop();
    EXPECT_EQ(pictures, static_cast<int>(Stream().size()));
    EXPECT_GT(taken, 0);
    // After Stop the slot is empty.
    EXPECT_EQ(recv.TakeNewest(), nullptr);
}

} // namespace
} // namespace vlk
