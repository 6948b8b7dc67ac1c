// The volume sliders' mixer access on a card in memory: which element each line moves, how the
// sliders' scale maps onto the element's, and the 30 ms between changes on the manual clock.
#include "media/devices/AudioSet.h"

#include "base/ManualClock.h"
#include "media/devices/AlsaMixerControl.h"
#include "media/devices/support/FakeSoundCard.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

using test::CaptureVolume;
using test::FakeVolumeWrite;
using test::PlaybackVolume;

// An element with a volume on both sides; the playback one has a scale of its own.
test::FakeMixerElement PlaybackAndCapture(const char* name, long min, long max)
{
    test::FakeMixerElement element = CaptureVolume(name, min, max);
    element.playback = TVolumeRange{0, 10};
    return element;
}

class AudioSetTest : public ::testing::Test {
protected:
    explicit AudioSetTest(uint32_t start = 100000) : clock(start), scope(clock)
    {
        card.elements = {PlaybackVolume("Master", 0, 87), CaptureVolume("Capture", 0, 63)};
    }

    ManualClock clock;
    ClockScope scope;
    test::FakeMixerControl card;
    TAudioSet set{card};
};

TEST(AudioSet, AtMostOneChangeIn30MsReachesTheMixer)
{
    struct Case {
        uint32_t start;
        uint32_t gap;
        size_t writes;
    } cases[] = {
        {100000, 20, 1},
        {100000, 29, 1},
        {100000, 30, 2},
        {100000, 500, 2},
        // The tick wraps between the two changes.
        {0xFFFFFFF0u, 20, 1},
        {0xFFFFFFF0u, 40, 2},
    };
    for (const auto& c : cases) {
        ManualClock clock(c.start);
        ClockScope scope(clock);
        test::FakeMixerControl fake;
        fake.elements = {PlaybackVolume("Master", 0, 65535)};
        TAudioSet set(fake);
        set.SetVolume(0, 1000);
        clock.Advance(c.gap);
        set.SetVolume(0, 2000);
        ASSERT_EQ(fake.volumeWrites.size(), c.writes) << c.start << "+" << c.gap;
        EXPECT_EQ(fake.volumeWrites[0].value, 1000);
        EXPECT_EQ(fake.opened.size(), c.writes) << "the mixer is opened only for a change that goes through";
    }
}

TEST_F(AudioSetTest, AChangeThatFindsNoElementStillStartsThePause)
{
    set.SetVolume(3, 1000); // the card has no synthesizer
    clock.Advance(20);
    set.SetVolume(0, 1000);
    EXPECT_TRUE(card.volumeWrites.empty());
    clock.Advance(10);
    set.SetVolume(0, 1000);
    EXPECT_EQ(card.volumeWrites.size(), 1u);
}

TEST_F(AudioSetTest, WithoutAMixerNothingHappensAndTheNextChangeIsNotHeldBack)
{
    card.present = false;
    set.SetVolume(0, 1000);
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(set.GetVolume(line), 0) << line;

    card.present = true;
    clock.Advance(1);
    set.SetVolume(0, 65535);
    ASSERT_EQ(card.volumeWrites.size(), 1u);
    EXPECT_EQ(card.volumeWrites[0], (FakeVolumeWrite{{"Master", 0}, TMixerSide::Playback, 87}));
}

// Each case on a fresh card: the element the line moves, the value written for the slider value,
// and what GetVolume reads back from it.
TEST(AudioSet, LinesMoveTheirElementsOnTheElementsOwnScale)
{
    struct Case {
        const char* what;
        std::vector<test::FakeMixerElement> elements;
        int line;
        int value;
        std::vector<FakeVolumeWrite> writes;
        int readBack;
    } cases[] = {
        {"speakers on Master",
         {PlaybackVolume("Speaker", 0, 31), PlaybackVolume("Master", 0, 87)},
         0,
         65535,
         {{{"Master", 0}, TMixerSide::Playback, 87}},
         65535},
        {"speakers fall back to Speaker",
         {PlaybackVolume("Headphone", 0, 10), PlaybackVolume("Speaker", 0, 31)},
         0,
         32768,
         {{{"Speaker", 0}, TMixerSide::Playback, 16}},
         33825},
        {"a Master without volume is passed over",
         {CaptureVolume("Master", 0, 10), PlaybackVolume("Headphone", 0, 100)},
         0,
         65535,
         {{{"Headphone", 0}, TMixerSide::Playback, 100}},
         65535},
        {"microphone on the capture volume",
         {PlaybackAndCapture("Capture", 0, 63)},
         1,
         16384,
         {{{"Capture", 0}, TMixerSide::Capture, 16}},
         16644},
        {"microphone falls back to Mic",
         {CaptureVolume("Mic", 0, 100)},
         1,
         65535,
         {{{"Mic", 0}, TMixerSide::Capture, 100}},
         65535},
        {"a Mic with only a playback volume is no microphone volume", {PlaybackVolume("Mic", 0, 31)}, 1, 65535, {}, 0},
        {"wave output on PCM",
         {PlaybackVolume("PCM", 0, 255)},
         2,
         65535 / 3,
         {{{"PCM", 0}, TMixerSide::Playback, 85}},
         21845},
        {"synthesizer on Synth, a scale below zero",
         {PlaybackVolume("Synth", -10239, 0)},
         3,
         65535,
         {{{"Synth", 0}, TMixerSide::Playback, 0}},
         65535},
        {"values above the scale",
         {PlaybackVolume("PCM", 0, 255)},
         2,
         70000,
         {{{"PCM", 0}, TMixerSide::Playback, 255}},
         65535},
        {"values below the scale",
         {PlaybackVolume("PCM", 10, 255)},
         2,
         -5,
         {{{"PCM", 0}, TMixerSide::Playback, 10}},
         0},
        {"a scale of one step is no volume", {PlaybackVolume("PCM", 5, 5)}, 2, 65535, {}, 0},
        {"no line 4", {PlaybackVolume("Master", 0, 87), PlaybackVolume("PCM", 0, 255)}, 4, 65535, {}, 0},
        {"no line -1", {PlaybackVolume("Master", 0, 87)}, -1, 65535, {}, 0},
    };
    for (const auto& c : cases) {
        ManualClock clock(100000);
        ClockScope scope(clock);
        test::FakeMixerControl card;
        card.elements = c.elements;
        TAudioSet set(card);
        set.SetVolume(c.line, c.value);
        EXPECT_EQ(card.volumeWrites, c.writes) << c.what;
        EXPECT_EQ(set.GetVolume(c.line), c.readBack) << c.what;
        for (const auto& opened : card.opened)
            EXPECT_EQ(opened, "default") << c.what;
    }
}

// This machine has no sound card: the real ALSA mixer does not open and the volumes read 0.
TEST(AudioSet, OnTheRealMixerWithoutASoundCardEveryVolumeIsZero)
{
    int cardNumber = -1;
    if (snd_card_next(&cardNumber) == 0 && cardNumber >= 0)
        GTEST_SKIP() << "this machine has a sound card";
    // ALSA keeps the configuration it loads; the device tests that follow bring their own.
    struct ReleaseAlsaConfig {
        ~ReleaseAlsaConfig() { snd_config_update_free_global(); }
    } release;
    TAlsaMixerControl alsa;
    EXPECT_EQ(alsa.Open("default"), nullptr);
    TAudioSet set(alsa);
    for (int line = 0; line < 4; ++line) {
        set.SetVolume(line, 30000);
        EXPECT_EQ(set.GetVolume(line), 0) << line;
    }
}

} // namespace
} // namespace vlk
