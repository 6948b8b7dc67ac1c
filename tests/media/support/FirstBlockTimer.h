#pragma once
// A wrapper around an audio device that notes when its stream handed over its first block, to
// measure how long sound takes from a microphone to a loudspeaker.
#include "media/devices/AudioDevice.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vlk::test {

// A device that notes when its stream handed over its first block: the time that sample 0 of a
// capture ends (20 ms after it began) or that sample 0 of a playback starts.
class TFirstBlockTimer : public AudioDevice {
public:
    explicit TFirstBlockTimer(std::unique_ptr<AudioDevice> inner) : inner_(std::move(inner)) {}
    std::vector<TAudioDeviceInfo> Devices() const override { return inner_->Devices(); }
    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override
    {
        auto stream = inner_->Open(name, error);
        return stream ? std::make_unique<Stream>(std::move(stream), first_) : nullptr;
    }
    std::optional<std::chrono::steady_clock::time_point> First() const
    {
        const int64_t ns = first_.load();
        return ns ? std::optional(std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ns)))
                  : std::nullopt;
    }

private:
    class Stream : public AudioStream {
    public:
        Stream(std::unique_ptr<AudioStream> inner, std::atomic<int64_t>& first)
            : inner_(std::move(inner)), first_(first)
        {
        }
        bool Start(TAudioStreamCallbacks callbacks, std::string& error) override
        {
            auto block = std::move(callbacks.block);
            callbacks.block = [this, block](std::span<int16_t> samples) {
                int64_t none = 0;
                first_.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
                block(samples);
            };
            return inner_->Start(std::move(callbacks), error);
        }
        void Stop() override { inner_->Stop(); }
        uint32_t LatencyMs() const override { return inner_->LatencyMs(); }

    private:
        std::unique_ptr<AudioStream> inner_;
        std::atomic<int64_t>& first_;
    };

    std::unique_ptr<AudioDevice> inner_;
    std::atomic<int64_t> first_{0};
};

} // namespace vlk::test
