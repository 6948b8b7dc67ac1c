/*
 * Owns the playback stream and the media thread. streamMutex_ serialises Start, Stop and Reopen,
 * while the stream's callbacks reach the mixer and the atomics from the device's thread.
 * OpenLocked wires those callbacks, and CloseLocked stops and drops the stream.
 */
#include "media/audio/AudioPlayout.h"

#include "base/DebugLog.h"

namespace vlk {

TAudioPlayout::TAudioPlayout(AudioDevice& device, std::string deviceName)
    : device_(device), deviceName_(std::move(deviceName))
{
}

TAudioPlayout::~TAudioPlayout()
{
    Stop();
}

bool TAudioPlayout::Start()
{
    std::lock_guard lock(streamMutex_);
    // A second Start reopens nothing and reports the state of the stream already open.
    if (releases_.Running())
        return StreamLive();
    const bool opened = OpenLocked(deviceName_);
    releases_.Start();
    return opened;
}

void TAudioPlayout::Stop()
{
    std::lock_guard lock(streamMutex_);
    releases_.Stop();
    CloseLocked();
}

bool TAudioPlayout::Reopen(const std::string& deviceName)
{
    std::lock_guard lock(streamMutex_);
    CloseLocked();
    deviceName_ = deviceName;
    // The mixer is cleared between closing and opening, so the new stream's first pull finds no
    // backlog; the media thread keeps running.
    mixer_.Clear();
    return OpenLocked(deviceName_);
}

bool TAudioPlayout::OpenLocked(const std::string& deviceName)
{
    std::string error;
    stream_ = device_.Open(deviceName, error);
    TAudioStreamCallbacks callbacks;
    callbacks.block = [this](std::span<int16_t> block) { mixer_.Mix(block.data(), block.size()); };
    callbacks.ended = [this](const std::string& reason) {
        streamLive_.store(false, std::memory_order_relaxed);
        DebugLog().warn("playback device ended: {}; the rooms' sound is not heard until another device is chosen",
                        reason);
    };
    if (stream_) {
        // Live before Start: a device that ends at once says so from its own thread meanwhile.
        streamLive_.store(true, std::memory_order_relaxed);
        if (stream_->Start(std::move(callbacks), error)) {
            // With 320-sample blocks at 16000 samples/s, (192 + 320) * 1000 / 16000 is 32 ms, and
            // the device's own latency is added to that.
            outputDelayMs_.store(static_cast<uint32_t>((kStartHold + kDeviceBlockSamples) * 1000 / kDeviceSampleRate) +
                                     stream_->LatencyMs(),
                                 std::memory_order_relaxed);
            return true;
        }
    }
    // Reached when Open returned null or Start failed; streamLive_ is lowered again because it was
    // raised before Start.
    streamLive_.store(false, std::memory_order_relaxed);
    stream_.reset();
    DebugLog().warn("playback device '{}' refused: {}; the rooms' sound is not heard", deviceName, error);
    return false;
}

void TAudioPlayout::CloseLocked()
{
    if (stream_)
        stream_->Stop();
    stream_.reset();
    streamLive_.store(false, std::memory_order_relaxed);
}

} // namespace vlk
