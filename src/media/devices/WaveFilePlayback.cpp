/*
 * Writes what a playback stream is given into a WAV file. Open truncates the file and writes a
 * header for no samples. Start runs Step on a paced thread every 20 milliseconds. Each Step asks
 * the block callback for one block, appends it as little-endian samples and rewrites the two size
 * fields, so the file is a complete WAV after every block.
 */
#include "media/devices/WaveFilePlayback.h"

#include "base/LittleEndian.h"
#include "media/audio/WaveFile.h"
#include "media/devices/PacedThread.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vlk {
namespace {

// These offsets, and the 36 in WriteSizes, fit the canonical 44-byte PCM header, whose RIFF size
// counts everything after the header's first 8 bytes.
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;

class TWaveFilePlaybackStream : public AudioStream {
public:
    explicit TWaveFilePlaybackStream(std::FILE* file) : file_(file) {}
    ~TWaveFilePlaybackStream() override
    {
        // The thread stops before the file closes, so no Step writes to a closed file.
        thread_.Stop();
        std::fclose(file_);
    }

    bool Start(TAudioStreamCallbacks callbacks, std::string& error) override
    {
        thread_.Stop();
        callbacks_ = std::move(callbacks);
        thread_.Start(std::chrono::milliseconds(20), [this] { return Step(); });
        return true;
    }

    void Stop() override { thread_.Stop(); }

private:
    bool Step()
    {
        // The block is zeroed first, so a missing callback, or one that leaves samples untouched,
        // gives silence.
        block_.fill(0);
        if (callbacks_.block)
            callbacks_.block(block_);
        for (size_t i = 0; i < block_.size(); ++i)
            StoreU16Le(bytes_.data() + 2 * i, static_cast<uint16_t>(block_[i]));
        if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size() || !WriteSizes()) {
            if (callbacks_.ended)
                callbacks_.ended(std::string("writing the playback file failed: ") + std::strerror(errno));
            return false;
        }
        return true;
    }

    bool WriteSizes()
    {
        dataBytes_ += static_cast<uint32_t>(bytes_.size());
        std::array<uint8_t, 4> riff{};
        std::array<uint8_t, 4> data{};
        StoreU32Le(riff.data(), 36 + dataBytes_);
        StoreU32Le(data.data(), dataBytes_);
        // After a block is appended, this seeks back to patch both sizes, returns to the end for
        // the next block and flushes; a failure at any step fails the block, and errno then holds
        // that step's error.
        return std::fseek(file_, kRiffSizeOffset, SEEK_SET) == 0 && std::fwrite(riff.data(), 1, 4, file_) == 4 &&
               std::fseek(file_, kDataSizeOffset, SEEK_SET) == 0 && std::fwrite(data.data(), 1, 4, file_) == 4 &&
               std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
    }

    std::FILE* file_;
    uint32_t dataBytes_ = 0;
    std::array<int16_t, kDeviceBlockSamples> block_{};
    std::array<uint8_t, 2 * kDeviceBlockSamples> bytes_{};
    TAudioStreamCallbacks callbacks_;
    TPacedThread thread_;
};

} // namespace

TWaveFilePlayback::TWaveFilePlayback(std::string path) : path_(std::move(path)) {}

std::vector<TAudioDeviceInfo> TWaveFilePlayback::Devices() const
{
    return {{path_, true}};
}

std::unique_ptr<AudioStream> TWaveFilePlayback::Open(const std::string& name, std::string& error)
{
    if (!name.empty() && name != path_) {
        error = "no playback device " + name;
        return nullptr;
    }
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return nullptr;
    }
    // An empty sample list gives a header whose sizes are patched as blocks arrive.
    const std::vector<uint8_t> header = MakeWave({}, kDeviceSampleRate, 1);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size() || std::fflush(file) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        std::fclose(file);
        return nullptr;
    }
    return std::make_unique<TWaveFilePlaybackStream>(file);
}

} // namespace vlk
