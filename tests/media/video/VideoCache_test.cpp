// The video cache on the manual clock, driven by the media thread's step: chunk order by time
// stamp, due times, every due chunk in one wake-up, continuity and key frames, decoder failures,
// Stop and Start, refused chunks and the pool's bound; and once on a real media thread with a
// receive thread feeding it.
#include "media/video/VideoCache.h"

#include "base/Clock.h"
#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/video/support/EncodedStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vlk {
namespace {

using test::Chunks;
using test::EncodeScene;
using test::Renumbered;
using test::TBytes;

// Frames 0..24 of 320 x 240: key frames at 0 and 20.
const std::vector<TBytes>& Stream()
{
    static const std::vector<TBytes> frames = EncodeScene(320, 240, 25);
    return frames;
}

class VideoCacheTest : public ::testing::Test {
protected:
    ManualClock clock_{10000};
    ClockScope scope_{clock_};
    TReleaseThread thread_; // not started: the test runs its steps
    TVideoCache cache_{thread_};
    uint32_t start_ = clock_.Now();
    std::vector<uint32_t> shown_; // frame numbers handed to OnFrame, in order

    void SetUp() override
    {
        ASSERT_EQ(Stream().size(), 25u);
        ASSERT_TRUE(ReadVideoHeader(Stream()[0].data()).KeyFrame());
        ASSERT_TRUE(ReadVideoHeader(Stream()[20].data()).KeyFrame());
        ASSERT_GT(Stream()[0].size(), 2 * video::kChunkData + video::kHeaderSize); // three chunks or more
        cache_.OnFrame = [this](const uint8_t* frame, size_t size) {
            const TVideoHeader h = ReadVideoHeader(frame);
            EXPECT_EQ(size, video::kHeaderSize + 320 * 240 * 3);
            EXPECT_EQ(h.frameLength, 320u * 240 * 3);
            shown_.push_back(h.frameNumber);
        };
        cache_.Start();
    }

    // Every chunk of the frame, stamped from 100 x its position in the feed.
    void AddFrame(const TBytes& frame, uint32_t position)
    {
        for (const TBytes& c : Chunks(frame, 100 * position))
            EXPECT_TRUE(cache_.Add(c.data(), c.size()));
    }
    // Frames of the stream by index (number: their own), fed in that order.
    void AddFrames(std::initializer_list<int> indices)
    {
        uint32_t position = next_;
        for (int i : indices)
            AddFrame(Stream()[i], position++);
        next_ = position;
    }
    void AddAs(int index, uint32_t number) { AddFrame(Renumbered(Stream()[index], number), next_++); }
    // Everything cached released, as late as needed.
    void ReleaseAll() { thread_.RunDue(clock_.Now() + 100000); }

    uint32_t next_ = 0;
};

TEST_F(VideoCacheTest, ChunksArrivingOutOfOrderAreReleasedByStampIntoOneFrame)
{
    const auto chunks = Chunks(Stream()[0], 500);
    ASSERT_GE(chunks.size(), 3u);
    for (size_t i : {size_t{2}, size_t{0}, size_t{1}})
        ASSERT_TRUE(cache_.Add(chunks[i].data(), chunks[i].size()));
    for (size_t i = 3; i < chunks.size(); ++i)
        ASSERT_TRUE(cache_.Add(chunks[i].data(), chunks[i].size()));
    ReleaseAll();
    EXPECT_EQ(shown_, std::vector<uint32_t>{0});
    EXPECT_EQ(cache_.Counters().received, chunks.size());
}

// The first chunk (stamp 700) arrives at the start; the other frame's chunks are stamped 250 ms
// later, arrive early and wait for their own due time.
TEST_F(VideoCacheTest, ChunksAreDueAtTheFirstTickPlusTheirStampDifferencePlusTheDelay)
{
    const auto a = Chunks(Stream()[0], 700);
    const auto b = Chunks(Stream()[1], 950);
    cache_.Add(a[0].data(), a[0].size());
    clock_.Advance(30);
    for (size_t i = 1; i < a.size(); ++i)
        cache_.Add(a[i].data(), a[i].size());
    for (const auto& c : b)
        cache_.Add(c.data(), c.size());
    const uint32_t lastOfA = static_cast<uint32_t>(a.size() - 1);
    struct Step {
        uint32_t at; // ms after the first chunk arrived
        size_t cached;
        size_t shown;
        uint32_t next; // the next due time, ms after the first chunk arrived
    } steps[] = {
        {999, a.size() + b.size(), 0, 1000},
        {1000, a.size() - 1 + b.size(), 0, 1001},
        {1000 + lastOfA, b.size(), 1, 1250}, // the whole of A in one step
        {1249, b.size(), 1, 1250},
    };
    for (const auto& s : steps) {
        const auto next = thread_.RunDue(start_ + s.at);
        EXPECT_EQ(cache_.Count(), s.cached) << s.at;
        EXPECT_EQ(shown_.size(), s.shown) << s.at;
        ASSERT_TRUE(next) << s.at;
        EXPECT_EQ(*next - start_, s.next) << s.at;
    }
    EXPECT_FALSE(thread_.RunDue(start_ + 1250 + static_cast<uint32_t>(b.size() - 1) + 11));
    EXPECT_EQ(shown_, (std::vector<uint32_t>{0, 1}));
    const auto counters = cache_.Counters();
    EXPECT_EQ(counters.late, b.size()); // 11 ms and more after their due time
    EXPECT_EQ(counters.lastDelayMs, 11u);
    EXPECT_EQ(counters.maxDelayMs, 11u + b.size() - 1);
}

TEST_F(VideoCacheTest, AHoldBackDelaysEveryReleaseByItsAmount)
{
    cache_.SetHoldBack(150);
    const auto a = Chunks(Stream()[0], 700);
    for (const auto& c : a)
        cache_.Add(c.data(), c.size());
    const auto next = thread_.RunDue(start_ + 1149);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next - start_, 1150u);
    EXPECT_TRUE(shown_.empty());
    thread_.RunDue(start_ + 1150 + static_cast<uint32_t>(a.size()));
    EXPECT_EQ(shown_, (std::vector<uint32_t>{0}));
    EXPECT_EQ(cache_.Counters().holdBackMs, 150u);
}

TEST_F(VideoCacheTest, EveryDueFrameIsReleasedInOneWakeUp)
{
    AddFrames({0, 1, 2, 3});
    const auto next = thread_.RunDue(start_ + 1000 + 300 + 20);
    EXPECT_EQ(shown_, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(next);
}

// Frames fed in order (by their stamps); what is drawn and what waits for a key frame.
TEST_F(VideoCacheTest, AfterStartAndAfterALostFrameOnlyAKeyFrameIsDrawn)
{
    struct Feed {
        int index;       // frame of the stream
        uint32_t number; // the number it is fed as
    };
    struct Case {
        const char* what;
        std::vector<Feed> feed;
        std::vector<uint32_t> shown;
        uint64_t waiting;
    } cases[] = {
        {"a key frame is drawn at once", {{0, 0}, {1, 1}, {2, 2}}, {0, 1, 2}, 0},
        {"nothing before a key frame after Start", {{1, 1}, {2, 2}, {20, 20}, {21, 21}}, {20, 21}, 2},
        {"5, 6, 8: 8 waits", {{0, 5}, {1, 6}, {3, 8}, {4, 9}}, {5, 6}, 2},
        {"5, 6, 8: a key frame 8 is drawn", {{0, 5}, {1, 6}, {20, 8}, {21, 9}}, {5, 6, 8, 9}, 0},
        {"the wait ends at the next key frame",
         {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {20, 20}, {21, 21}},
         {0, 1, 20, 21},
         2},
    };
    for (const auto& c : cases) {
        cache_.Stop();
        cache_.Start();
        shown_.clear();
        for (const Feed& f : c.feed)
            AddAs(f.index, f.number);
        ReleaseAll();
        EXPECT_EQ(shown_, c.shown) << c.what;
        EXPECT_EQ(cache_.Counters().waiting, c.waiting) << c.what;
        EXPECT_EQ(cache_.Counters().shown, c.shown.size()) << c.what;
    }
}

// Frame 2 arrives as bytes the decoder cannot read: the picture freezes until a key frame.
TEST_F(VideoCacheTest, ADecoderFailureWaitsForTheNextKeyFrame)
{
    TBytes broken = Stream()[2];
    std::fill(broken.begin() + video::kHeaderSize, broken.end(), 0);
    AddFrames({0, 1});
    AddFrame(broken, next_++);
    AddFrames({3, 4});
    AddAs(20, 5);
    ReleaseAll();
    EXPECT_EQ(shown_, (std::vector<uint32_t>{0, 1, 5}));
    const auto counters = cache_.Counters();
    EXPECT_EQ(counters.decodeFailures, 1u);
    EXPECT_EQ(counters.waiting, 2u);
}

// After a restart the cache waits for a key frame again, and takes a new reference: the next
// chunk, stamped just after the last run's, is not overdue.
TEST_F(VideoCacheTest, StopAndStartResetContinuityAndTheReference)
{
    AddFrames({0, 1});
    ReleaseAll();
    ASSERT_EQ(shown_.size(), 2u);
    AddFrames({2});
    cache_.Stop();
    EXPECT_EQ(cache_.Count(), 0u);
    EXPECT_FALSE(cache_.Add(Stream()[0].data(), 100)); // stopped
    clock_.Advance(5000);
    cache_.Start();
    start_ = clock_.Now();
    AddFrames({3, 20});
    thread_.RunDue(start_ + 999);
    EXPECT_EQ(shown_.size(), 2u);
    ReleaseAll();
    EXPECT_EQ(shown_, (std::vector<uint32_t>{0, 1, 20}));
    EXPECT_EQ(cache_.Counters().waiting, 1u);
}

TEST_F(VideoCacheTest, MalformedAndDuplicateChunksAreRefused)
{
    const TBytes good = Chunks(Stream()[0], 300)[0];
    TBytes shortLength = good;
    StoreU32Le(shortLength.data() + video::kChunkLengthOffset, LoadU32Le(good.data() + video::kChunkLengthOffset) - 1);
    TBytes longLength = good;
    StoreU32Le(longLength.data() + video::kChunkLengthOffset, LoadU32Le(good.data() + video::kChunkLengthOffset) + 1);
    TBytes oversized(good.begin(), good.end());
    oversized.resize(good.size() + 1);
    StoreU32Le(oversized.data() + video::kChunkLengthOffset, static_cast<uint32_t>(oversized.size() - 37));
    struct Case {
        const char* what;
        TBytes chunk;
    } cases[] = {
        {"36 bytes", TBytes(good.begin(), good.begin() + 36)},
        {"chunk length one less than the data", shortLength},
        {"chunk length one more than the data", longLength},
        {"larger than a chunk", oversized},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(cache_.Add(c.chunk.data(), c.chunk.size())) << c.what;
    ASSERT_TRUE(cache_.Add(good.data(), good.size()));
    EXPECT_FALSE(cache_.Add(good.data(), good.size())) << "duplicate";
    TBytes header(good.begin(), good.begin() + 37);
    StoreU32Le(header.data() + video::kChunkLengthOffset, 0);
    StoreU32Le(header.data() + video::kStampOffset, 301);
    EXPECT_TRUE(cache_.Add(header.data(), header.size())) << "a chunk of no data";
    const auto counters = cache_.Counters();
    EXPECT_EQ(counters.refused, 5u);
    EXPECT_EQ(counters.received, 2u);
    EXPECT_EQ(cache_.Count(), 2u);
}

// A flood of chunks with distinct stamps finds the pool's bound; the pool takes chunks again once
// they were released.
TEST_F(VideoCacheTest, AFloodStopsAtThePoolsBound)
{
    TBytes chunk = Chunks(Stream()[5], 0)[0];
    constexpr size_t kFlood = TVideoCache::kSlotCount + 100;
    size_t taken = 0;
    for (uint32_t i = 0; i < kFlood; ++i) {
        StoreU32Le(chunk.data() + video::kStampOffset, i);
        taken += cache_.Add(chunk.data(), chunk.size());
    }
    EXPECT_EQ(taken, TVideoCache::kSlotCount);
    EXPECT_EQ(cache_.Count(), TVideoCache::kSlotCount);
    auto counters = cache_.Counters();
    EXPECT_EQ(counters.full, 100u);
    EXPECT_EQ(counters.refused, 100u);
    ReleaseAll();
    EXPECT_EQ(cache_.Count(), 0u);
    StoreU32Le(chunk.data() + video::kStampOffset, kFlood);
    EXPECT_TRUE(cache_.Add(chunk.data(), chunk.size()));
}

// The coded stream's chunks arrive shuffled within a window of a second; the pictures come out in
// the sender's order and look like what was captured.
TEST_F(VideoCacheTest, ShuffledChunksOfARealStreamDecodeInOrder)
{
    std::vector<TBytes> chunks;
    for (uint32_t i = 0; i < Stream().size(); ++i)
        for (TBytes& c : Chunks(Stream()[i], 100 * i))
            chunks.push_back(std::move(c));
    for (size_t i = 0; i + 1 < chunks.size(); i += 3)
        std::swap(chunks[i], chunks[std::min(chunks.size() - 1, i + 7)]);
    std::vector<double> quality;
    cache_.OnFrame = [&](const uint8_t* frame, size_t size) {
        const TVideoHeader h = ReadVideoHeader(frame);
        shown_.push_back(h.frameNumber);
        const auto original = test::ScenePicture(320, 240, static_cast<int>(h.frameNumber));
        quality.push_back(test::Psnr(original.data(), frame + video::kHeaderSize, original.size()));
    };
    for (const TBytes& c : chunks) {
        cache_.Add(c.data(), c.size());
        clock_.Advance(3);
        thread_.RunDue(clock_.Now());
    }
    ReleaseAll();
    std::vector<uint32_t> expected(25);
    for (uint32_t i = 0; i < 25; ++i)
        expected[i] = i;
    EXPECT_EQ(shown_, expected);
    for (size_t i = 0; i < quality.size(); ++i)
        EXPECT_GT(quality[i], 30.0) << "frame " << i;
}

// A receive thread adds a real stream at its pace while the media thread releases and decodes.
TEST(VideoCacheThreads, TheMediaThreadShowsEveryFrameOfAPacedStream)
{
    const auto& frames = Stream();
    TReleaseThread thread;
    thread.Start();
    TVideoCache cache(thread);
    cache.SetMaxCacheTick(100);
    std::atomic<int> shown{0};
    std::atomic<uint32_t> lastNumber{0};
    std::atomic<bool> inOrder{true};
    cache.OnFrame = [&](const uint8_t* frame, size_t) {
        const uint32_t number = ReadVideoHeader(frame).frameNumber;
        if (shown > 0 && number != lastNumber + 1)
            inOrder = false;
        lastNumber = number;
        ++shown;
    };
    cache.Start();
    std::thread receive([&] {
        const uint32_t base = GetTickCount();
        for (uint32_t i = 0; i < frames.size(); ++i) {
            for (const TBytes& c : Chunks(frames[i], base + 20 * i))
                cache.Add(c.data(), c.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    receive.join();
    for (int i = 0; i < 500 && shown < static_cast<int>(frames.size()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cache.Stop();
    EXPECT_EQ(shown, static_cast<int>(frames.size()));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(cache.Counters().refused, 0u);
}

} // namespace
} // namespace vlk
