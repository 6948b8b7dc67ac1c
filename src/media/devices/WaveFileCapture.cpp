/*
 * Plays a WAV file's samples as a microphone's blocks. Open reads the whole file into memory,
 * accepts only 16-bit PCM mono at the device rate, and moves the samples into a stream. Start runs
 * Step on a paced thread every 20 milliseconds, and each Step hands one block to the block
 * callback.
 */
#include "media/devices/WaveFileCapture.h"

#include "media/audio/WaveFile.h"
#include "media/devices/PacedThread.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace vlk {
namespace {

class TWaveFileCaptureStream : public AudioStream {
public:
    TWaveFileCaptureStream(std::vector<int16_t> samples, bool loop) : samples_(std::move(samples)), loop_(loop) {}
    ~TWaveFileCaptureStream() override { thread_.Stop(); }

    bool Start(TAudioStreamCallbacks callbacks, std::string& error) override
    {
        // Stopping first keeps a second Start from running two threads, and lets the callbacks
        // change while no thread runs.
        thread_.Stop();
        callbacks_ = std::move(callbacks);
        thread_.Start(std::chrono::milliseconds(20), [this] { return Step(); });
        return true;
    }

    void Stop() override { thread_.Stop(); }

private:
    bool Step()
    {
        // This is reached only without looping, or at once when the file holds no samples; the end
        // is reported and Step returns false.
        if (next_ >= samples_.size()) {
            if (callbacks_.ended)
                callbacks_.ended("the capture file has ended");
            return false;
        }
        size_t filled = 0;
        // With looping, the copy wraps to the start within the same block: for a 6-sample file and
        // 4-sample blocks, the second block holds samples 4, 5, 0 and 1. Without looping, the rest
        // of that block is zeroed and the next Step ends the stream.
        while (filled < block_.size() && next_ < samples_.size()) {
            const size_t count = std::min(block_.size() - filled, samples_.size() - next_);
            std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(next_), count,
                        block_.begin() + static_cast<ptrdiff_t>(filled));
            filled += count;
            next_ += count;
            if (loop_ && next_ == samples_.size())
                next_ = 0;
        }
        std::fill(block_.begin() + static_cast<ptrdiff_t>(filled), block_.end(), int16_t{0});
        if (callbacks_.block)
            callbacks_.block(block_);
        return true;
    }

    std::vector<int16_t> samples_;
    const bool loop_;
    size_t next_ = 0;
    std::array<int16_t, kDeviceBlockSamples> block_{};
    TAudioStreamCallbacks callbacks_;
    TPacedThread thread_;
};

} // namespace

TWaveFileCapture::TWaveFileCapture(std::string path, bool loop) : path_(std::move(path)), loop_(loop) {}

std::vector<TAudioDeviceInfo> TWaveFileCapture::Devices() const
{
    return {{path_, true}};
}

std::unique_ptr<AudioStream> TWaveFileCapture::Open(const std::string& name, std::string& error)
{
    // An empty name picks the one device, which is also the default.
    if (!name.empty() && name != path_) {
        error = "no capture device " + name;
        return nullptr;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = "cannot read " + path_;
        return nullptr;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TWaveData wave;
    if (!ParseWave(bytes, wave, error)) {
        error = path_ + ": " + error;
        return nullptr;
    }
    if (wave.formatTag != 1 || wave.bitsPerSample != 16 || wave.channels != 1 || wave.sampleRate != kDeviceSampleRate) {
        error = path_ + ": not 16 kHz mono 16-bit PCM";
        return nullptr;
    }
    return std::make_unique<TWaveFileCaptureStream>(std::move(wave.samples), loop_);
}

} // namespace vlk
