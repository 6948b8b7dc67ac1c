// The audio jitter cache: order by the sender's time stamp, refusals, release times against the
// reference of the first packet, a new reference after Stop and Start, the fixed pool, and a
// receive thread adding while a media thread releases.
#include "media/audio/AudioCache.h"

#include "base/Clock.h"
#include "base/LittleEndian.h"
#include "base/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vlk {
namespace {

// An audio packet: kind 9990, number, time stamp, length, then `dataSize` bytes derived from the stamp.
std::vector<uint8_t> Packet(uint32_t stamp, uint32_t dataSize = 8, uint32_t number = 0)
{
    // A 16-byte header of four little-endian 32-bit fields, then the data. Each data byte is the
    // stamp plus its index, cut to 8 bits, so packets with different stamps differ byte for byte,
    // and a torn or mixed copy shows up when compared.
    std::vector<uint8_t> p;
    AppendLe(p, 9990, 4);
    AppendLe(p, number, 4);
    AppendLe(p, stamp, 4);
    AppendLe(p, dataSize, 4);
    for (uint32_t i = 0; i < dataSize; ++i)
        p.push_back(static_cast<uint8_t>(stamp + i));
    return p;
}

int Add(TAudioCache& cache, uint32_t stamp)
{
    const auto p = Packet(stamp);
    // Returns the cache's result: the tests read it as the new packet's place in stamp order, or
    // -1 when refused.
    return cache.Add(p.data(), p.size());
}

// The stamp of the packet released at `now`, or nothing.
std::optional<uint32_t> ReleaseStamp(TAudioCache& cache, uint32_t now)
{
    TAudioCache::TPacketBuffer out;
    const size_t size = cache.Release(now, out);
    // A size of 0 means no packet was due at `now`.
    if (size == 0)
        return std::nullopt;
    // The stamp is the third header field, at byte offset 8.
    return LoadU32Le(out.data() + 8);
}

class AudioCacheTest : public ::testing::Test {
protected:
    // The cache reads time through the clock installed by scope_. The manual clock starts at 10000
    // and moves only when advanced.
    ManualClock clock_{10000};
    ClockScope scope_{clock_};
    TAudioCache cache_;

    // Each test begins with a started cache. A stopped cache refuses packets.
    void SetUp() override { cache_.Start(); }
};

TEST_F(AudioCacheTest, KeepsPacketsInTimeStampOrder)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> arrivals;
        std::vector<int> places;
        std::vector<uint32_t> released;
    } cases[] = {
        {"out of order", {1000, 1300, 1100}, {0, 1, 1}, {1000, 1100, 1300}},
        {"late one goes to the head", {1000, 1100, 900}, {0, 1, 0}, {900, 1000, 1100}},
        {"across the sign bit", {0x7FFFFFF0, 0x80000010, 0x80000000}, {0, 1, 1}, {0x7FFFFFF0, 0x80000000, 0x80000010}},
        {"across the wrap", {0xFFFFFFF0, 0x10, 0x0}, {0, 1, 1}, {0xFFFFFFF0, 0x0, 0x10}},
    };
    for (const auto& c : cases) {
        // Each case restarts the cache so stamps from the case before are not compared with these.
        // For example 1000, 1300, 1100 place 1100 at 1, between the other two.
        cache_.Start();
        for (size_t i = 0; i < c.arrivals.size(); ++i)
            EXPECT_EQ(Add(cache_, c.arrivals[i]), c.places[i]) << c.what << " #" << i;
        // A time far past every due time, so the release order comes from stamp order alone. The
        // sign-bit and wrap cases show that 0x0 counts as after 0xFFFFFFF0.
        const uint32_t late = clock_.Now() + 100000;
        for (uint32_t stamp : c.released)
            EXPECT_EQ(ReleaseStamp(cache_, late), stamp) << c.what;
        EXPECT_EQ(ReleaseStamp(cache_, late), std::nullopt) << c.what;
        cache_.Stop();
    }
}

TEST_F(AudioCacheTest, RefusesMalformedDuplicateAndStoppedPackets)
{
    // Overwrites the length field at offset 12 so it disagrees with the data that follows.
    auto withLength = [](uint32_t dataSize, uint32_t lengthField) {
        auto p = Packet(2000, dataSize);
        StoreU32Le(p.data() + 12, lengthField);
        return p;
    };
    // A header-only packet made one byte short: 15 bytes, less than the 16-byte header. With
    // kSlotSize - 16 data bytes a packet fills a slot exactly, and one more byte is refused.
    auto fifteen = Packet(2000, 0);
    fifteen.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        bool stopped;
        int expected;
    } cases[] = {
        {"well formed", Packet(2000), false, 1},
        {"header only, no data", Packet(2000, 0), false, 1},
        {"largest datagram", Packet(2000, TAudioCache::kSlotSize - 16), false, 1},
        {"same time stamp as a cached one", Packet(1000), false, -1},
        {"15 bytes", fifteen, false, -1},
        {"length field one less than the data", withLength(8, 7), false, -1},
        {"length field one more than the data", withLength(8, 9), false, -1},
        {"length field beyond the wrap", withLength(8, 0xFFFFFFF8), false, -1},
        {"larger than a datagram", Packet(2000, TAudioCache::kSlotSize - 15), false, -1},
        {"cache stopped", Packet(2000), true, -1},
    };
    for (const auto& c : cases) {
        cache_.Start();
        // A cached packet stamped 1000 gives the duplicate case something to match and shows by
        // the count whether the new one was kept.
        ASSERT_EQ(Add(cache_, 1000), 0);
        if (c.stopped)
            cache_.Stop();
        EXPECT_EQ(cache_.Add(c.packet.data(), c.packet.size()), c.expected) << c.what;
        // Stop drops everything, so 0. A refused packet leaves 1. An accepted one makes 2.
        EXPECT_EQ(cache_.Count(), c.stopped ? 0u : c.expected < 0 ? 1u : 2u) << c.what;
        cache_.Stop();
    }
}

TEST_F(AudioCacheTest, ReleasesAtTheDelayAfterTheFirstArrival)
{
    struct Step {
        uint32_t tick; // ms after the test started
        std::optional<uint32_t> add;
        std::optional<uint32_t> released; // checked when nothing is added
    };
    struct Case {
        const char* what;
        uint32_t maxCacheTick;
        std::vector<Step> steps;
    } cases[] = {
        {"first packet 1000 ms after it arrived, the next 1100 ms",
         1000,
         {{0, 5000, {}}, {20, 5100, {}}, {999, {}, {}}, {1000, {}, 5000}, {1099, {}, {}}, {1100, {}, 5100}}},
        {"a packet stamped before the first is due before it",
         1000,
         {{0, 5000, {}}, {10, 4900, {}}, {899, {}, {}}, {900, {}, 4900}, {999, {}, {}}, {1000, {}, 5000}}},
        {"a packet after its due time goes at once",
         1000,
         {{0, 5000, {}}, {1000, {}, 5000}, {1500, 5200, {}}, {1500, {}, 5200}, {1500, 5100, {}}, {1500, {}, 5100}}},
        {"a first time stamp of 0 is a reference like any other",
         1000,
         {{0, 0, {}}, {50, 100, {}}, {1000, {}, 0}, {1099, {}, {}}, {1100, {}, 100}}},
        {"another delay", 250, {{0, 5000, {}}, {100, 5100, {}}, {249, {}, {}}, {250, {}, 5000}, {350, {}, 5100}}},
    };
    // Each case gets its own clock at 10000 and its own cache, so no reference carries over
    // between cases.
    for (const auto& c : cases) {
        ManualClock clock(10000);
        ClockScope scope(clock);
        TAudioCache cache;
        cache.SetMaxCacheTick(c.maxCacheTick);
        cache.Start();
        uint32_t elapsed = 0;
        for (const auto& s : c.steps) {
            // The clock moves by the gap since the last step. In the first case 5000 arrives at 0
            // and is due at 1000, and 5100 is due 100 ms later at 1100, whatever its own arrival
            // time.
            clock.Advance(s.tick - elapsed);
            elapsed = s.tick;
            const std::string where = std::string(c.what) + " at " + std::to_string(s.tick);
            if (s.add) {
                EXPECT_GE(Add(cache, *s.add), 0) << where;
                continue;
            }
            if (!s.released) {
                ASSERT_TRUE(cache.NextDue()) << where;
                // When nothing is due, a due time must still exist and lie ahead. The signed
                // difference keeps this true across a clock wrap.
                EXPECT_GT(static_cast<int32_t>(*cache.NextDue() - clock.Now()), 0) << where;
            }
            EXPECT_EQ(ReleaseStamp(cache, clock.Now()), s.released) << where;
        }
    }
}

TEST_F(AudioCacheTest, StopDropsEverythingAndStartTakesANewReference)
{
    ASSERT_EQ(Add(cache_, 1000), 0);
    ASSERT_EQ(Add(cache_, 1100), 1);
    cache_.Stop();
    EXPECT_EQ(cache_.Count(), 0u);
    EXPECT_EQ(cache_.NextDue(), std::nullopt);

    clock_.Advance(5000);
    cache_.Start();
    // After Start the first packet is the new reference, due 1000 ms from now whatever its stamp;
    // the old stamps 1000 and 1100 play no part.
    ASSERT_EQ(Add(cache_, 90000), 0);
    EXPECT_EQ(cache_.NextDue(), clock_.Now() + 1000);
    EXPECT_EQ(ReleaseStamp(cache_, clock_.Now() + 999), std::nullopt);
    EXPECT_EQ(ReleaseStamp(cache_, clock_.Now() + 1000), 90000u);
}

TEST_F(AudioCacheTest, PoolIsBoundedAndReusesReleasedSlots)
{
    // Filling every slot gives places 0 to kSlotCount - 1 in order.
    for (uint32_t i = 0; i < TAudioCache::kSlotCount; ++i)
        ASSERT_EQ(Add(cache_, 1000 + 100 * i), static_cast<int>(i));
    // The pool is full and does not grow, so the packet is refused.
    EXPECT_EQ(Add(cache_, 999999), -1);
    EXPECT_EQ(ReleaseStamp(cache_, clock_.Now() + 1000), 1000u);
    // One release frees a slot, and 999999 is the latest stamp, so it takes the last place.
    EXPECT_EQ(Add(cache_, 999999), static_cast<int>(TAudioCache::kSlotCount) - 1);
    // The released packet's slot now holds the new one; the others are untouched.
    const uint32_t late = clock_.Now() + 10000000;
    TAudioCache::TPacketBuffer out;
    for (uint32_t i = 1; i < TAudioCache::kSlotCount; ++i) {
        // 24 bytes: the 16-byte header and the 8 data bytes that Packet gives by default.
        ASSERT_EQ(cache_.Release(late, out), 24u);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 24), Packet(1000 + 100 * i)) << i;
    }
    EXPECT_EQ(ReleaseStamp(cache_, late), 999999u);
}

// A receive thread adds packets in order while a media thread releases them: every packet comes
// out once, whole and in order.
TEST(AudioCacheThreads, ReceiveThreadAddsWhileMediaThreadReleases)
{
    // The clock stays at 0 and the delay is 0. Stamps run from 1 to kPackets, so a release time of
    // kPackets + 1 has every packet due once it is added: only the threading is tested.
    ManualClock clock(0);
    ClockScope scope(clock);
    TAudioCache cache;
    cache.SetMaxCacheTick(0);
    cache.Start();
    constexpr uint32_t kPackets = 5000;

    std::thread receive([&] {
        for (uint32_t stamp = 1; stamp <= kPackets; ++stamp) {
            // 400-byte packets with the stamp also used as the number, so the whole packet can be
            // rebuilt from its stamp for comparison.
            const auto p = Packet(stamp, 400, stamp);
            // Add is tried again while it refuses, since the pool may be full when releases lag
            // behind.
            while (cache.Add(p.data(), p.size()) < 0)
                std::this_thread::yield();
        }
    });
    std::vector<uint32_t> released;
    std::vector<uint32_t> damaged;
    TAudioCache::TPacketBuffer out;
    while (released.size() < kPackets) {
        const size_t size = cache.Release(kPackets + 1, out);
        if (size == 0) {
            std::this_thread::yield();
            continue;
        }
        const uint32_t stamp = LoadU32Le(out.data() + 8);
        // The whole released packet is compared with the one that was sent, which catches a copy
        // torn by the other thread.
        if (std::vector<uint8_t>(out.begin(), out.begin() + size) != Packet(stamp, 400, stamp))
            damaged.push_back(stamp);
        released.push_back(stamp);
    }
    receive.join();

    EXPECT_TRUE(damaged.empty());
    // ASSERT stops at the first stamp out of order rather than reporting thousands.
    for (uint32_t i = 0; i < kPackets; ++i)
        ASSERT_EQ(released[i], i + 1);
    EXPECT_EQ(cache.Count(), 0u);
}

} // namespace
} // namespace vlk
