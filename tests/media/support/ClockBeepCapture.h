#pragma once
// A test microphone that beeps on the clock: a 1 kHz tone during the first kBeepMs of every second
// of GetTickCount(), silence otherwise, delivered in 20 ms blocks at real-time pace. Each sample is
// placed at the time it was captured (a block ends when it is handed over), so a test can tell what
// any sound that comes out of a loudspeaker was captured at. The test camera flashes on the same
// clock, which is how sound and picture are lined up.
#include "base/Clock.h"
#include "media/devices/AudioDevice.h"
#include "media/devices/PacedThread.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlk::test {

class TClockBeepCapture : public AudioDevice {
public:
    static constexpr uint32_t kPeriodMs = 1000;
    static constexpr uint32_t kBeepMs = 150;
    static constexpr double kAmplitude = 8000;

    std::vector<TAudioDeviceInfo> Devices() const override { return {{"beeper", true}}; }
    std::unique_ptr<AudioStream> Open(const std::string&, std::string&) override { return std::make_unique<Stream>(); }

private:
    class Stream : public AudioStream {
    public:
        ~Stream() override { thread_.Stop(); }
        bool Start(TAudioStreamCallbacks callbacks, std::string&) override
        {
            callbacks_ = std::move(callbacks);
            thread_.Start(std::chrono::milliseconds(20), [this] { return Step(); });
            return true;
        }
        void Stop() override { thread_.Stop(); }

    private:
        bool Step()
        {
            if (samples_ == 0)
                startTick_ = GetTickCount() - 20;
            for (size_t i = 0; i < block_.size(); ++i, ++samples_) {
                const uint32_t at = startTick_ + static_cast<uint32_t>(samples_ / 16);
                block_[i] = at % kPeriodMs < kBeepMs
                                ? static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * samples_ / 16.0)))
                                : int16_t{0};
            }
            if (callbacks_.block)
                callbacks_.block(block_);
            return true;
        }

        TAudioStreamCallbacks callbacks_;
        std::array<int16_t, kDeviceBlockSamples> block_{};
        uint64_t samples_ = 0;
        uint32_t startTick_ = 0;
        TPacedThread thread_;
    };
};

} // namespace vlk::test
