#pragma once
// The sound devices under the media threads. A back end serves one direction: it lists its devices
// and opens one as a stream of 16 kHz mono 16-bit PCM in 20 ms blocks, converting from the card's
// own rate and channels where it has to. The device's own thread hands every block to the stream's
// callback, so capture and playback never wait on the GUI thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vlk {

constexpr uint32_t kDeviceSampleRate = 16000;
constexpr size_t kDeviceBlockSamples = kDeviceSampleRate / 50; // 20 ms

enum class TAudioDirection { Capture, Playback };

struct TAudioDeviceInfo {
    std::string name;
    bool isDefault = false;
};

struct TAudioStreamCallbacks {
    // Capture: the block holds the sound just captured. Playback: the block starts silent and the
    // callee fills it with the next 20 ms to play.
    std::function<void(std::span<int16_t> block)> block;
    // The device stopped by itself (gone, its file ended, a device error); no block follows.
    // Both run on the device thread and must not call Stop, which waits for that thread.
    std::function<void(const std::string& reason)> ended;
};

class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Starts the device thread that calls the callbacks; false with a reason when the device refuses.
    // Thread: owner. Locks: none.
    virtual bool Start(TAudioStreamCallbacks callbacks, std::string& error) = 0;
    // Returns once no callback runs any more; harmless when never started or already ended.
    // Thread: owner. Locks: none.
    virtual void Stop() = 0;
    // How long a block the device took stays in the device's own buffer before it is heard
    // (playback), beyond the block itself; 0 for a device that plays what it takes at once.
    // Thread: any. Locks: none.
    virtual uint32_t LatencyMs() const { return 0; }
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Thread: any. Locks: none.
    virtual std::vector<TAudioDeviceInfo> Devices() const = 0;
    // Opens the named device, or the default one for an empty name; nullptr with a reason when the
    // device is missing or refuses the format.
    // Thread: owner. Locks: none.
    virtual std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) = 0;
};

} // namespace vlk
