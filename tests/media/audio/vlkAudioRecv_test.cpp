// The audio receiver on the manual clock, driven by the playout's media step: play order and due
// times, a new reference after Stop and Start, refused packets, muting while packets are cached,
// the member's own panel, late releases, and the decoder end (TAudioReceive) with its formats.
#include "media/audio/vlkAudioRecv.h"

#include "base/Clock.h"
#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/audio/AudioFormat.h"
#include "media/audio/AudioReceive.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/TonePackets.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vlk {
namespace {

using test::TonePackets;

class AudioRecvTest : public ::testing::Test {
protected:
    ManualClock clock_{10000};
    ClockScope scope_{clock_};
    TWaveFilePlayback device_{"never-opened.wav"}; // the playout is not started: no stream
    TAudioPlayout playout_{device_, ""};
    TvlkAudioRecv recv_{playout_};
    uint32_t start_ = clock_.Now();

    void SetUp() override { recv_.Start(false); }

    void Add(const std::vector<uint8_t>& p) { recv_.AddPacket(p.data(), p.size()); }
    void At(uint32_t ms) { clock_.Advance(ms - (clock_.Now() - start_)); }
    // The media step at `ms` after the start; returns the next due time, as ms after the start.
    std::optional<uint32_t> RunAt(uint32_t ms)
    {
        At(ms);
        const auto next = playout_.RunDue(clock_.Now());
        if (!next)
            return std::nullopt;
        return *next - start_;
    }
    size_t LoudestBand()
    {
        const auto bands = recv_.Analyser().Bands();
        return static_cast<size_t>(std::max_element(bands.begin(), bands.end()) - bands.begin());
    }
    bool MixIsSilent()
    {
        std::vector<int16_t> out(4000);
        playout_.Mixer().Mix(out.data(), out.size());
        return std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; });
    }
};

TEST_F(AudioRecvTest, PlaysInTimeStampOrderAtTheirDueTimes)
{
    const auto p = TonePackets({500, 1000, 2000, 3000}, 10000, 1000); // stamps 1000..1300
    Add(p[0]);
    At(10);
    Add(p[3]);
    At(20);
    Add(p[1]);
    struct Step {
        uint32_t at;
        uint64_t played;
        std::optional<double> tone; // what the analyser shows after a packet is played
        std::optional<uint32_t> next;
    } steps[] = {
        {999, 0, {}, 1000},    {1000, 1, 500, 1100}, {1099, 1, {}, 1100},
        {1100, 2, 1000, 1300}, {1299, 2, {}, 1300},  {1300, 3, 3000, {}},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(RunAt(s.at), s.next) << s.at;
        EXPECT_EQ(recv_.Counters().played, s.played) << s.at;
        EXPECT_EQ(recv_.HasAudioData(), s.played > 0) << s.at;
        if (s.tone) {
            EXPECT_EQ(LoudestBand(), TBandAnalyser::BandOf(static_cast<float>(*s.tone))) << s.at;
        }
    }
    EXPECT_FALSE(MixIsSilent());
    const auto c = recv_.Counters();
    EXPECT_EQ(c.late, 0u);
    EXPECT_EQ(c.maxDelayMs, 0u);
    EXPECT_EQ(c.refused, 0u);
}

TEST_F(AudioRecvTest, ReleaseLaterThanAStepCountsAsLate)
{
    struct Case {
        uint32_t delay;
        uint64_t late;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {250, 1}};
    for (const auto& c : cases) {
        recv_.Stop();
        recv_.Start(false);
        start_ = clock_.Now();
        Add(TonePackets(700, 8000, 1, 5000)[0]);
        RunAt(1000 + c.delay);
        const auto counters = recv_.Counters();
        EXPECT_EQ(counters.played, 1u) << c.delay;
        EXPECT_EQ(counters.late, c.late) << c.delay;
        EXPECT_EQ(counters.lastDelayMs, c.delay) << c.delay;
    }
}

// The second run's packet is stamped only 100 ms after the first run's: under the old reference it
// would be long overdue and play at once.
TEST_F(AudioRecvTest, StopAndStartTakeANewReference)
{
    const auto p = TonePackets(600, 8000, 2, 1000);
    Add(p[0]);
    RunAt(1000);
    ASSERT_TRUE(recv_.HasAudioData());
    recv_.Stop();
    EXPECT_FALSE(recv_.HasAudioData());
    const auto bands = recv_.Analyser().Bands();
    EXPECT_TRUE(std::all_of(bands.begin(), bands.end(), [](float v) { return v == 0; }));

    At(6000);
    recv_.Start(false);
    start_ = clock_.Now();
    Add(p[1]);
    EXPECT_EQ(RunAt(999), 1000u);
    EXPECT_EQ(recv_.Counters().played, 0u);
    EXPECT_FALSE(recv_.HasAudioData());
    RunAt(1000);
    EXPECT_EQ(recv_.Counters().played, 1u);
    EXPECT_TRUE(recv_.HasAudioData());
}

TEST_F(AudioRecvTest, RefusedPacketsAreCountedAndNeverPlayed)
{
    const auto good = TonePackets(600, 8000, 2, 1000);
    auto fifteen = std::vector<uint8_t>(good[1].begin(), good[1].begin() + 15);
    auto shortLength = good[1];
    StoreU32Le(shortLength.data() + 12, LoadU32Le(shortLength.data() + 12) - 1);
    auto longLength = good[1];
    StoreU32Le(longLength.data() + 12, LoadU32Le(longLength.data() + 12) + 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    } cases[] = {
        {"15 bytes", fifteen},
        {"length field one less than the data", shortLength},
        {"length field one more than the data", longLength},
        {"duplicate time stamp", good[0]},
    };
    for (const auto& c : cases) {
        recv_.Stop();
        recv_.Start(false);
        start_ = clock_.Now();
        Add(good[0]);
        Add(c.packet);
        EXPECT_EQ(recv_.Counters().refused, 1u) << c.what;
        EXPECT_EQ(RunAt(5000), std::nullopt) << c.what;
        EXPECT_EQ(recv_.Counters().played, 1u) << c.what;
    }
}

TEST_F(AudioRecvTest, MutedPacketsAreReleasedOnTimeButNotPlayed)
{
    const auto p = TonePackets({500, 1000, 2000, 3000}, 10000, 1000);
    Add(p[0]);
    Add(p[1]);
    Add(p[2]);
    At(500);
    recv_.MuteAudio();
    At(600);
    Add(p[3]); // dropped while muted
    EXPECT_EQ(recv_.Counters().refused, 0u);

    EXPECT_EQ(RunAt(1000), 1100u) << "released on time";
    EXPECT_EQ(recv_.Counters().played, 0u);
    EXPECT_FALSE(recv_.HasAudioData());
    EXPECT_TRUE(MixIsSilent());

    At(1050);
    recv_.UnmuteAudio();
    EXPECT_EQ(RunAt(1100), 1200u);
    EXPECT_EQ(recv_.Counters().played, 1u);
    EXPECT_EQ(LoudestBand(), TBandAnalyser::BandOf(1000)) << "resumes with the next due packet";
    EXPECT_EQ(RunAt(1300), std::nullopt) << "the packet that came while muted is not there";
    EXPECT_EQ(recv_.Counters().played, 2u);
}

// The own panel: its packets are cached and released, but nothing is decoded into the mix or the
// analyser (that is fed from the microphone).
TEST_F(AudioRecvTest, OwnPanelPlaysNothing)
{
    recv_.Stop();
    recv_.Start(true);
    start_ = clock_.Now();
    for (const auto& p : TonePackets(1000, 10000, 3, 1000))
        Add(p);
    EXPECT_EQ(RunAt(1200), std::nullopt);
    EXPECT_TRUE(MixIsSilent());
    EXPECT_EQ(recv_.Counters().played, 0u);
    const auto bands = recv_.Analyser().Bands();
    EXPECT_TRUE(std::all_of(bands.begin(), bands.end(), [](float v) { return v == 0; }));
}

// What a panel holds its picture back by so that it comes out with its sound: the chunk the stamp
// comes after, the codec's overlap, and the playout's hold, device block and device buffer.
TEST(AudioRecvSoundBehind, IsTheChunkTheCodecAndTheOutputOnceSoundComes)
{
    test::TestDir dir;
    TWaveFilePlayback device((dir.path() / "out.wav").string());
    TAudioPlayout playout(device, "");
    ASSERT_TRUE(playout.Start());
    EXPECT_EQ(playout.OutputDelayMs(), 32u) << "12 ms of start hold and a 20 ms block; the file has no buffer";
    TvlkAudioRecv recv(playout);
    recv.Start(false);
    EXPECT_EQ(recv.SoundBehindPictureMs(), 0u);
    for (const auto& p : TonePackets(440, 8000, 40, 1000))
        recv.AddPacket(p.data(), p.size());
    // Chunks of 1600 samples go out as six or seven whole blocks of 256: 100 ms on the mean.
    EXPECT_NEAR(recv.SoundBehindPictureMs(), 100 + 16 + 32, 6);
    recv.Stop();
    recv.Start(false);
    EXPECT_EQ(recv.SoundBehindPictureMs(), 0u);
    recv.Stop();
}

TEST(AudioReceive, OnlyTheImcFormatPlays)
{
    struct Case {
        const char* what;
        std::string format;
        int start;
    } cases[] = {
        {"room format", TvlkAudioRecv::kFormatText, 0},
        {"empty text (MP3)", "", -1},
        {"not a format record (PCM)", "not base64!", -1},
        {"16-bit PCM record", TAudioFormat(TAudioFormat::kTagPcm, 1, 16000, 32000, 2, 16).Text(), -1},
    };
    for (const auto& c : cases) {
        TAudioMixer mixer;
        TAudioReceive receive(mixer);
        receive.SetFormat(c.format);
        EXPECT_EQ(receive.StartPlayback(), c.start) << c.what;
        EXPECT_EQ(receive.AudioActive(), c.start == 0) << c.what;
        EXPECT_EQ(receive.StopPlayback(), c.start) << c.what;
    }
}

TEST(AudioReceive, StartStopAndWhatPlays)
{
    TAudioMixer mixer;
    TAudioReceive receive(mixer);
    TBandAnalyser analyser;
    receive.SetFormat(TvlkAudioRecv::kFormatText);
    receive.AddMonitor(analyser);
    const auto p = TonePackets(1000, 10000, 1, 0)[0];
    EXPECT_FALSE(receive.Play(p.data(), p.size())) << "not started";
    EXPECT_EQ(receive.StopPlayback(), -1);
    EXPECT_EQ(receive.StartPlayback(), 0);
    EXPECT_EQ(receive.StartPlayback(), -1) << "already active";

    auto ragged = test::AudioPacket(100, std::vector<uint8_t>(p.begin() + 16, p.end() - 1));
    EXPECT_FALSE(receive.Play(ragged.data(), ragged.size())) << "not whole blocks";
    receive.SetPlayEnabled(false);
    EXPECT_FALSE(receive.Play(p.data(), p.size())) << "play disabled";
    std::vector<int16_t> out(2000, 1);
    mixer.Mix(out.data(), out.size());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));

    receive.SetPlayEnabled(true);
    EXPECT_TRUE(receive.Play(p.data(), p.size()));
    mixer.Mix(out.data(), out.size()); // the start hold
    mixer.Mix(out.data(), out.size());
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; }));
    EXPECT_GT(analyser.Bands()[TBandAnalyser::BandOf(1000)], 0.5f);

    EXPECT_EQ(receive.StopPlayback(), 0);
    EXPECT_EQ(receive.StopPlayback(), -1);
    EXPECT_FALSE(receive.Play(p.data(), p.size()));
}

} // namespace
} // namespace vlk
