#pragma once
// TVideoCache: the received video of one panel. Chunks arrive in any order on the socket's receive
// thread and are kept sorted by the sender's time stamp, which restores the order in which the
// sender cut its frames. Each chunk is released at a fixed delay (MaxCacheTick) after its sender
// time, measured from the local arrival of the first chunk since Start, like the audio beside it.
//
// The video's media thread (a TReleaseThread) releases every chunk due at each wake-up: it is put
// together with the others of its frame, the frame's number is checked against the last complete
// one, and the frame is decoded and handed to OnFrame. After Start, after a frame was lost (its
// number skipped) and after the decoder failed, frames are dropped until a key frame completes,
// since the frames between depend on what was lost.
//
// The chunks live in a fixed pool of kSlotCount slots of the largest chunk, so nothing is
// allocated per chunk; a chunk that finds the pool full is refused and counted.
//
// The counters are atomics, read by the panel without locks:
//  - received: chunks taken into the cache; refused: chunks not taken (stopped, malformed,
//    duplicate time stamp, larger than a chunk, pool full), of which full: for a full pool;
//  - shown: frames decoded and handed to OnFrame; waiting: complete frames dropped while waiting
//    for a key frame; decodeFailures: frames the decoder refused;
//  - late: chunks released more than kLateMs after their due time; played delay: ms from a chunk's
//    due time to its release, the last one and the largest since Start.
#include "media/transport/ReleaseThread.h"
#include "media/video/VideoCombinPackage.h"
#include "media/video/VideoDecompress.h"
#include "media/video/VideoHeader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vlk {

struct TVideoCacheCounters {
    uint64_t received = 0;
    uint64_t refused = 0;
    uint64_t full = 0;
    uint64_t shown = 0;
    uint64_t waiting = 0;
    uint64_t decodeFailures = 0;
    uint64_t late = 0;
    uint32_t lastDelayMs = 0;
    uint32_t maxDelayMs = 0;
    uint32_t holdBackMs = 0;
};

class TVideoCache : private IReleaseReceiver {
public:
    static constexpr size_t kSlotSize = video::kMaxChunkSize;
    // Over six seconds of 320 x 240 at 10 frames a second (about 8 chunks a frame): room for the
    // 1000 ms delay and a burst after a stall.
    static constexpr size_t kSlotCount = 512;
    static constexpr uint32_t kDefaultMaxCacheTick = 1000;
    // A release later than this after its due time counts as late.
    static constexpr uint32_t kLateMs = 10;

    // thread: the video's media thread, outliving the cache.
    // Thread: GUI. Locks: none.
    explicit TVideoCache(TReleaseThread& thread);
    // Thread: GUI. Locks: release, cache.
    ~TVideoCache() override;
    TVideoCache(const TVideoCache&) = delete;
    TVideoCache& operator=(const TVideoCache&) = delete;

    // Restarts the decoder, clears the reference and the cached chunks, forgets the last frame,
    // waits for a key frame, counters from zero, and registers with the media thread.
    // Thread: GUI. Locks: release, cache.
    void Start();
    // Refuses chunks from now on, unregisters, stops the decoder and drops every cached chunk.
    // Thread: GUI. Locks: release, cache.
    void Stop();
    // Thread: any. Locks: cache.
    bool Active() const;

    // Copies the chunk in at its place by time stamp (compared as unsigned numbers); false when it
    // is refused: the cache is stopped, the chunk is shorter than the header, its chunk length
    // disagrees with its size, it is larger than a chunk, its time stamp is already cached, or the
    // pool is full. The first chunk after Start sets the reference to its time stamp and
    // GetTickCount(). A new head wakes the media thread. Never throws.
    // Thread: receive. Locks: cache, release wake.
    bool Add(const uint8_t* chunk, size_t size) noexcept;

    // Thread: any. Locks: cache.
    uint32_t MaxCacheTick() const;
    // Takes effect for the chunks still cached, too.
    // Thread: GUI. Locks: cache, release wake.
    void SetMaxCacheTick(uint32_t ms);
    // Holds every release back by this much beyond MaxCacheTick, so that the picture comes out
    // with the sound that was captured with it (TvlkAudioRecv::SoundBehindPictureMs); changes
    // nothing on the wire nor in the order of release.
    // Thread: any. Locks: release wake (when it changes).
    void SetHoldBack(uint32_t ms);
    // Chunks cached.
    // Thread: any. Locks: cache.
    size_t Count() const;
    // Thread: any. Locks: none.
    TVideoCacheCounters Counters() const;

    // Each decoded frame (the video header, its frame length the picture's, then the picture:
    // bottom-up rows of blue, green, red); valid during the call. Set before Start.
    // Thread: media.
    std::function<void(const uint8_t* frame, size_t size)> OnFrame;

private:
    struct TSlot {
        uint32_t Stamp = 0;
        uint16_t Size = 0;
        std::array<uint8_t, kSlotSize> Data;
    };
    using TChunkBuffer = std::array<uint8_t, kSlotSize>;

    // Thread: media. Locks: cache.
    std::optional<uint32_t> NextDue() override;
    // Thread: media. Locks: cache.
    void ReleaseDue(uint32_t now) override;
    // Puts a released chunk into its frame and shows the frame it completes.
    // Thread: media. Locks: none.
    void Play(const uint8_t* chunk, size_t size);
    uint32_t DueLocked(const TSlot& slot) const;
    void ClearLocked();

    TReleaseThread& thread_;

    mutable std::mutex mutex_; // the pool, the order, the reference, active
    std::unique_ptr<TSlot[]> slots_;
    std::array<uint16_t, kSlotCount> order_{}; // slot indices by ascending time stamp
    std::array<uint16_t, kSlotCount> free_{};  // a stack of the unused slot indices
    size_t count_ = 0;
    size_t freeCount_ = 0;
    bool active_ = false;
    bool hasReference_ = false;
    uint32_t firstStamp_ = 0;
    uint32_t firstTick_ = 0;
    uint32_t maxCacheTick_ = kDefaultMaxCacheTick;
    std::atomic<uint32_t> holdBackMs_{0};

    // The media thread's (and Start's and Stop's while it is unregistered).
    std::unique_ptr<TChunkBuffer> released_;
    TVideoCombinPackage combine_;
    TVideoDecompress decoder_;
    int64_t lastFrame_ = -1;
    bool waitingForKey_ = true;

    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> refused_{0};
    std::atomic<uint64_t> full_{0};
    std::atomic<uint64_t> shown_{0};
    std::atomic<uint64_t> waiting_{0};
    std::atomic<uint64_t> decodeFailures_{0};
    std::atomic<uint64_t> late_{0};
    std::atomic<uint32_t> lastDelayMs_{0};
    std::atomic<uint32_t> maxDelayMs_{0};
};

} // namespace vlk
