/*
 * A triple buffer. Publish and TakeNewest each swap one index with ready_, which also carries the
 * kFresh bit.
 */
#include "media/video/PictureSlot.h"

namespace vlk {

void TPictureSlot::SetViewSize(int width, int height)
{
    // Width goes in the upper half and height in the lower. Casting through uint32_t keeps each
    // value's bits, so ViewWidth and ViewHeight get back the same ints. For example, 640 x 480 is
    // stored as (640 << 32) | 480.
    viewSize_.store(static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height),
                    std::memory_order_relaxed);
}

TPicture* TPictureSlot::BeginWrite()
{
    const int width = ViewWidth();
    const int height = ViewHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    TPicture& picture = pictures_[writing_];
    if (picture.width != width || picture.height != height) {
        picture.width = width;
        picture.height = height;
        // Four bytes a pixel: 640 x 480 gives 1,228,800 bytes, allocated again only when the size
        // changes.
        picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    return &picture;
}

void TPictureSlot::Publish()
{
    // Start: writing 0, reading 1, ready 2. The first Publish leaves ready at 0 with kFresh and
    // writing at 2. A second Publish before any take gets back 0 with kFresh, counts it as
    // replaced, and writes next into 0.
    const uint32_t previous = ready_.exchange(writing_ | kFresh, std::memory_order_acq_rel);
    writing_ = previous & ~kFresh;
    published_.fetch_add(1, std::memory_order_relaxed);
    if (previous & kFresh)
        replaced_.fetch_add(1, std::memory_order_relaxed);
}

const TPicture* TPictureSlot::TakeNewest()
{
    if (ready_.load(std::memory_order_relaxed) & kFresh) {
        // With ready at 2 and kFresh, and reading at 1, the reader takes 2 and ready becomes 1
        // without kFresh, so the writer never gets the picture being painted.
        reading_ = ready_.exchange(reading_, std::memory_order_acq_rel) & ~kFresh;
        readerHasPicture_ = true;
    }
    return readerHasPicture_ ? &pictures_[reading_] : nullptr;
}

void TPictureSlot::Clear()
{
    // Only the fresh bit is cleared, so the index that ready_ holds stays valid for the writer's
    // next swap.
    ready_.fetch_and(~kFresh, std::memory_order_acq_rel);
    readerHasPicture_ = false;
}

} // namespace vlk
