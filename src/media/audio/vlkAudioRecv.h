#pragma once
// TvlkAudioRecv: the audio of one panel's broadcaster. Packets from the receive thread go into a
// jitter cache; the playout's media thread releases each at its due time, and while the receiver
// is active plays it (decoder, mixer source at the panel's gain, spectrum analyser). Muted, it
// drops what arrives and discards what the cache releases, so the cache drains in silence. The
// member's own panel plays nothing: its analyser is fed from the own microphone by the sender.
//
// The counters are atomics, read by the panel without locks:
//  - played: packets decoded into the mix;
//  - refused: packets the cache would not take (malformed, duplicate, pool full);
//  - late: packets released more than kLateMs after their due time;
//  - played delay: ms from a packet's due time to its release by the media thread, the last one
//    and the largest since Start (the mixer's start hold and the device block come on top).
#include "media/audio/AudioCache.h"
#include "media/audio/AudioPlayout.h"
#include "media/audio/AudioReceive.h"
#include "media/audio/BandAnalyser.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vlk {

struct TAudioRecvCounters {
    uint64_t played = 0;
    uint64_t refused = 0;
    uint64_t late = 0;
    uint32_t lastDelayMs = 0;
    uint32_t maxDelayMs = 0;
};

class TvlkAudioRecv : private IReleaseReceiver {
public:
    // The room's audio format: IMC, mono, 16 kHz, 4000 bytes/s, 64-byte blocks.
    static constexpr const char* kFormatText = "AQQBAIA+AACgDwAAQAACAAAA";
    // A release later than this after its due time counts as late (the step of a 10 ms timer).
    static constexpr uint32_t kLateMs = 10;

    // Thread: GUI. Locks: none.
    explicit TvlkAudioRecv(TAudioPlayout& playout);
    // Thread: GUI. Locks: release, cache, receive.
    ~TvlkAudioRecv() override;
    TvlkAudioRecv(const TvlkAudioRecv&) = delete;
    TvlkAudioRecv& operator=(const TvlkAudioRecv&) = delete;

    // Starts caching with a new reference and registers with the playout; isSelf: nothing is
    // played. Counters start from zero.
    // Thread: GUI. Locks: release, cache, receive.
    void Start(bool isSelf);
    // Unregisters, drops everything cached, HasAudioData off, the analyser back to silence.
    // Thread: GUI. Locks: release, cache, receive.
    void Stop();
    // Thread: GUI. Locks: none.
    void MuteAudio();
    void UnmuteAudio();
    // Thread: any. Locks: none.
    bool Active() const { return active_.load(std::memory_order_acquire); }

    // Caches the packet while active; never throws.
    // Thread: receive. Locks: cache, release wake.
    void AddPacket(const uint8_t* packet, size_t size) noexcept;

    // A packet has been played since the last Start.
    // Thread: any. Locks: none.
    bool HasAudioData() const { return hasAudioData_.load(std::memory_order_acquire); }
    // Thread: any. Locks: cache.
    uint32_t MaxCacheTick() const;
    // Thread: GUI. Locks: cache, release wake.
    void SetMaxCacheTick(uint32_t ms);
    // The panel's volume, 0..1.
    // Thread: GUI. Locks: receive, mixer.
    void SetGain(float gain);
    // Thread: any. Locks: none.
    TBandAnalyser& Analyser() { return analyser_; }
    // Another listener to the sound played, beside the analyser; it must outlive the receiver.
    // Thread: GUI. Locks: receive.
    void AddMonitor(IPcmMonitor& monitor) { receive_.AddMonitor(monitor); }
    // Thread: any. Locks: none.
    TAudioRecvCounters Counters() const;
    // How much later than a picture stamped at the same moment the sound comes out, although both
    // caches hold their packets the same delay after the stamp: a packet is stamped when its chunk
    // is complete, so its sound began a chunk earlier, the codec's block overlap delays it, and
    // it passes the playout's hold and the device's buffer. Measured from the chunks cached (their
    // mean length) and the open device, a chunk after the sound starts coming; 0 before that.
    // Thread: any. Locks: none.
    uint32_t SoundBehindPictureMs() const { return soundBehindMs_.load(std::memory_order_relaxed); }

private:
    // Thread: media. Locks: cache.
    std::optional<uint32_t> NextDue() override;
    // Thread: media. Locks: cache, then receive.
    void ReleaseDue(uint32_t now) override;
    // Thread: receive. Locks: none.
    void NoteChunk(size_t packetSize);

    TAudioPlayout& playout_;
    TBandAnalyser analyser_;
    TAudioReceive receive_;
    TAudioCache cache_;
    std::unique_ptr<TAudioCache::TPacketBuffer> released_;
    std::atomic<bool> active_{false};
    std::atomic<bool> hasAudioData_{false};
    std::atomic<uint64_t> played_{0};
    std::atomic<uint64_t> refused_{0};
    std::atomic<uint64_t> late_{0};
    std::atomic<uint32_t> lastDelayMs_{0};
    std::atomic<uint32_t> maxDelayMs_{0};
    std::atomic<uint32_t> soundBehindMs_{0};
    std::atomic<double> meanChunkMs_{0}; // written by the receive thread
};

} // namespace vlk
