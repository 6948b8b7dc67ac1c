#include "media/audio/ClipPlayer.h"

#include <algorithm>

namespace vlk {

TClipPlayer::~TClipPlayer()
{
    Stop();
}

bool TClipPlayer::Play(const std::string& deviceName, std::vector<int16_t> clip, std::string& error)
{
    // Stopping first means the old stream's thread no longer calls Fill when clip_ and next_ are
    // replaced below.
    Stop();
    auto stream = device_.Open(deviceName, error);
    if (!stream)
        return false;
    clip_ = std::move(clip);
    next_ = 0;
    // The device's buffer plays out in its latency; one more block for the one in progress.
    tailBlocks_ = (stream->LatencyMs() + 19) / 20 + 1;
    finished_.store(false, std::memory_order_release);
    TAudioStreamCallbacks callbacks;
    callbacks.block = [this](std::span<int16_t> block) { Fill(block); };
    callbacks.ended = [this](const std::string& reason) {
        finished_.store(true, std::memory_order_release);
        if (OnEnded)
            OnEnded(reason);
    };
    if (!stream->Start(std::move(callbacks), error)) {
        // On failure the local stream is dropped, and stream_ stays empty from the Stop above.
        finished_.store(true, std::memory_order_release);
        return false;
    }
    stream_ = std::move(stream);
    return true;
}

void TClipPlayer::Stop()
{
    if (stream_) {
        stream_->Stop();
        stream_.reset();
    }
    finished_.store(true, std::memory_order_release);
}

void TClipPlayer::Fill(std::span<int16_t> block)
{
    // Once the clip is used up, count is 0 and nothing is copied.
    const size_t count = std::min(block.size(), clip_.size() - next_);
    std::copy_n(clip_.begin() + static_cast<ptrdiff_t>(next_), count, block.begin());
    next_ += count;
    if (count == block.size())
        return;
    // Each block that is not wholly clip counts down one tail block. When none are left, every
    // further call marks the clip finished.
    if (tailBlocks_ == 0)
        finished_.store(true, std::memory_order_release);
    else
        --tailBlocks_;
}

} // namespace vlk
