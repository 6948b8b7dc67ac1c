#include "media/audio/AudioPlayout.h"

#include "base/Clock.h"
#include "base/DebugLog.h"

#include <algorithm>
#include <chrono>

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
    if (thread_.joinable())
        return StreamLive();
    {
        std::lock_guard wake(wakeMutex_);
        stopping_ = false;
        woken_ = false;
    }
    const bool opened = OpenLocked(deviceName_);
    thread_ = std::thread([this] { Run(); });
    return opened;
}

void TAudioPlayout::Stop()
{
    std::lock_guard lock(streamMutex_);
    if (thread_.joinable()) {
        {
            std::lock_guard wake(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    CloseLocked();
}

bool TAudioPlayout::Reopen(const std::string& deviceName)
{
    std::lock_guard lock(streamMutex_);
    CloseLocked();
    deviceName_ = deviceName;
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
        if (stream_->Start(std::move(callbacks), error))
            return true;
    }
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

void TAudioPlayout::Register(IPlayoutReceiver& receiver)
{
    {
        std::lock_guard lock(mutex_);
        if (std::find(receivers_.begin(), receivers_.end(), &receiver) == receivers_.end())
            receivers_.push_back(&receiver);
    }
    Wake();
}

void TAudioPlayout::Unregister(IPlayoutReceiver& receiver)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(receivers_, &receiver);
    }
    Wake();
}

void TAudioPlayout::Wake()
{
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

std::optional<uint32_t> TAudioPlayout::RunDue(uint32_t now)
{
    std::lock_guard lock(mutex_);
    std::optional<uint32_t> next;
    for (IPlayoutReceiver* receiver : receivers_) {
        receiver->ReleaseDue(now);
        const std::optional<uint32_t> due = receiver->NextDue();
        if (due && (!next || static_cast<int32_t>(*due - *next) < 0))
            next = due;
    }
    return next;
}

void TAudioPlayout::Run()
{
    for (;;) {
        const std::optional<uint32_t> next = RunDue(GetTickCount());
        std::unique_lock lock(wakeMutex_);
        const auto wakeOrStop = [this] { return woken_ || stopping_; };
        if (!next) {
            wake_.wait(lock, wakeOrStop);
        } else {
            const int32_t wait = static_cast<int32_t>(*next - GetTickCount());
            if (wait > 0)
                wake_.wait_for(lock, std::chrono::milliseconds(wait), wakeOrStop);
        }
        if (stopping_)
            return;
        woken_ = false;
    }
}

} // namespace vlk
