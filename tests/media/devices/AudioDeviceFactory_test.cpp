// The environment picks the WAV file devices for each direction on its own.
#include "media/devices/AudioDeviceFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vlk {
namespace {

TEST(AudioDeviceFactory, EachDirectionFollowsItsOwnVariable)
{
    setenv("VLKCHAT_AUDIO_IN", "/tmp/in.wav", 1);
    unsetenv("VLKCHAT_AUDIO_OUT");
    auto capture = MakeAudioDevice(TAudioDirection::Capture);
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->Devices().size(), 1u);
    EXPECT_EQ(capture->Devices()[0].name, "/tmp/in.wav");
    EXPECT_TRUE(capture->Devices()[0].isDefault);
    EXPECT_EQ(MakeAudioDevice(TAudioDirection::Playback), nullptr);

    unsetenv("VLKCHAT_AUDIO_IN");
    setenv("VLKCHAT_AUDIO_OUT", "/tmp/out.wav", 1);
    auto playback = MakeAudioDevice(TAudioDirection::Playback);
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->Devices()[0].name, "/tmp/out.wav");
    EXPECT_EQ(MakeAudioDevice(TAudioDirection::Capture), nullptr);
    unsetenv("VLKCHAT_AUDIO_OUT");
}

} // namespace
} // namespace vlk
