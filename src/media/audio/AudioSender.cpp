/*
 * Turns capture blocks into numbered packets across two threads. OnBlock, on the device's thread,
 * copies each block into a ring of slots under ringLock_ and wakes Run, the audio thread; Run
 * gathers the slots into chunk_, feeds the monitors and encodes. Monitors and the encoder have
 * their own locks, so SetFormat and the monitor calls never wait on the ring. StartCapture starts
 * the audio thread before the device, and StopCapture stops the device before joining the thread.
 */
#include "media/audio/AudioSender.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "base/LittleEndian.h"

#include <algorithm>
#include <exception>

namespace vlk {
namespace {

// The chunk of the lowest valid rate: what the chunk buffer is sized for.
constexpr size_t LargestChunk()
{
    // Evaluated at compile time: the first rate ValidChunksPerSecond accepts gives the longest
    // chunk, which chunk_ holds whatever rate is set later.
    for (int chunks = 1;; ++chunks)
        if (TAudioSender::ValidChunksPerSecond(chunks))
            return kDeviceSampleRate / chunks;
}

} // namespace

TAudioSender::TAudioSender(AudioDevice& device)
    : device_(device), slots_(std::make_unique<std::array<TSlot, kSlotCount>>()), chunk_(LargestChunk())
{
    packet_.reserve(kMaxPacketSize);
}

TAudioSender::~TAudioSender()
{
    StopCapture();
}

int TAudioSender::SetFormat(const std::string& text)
{
    // An empty text is stored as the MP3 default's text, which has no encoder.
    config_.SetFormatText(text.empty() ? TAudioFormat::Mp3().Text() : text);
    config_.ApplyToDevices();
    std::lock_guard lock(codecLock_);
    // The encoder is reset under codecLock_, so SendChunk on the audio thread sees either the old
    // encoder or none, never one being replaced.
    encoder_.reset();
    if (!config_.Format().IsImc())
        return -1;
    try {
        encoder_.emplace();
    } catch (const std::exception& e) {
        DebugLog().warn("audio sender: no IMC encoder: {}", e.what());
        return -1;
    }
    return 0;
}

void TAudioSender::SetChunksPerSecond(int chunks)
{
    // Capture stops even for a refused rate; with no audio thread left, chunkSamples_ can change
    // while chunkFill_ is back at 0.
    StopCapture();
    if (!ValidChunksPerSecond(chunks)) {
        if (OnError)
            OnError(kChunksPerSecondError);
        return;
    }
    chunksPerSecond_ = chunks;
    chunkSamples_ = kDeviceSampleRate / chunks;
}

bool TAudioSender::HasInputDevice() const
{
    return !device_.Devices().empty();
}

bool TAudioSender::Capturing() const
{
    std::lock_guard lock(ringLock_);
    // A thread whose device ended is still joinable but counts as not capturing; StartCapture
    // joins it.
    return thread_.joinable() && !ended_;
}

int TAudioSender::StartCapture()
{
    if (Capturing())
        return 0;
    // What a device that ended by itself left behind.
    StopCapture();
    if (!HasInputDevice())
        return -1;
    std::string error;
    std::unique_ptr<AudioStream> stream = device_.Open(config_.WaveIn, error);
    if (!stream) {
        DebugLog().warn("audio capture: {}", error);
        return -1;
    }
    {
        std::lock_guard lock(ringLock_);
        head_ = 0;
        queued_ = 0;
        stopping_ = false;
        ended_ = false;
    }
    // The audio thread runs before the device starts, so the first block finds a consumer. If
    // Start fails, StopCapture joins the thread, since stream_ is still empty.
    thread_ = std::thread(&TAudioSender::Run, this);
    TAudioStreamCallbacks callbacks{[this](std::span<int16_t> block) { OnBlock(block); },
                                    [this](const std::string& reason) { OnEnded(reason); }};
    if (!stream->Start(std::move(callbacks), error)) {
        DebugLog().warn("audio capture: {}", error);
        StopCapture();
        return -1;
    }
    stream_ = std::move(stream);
    return 0;
}

void TAudioSender::StopCapture()
{
    try {
        if (stream_) {
            // The device stops before stopping_ is set; Run returns only once queued_ is 0, so
            // blocks already queued still go out.
            stream_->Stop();
            stream_.reset();
        }
        if (thread_.joinable()) {
            {
                std::lock_guard lock(ringLock_);
                stopping_ = true;
            }
            ringWake_.notify_one();
            thread_.join();
        }
        // Samples short of a chunk are dropped here; the thread has been joined, so chunk_ is the
        // owner's to touch.
        chunkFill_ = 0;
        std::lock_guard lock(codecLock_);
        // The next capture is another piece of sound: nothing of this one may lead into it.
        if (encoder_)
            encoder_->Flush();
    } catch (const std::exception& e) {
        DebugLog().warn("audio capture: closing failed: {}", e.what());
    }
}

void TAudioSender::AddMonitor(IPcmMonitor* monitor)
{
    std::lock_guard lock(monitorLock_);
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end())
        monitors_.push_back(monitor);
}

void TAudioSender::RemoveMonitor(IPcmMonitor* monitor)
{
    std::lock_guard lock(monitorLock_);
    std::erase(monitors_, monitor);
}

void TAudioSender::OnBlock(std::span<const int16_t> block)
{
    const uint32_t tick = GetTickCount();
    {
        std::lock_guard lock(ringLock_);
        // The audio thread is over a second behind: this block is lost rather than the sound
        // already waiting.
        if (queued_ == kSlotCount)
            return;
        // The tail slot is (head_ + queued_) % kSlotCount; with queued_ below kSlotCount it is
        // never head_, the slot Run may be reading.
        TSlot& slot = (*slots_)[(head_ + queued_) % kSlotCount];
        // A block longer than a slot is cut to one device block.
        slot.count = std::min(block.size(), slot.samples.size());
        std::copy_n(block.begin(), slot.count, slot.samples.begin());
        slot.tick = tick;
        ++queued_;
    }
    ringWake_.notify_one();
}

void TAudioSender::OnEnded(const std::string& reason)
{
    DebugLog().warn("audio capture ended: {}", reason);
    {
        std::lock_guard lock(ringLock_);
        ended_ = true;
    }
    ringWake_.notify_one();
}

void TAudioSender::Run()
{
    for (;;) {
        const TSlot* slot = nullptr;
        {
            std::unique_lock lock(ringLock_);
            ringWake_.wait(lock, [this] { return queued_ > 0 || stopping_ || ended_; });
            // The device has stopped by then: the blocks it delivered still go out.
            if (queued_ == 0)
                return;
            slot = &(*slots_)[head_];
        }
        // The device fills only free slots, so this one stays as it is until it is given back.
        TakeSlot(*slot);
        std::lock_guard lock(ringLock_);
        head_ = (head_ + 1) % kSlotCount;
        --queued_;
    }
}

void TAudioSender::TakeSlot(const TSlot& slot)
{
    size_t taken = 0;
    while (taken < slot.count) {
        // Each pass fills chunk_ up to chunkSamples_, so one block may finish a chunk and start
        // the next.
        const size_t n = std::min(slot.count - taken, chunkSamples_ - chunkFill_);
        std::copy_n(slot.samples.begin() + static_cast<ptrdiff_t>(taken), n,
                    chunk_.begin() + static_cast<ptrdiff_t>(chunkFill_));
        taken += n;
        chunkFill_ += n;
        if (chunkFill_ == chunkSamples_) {
            // The block arrived with its last sample; the chunk's last one was captured earlier
            // by the samples that follow it in the block.
            const auto after = static_cast<uint32_t>((slot.count - taken) * 1000 / kDeviceSampleRate);
            // At 16000 samples/s, 120 samples left in the block after the chunk's end put the
            // stamp 7 ms (integer division) before the block's tick.
            SendChunk(slot.tick - after);
            chunkFill_ = 0;
        }
    }
}

void TAudioSender::SendChunk(uint32_t stamp)
{
    const std::span<const int16_t> pcm(chunk_.data(), chunkSamples_);
    {
        // Monitors get every chunk, also when there is no encoder and nothing is sent.
        std::lock_guard lock(monitorLock_);
        for (IPcmMonitor* monitor : monitors_)
            monitor->Feed(pcm);
    }
    {
        std::lock_guard lock(codecLock_);
        if (!encoder_)
            return;
        // Encode is handed a vector that already holds the 16 header bytes; the length is whatever
        // it added behind them.
        packet_.resize(kHeaderSize);
        encoder_->Encode(pcm, packet_);
    }
    const size_t length = packet_.size() - kHeaderSize;
    StoreU32Le(packet_.data(), kPacketKind);
    StoreU32Le(packet_.data() + 4, nextNumber_);
    StoreU32Le(packet_.data() + 8, stamp);
    StoreU32Le(packet_.data() + 12, static_cast<uint32_t>(length));
    if (OnAudioOut)
        OnAudioOut(packet_.data(), packet_.size());
    // The number advances only for packets built, even when OnAudioOut is unset; a missing encoder
    // returns before this line.
    ++nextNumber_;
}

} // namespace vlk
