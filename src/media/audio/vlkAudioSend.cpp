#include "media/audio/vlkAudioSend.h"

#include "base/LittleEndian.h"

#include <algorithm>

namespace vlk {

TvlkAudioSend::TvlkAudioSend(AudioDevice& device) : sender_(device)
{
    sender_.SetChunksPerSecond(TAudioSender::kDefaultChunksPerSecond);
    sender_.SetFormat(kFormatText);
    sender_.OnAudioOut = [this](const uint8_t* packet, size_t size) { OnAudioOut(packet, size); };
}

int TvlkAudioSend::Start()
{
    const int result = sender_.StartCapture();
    active_.store(true, std::memory_order_relaxed);
    return result;
}

void TvlkAudioSend::Stop()
{
    active_.store(false, std::memory_order_relaxed);
    sender_.StopCapture();
}

void TvlkAudioSend::SetAudioCapture(bool on)
{
    audioCapture_ = on;
    if (on)
        sender_.StartCapture();
    else
        sender_.StopCapture();
}

void TvlkAudioSend::OnAudioOut(const uint8_t* packet, size_t size)
{
    if (!active_.load(std::memory_order_relaxed))
        return;
    // At most kMaxPacketSize, which the sender's chunk rates guarantee.
    std::copy_n(packet, size, packet_.begin());
    // The sender stamped the chunk with its capture time; this component's tick keeps the stamps
    // of the member strictly increasing.
    StoreU32Le(packet_.data() + 8, tick_.GetTick(LoadU32Le(packet + 8)));
    if (OnAudioPack)
        OnAudioPack(packet_.data(), size);
}

} // namespace vlk
