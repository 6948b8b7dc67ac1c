// A panel's recording as a player takes it: a mic holder's test camera and beeping microphone go
// through a real vlkserver to another member's panel, which records what it shows and plays; and
// the own panel records the camera and the microphone straight from the sender. The pictures carry
// their frame counter and capture tick and flash when the microphone beeps, so the file tells
// whether picture and sound were kept together.
#include "base/Clock.h"
#include "media/audio/AudioPlayout.h"
#include "media/devices/TestPatternCamera.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/record/support/RecordingReadBack.h"
#include "media/support/ClockBeepCapture.h"
#include "media/support/WatchThroughServer.h"
#include "media/transport/ReleaseThread.h"
#include "media/transport/support/LoopbackMediaServer.h"
#include "support/FfProbe.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vlk;
using namespace vlk::test;

namespace {

constexpr uint16_t kMediaPort = 24265;

struct TRecorded {
    std::string file;
    double seconds = 0; // from StartRecord to its end
};

// What the watcher's recording must be: the stream's own size whatever the panel's, ten pictures a
// second, each a later camera frame than the one before, 16 kHz mono sound as long as the picture
// with each beep where its flash is, and a file that plays to the end.
void ExpectRecordingOf(const TRecorded& recorded)
{
    SCOPED_TRACE(recorded.file);
    const TProbe probe = FfProbe(recorded.file);
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.formatName, "avi");
    int videoStreams = 0, audioStreams = 0;
    for (const TProbeStream& s : probe.streams) {
        videoStreams += s.codecType == "video";
        audioStreams += s.codecType == "audio";
    }
    EXPECT_EQ(videoStreams, 1);
    EXPECT_EQ(audioStreams, 1);
    const TProbeStream* video = probe.Stream("video");
    const TProbeStream* audio = probe.Stream("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codecName, "mpeg4");
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 240);
    EXPECT_DOUBLE_EQ(video->frameRate, 10);
    EXPECT_NEAR(double(video->frames), video->duration * 10, 1);
    // The first picture comes up to a frame after the start, the last before the end.
    EXPECT_NEAR(video->duration, recorded.seconds, 0.3);
    EXPECT_EQ(audio->codecName, "pcm_s16le");
    EXPECT_EQ(audio->sampleRate, 16000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_NEAR(audio->duration, video->duration, 0.2);
    std::string complaints;
    EXPECT_TRUE(PlaysThrough(recorded.file, complaints)) << complaints;

    const TReadBack r = ReadRecording(recorded.file);
    ASSERT_TRUE(r.toEnd);
    ASSERT_FALSE(r.pictures.empty());
    // The sender paces the camera down to 7.5 pictures a second; a slot nothing came for repeats
    // the picture before.
    std::optional<uint32_t> lastCounter;
    size_t newPictures = 0;
    for (const auto& [slot, stamp] : r.pictures) {
        ASSERT_TRUE(stamp) << "slot " << slot;
        EXPECT_TRUE(!lastCounter || stamp->counter >= *lastCounter) << "slot " << slot;
        newPictures += !lastCounter || stamp->counter > *lastCounter;
        lastCounter = stamp->counter;
    }
    EXPECT_GE(newPictures * 10, r.pictures.size() * 7);
    ExpectBeepsWithTheirFlashes(r, 100);
}

class RecordingThroughServer : public ::testing::Test {
protected:
    // Clean hops: the recording, not the repair of losses, is under test.
    explicit RecordingThroughServer(const char* address = "127.0.0.65")
        : net_(address, kMediaPort, 2, 2, TLossyMediaServer::THops::clean)
    {
    }
    void SetUp() override { ASSERT_TRUE(net_.Ready()); }

    // The watcher's panel, smaller than the stream, records for recordMs from its first picture;
    // the recording ends with StopRecord, or with Stop when the panel is cleared.
    TRecorded Record(uint32_t recordMs, bool clearPanel)
    {
        TRecorded recorded;
        TTestPatternCamera camera;
        TClockBeepCapture microphone;
        TWaveFilePlayback speaker((net_.Dir().path() / "heard.wav").string());
        TAudioPlayout playout(speaker, "");
        EXPECT_TRUE(playout.Start());
        TReleaseThread videoThread;
        videoThread.Start();
        TAVReceiver panel(playout, videoThread);
        panel.SetViewSize(176, 132);
        TvlkAVSend singer(microphone, camera);
        singer.SetVideoMode(TVideoDispMode::vm320);
        if (!WatchThroughServer(net_, singer, panel)) {
            ADD_FAILURE() << "the panel never heard from the sender";
            return recorded;
        }
        singer.Start(0, net_.server, net_.UplinkPort(), 0, net_.MediaValue(0));
        if (!RunUntil(
                net_.loop, [&] { return panel.Counters().pictures > 0; }, 5000)) {
            ADD_FAILURE() << "no picture shown";
            return recorded;
        }
        std::string error;
        const std::string path = (net_.Dir().path() / "面板录像.avi").string();
        EXPECT_TRUE(panel.StartRecord(path, error)) << error;
        const uint32_t start = GetTickCount();
        net_.loop.RunFor(recordMs);
        if (clearPanel) {
            panel.Stop();
            recorded.file = path;
        } else {
            recorded.file = panel.StopRecord();
        }
        recorded.seconds = (GetTickCount() - start) / 1000.0;
        EXPECT_FALSE(panel.Recording());
        EXPECT_EQ(recorded.file, path);
        singer.StopAll();
        return recorded;
    }

    TLossyMediaServer net_;
};

// The test runner may run it beside the one above: a server of its own on another address.
class RecordingThroughServerCleared : public RecordingThroughServer {
protected:
    RecordingThroughServerCleared() : RecordingThroughServer("127.0.0.66") {}
};

} // namespace

TEST_F(RecordingThroughServer, TheWatchersRecordingPlaysWithPictureAndSoundInStep)
{
    ExpectRecordingOf(Record(6000, false));
}

TEST_F(RecordingThroughServerCleared, ClearingThePanelWhileItRecordsLeavesAFinishedFile)
{
    ExpectRecordingOf(Record(4000, true));
}

// The own panel as the sender's monitor: the camera's frames when they are taken, the microphone's
// sound when it was captured.
TEST(RecordingOwnPanel, TheCameraAndTheMicrophoneAreRecordedInStep)
{
    const TestDir dir;
    PollLoop loop;
    ClockScope scope(loop);
    MediaServer server;
    TTestPatternCamera camera;
    TClockBeepCapture microphone;
    TWaveFilePlayback speaker((dir.path() / "never-opened.wav").string());
    TAudioPlayout playout(speaker, "");
    TReleaseThread videoThread;
    TAVReceiver panel(playout, videoThread);
    panel.SetViewSize(176, 132);
    TvlkAVSend singer(microphone, camera);
    singer.SetVideoMode(TVideoDispMode::vm320);
    panel.Start(0, true, 0, 0, 0);
    singer.AddMonitor(&panel);
    singer.Start(0, kLoopback, server.Port(), 0, 4242);
    ASSERT_TRUE(RunUntil(
        loop, [&] { return panel.Counters().pictures > 0; }, 5000));

    TRecorded recorded;
    recorded.file = (dir.path() / "自己.avi").string();
    std::string error;
    ASSERT_TRUE(panel.StartRecord(recorded.file, error)) << error;
    const uint32_t start = GetTickCount();
    loop.RunFor(6000);
    EXPECT_EQ(panel.StopRecord(), recorded.file);
    recorded.seconds = (GetTickCount() - start) / 1000.0;
    singer.RemoveMonitor(&panel);
    singer.StopAll();
    panel.Stop();

    ExpectRecordingOf(recorded);
}
