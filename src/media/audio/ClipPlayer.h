#pragma once
// TClipPlayer: a short sound played once on a named playback device, as the set-up tool tests a
// speaker. The device thread takes the clip block by block, then silence until the device's own
// buffer has played it out; the owner stops the stream once Finished says so.
#include "media/devices/AudioDevice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlk {

class TClipPlayer {
public:
    // Thread: owner. Locks: none.
    explicit TClipPlayer(AudioDevice& device) : device_(device) {}
    // Runs Stop.
    // Thread: owner. Locks: none.
    ~TClipPlayer();
    TClipPlayer(const TClipPlayer&) = delete;
    TClipPlayer& operator=(const TClipPlayer&) = delete;

    // Stops what plays, then opens the device (empty name: the default one) and plays the clip;
    // false with the device's reason when it refuses.
    // Thread: owner. Locks: none.
    bool Play(const std::string& deviceName, std::vector<int16_t> clip, std::string& error);
    // Thread: owner. Locks: none.
    void Stop();
    // True once the clip has been heard to its end, or the device ended by itself.
    // Thread: any. Locks: none.
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

    // The device stopped by itself. Set before Play.
    // Thread: device. Locks: none.
    std::function<void(const std::string& reason)> OnEnded;

private:
    // Thread: device. Locks: none.
    void Fill(std::span<int16_t> block);

    AudioDevice& device_;
    std::unique_ptr<AudioStream> stream_;
    std::vector<int16_t> clip_;
    size_t next_ = 0;       // the device thread's
    size_t tailBlocks_ = 0; // silent blocks still to give after the clip
    std::atomic<bool> finished_{true};
};

} // namespace vlk
