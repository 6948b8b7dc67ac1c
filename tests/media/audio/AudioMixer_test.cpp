// The playback mixer: per-source gains, silence for a source without data, removal, the bounded
// ring, and the soft limiter that keeps loud sums off full scale without touching quiet ones.
#include "media/audio/AudioMixer.h"

#include "base/ManualClock.h"

#include "media/audio/AudioPlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace vlk {
namespace {

// 16 samples per millisecond, so the 320-sample pulls below are 20 ms, and kPullMarginMs * 16
// turns the margin into samples.
constexpr double kRate = 16000;

std::vector<int16_t> Sine(double hz, double amplitude, size_t count)
{
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    return s;
}

// The buffer starts at 12345 so that any sample the mixer leaves unwritten would show. Every
// expected silence of 0 proves Mix writes the whole block.
std::vector<int16_t> Mix(TAudioMixer& mixer, size_t count)
{
    std::vector<int16_t> out(count, 12345);
    mixer.Mix(out.data(), count);
    return out;
}

TEST(AudioMixer, TwoFullScaleSinesAreLimitedSoftly)
{
    constexpr size_t kCount = 16000;
    // Two full-scale sines sum to as much as 65534 in magnitude, far past what int16 holds, so
    // many samples must pass through the limiter.
    const auto a = Sine(440, 32767, kCount);
    const auto b = Sine(660, 32767, kCount);
    TAudioMixer mixer;
    const int ia = mixer.AddSource();
    const int ib = mixer.AddSource();
    mixer.Write(ia, a.data(), a.size());
    mixer.Write(ib, b.data(), b.size());
    const auto out = Mix(mixer, kCount);

    int peak = 0;
    size_t limited = 0;
    for (size_t i = 0; i < kCount; ++i) {
        const int sum = a[i] + b[i];
        // None of the three full-scale codes may appear: the limiter stays below them instead of
        // hard-clipping.
        ASSERT_NE(out[i], 32767) << i;
        ASSERT_NE(out[i], -32768) << i;
        ASSERT_NE(out[i], -32767) << i;
        peak = std::max(peak, std::abs(int{out[i]}));
        if (std::abs(sum) <= TAudioMixer::kThreshold) {
            // Below the threshold the sum passes within one code of exact, which allows for float
            // rounding.
            ASSERT_LE(std::abs(out[i] - sum), 1) << i;
        } else {
            ++limited;
            ASSERT_GT(out[i] * sum, 0) << i; // no wrap to the other sign
            // Above the threshold the output keeps its sign, stays above the threshold and never
            // exceeds the raw sum, so limiting only pulls toward zero.
            ASSERT_GT(std::abs(int{out[i]}), TAudioMixer::kThreshold) << i;
            ASSERT_LE(std::abs(int{out[i]}), std::abs(sum)) << i;
        }
    }
    // More than a tenth of the second is over the threshold, so the checks above did reach the
    // limited branch.
    EXPECT_GT(limited, kCount / 10);
    EXPECT_LE(peak, TAudioMixer::kCeiling);
}

// The curve over every sum two full-scale sources can make: transparent to the threshold, then
// rising all the way, so no range of louder sums flattens into one value.
TEST(AudioMixer, LimiterCurveIsTransparentThenStrictlyRising)
{
    for (int x = -16384; x <= 16384; ++x)
        ASSERT_EQ(TAudioMixer::SoftLimit(static_cast<float>(x)), x);
    // 65534 is the largest sum of two int16 sources. Comparing points 1000 apart, in steps of 100,
    // checks the rise on both signs.
    for (int x = 16384; x + 1000 <= 65534; x += 100) {
        ASSERT_LT(TAudioMixer::SoftLimit(static_cast<float>(x)), TAudioMixer::SoftLimit(static_cast<float>(x + 1000)))
            << x;
        ASSERT_GT(TAudioMixer::SoftLimit(static_cast<float>(-x)), TAudioMixer::SoftLimit(static_cast<float>(-x - 1000)))
            << x;
    }
    // Far beyond any real sum, the curve reaches exactly the ceiling and never more.
    EXPECT_EQ(TAudioMixer::SoftLimit(1e9f), TAudioMixer::kCeiling);
    EXPECT_EQ(TAudioMixer::SoftLimit(-1e9f), -TAudioMixer::kCeiling);
}

TEST(AudioMixer, GainsApply)
{
    struct Case {
        const char* what;
        float gainA;
        float gainB;
        int expected; // A writes 10000, B writes 4000
    } cases[] = {
        {"unity", 1.0f, 1.0f, 14000},        {"half and quarter", 0.5f, 0.25f, 6000}, {"A muted", 0.0f, 1.0f, 4000},
        {"above 1 is 1", 3.0f, 0.0f, 10000}, {"below 0 is 0", -1.0f, 0.5f, 2000},
    };
    // Gains are clamped to 0..1 before mixing. "half and quarter" gives 0.5 × 10000 + 0.25 × 4000
    // = 6000. A gain of 3.0 acts as 1, giving 10000. A gain of -1 acts as 0, leaving 0.5 × 4000 =
    // 2000.
    for (const auto& c : cases) {
        TAudioMixer mixer;
        const int a = mixer.AddSource();
        // B's starting gain of 0.5 is replaced by SetGain before any mixing, so only the case's
        // gains count.
        const int b = mixer.AddSource(0.5f);
        mixer.SetGain(a, c.gainA);
        mixer.SetGain(b, c.gainB);
        const std::vector<int16_t> loud(100, 10000), quiet(100, 4000);
        mixer.Write(a, loud.data(), loud.size());
        mixer.Write(b, quiet.data(), quiet.size());
        EXPECT_EQ(Mix(mixer, 100), std::vector<int16_t>(100, c.expected)) << c.what;
    }
}

TEST(AudioMixer, MissingDataIsSilence)
{
    TAudioMixer mixer;
    const int a = mixer.AddSource();
    mixer.AddSource(); // never written
    EXPECT_EQ(Mix(mixer, 50), std::vector<int16_t>(50, 0)) << "nothing written";

    const std::vector<int16_t> some = {100, 200, 300};
    mixer.Write(a, some.data(), some.size());
    // Three samples are queued. A 2-sample pull leaves 300 behind, and the next 3-sample pull
    // gives it and then pads with silence.
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{100, 200})) << "part of it";
    EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{300, 0, 0})) << "the rest, then silence";
    EXPECT_EQ(Mix(mixer, 600), std::vector<int16_t>(600, 0)) << "more than a block";
}

TEST(AudioMixer, RemovedSourceIsGoneAndItsIdStale)
{
    TAudioMixer mixer;
    const int a = mixer.AddSource();
    const int b = mixer.AddSource();
    const std::vector<int16_t> one(10, 1000), two(10, 20);
    mixer.Write(a, one.data(), one.size());
    mixer.Write(b, two.data(), two.size());
    // Removal drops A's 10 queued samples along with the source: only B's 20 reach the mix.
    mixer.RemoveSource(a);
    EXPECT_EQ(Mix(mixer, 10), std::vector<int16_t>(10, 20)) << "queued samples of a removed source";

    const int c = mixer.AddSource(); // takes the removed one's place
    EXPECT_NE(c, a);
    // Writes and gain changes through A's stale id reach no source. C was never written and B is
    // dry, so the mix is 0.
    mixer.Write(a, one.data(), one.size());
    mixer.SetGain(a, 0.0f);
    EXPECT_EQ(Mix(mixer, 10), std::vector<int16_t>(10, 0)) << "stale id";
    // C starts at full gain; the SetGain on A's stale id did not reach it.
    mixer.Write(c, one.data(), one.size());
    EXPECT_EQ(Mix(mixer, 10), std::vector<int16_t>(10, 1000)) << "new source at full gain";

    // B and C are live, so kMaxSources - 2 more sources fit, and the next AddSource reports -1.
    for (size_t i = 2; i < TAudioMixer::kMaxSources; ++i)
        ASSERT_GE(mixer.AddSource(), 0);
    EXPECT_EQ(mixer.AddSource(), -1);
}

TEST(AudioMixer, OverfullSourceKeepsTheNewestSamples)
{
    struct Case {
        const char* what;
        std::vector<size_t> writes;
    } cases[] = {
        {"one write larger than the ring", {TAudioMixer::kSourceCapacity + 500}},
        {"a write that overflows a filled ring", {TAudioMixer::kSourceCapacity - 100, 700}},
    };
    for (const auto& c : cases) {
        TAudioMixer mixer;
        const int a = mixer.AddSource();
        int16_t next = 0;
        // Every sample written gets its own number, so the mix shows which ones survived. The
        // second case writes capacity + 600 samples in all.
        for (size_t n : c.writes) {
            std::vector<int16_t> samples(n);
            for (auto& s : samples)
                s = next++;
            mixer.Write(a, samples.data(), samples.size());
        }
        const auto out = Mix(mixer, TAudioMixer::kSourceCapacity + 10);
        std::vector<int16_t> expected(TAudioMixer::kSourceCapacity + 10, 0);
        // Only the newest kSourceCapacity samples remain, in order, ending just before next. The
        // last 10 output samples are silence.
        for (size_t i = 0; i < TAudioMixer::kSourceCapacity; ++i)
            expected[i] = static_cast<int16_t>(next - TAudioMixer::kSourceCapacity + i);
        EXPECT_EQ(out, expected) << c.what;
    }
}

TEST(AudioMixer, StartHoldDelaysTheSoundOncePerStart)
{
    ManualClock clock;
    ClockScope scope(clock);
    TAudioMixer mixer;
    // A hold of 400 samples, which is 25 ms.
    const int a = mixer.AddSource(1.0f, 400);
    const std::vector<int16_t> chunk(500, 7);
    EXPECT_EQ(Mix(mixer, 320), std::vector<int16_t>(320, 0)) << "nothing queued: the hold does not run";
    mixer.Write(a, chunk.data(), chunk.size());
    // The hold counts only from a pull made at least kPullMarginMs after the data arrived. The
    // last case shows that one millisecond less costs an extra pull.
    clock.Advance(TAudioMixer::kPullMarginMs);
    // This 320-sample pull uses 320 of the 400 held samples, leaving 80. The next pull gives 80
    // zeros and 240 of the chunk; the one after gives the remaining 260 and then 60 zeros.
    EXPECT_EQ(Mix(mixer, 320), std::vector<int16_t>(320, 0)) << "held";
    std::vector<int16_t> expected(320, 7);
    std::fill_n(expected.begin(), 80, 0);
    EXPECT_EQ(Mix(mixer, 320), expected) << "the rest of the hold, then the sound";
    expected.assign(320, 0);
    std::fill_n(expected.begin(), 260, 7);
    EXPECT_EQ(Mix(mixer, 320), expected) << "runs dry";
    mixer.Write(a, chunk.data(), chunk.size());
    clock.Advance(TAudioMixer::kPullMarginMs);
    // Running dry re-arms the hold, so the fresh chunk waits another 400 samples.
    EXPECT_EQ(Mix(mixer, 400), std::vector<int16_t>(400, 0)) << "held again after running dry";
    mixer.Write(a, chunk.data(), chunk.size());
    // Clear drops both queued chunks and re-arms the hold; only the chunk written after it plays.
    mixer.Clear();
    mixer.Write(a, chunk.data(), chunk.size());
    clock.Advance(TAudioMixer::kPullMarginMs);
    EXPECT_EQ(Mix(mixer, 400), std::vector<int16_t>(400, 0)) << "held again after Clear";
    EXPECT_EQ(Mix(mixer, 500), std::vector<int16_t>(500, 7)) << "Clear dropped the backlog";
    EXPECT_EQ(Mix(mixer, 100), std::vector<int16_t>(100, 0)) << "runs dry";
    mixer.Write(a, chunk.data(), chunk.size());
    clock.Advance(TAudioMixer::kPullMarginMs - 1);
    // The chunk was written kPullMarginMs - 1 ago, too soon for this pull to start the hold. The
    // pull gives silence, and the full 400 held samples follow.
    EXPECT_EQ(Mix(mixer, 320), std::vector<int16_t>(320, 0)) << "a pull right after the sound came";
    EXPECT_EQ(Mix(mixer, 400), std::vector<int16_t>(400, 0)) << "holds one pull more";
    EXPECT_EQ(Mix(mixer, 500), std::vector<int16_t>(500, 7));
}

// Decoded chunks of 1536, 1536, 1536 and 1792 samples released every 100 ms, pulled in 20 ms
// blocks at every phase and with the release up to 6 ms late: the playout's hold keeps the sound
// whole; without a hold, or with a shorter one, it runs dry between chunks at some phases. The
// sound never starts later than the hold, one pull and the margin after it came.
TEST(AudioMixer, StartHoldBridgesChunksOutOfPhaseWithTheDevice)
{
    struct Case {
        size_t hold;
        bool gaps;
    } cases[] = {{0, true}, {128, true}, {TAudioPlayout::kStartHold, false}};
    for (const auto& c : cases) {
        bool anyGap = false;
        for (uint32_t phase = 0; phase < 20; ++phase) {
            ManualClock clock;
            ClockScope scope(clock);
            TAudioMixer mixer;
            const int a = mixer.AddSource(1.0f, c.hold);
            std::optional<uint32_t> startedAt;
            size_t chunk = 0;
            for (uint32_t ms = 0; ms < 2000; ++ms, clock.Advance(1)) {
                const uint32_t late = (chunk * 5) % 7; // a media thread waking late by 0..6 ms
                if (ms == chunk * 100 + late) {
                    // Four chunks hold 3 × 1536 + 1792 = 6400 samples per 400 ms, exactly 16000
                    // per second. Only their phase against the pulls can cause a gap.
                    const std::vector<int16_t> pcm(chunk % 4 == 3 ? 1792 : 1536, 1000);
                    mixer.Write(a, pcm.data(), pcm.size());
                    ++chunk;
                }
                if (ms % 20 != phase)
                    continue;
                const auto out = Mix(mixer, 320);
                for (size_t i = 0; i < out.size(); ++i) {
                    // Start time is in samples: the pull at ms covers samples from ms × 16, so its
                    // sample i sits at ms × 16 + i.
                    if (out[i] != 0 && !startedAt)
                        startedAt = ms * 16 + static_cast<uint32_t>(i);
                    // Silence counts as a gap only after the sound has started and before 1900 ms,
                    // near the end of the feed, where running dry is expected.
                    anyGap = anyGap || (startedAt && out[i] == 0 && ms < 1900);
                }
            }
            ASSERT_TRUE(startedAt);
            EXPECT_LE(*startedAt, c.hold + 320 + TAudioMixer::kPullMarginMs * 16) << "phase " << phase;
        }
        EXPECT_EQ(anyGap, c.gaps) << "hold " << c.hold;
    }
}

} // namespace
} // namespace vlk
