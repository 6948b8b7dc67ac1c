/*
 * Moves one broadcaster's packets from the receive thread into the jitter cache and, on the media
 * thread, from the cache into the decoder. The playout calls NextDue and ReleaseDue while the
 * receiver is registered. Each released packet is copied into the single reusable buffer released_
 * before it is played. Start resets the counters before it sets active_ and registers, and Stop
 * clears active_ before it unregisters and empties the cache, so packets arriving or released
 * meanwhile are dropped.
 */
#include "media/audio/vlkAudioRecv.h"

#include "media/audio/ImcEncoder.h"

namespace vlk {

// receive_ feeds the playout's mixer; released_ is allocated once here and reused for every
// release.
TvlkAudioRecv::TvlkAudioRecv(TAudioPlayout& playout)
    : playout_(playout), receive_(playout.Mixer()), released_(std::make_unique<TAudioCache::TPacketBuffer>())
{
    // The format and the analyser are set only once, here; Start and Stop leave both in place.
    receive_.SetFormat(kFormatText);
    receive_.AddMonitor(analyser_);
}

TvlkAudioRecv::~TvlkAudioRecv()
{
    // Unregistering here keeps the media thread from calling ReleaseDue on a destroyed receiver
    // even when Stop was never called.
    playout_.Unregister(*this);
}

void TvlkAudioRecv::Start(bool isSelf)
{
    played_ = 0;
    refused_ = 0;
    late_ = 0;
    lastDelayMs_ = 0;
    maxDelayMs_ = 0;
    soundBehindMs_ = 0;
    meanChunkMs_ = 0;
    hasAudioData_.store(false, std::memory_order_release);
    receive_.SetPlayEnabled(!isSelf);
    receive_.StartPlayback();
    cache_.Start();
    active_.store(true, std::memory_order_release);
    playout_.Register(*this);
}

void TvlkAudioRecv::Stop()
{
    // Cleared first, so AddPacket refuses new packets and ReleaseDue stops playing while the rest
    // is torn down.
    active_.store(false, std::memory_order_release);
    playout_.Unregister(*this);
    receive_.StopPlayback();
    cache_.Stop();
    hasAudioData_.store(false, std::memory_order_release);
    analyser_.Clear();
}

void TvlkAudioRecv::MuteAudio()
{
    // Only active_ changes: the receiver stays registered, so ReleaseDue keeps draining the cache
    // but plays nothing.
    active_.store(false, std::memory_order_release);
}

void TvlkAudioRecv::UnmuteAudio()
{
    active_.store(true, std::memory_order_release);
}

void TvlkAudioRecv::AddPacket(const uint8_t* packet, size_t size) noexcept
{
    try {
        if (!Active())
            return;
        // A negative result counts as refused; a result of 0 wakes the playout so that it looks at
        // the due times again.
        const int at = cache_.Add(packet, size);
        if (at < 0) {
            refused_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (at == 0)
            playout_.Wake();
        // Only accepted packets feed the mean chunk length.
        NoteChunk(size);
    } catch (...) {
        // A peer's packet must never take the receive thread down.
    }
}

uint32_t TvlkAudioRecv::MaxCacheTick() const
{
    return cache_.MaxCacheTick();
}

void TvlkAudioRecv::SetMaxCacheTick(uint32_t ms)
{
    cache_.SetMaxCacheTick(ms);
    // Woken so the media thread rechecks due times under the new limit.
    playout_.Wake();
}

void TvlkAudioRecv::SetGain(float gain)
{
    receive_.SetGain(gain);
}

TAudioRecvCounters TvlkAudioRecv::Counters() const
{
    return {played_.load(std::memory_order_relaxed), refused_.load(std::memory_order_relaxed),
            late_.load(std::memory_order_relaxed), lastDelayMs_.load(std::memory_order_relaxed),
            maxDelayMs_.load(std::memory_order_relaxed)};
}

std::optional<uint32_t> TvlkAudioRecv::NextDue()
{
    return cache_.NextDue();
}

void TvlkAudioRecv::NoteChunk(size_t packetSize)
{
    constexpr double kMsPerSample = 1000.0 / kDeviceSampleRate;
    // Only whole blocks after the header count. Hypothetically, 25 blocks of 64 samples make 1600
    // samples, 100 ms at 16000 samples a second.
    const size_t blocks = (packetSize - TAudioCache::kHeaderSize) / TImcDecoder::kBlockBytes;
    const double chunkMs = double(blocks * TImcDecoder::kBlockSamples) * kMsPerSample;
    // Chunks are whole blocks, a little over or under their share of a second: the mean is the chunk.
    const double before = meanChunkMs_.load(std::memory_order_relaxed);
    // A running mean weighting each new chunk 1/8; the first chunk seeds it. A mean of 100 ms and
    // a chunk of 108 ms give 101 ms.
    const double mean = before == 0 ? chunkMs : before + (chunkMs - before) / 8;
    meanChunkMs_.store(mean, std::memory_order_relaxed);
    const double behind = mean + double(TImcEncoder::kDelaySamples) * kMsPerSample + playout_.OutputDelayMs();
    // Adding 0.5 before truncating rounds to the nearest ms.
    soundBehindMs_.store(static_cast<uint32_t>(behind + 0.5), std::memory_order_relaxed);
}

void TvlkAudioRecv::ReleaseDue(uint32_t now)
{
    for (;;) {
        const std::optional<uint32_t> due = cache_.NextDue();
        // The signed difference handles tick wraparound: now 5 and due 0xFFFFFFFE give 7, so the
        // packet is due.
        if (!due || static_cast<int32_t>(now - *due) < 0)
            return;
        const size_t size = cache_.Release(now, *released_);
        // A release of 0 bytes ends the loop, so it never spins on an empty head.
        if (size == 0)
            return;
        // The packet has already left the cache; while inactive it is simply discarded and the
        // loop goes on draining.
        if (!Active())
            continue;
        // The head may have changed between the two looks; a packet inserted at the head was due
        // no later than the one seen, so the delay measured is at most a little short.
        const uint32_t delay = now - *due;
        lastDelayMs_.store(delay, std::memory_order_relaxed);
        if (delay > maxDelayMs_.load(std::memory_order_relaxed))
            maxDelayMs_.store(delay, std::memory_order_relaxed);
        if (delay > kLateMs)
            late_.fetch_add(1, std::memory_order_relaxed);
        // played counts only packets that Play accepts, yet HasAudioData turns on for every
        // released packet while active.
        if (receive_.Play(released_->data(), size))
            played_.fetch_add(1, std::memory_order_relaxed);
        hasAudioData_.store(true, std::memory_order_release);
    }
}

} // namespace vlk
