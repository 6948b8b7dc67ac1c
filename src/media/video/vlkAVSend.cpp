/*
 * Counts nested starts and stops of the uplink, microphone and camera senders. It forwards what
 * the senders raise, each gated by its switch as read at the moment of the call: chunks and audio
 * packets to the uplink, captured frames to the registered monitors. One mutex guards the monitor
 * list for both registration and preview.
 */
#include "media/video/vlkAVSend.h"

#include "media/transport/MediaPacket.h"

#include <algorithm>

namespace vlk {

TvlkAVSend::TvlkAVSend(AudioDevice& microphone, CameraDevice& camera) : audio_(microphone), video_(camera)
{
    // The callbacks capture this, so the object must stay where it was built. Copying is deleted.
    audio_.OnAudioPack = [this](const uint8_t* packet, size_t size) { OnAudioPack(packet, size); };
    video_.OnVideoPack = [this](const uint8_t* chunk, size_t size) { OnVideoPack(chunk, size); };
    video_.OnPreview = [this](const uint8_t* frame, size_t size) { OnPreview(frame, size); };
}

TvlkAVSend::~TvlkAVSend()
{
    StopAll();
}

void TvlkAVSend::Start(uint32_t streamId, uint32_t serverAddress, uint16_t serverPort, int deviceIndex,
                       int32_t mediaValue)
{
    if (++startCount_ != 1)
        return;
    // The uplink starts before the senders, because their threads send through it from their first
    // packet.
    uplink_.Start(streamId, serverAddress, serverPort, mediaValue);
    audio_.Start();
    video_.Start(deviceIndex);
    active_ = true;
}

void TvlkAVSend::Stop()
{
    // A Stop without a matching Start does nothing, so the count never goes below 0.
    if (startCount_ == 0)
        return;
    if (--startCount_ == 0)
        StopParts();
}

void TvlkAVSend::StopAll()
{
    if (startCount_ == 0)
        return;
    startCount_ = 0;
    StopParts();
}

void TvlkAVSend::StopParts()
{
    active_ = false;
    // The audio and camera senders stop before the uplink that their threads send through.
    audio_.Stop();
    video_.Stop();
    uplink_.Stop();
}

void TvlkAVSend::SetAudio(bool on)
{
    audioOn_.store(on, std::memory_order_relaxed);
    audio_.SetAudioCapture(on);
}

void TvlkAVSend::AddMonitor(IAVMonitor* monitor)
{
    {
        std::lock_guard lock(monitorLock_);
        if (std::find(monitors_.begin(), monitors_.end(), monitor) != monitors_.end())
            return;
        monitors_.push_back(monitor);
    }
    // Done outside the monitor lock. A monitor already in the list returns above, so its analyser
    // is never added twice.
    audio_.AddMonitor(&monitor->Analyser());
}

void TvlkAVSend::RemoveMonitor(IAVMonitor* monitor)
{
    {
        std::lock_guard lock(monitorLock_);
        const auto it = std::find(monitors_.begin(), monitors_.end(), monitor);
        if (it == monitors_.end())
            return;
        monitors_.erase(it);
    }
    audio_.RemoveMonitor(&monitor->Analyser());
}

void TvlkAVSend::OnVideoPack(const uint8_t* chunk, size_t size)
{
    if (VideoEnabled())
        uplink_.SendPack(media::kVideoChannel, chunk, size);
}

void TvlkAVSend::OnAudioPack(const uint8_t* packet, size_t size)
{
    if (AudioOn())
        uplink_.SendPack(media::kAudioChannel, packet, size);
}

void TvlkAVSend::OnPreview(const uint8_t* frame, size_t size)
{
    if (!VideoEnabled())
        return;
    // The lock is held through every ShowFrame, so a panel must not add or remove monitors from
    // inside that call: the mutex is not recursive.
    std::lock_guard lock(monitorLock_);
    for (IAVMonitor* monitor : monitors_)
        monitor->ShowFrame(frame, size);
}

} // namespace vlk
