// The recording inputs of the chosen capture device on a card in memory: which device and card are
// chosen, what the list holds, and what toggling an input does.
#include "media/devices/AudioInputs.h"

#include "media/audio/WaveFile.h"
#include "media/devices/AlsaMixerControl.h"
#include "media/devices/PortAudioDevice.h"
#include "media/devices/VlkfileAlsaConfig.h"
#include "media/devices/support/FakeSoundCard.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

using test::CaptureSwitch;

// Device 0 is the default and device 1 lives on card 2. The card mixes three capture switches with
// a playback volume, and a second "Capture" element sits at index 1.
class AudioInputsTest : public ::testing::Test {
protected:
    AudioInputsTest()
    {
        devices.devices = {{"HDA Intel PCH: ALC892 Analog (hw:0,0)", true}, {"USB Audio: - (hw:2,0)", false}};
        card.elements = {CaptureSwitch("Capture", true), test::PlaybackVolume("Master", 0, 87),
                         CaptureSwitch("Mic", false), CaptureSwitch("Capture", false, 1)};
    }

    test::FakeCaptureDevices devices;
    test::FakeMixerControl card;
    // Declared after devices and card, which it is built from, because members are constructed in
    // declaration order.
    TAudioInputs inputs{devices, card};
};

TEST_F(AudioInputsTest, AnIndexThatNamesNoDeviceChoosesTheFirst)
{
    const struct {
        int index;
        int chosen;
        const char* card;
    } cases[] = {{0, 0, "hw:0"}, {1, 1, "hw:2"}, {2, 0, "hw:0"}, {5, 0, "hw:0"}, {-1, 0, "hw:0"}};
    for (const auto& c : cases) {
        // Cleared each round, so the size check proves each selection opens its card exactly once.
        card.opened.clear();
        inputs.SetAudioDriveIndex(c.index);
        EXPECT_EQ(inputs.AudioDriveIndex(), c.chosen) << c.index;
        ASSERT_EQ(card.opened.size(), 1u) << c.index;
        EXPECT_EQ(card.opened[0], c.card) << c.index;
    }
}

TEST_F(AudioInputsTest, ListsTheCaptureSwitchesOfTheCardInItsOrder)
{
    inputs.SetAudioDriveIndex(0);
    ASSERT_TRUE(inputs.HasCard());
    const auto& list = inputs.Inputs();
    // Master has only a playback volume, so four elements give three inputs. The second "Capture"
    // shows as "Capture 1", and index is the list position.
    ASSERT_EQ(list.size(), 3u);
    const struct {
        const char* name;
        bool enabled;
    } expected[] = {{"Capture", true}, {"Mic", false}, {"Capture 1", false}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, expected[i].name) << i;
        EXPECT_EQ(list[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ(list[i].index, static_cast<int>(i));
    }
}

TEST_F(AudioInputsTest, ToggleFlipsTheSwitchAndReportsWhatTheCardReadsBack)
{
    // The fake now ignores writes to this switch, so Toggle's result must come from reading the
    // card back and not from the value written.
    card.Find({"Capture", 1})->switchFixed = true;
    inputs.SetAudioDriveIndex(1);
    // Opens from the selection are dropped, so the later check counts only the opens made by
    // Toggle.
    card.opened.clear();

    // Toggle returns the state read back after the flip: Mic goes off to on (true), Capture goes
    // on to off (false), then Mic goes back off (false).
    EXPECT_TRUE(inputs.Toggle(1));
    EXPECT_EQ(card.Find({"Mic", 0})->captureSwitch, true);
    EXPECT_FALSE(inputs.Toggle(0));
    EXPECT_EQ(card.Find({"Capture", 0})->captureSwitch, false);
    EXPECT_FALSE(inputs.Toggle(1));
    EXPECT_EQ(card.Find({"Mic", 0})->captureSwitch, false);
    // The card keeps this switch off: the input stays off.
    EXPECT_FALSE(inputs.Toggle(2));
    EXPECT_FALSE(inputs.Inputs()[2].enabled);
    // The refused write still counts, giving four writes, and each toggle reopened device 1's
    // card.
    EXPECT_EQ(card.switchWrites.size(), 4u);
    EXPECT_EQ(card.opened, std::vector<std::string>(4, "hw:2"));

    // Indexes 3 and -1 fall outside the three inputs: false, with no write and the count
    // unchanged.
    EXPECT_FALSE(inputs.Toggle(3));
    EXPECT_FALSE(inputs.Toggle(-1));
    EXPECT_EQ(card.switchWrites.size(), 4u);
}

TEST_F(AudioInputsTest, WithoutACaptureDeviceOrItsMixerThereIsNoCard)
{
    const struct {
        const char* what;
        std::vector<TAudioDeviceInfo> devices;
        bool mixer;
    } cases[] = {{"no capture device", {}, true}, {"no mixer for the device", {{"pulse", true}}, false}};
    for (const auto& c : cases) {
        devices.devices = c.devices;
        card.present = c.mixer;
        card.switchWrites.clear();
        inputs.SetAudioDriveIndex(0);
        EXPECT_EQ(inputs.AudioDriveIndex(), 0) << c.what;
        EXPECT_FALSE(inputs.HasCard()) << c.what;
        EXPECT_TRUE(inputs.Inputs().empty()) << c.what;
        EXPECT_FALSE(inputs.Toggle(0)) << c.what;
        EXPECT_TRUE(card.switchWrites.empty()) << c.what;
    }
}

TEST(AudioInputs, TheCardComesFromTheDeviceName)
{
    const struct {
        const char* device;
        const char* card;
    } cases[] = {
        {"HDA Intel PCH: ALC892 Analog (hw:0,0)", "hw:0"},
        {"USB Audio Device: - (hw:12,3)", "hw:12"},
        {"plughw:1,0", "hw:1"},
        {"default", "default"},
        {"pulse", "default"},
        {"Loopback: PCM (hw:Loopback,0)", "default"},
        {"", "default"},
    };
    // Traced: the card number after "hw:" or "plughw:" is kept and the device number dropped, so
    // "(hw:12,3)" gives "hw:12". A named card such as Loopback, a plain PCM name or an empty name
    // gives "default".
    for (const auto& c : cases)
        EXPECT_EQ(CardOfDevice(c.device), c.card) << c.device;
}

// The real layers on a sound system whose only device, the paced file PCM, is no card: PortAudio
// lists the device, but ALSA has no mixer for it.
TEST(AudioInputs, OnTheRealDevicesACaptureDeviceWithoutAMixerIsNoCard)
{
    test::TestDir dir;
    // One second of silence at the device rate, written as the file the paced PCM reads.
    const std::vector<uint8_t> wave = MakeWave(std::vector<int16_t>(kDeviceSampleRate), kDeviceSampleRate, 1);
    dir.write("in.wav", std::string(wave.begin(), wave.end()));
    test::VlkfileAlsaConfig config(dir.path());
    TPortAudioDevice capture(TAudioDirection::Capture);
    // PortAudio has to list the file device, or HasCard being false would show nothing about a
    // device that lacks a mixer.
    ASSERT_FALSE(capture.Devices().empty());
    TAlsaMixerControl alsa;
    TAudioInputs inputs(capture, alsa);
    inputs.SetAudioDriveIndex(0);
    EXPECT_FALSE(inputs.HasCard());
    EXPECT_TRUE(inputs.Inputs().empty());
    EXPECT_FALSE(inputs.Toggle(0));
}

} // namespace
} // namespace vlk
