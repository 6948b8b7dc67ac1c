#pragma once
// TvlkAVSend: everything the room sends of the member, one per room window: the uplink, the
// microphone and the camera. The room starts it for every mic the member holds and stops it once
// for each; only the first Start and the last Stop act. Chunks go out on the video channel while
// the video switch is on, audio packets on the audio channel while the audio switch is on, and
// captured frames go to the own panels (the monitors) while the video switch is on.
#include "media/audio/vlkAudioSend.h"
#include "media/devices/AudioDevice.h"
#include "media/devices/CameraDevice.h"
#include "media/transport/vlkSendUDP.h"
#include "media/video/AVMonitor.h"
#include "media/video/vlkVideoSend.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vlk {

class TvlkAVSend {
public:
    // Audio and video switches on.
    // Thread: GUI. Locks: none.
    TvlkAVSend(AudioDevice& microphone, CameraDevice& camera);
    // Runs StopAll.
    // Thread: GUI. Locks: client, ring, codec.
    ~TvlkAVSend();
    TvlkAVSend(const TvlkAVSend&) = delete;
    TvlkAVSend& operator=(const TvlkAVSend&) = delete;

    // Counts the start; the first starts the uplink, the microphone's sending and the camera at
    // the device index (negative: no camera).
    // Thread: GUI. Locks: client, ring, codec.
    void Start(uint32_t streamId, uint32_t serverAddress, uint16_t serverPort, int deviceIndex, int32_t mediaValue);
    // Counts a stop; the one that brings the count to 0 stops audio, video and the uplink. At 0 it
    // does nothing.
    // Thread: GUI. Locks: client, ring, codec.
    void Stop();
    // Stops whatever the count.
    // Thread: GUI. Locks: client, ring, codec.
    void StopAll();
    // Thread: GUI. Locks: none.
    bool Active() const { return active_; }
    // Thread: GUI. Locks: none.
    int StartCount() const { return startCount_; }

    // The audio switch: whether audio packets are sent, and the microphone opened or closed.
    // Thread: GUI. Locks: ring, codec.
    void SetAudio(bool on);
    // Thread: GUI. Locks: none.
    bool AudioOn() const { return audioOn_.load(std::memory_order_relaxed); }
    // The video switch: whether chunks are sent and the own panels shown the camera.
    // Thread: GUI. Locks: none.
    void SetVideoEnabled(bool on) { videoEnabled_.store(on, std::memory_order_relaxed); }
    // Thread: any. Locks: none.
    bool VideoEnabled() const { return videoEnabled_.load(std::memory_order_relaxed); }
    // The camera's mode, from the next Start.
    // Thread: GUI. Locks: none.
    void SetVideoMode(TVideoDispMode mode) { video_.SetVideoMode(mode); }
    // Thread: GUI. Locks: none.
    TVideoDispMode VideoMode() const { return video_.VideoMode(); }

    // Adds the panel once, and its analyser to the microphone's monitors.
    // Thread: GUI. Locks: monitors.
    void AddMonitor(IAVMonitor* monitor);
    // Undoes AddMonitor; returns once neither the panel nor its analyser is called any more.
    // Thread: GUI. Locks: monitors.
    void RemoveMonitor(IAVMonitor* monitor);

    // The parts, for the settings they hold (devices, rates, errors).
    // Thread: GUI. Locks: none.
    TvlkSendUDP& Uplink() { return uplink_; }
    TvlkAudioSend& AudioSend() { return audio_; }
    TvlkVideoSend& VideoSend() { return video_; }

private:
    // Thread: camera. Locks: client.
    void OnVideoPack(const uint8_t* chunk, size_t size);
    // Thread: audio. Locks: client.
    void OnAudioPack(const uint8_t* packet, size_t size);
    // Thread: camera. Locks: monitors.
    void OnPreview(const uint8_t* frame, size_t size);
    // Thread: GUI. Locks: client, ring, codec.
    void StopParts();

    int startCount_ = 0;
    bool active_ = false;
    std::atomic<bool> audioOn_{true};
    std::atomic<bool> videoEnabled_{true};
    // Held while a frame is shown, so that a panel taken away is no longer called.
    std::mutex monitorLock_;
    std::vector<IAVMonitor*> monitors_;
    // After the uplink, so that the senders, whose threads send through it, go first.
    TvlkSendUDP uplink_;
    TvlkAudioSend audio_;
    TvlkVideoSend video_;
};

} // namespace vlk
