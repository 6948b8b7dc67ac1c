// Each direction follows its own variable: a WAV file device when it names a file, the sound
// cards through PortAudio otherwise.
#include "media/devices/AudioDeviceFactory.h"
#include "media/devices/PortAudioDevice.h"
#include "media/devices/VlkfileAlsaConfig.h"
#include "media/devices/WaveFileCapture.h"
#include "media/devices/WaveFilePlayback.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vlk {
namespace {

TEST(AudioDeviceFactory, EachDirectionFollowsItsOwnVariable)
{
    test::TestDir dir;
    // The ALSA configuration comes from the test directory, so the PortAudio devices built below
    // see it and not the machine's own sound setup.
    test::VlkfileAlsaConfig alsa(dir.path());
    // Only capture names a file, and the path need not exist. Playback is unset and must still get
    // the card device, which shows that one variable never steers the other direction.
    setenv("VLKCHAT_AUDIO_IN", "/tmp/in.wav", 1);
    unsetenv("VLKCHAT_AUDIO_OUT");
    auto capture = MakeAudioDevice(TAudioDirection::Capture);
    ASSERT_TRUE(dynamic_cast<TWaveFileCapture*>(capture.get()));
    ASSERT_EQ(capture->Devices().size(), 1u);
    EXPECT_EQ(capture->Devices()[0].name, "/tmp/in.wav");
    EXPECT_TRUE(capture->Devices()[0].isDefault);
    EXPECT_TRUE(dynamic_cast<TPortAudioDevice*>(MakeAudioDevice(TAudioDirection::Playback).get()));

    // Swapped roles: playback names the file and capture goes back to the cards.
    unsetenv("VLKCHAT_AUDIO_IN");
    setenv("VLKCHAT_AUDIO_OUT", "/tmp/out.wav", 1);
    auto playback = MakeAudioDevice(TAudioDirection::Playback);
    ASSERT_TRUE(dynamic_cast<TWaveFilePlayback*>(playback.get()));
    EXPECT_EQ(playback->Devices()[0].name, "/tmp/out.wav");
    EXPECT_TRUE(dynamic_cast<TPortAudioDevice*>(MakeAudioDevice(TAudioDirection::Capture).get()));
    // setenv is process-wide, so the variable is cleared to keep later tests from inheriting it.
    unsetenv("VLKCHAT_AUDIO_OUT");
}

} // namespace
} // namespace vlk
