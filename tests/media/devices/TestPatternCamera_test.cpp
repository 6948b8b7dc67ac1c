// The test pattern camera must behave like a camera (30 pictures a second, each stamped when it is
// taken) and its stamp must survive what coding does to a picture, or be refused, never misread.
#include "base/Clock.h"
#include "media/devices/TestPatternCamera.h"
#include "media/video/VideoHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace vlk {
namespace {

constexpr TVideoDispMode kModes[] = {TVideoDispMode::vm160, TVideoDispMode::vm176, TVideoDispMode::vm320,
                                     TVideoDispMode::vm352, TVideoDispMode::vm640};

// Fills a tightly packed buffer of width × height × 3 bytes with no row padding (320 × 240 gives
// 230400 bytes), which the other tests read as bottom-up rows.
std::vector<uint8_t> Pattern(TVideoSize size, uint32_t counter, uint32_t tick)
{
    std::vector<uint8_t> picture(static_cast<size_t>(size.width) * size.height * 3);
    DrawTestPattern(picture.data(), size.width, size.height, counter, tick);
    return picture;
}

// What a lossy coder does at its worst to the picture: a box blur 2 pixels each way, then noise of
// up to 40 either way on every byte.
std::vector<uint8_t> Degrade(const std::vector<uint8_t>& picture, TVideoSize size, unsigned seed)
{
    // Plain ints, so that y - 2 and x - 2 can go below zero before std::max clips the window.
    const int w = size.width;
    const int h = size.height;
    std::vector<uint8_t> out(picture.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                int count = 0;
                // The 5 × 5 window is clipped at the edges, and count tallies only the pixels
                // really summed: a corner averages 9 bytes and an inner pixel 25, so the division
                // stays right everywhere.
                for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy) {
                    for (int xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx, ++count)
                        sum += picture[(static_cast<size_t>(yy) * w + xx) * 3 + c];
                }
                out[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(sum / count);
            }
        }
    }
    // Seeded from the caller, so each case gets its own noise but the same noise on every run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (uint8_t& byte : out)
        byte = static_cast<uint8_t>(std::clamp(byte + noise(random), 0, 255));
    return out;
}

TEST(TestPatternCamera, DeliversThirtyStampedPicturesASecondUntilStopped)
{
    TTestPatternCamera camera;
    ASSERT_EQ(camera.Devices().size(), 1u);
    EXPECT_EQ(camera.Devices()[0].name, "测试图像 (vlkchat)");
    std::string error;
    // Index 0 is the only camera; 320 × 240 is the size of the vm320 mode.
    auto stream = camera.Open(0, 320, 240, error);
    ASSERT_TRUE(stream) << error;

    // Holds each delivery: the tick when the callback ran, the frame as handed over, and the stamp
    // read back from its pixels.
    struct TSeen {
        uint32_t tickAtCall;
        TCameraFrame frame;
        std::optional<TPatternStamp> stamp;
    };
    std::mutex mutex;
    std::vector<TSeen> seen;
    seen.reserve(100);
    // One buffer is shared by every call; the copy and the stamp read both happen under the lock,
    // inside the callback, while the frame is being delivered.
    std::vector<uint8_t> picture(320 * 240 * 3);
    ASSERT_TRUE(stream->Start(
        {[&](const TCameraFrame& frame) {
             std::lock_guard lock(mutex);
             frame.CopyBottomUp(picture.data());
             seen.push_back({GetTickCount(), frame, ReadPatternStamp(picture.data(), frame.width, frame.height)});
         },
         [](const std::string& reason) { ADD_FAILURE() << "ended: " << reason; }},
        error))
        << error;
    // After a second at 30 pictures a second about 30 should have come; 24 to 31 leaves room for a
    // slow first picture and for scheduling.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    stream->Stop();
    std::unique_lock lock(mutex);
    const size_t atStop = seen.size();
    EXPECT_GE(atStop, 24u);
    EXPECT_LE(atStop, 31u);
    // At least two are needed, because the span below is divided by atStop - 1.
    ASSERT_GE(atStop, 2u);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const TSeen& s = seen[i];
        EXPECT_EQ(s.frame.width, 320);
        EXPECT_EQ(s.frame.height, 240);
        EXPECT_EQ(s.frame.step, 320 * 3);
        // The picture must be delivered within 50 ms of the tick it was stamped with.
        EXPECT_LE(TickDiff(s.tickAtCall, s.frame.captureTick), 50u);
        ASSERT_TRUE(s.stamp);
        // The counter must equal the delivery index, so no picture was skipped, repeated or
        // numbered from anywhere but 0.
        EXPECT_EQ(s.stamp->counter, i);
        EXPECT_EQ(s.stamp->captureTick, s.frame.captureTick);
        EXPECT_EQ(s.stamp->flash, s.frame.captureTick % kFlashPeriodMs < kFlashMs);
        if (i > 0) {
            // The tick is a wrapping 32-bit value, so a difference in the lower half of that range
            // counts as not going back in time.
            EXPECT_LT(TickDiff(s.frame.captureTick, seen[i - 1].frame.captureTick), 0x80000000u) << "earlier";
        }
    }
    const double span = TickDiff(seen.back().frame.captureTick, seen.front().frame.captureTick);
    // The mean gap is span / (pictures - 1): 30 pictures over 967 ms give 33.3 ms, well within 5
    // ms of 1000 / 30.
    EXPECT_NEAR(span / static_cast<double>(atStop - 1), 1000.0 / 30, 5.0);
    lock.unlock();
    // Three frame periods with the lock released, so that any picture still arriving after Stop
    // would be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.lock();
    EXPECT_EQ(seen.size(), atStop);
}

TEST(TestPatternCamera, StampReadsBackInEveryModeAlsoAfterLossyCoding)
{
    struct TCase {
        uint32_t counter;
        uint32_t tick;
    };
    const TCase cases[] = {
        {0, 0},                   // a flash, and a stamp of zeros
        {1, 150},                 // just after a flash
        {12345, 7149},            // the last millisecond of a flash
        {0xFFFFFFFF, 0xFFFFFFFF}, // every block white but the check word's
        {0x80000001, 0x5A0FC3A5},
        {0xAAAAAAAA, 0x55555555}, // every block beside one of the other colour
    };
    for (const TVideoDispMode mode : kModes) {
        const TVideoSize size = ModeSize(mode);
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << size.width << "x" << size.height << " counter " << c.counter << " tick " << c.tick);
            // The same flash rule as the camera's, worked out from the case's own tick.
            const bool flash = c.tick % kFlashPeriodMs < kFlashMs;
            const std::vector<uint8_t> raw = Pattern(size, c.counter, c.tick);
            // The seed is counter ^ tick, so each case is degraded differently.
            const std::vector<uint8_t> degraded = Degrade(raw, size, c.counter ^ c.tick);
            // The clean and the degraded picture must give exactly the same stamp and flash
            // answer.
            for (const std::vector<uint8_t>* picture : {&raw, &degraded}) {
                const auto stamp = ReadPatternStamp(picture->data(), size.width, size.height);
                ASSERT_TRUE(stamp);
                EXPECT_EQ(stamp->counter, c.counter);
                EXPECT_EQ(stamp->captureTick, c.tick);
                EXPECT_EQ(stamp->flash, flash);
                EXPECT_EQ(IsFlashPicture(picture->data(), size.width, size.height), flash);
            }
        }
    }
}

TEST(TestPatternCamera, ThePictureMovesFromFrameToFrame)
{
    const TVideoSize size{176, 144};
    const std::vector<uint8_t> first = Pattern(size, 40, 500);
    const std::vector<uint8_t> next = Pattern(size, 41, 500);
    // The bottom half is all moving part: bars and square, no digits and no stamp.
    const size_t half = first.size() / 2;
    // The counter changes by one and the tick stays the same, so any difference in the first half
    // of the buffer comes from movement driven by the counter.
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + half, next.begin()));
}

TEST(TestPatternCamera, DamagedBandIsRefused)
{
    const TVideoSize size{320, 240};
    // 960 bytes per row, because Pattern leaves no padding.
    const size_t row = static_cast<size_t>(size.width) * 3;
    // At width 320 a block is 10 pixels, so the band is 32 blocks wide: block 3 covers x from 30
    // to 39 and block 31 is the last.
    const int block = size.width / 32;
    const int band = 12; // a band row's height at 240 lines
    // Sets the bytes of an area given from the top of the bottom-up picture.
    const auto paint = [&](std::vector<uint8_t>& picture, int x0, int y0, int x1, int y1, auto value) {
        for (int y = y0; y < y1; ++y) {
            // Rows are stored bottom-up, so y = 0 is the last row in memory.
            uint8_t* p = picture.data() + (size.height - 1 - y) * row;
            for (int x = x0 * 3; x < x1 * 3; ++x)
                p[x] = value(p[x]);
        }
    };
    const auto turnOver = [](uint8_t byte) { return static_cast<uint8_t>(255 - byte); };
    const auto black = [](uint8_t) { return uint8_t{0}; };
    const auto white = [](uint8_t) { return uint8_t{255}; };
    struct TCase {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Judging by the case names, the three band rows hold the counter, the tick and the check
    // word; each of the first three cases spoils one block in one of those rows.
    const TCase cases[] = {
        {"one counter block turned over", [&](auto& p) { paint(p, 3 * block, 0, 4 * block, band, turnOver); }},
        {"one tick block turned over", [&](auto& p) { paint(p, 20 * block, band, 21 * block, 2 * band, turnOver); }},
        {"one check block turned over",
         [&](auto& p) { paint(p, 31 * block, 2 * band, 32 * block, 3 * band, turnOver); }},
        {"band blacked out", [&](auto& p) { paint(p, 0, 0, size.width, 3 * band, black); }},
        {"band whited out", [&](auto& p) { paint(p, 0, 0, size.width, 3 * band, white); }},
        {"picture moved up by a band row",
         [&](auto& p) { std::copy_backward(p.begin(), p.end() - band * row, p.end()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh picture for each case; reading it once before the damage shows that the later
        // refusal comes from the damage alone.
        std::vector<uint8_t> picture = Pattern(size, 0x12345678, 0x0BADF00D);
        ASSERT_TRUE(ReadPatternStamp(picture.data(), size.width, size.height));
        c.damage(picture);
        EXPECT_FALSE(ReadPatternStamp(picture.data(), size.width, size.height));
    }
}

TEST(TestPatternCamera, OpensTheFiveModeSizesOnly)
{
    TTestPatternCamera camera;
    std::string error;
    for (const TVideoDispMode mode : kModes) {
        const TVideoSize size = ModeSize(mode);
        // Every size of the five modes must open at index 0.
        EXPECT_TRUE(camera.Open(0, size.width, size.height, error)) << error;
    }
    struct TCase {
        int index, width, height;
    };
    // Refused: a wrong height, width and height swapped, a size of no mode, zero, an index past
    // the one camera, and a negative index.
    const TCase refused[] = {{0, 320, 200}, {0, 240, 320}, {0, 1280, 720}, {0, 0, 0}, {1, 320, 240}, {-1, 320, 240}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.width << "x" << c.height);
        // Cleared, so that a message from an earlier call cannot pass the check below.
        error.clear();
        EXPECT_FALSE(camera.Open(c.index, c.width, c.height, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace vlk
