// The program's media objects on the test devices: AVSet.ini chooses the speaker, the microphone
// and the camera as the set-up tool showed them (a saved device that is gone gives the default
// one), and a speaker that refuses leaves the media threads running without sound.
#include "media/MediaStation.h"

#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vlk {
namespace {

class MediaStationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        speaker = (dir.path() / "speaker.wav").string();
        microphone = (dir.path() / "mic.wav").string();
        setenv("VLKCHAT_AUDIO_OUT", speaker.c_str(), 1);
        setenv("VLKCHAT_AUDIO_IN", microphone.c_str(), 1);
        setenv("VLKCHAT_CAMERA", "test", 1);
    }
    void TearDown() override
    {
        unsetenv("VLKCHAT_AUDIO_OUT");
        unsetenv("VLKCHAT_AUDIO_IN");
        unsetenv("VLKCHAT_CAMERA");
    }
    void Save(int videoIndex, const std::string& input, const std::string& output)
    {
        ASSERT_TRUE(SaveAVSettings(dir.appPath(), {videoIndex, input, output}));
    }

    test::TestDir dir;
    std::string speaker;
    std::string microphone;
};

TEST_F(MediaStationTest, SavedChoicesOrTheDefaultsWhenTheyAreGone)
{
    const struct {
        const char* what;
        int videoIndex;
        std::string input, output;
        std::string microphoneName;
        int cameraIndex;
    } cases[] = {
        {"the defaults", 0, "", "", "", 0},
        {"the saved devices", 0, microphone, speaker, microphone, 0},
        {"devices of another machine", 3, "USB Headset (hw:2,0)", "USB Headset (hw:2,0)", "", 0},
        {"a damaged index", -7, "", "", "", 0},
    };
    for (const auto& c : cases) {
        Save(c.videoIndex, c.input, c.output);
        TMediaStation station(dir.appPath());
        EXPECT_TRUE(station.Playout().StreamLive()) << c.what;
        EXPECT_TRUE(station.VideoThread().Running()) << c.what;
        EXPECT_EQ(station.MicrophoneName(), c.microphoneName) << c.what;
        EXPECT_EQ(station.CameraIndex(), c.cameraIndex) << c.what;
    }
}

TEST_F(MediaStationTest, ASpeakerThatRefusesLeavesTheMediaThreadsRunning)
{
    setenv("VLKCHAT_AUDIO_OUT", (dir.path() / "no such folder" / "speaker.wav").c_str(), 1);
    TMediaStation station(dir.appPath());
    EXPECT_FALSE(station.Playout().StreamLive());
    EXPECT_TRUE(station.VideoThread().Running());
    // The choice is read again at each send start: the set-up tool may have saved another meanwhile.
    Save(0, microphone, "");
    EXPECT_EQ(station.MicrophoneName(), microphone);
}

} // namespace
} // namespace vlk
