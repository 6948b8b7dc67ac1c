#pragma once
// TPictureSlot: the newest picture of a panel, handed from the thread that scales it (the video's
// media thread, or the camera's thread for the member's own panel) to the GUI thread that paints
// it. Three pictures of the view's size take turns: the writer fills one and publishes it, the
// reader takes the newest published one and keeps it while it paints, and the third waits.
// Neither side waits for the other; a picture the GUI did not take before the next was published
// is replaced, not queued, so the panel never falls behind the stream. The pictures are allocated
// when the view's size changes, not per picture.
//
// A picture is top-down rows of width x 4 bytes: blue, green, red, 255 (TVideoScaler's output).
#include <atomic>
#include <cstdint>
#include <vector>

namespace vlk {

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width x height x 4
};

class TPictureSlot {
public:
    // Thread: GUI. Locks: none.
    TPictureSlot() = default;
    TPictureSlot(const TPictureSlot&) = delete;
    TPictureSlot& operator=(const TPictureSlot&) = delete;

    // The size pictures are written at from now on; a size not positive in either direction
    // leaves the slot without pictures to write.
    // Thread: GUI. Locks: none.
    void SetViewSize(int width, int height);
    // Thread: any. Locks: none.
    int ViewWidth() const { return static_cast<int32_t>(viewSize_.load(std::memory_order_relaxed) >> 32); }
    int ViewHeight() const { return static_cast<int32_t>(viewSize_.load(std::memory_order_relaxed)); }

    // The picture to fill, at the view's size (resized only when that changed), or nullptr while
    // the view has no size. Publish hands it to the reader; a picture not published is written
    // over by the next BeginWrite.
    // Thread: writer. Locks: none.
    TPicture* BeginWrite();
    // Thread: writer. Locks: none.
    void Publish();

    // The newest published picture: a new one when one was published since the last call, else
    // the one taken before; nullptr when there is none since the last Clear. It stays untouched
    // until the next TakeNewest.
    // Thread: reader (GUI). Locks: none.
    const TPicture* TakeNewest();
    // Forgets the pictures published so far: TakeNewest gives nullptr until the next Publish.
    // Thread: reader (GUI). Locks: none.
    void Clear();

    // Pictures published and pictures replaced before the reader took them.
    // Thread: any. Locks: none.
    uint64_t Published() const { return published_.load(std::memory_order_relaxed); }
    uint64_t Replaced() const { return replaced_.load(std::memory_order_relaxed); }

private:
    static constexpr uint32_t kFresh = 4; // beside the index (0..2) of the picture published last

    TPicture pictures_[3];
    uint32_t writing_ = 0;              // the writer's
    uint32_t reading_ = 1;              // the reader's
    bool readerHasPicture_ = false;     // the reader's
    std::atomic<uint32_t> ready_{2};    // the third, with kFresh while the reader has not taken it
    std::atomic<uint64_t> viewSize_{0}; // width above height: the writer never sees half a change
    std::atomic<uint64_t> published_{0};
    std::atomic<uint64_t> replaced_{0};
};

} // namespace vlk
