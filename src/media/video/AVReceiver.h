#pragma once
// TAVReceiver: what a panel shows of one broadcaster, without the widget. It owns the media
// downlink (TvlkRecvUDP), the audio receiver (TvlkAudioRecv) and the video cache (TVideoCache):
// chunks on channel 1 go to the cache, audio on channel 2 to the audio receiver. The video's media
// thread decodes each frame the cache releases and ShowFrame scales it to the panel's view size
// into the newest-picture slot, which the panel's widget paints on the GUI thread. For the
// member's own panel no downlink runs: as the sender's monitor (IAVMonitor), it gets the captured
// frames through ShowFrame on the camera's thread, and the own microphone feeds its analyser.
//
// States: idle (not Active), showing (Active: cache and audio started, downlink running unless
// it is the own panel), suspended (Active and Suspended: cache stopped, audio muted, downlink
// stopped, no picture). Start leads from idle to showing, Suspend and Resume switch between showing
// and suspended, Stop returns to idle from either.
#include "media/audio/vlkAudioRecv.h"
#include "media/transport/ReleaseThread.h"
#include "media/transport/vlkRecvUDP.h"
#include "media/video/AVMonitor.h"
#include "media/video/PictureSlot.h"
#include "media/video/VideoCache.h"
#include "media/video/VideoScaler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vlk {

// A downlink channel's counters at one moment (zero while the downlink is stopped).
struct TChannelFigures {
    uint64_t received = 0;
    uint64_t duplicates = 0;
    uint64_t gaps = 0;
    uint64_t resendRequests = 0;
    uint64_t repaired = 0;
    uint64_t givenUp = 0;
};

// The figures a panel shows.
struct TAVCounters {
    TChannelFigures videoChannel;
    TChannelFigures audioChannel;
    TVideoCacheCounters video;
    TAudioRecvCounters audio;
    uint64_t pictures = 0;         // pictures put into the slot
    uint64_t picturesReplaced = 0; // of which replaced before the GUI painted them
    // The fixed delays behind the sender's time at which the caches release (before the video's
    // hold-back and any lateness).
    uint32_t videoCacheMs = 0;
    uint32_t audioCacheMs = 0;
};

class TAVReceiver : public IAVMonitor {
public:
    // audio: the audio's media thread and playback; video: the video's media thread. Both outlive
    // the receiver.
    // Thread: GUI. Locks: none.
    TAVReceiver(TAudioPlayout& audio, TReleaseThread& video);
    // Thread: GUI. Locks: as Stop.
    ~TAVReceiver() override;
    TAVReceiver(const TAVReceiver&) = delete;
    TAVReceiver& operator=(const TAVReceiver&) = delete;

    // Keeps the arguments, starts the video cache and the audio receiver and, unless isSelf or a
    // downlink already runs, the downlink for the broadcaster's video and audio.
    // Thread: GUI. Locks: release (both), cache, receive, the downlink's.
    void Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort, int32_t mediaValue);
    // Forgets the arguments, stops the cache, the picture, the downlink and the audio receiver.
    // Thread: GUI. Locks: drawing, release (both), cache, receive, the downlink's.
    void Stop();
    // Stops the cache and the picture, mutes the audio and stops the downlink; Active stays on.
    // Nothing unless showing.
    // Thread: GUI. Locks: drawing, release, cache, the downlink's.
    void Suspend();
    // Starts the cache again, unmutes the audio and starts the downlink again unless isSelf.
    // Nothing unless suspended.
    // Thread: GUI. Locks: release, cache, the downlink's.
    void Resume();
    // Thread: GUI. Locks: none.
    void MuteAudio();
    void UnmuteAudio();

    // Thread: any. Locks: none.
    bool Active() const { return active_.load(std::memory_order_acquire); }
    bool Suspended() const { return suspended_.load(std::memory_order_acquire); }
    // The arguments of the last Start (0 and false once stopped).
    // Thread: GUI. Locks: none.
    uint32_t BroadcasterId() const { return broadcasterId_; }
    bool IsSelf() const { return isSelf_; }

    // Scales a frame (video header, bottom-up BGR24 picture of the header's size) into the slot
    // at the view size and raises OnPicture; ignored unless showing, when it is malformed, while the
    // view has no size, or while another thread is drawing (a frame is dropped, never waited for).
    // Thread: media (received frames) or camera (the own panel). Locks: drawing.
    void ShowFrame(const uint8_t* frame, size_t size) override;
    // The broadcaster's sound as the panel's meter sees it: the audio receiver's analyser, which
    // the own microphone feeds for the own panel.
    // Thread: any. Locks: none.
    IPcmMonitor& Analyser() override { return audio_.Analyser(); }
    // A payload of the downlink: channel 1 to the video cache, 2 to the audio receiver, others
    // ignored. Never throws.
    // Thread: receive. Locks: cache or receive, release wake.
    void OnAVPack(uint8_t channel, const uint8_t* pack, size_t size) noexcept;

    // The size pictures are scaled to: the widget's.
    // Thread: GUI. Locks: none.
    void SetViewSize(int width, int height) { slot_.SetViewSize(width, height); }
    // Thread: GUI (reader). Locks: none.
    const TPictureSlot& Picture() const { return slot_; }
    // The newest picture to paint, nullptr for none (idle, suspended, or none decoded yet).
    // Thread: GUI. Locks: none.
    const TPicture* TakeNewest() { return slot_.TakeNewest(); }
    // After each new picture; the widget posts one repaint for any number of them.
    // Thread: media or camera.
    std::function<void()> OnPicture;

    // Thread: GUI. Locks: cache (video's and audio's, one after the other).
    TAVCounters Counters() const;
    // Thread: GUI. Locks: none.
    TvlkAudioRecv& AudioRecv() { return audio_; }
    TVideoCache& VideoCache() { return cache_; }

private:
    void StartDownlink();
    // Waits out a drawing in progress and forgets the picture.
    void ClearPicture();

    TvlkAudioRecv audio_;
    TVideoCache cache_;
    TPictureSlot slot_;
    std::mutex drawing_; // the scaler and the slot's writing side
    TVideoScaler scaler_;
    std::atomic<bool> active_{false};
    std::atomic<bool> suspended_{false};
    uint32_t broadcasterId_ = 0;
    bool isSelf_ = false;
    uint32_t serverAddress_ = 0;
    uint16_t serverPort_ = 0;
    int32_t mediaValue_ = 0;
    // Last: it goes first, so no receive thread calls into the others while they go.
    TvlkRecvUDP downlink_;
};

} // namespace vlk
