#pragma once
// A capture device driven block by block: Push hands one block to the open stream's callback on
// the calling thread, End reports the device's end. What a real device does on its own thread the
// test does at the moment it chooses, so what the consumer sees follows exactly.
#include "media/devices/AudioDevice.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace vlk::test {

class TFakeCapture : public AudioDevice {
public:
    // The devices the back end lists; empty: a system without a microphone.
    std::vector<TAudioDeviceInfo> devices{{"fake mic", true}, {"second mic", false}};
    // Makes Open refuse, as a device held by another program would.
    bool refuseOpen = false;

    std::vector<TAudioDeviceInfo> Devices() const override { return devices; }

    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override
    {
        const bool listed = std::any_of(devices.begin(), devices.end(),
                                        [&](const TAudioDeviceInfo& d) { return name.empty() || d.name == name; });
        if (refuseOpen || !listed) {
            error = "cannot open " + name;
            return nullptr;
        }
        opened = name;
        return std::make_unique<TStream>(*this);
    }

    // False when no stream runs (never opened, stopped or ended).
    bool Push(std::span<const int16_t> block)
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return false;
        std::array<int16_t, kDeviceBlockSamples> copy{};
        std::copy(block.begin(), block.end(), copy.begin());
        callbacks_.block(std::span(copy).first(block.size()));
        return true;
    }

    void End(const std::string& reason)
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        callbacks_.ended(reason);
    }

    bool Running()
    {
        std::lock_guard lock(mutex_);
        return running_;
    }

    // The name the last Open was given.
    std::string opened;

private:
    class TStream : public AudioStream {
    public:
        explicit TStream(TFakeCapture& device) : device_(device) {}
        ~TStream() override { Stop(); }
        bool Start(TAudioStreamCallbacks callbacks, std::string&) override
        {
            std::lock_guard lock(device_.mutex_);
            device_.callbacks_ = std::move(callbacks);
            device_.running_ = true;
            return true;
        }
        void Stop() override
        {
            std::lock_guard lock(device_.mutex_);
            device_.running_ = false;
        }

    private:
        TFakeCapture& device_;
    };

    std::mutex mutex_;
    TAudioStreamCallbacks callbacks_;
    bool running_ = false;
};

} // namespace vlk::test
