/*
 * Decodes one panel's received packets into its mixer source under one mutex. SetFormat decides
 * whether a decoder exists, and StartPlayback and StopPlayback take and give back the source. Play
 * runs on the media thread: it decodes into pcm_, then writes the result to the mixer and every
 * monitor while the lock is held.
 */
#include "media/audio/AudioReceive.h"

#include "base/DebugLog.h"
#include "media/audio/AudioCache.h"
#include "media/audio/AudioFormat.h"
#include "media/audio/AudioMixer.h"
#include "media/audio/AudioPlayout.h"

#include <algorithm>
#include <stdexcept>

namespace vlk {

TAudioReceive::TAudioReceive(TAudioMixer& mixer) : mixer_(mixer)
{
    // This is the most IMC blocks one cache slot can hold behind its header, so pcm_ never grows
    // while playing.
    constexpr size_t kMaxBlocks = (TAudioCache::kSlotSize - TAudioCache::kHeaderSize) / TImcDecoder::kBlockBytes;
    pcm_.reserve(kMaxBlocks * TImcDecoder::kBlockSamples);
}

TAudioReceive::~TAudioReceive()
{
    StopPlayback();
}

void TAudioReceive::SetFormat(std::string_view text)
{
    std::lock_guard lock(mutex_);
    // The decoder is dropped first, so a non-IMC text or a failing constructor leaves none.
    decoder_.reset();
    if (!TAudioFormat::FromText(text).IsImc())
        return;
    try {
        decoder_.emplace();
    } catch (const std::exception& e) {
        DebugLog().warn("no audio decoder: {}", e.what());
    }
}

int TAudioReceive::StartPlayback()
{
    std::lock_guard lock(mutex_);
    if (active_ || !decoder_)
        return -1;
    // The gain set before the start applies to the new source.
    source_ = mixer_.AddSource(gain_, TAudioPlayout::kStartHold);
    if (source_ < 0)
        return -1;
    active_ = true;
    return 0;
}

int TAudioReceive::StopPlayback()
{
    std::lock_guard lock(mutex_);
    if (!active_)
        return -1;
    mixer_.RemoveSource(source_);
    source_ = -1;
    active_ = false;
    return 0;
}

bool TAudioReceive::AudioActive() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

void TAudioReceive::SetPlayEnabled(bool on)
{
    std::lock_guard lock(mutex_);
    playEnabled_ = on;
}

void TAudioReceive::SetGain(float gain)
{
    std::lock_guard lock(mutex_);
    gain_ = gain;
    // Before a start source_ is -1, which the mixer ignores, while gain_ still keeps the value.
    mixer_.SetGain(source_, gain);
}

void TAudioReceive::AddMonitor(IPcmMonitor& monitor)
{
    std::lock_guard lock(mutex_);
    if (std::find(monitors_.begin(), monitors_.end(), &monitor) == monitors_.end())
        monitors_.push_back(&monitor);
}

void TAudioReceive::RemoveMonitor(IPcmMonitor& monitor)
{
    std::lock_guard lock(mutex_);
    std::erase(monitors_, &monitor);
}

bool TAudioReceive::Play(const uint8_t* packet, size_t size)
{
    std::lock_guard lock(mutex_);
    // A packet shorter than its header is dropped before any byte of it is read.
    if (!active_ || !playEnabled_ || !decoder_ || size < TAudioCache::kHeaderSize)
        return false;
    pcm_.clear();
    const std::span<const uint8_t> chunk(packet + TAudioCache::kHeaderSize, size - TAudioCache::kHeaderSize);
    if (decoder_->Decode(chunk, pcm_) == TImcDecodeStatus::NotWholeBlocks)
        return false;
    mixer_.Write(source_, pcm_.data(), pcm_.size());
    for (IPcmMonitor* monitor : monitors_)
        monitor->Feed(pcm_);
    return true;
}

} // namespace vlk
