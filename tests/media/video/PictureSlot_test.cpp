// The newest-picture slot: the reader always gets the newest published picture, a picture it did
// not take is replaced and counted, pictures follow the view size, and a writer flooding the slot
// from another thread never hands the reader a picture it is still writing.
#include "media/video/PictureSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace vlk {
namespace {

void Write(TPictureSlot& slot, uint8_t value)
{
    TPicture* p = slot.BeginWrite();
    ASSERT_NE(p, nullptr);
    std::fill(p->pixels.begin(), p->pixels.end(), value);
    slot.Publish();
}

TEST(PictureSlot, TheReaderTakesTheNewestAndTheRestAreReplaced)
{
    TPictureSlot slot;
    EXPECT_EQ(slot.BeginWrite(), nullptr); // no view size yet
    slot.SetViewSize(4, 2);
    EXPECT_EQ(slot.TakeNewest(), nullptr);
    Write(slot, 1);
    Write(slot, 2);
    Write(slot, 3);
    const TPicture* p = slot.TakeNewest();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pixels[0], 3);
    EXPECT_EQ(slot.Replaced(), 2u);
    EXPECT_EQ(slot.TakeNewest(), p); // nothing new: the same picture, untouched
    EXPECT_EQ(p->pixels[0], 3);
    Write(slot, 4); // written while the reader holds 3: 3 stays as it is
    EXPECT_EQ(p->pixels[0], 3);
    EXPECT_EQ(slot.TakeNewest()->pixels[0], 4);
    EXPECT_EQ(slot.Published(), 4u);
    EXPECT_EQ(slot.Replaced(), 2u);

    slot.Clear();
    EXPECT_EQ(slot.TakeNewest(), nullptr);
    Write(slot, 5);
    slot.Clear(); // published before the clear: dropped too
    EXPECT_EQ(slot.TakeNewest(), nullptr);
    Write(slot, 6);
    EXPECT_EQ(slot.TakeNewest()->pixels[0], 6);
}

TEST(PictureSlot, PicturesFollowTheViewSize)
{
    TPictureSlot slot;
    slot.SetViewSize(220, 180);
    Write(slot, 1);
    const TPicture* p = slot.TakeNewest();
    EXPECT_EQ(p->width, 220);
    EXPECT_EQ(p->height, 180);
    EXPECT_EQ(p->pixels.size(), 220u * 180 * 4);
    slot.SetViewSize(160, 120);
    Write(slot, 2);
    p = slot.TakeNewest();
    EXPECT_EQ(p->width, 160);
    EXPECT_EQ(p->pixels.size(), 160u * 120 * 4);
    slot.SetViewSize(0, 120);
    EXPECT_EQ(slot.BeginWrite(), nullptr);
}

// Every picture is filled with one value; the reader checks that each picture it takes is whole
// and that the values it sees never go back.
TEST(PictureSlotThreads, TheReaderNeverSeesAPictureBeingWritten)
{
    TPictureSlot slot;
    slot.SetViewSize(64, 48);
    constexpr int kPictures = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= kPictures; ++i) {
            TPicture* p = slot.BeginWrite();
            std::fill(p->pixels.begin(), p->pixels.end(), static_cast<uint8_t>(i));
            p->pixels[0] = static_cast<uint8_t>(i >> 8);
            p->pixels[1] = static_cast<uint8_t>(i);
            slot.Publish();
        }
        done = true;
    });
    int last = 0, taken = 0;
    bool whole = true;
    while (!done || last < kPictures) {
        const TPicture* p = slot.TakeNewest();
        if (!p)
            continue;
        const int n = p->pixels[0] << 8 | p->pixels[1];
        whole = whole && std::all_of(p->pixels.begin() + 2, p->pixels.end(),
                                     [&](uint8_t v) { return v == static_cast<uint8_t>(n); });
        ASSERT_GE(n, last);
        taken += n != last;
        last = n;
    }
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(last, kPictures);
    EXPECT_EQ(slot.Published(), uint64_t{kPictures});
    EXPECT_EQ(slot.Replaced() + taken, uint64_t{kPictures});
}

} // namespace
} // namespace vlk
