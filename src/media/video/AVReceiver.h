#pragma once
// TAVReceiver: what a panel shows of one broadcaster, without the widget. It owns the media
// downlink (TvlkRecvUDP), the audio receiver (TvlkAudioRecv) and the video cache (TVideoCache):
// chunks on channel 1 go to the cache, audio on channel 2 to the audio receiver. The video's media
// thread decodes each frame the cache releases and ShowFrame scales it to the panel's view size
// into the newest-picture slot, which the panel's widget paints on the GUI thread. For the
// member's own panel no downlink runs: as the sender's monitor (IAVMonitor), it gets the captured
// frames through ShowFrame on the camera's thread, and the own microphone feeds its analyser.
//
// While recording, every frame ShowFrame draws and the sound the panel plays (on the own panel, the
// own microphone) also go to a TVideoRecord, each with the moment the member saw or heard it, so the
// file keeps picture and sound as they were shown. The file has the picture's own size.
//
// States: idle (not Active), showing (Active: cache and audio started, downlink running unless
// it is the own panel), suspended (Active and Suspended: cache stopped, audio muted, downlink
// stopped, no picture). Start leads from idle to showing, Suspend and Resume switch between showing
// and suspended, Stop returns to idle from either.
#include "media/audio/vlkAudioRecv.h"
#include "media/record/VideoRecord.h"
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
#include <memory>
#include <mutex>
#include <string>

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
    // Where the own microphone's sound goes on the own panel: the audio receiver's analyser (the
    // meter) and, while recording, the recorder.
    // Thread: any. Locks: none.
    IPcmMonitor& Analyser() override { return ownSound_; }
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

    // Starts recording into `path` at the size of the picture shown last. False when not showing,
    // before the first picture, or when the recorder cannot open (with its text in `error`);
    // true while a recording runs already.
    // Thread: GUI. Locks: record.
    bool StartRecord(const std::string& path, std::string& error);
    // Finishes the file and returns its name; empty when nothing was recording.
    // Thread: GUI. Locks: record.
    std::string StopRecord();
    // Thread: GUI. Locks: record.
    bool Recording();
    // The recording ended by itself (a write error): the text for the member. The file stays
    // open until StopRecord.
    // Thread: the recorder's writer.
    std::function<void(const std::string& text)> OnRecordFailed;

    // Thread: GUI. Locks: cache (video's and audio's, one after the other).
    TAVCounters Counters() const;
    // Thread: GUI. Locks: none.
    TvlkAudioRecv& AudioRecv() { return audio_; }
    TVideoCache& VideoCache() { return cache_; }

private:
    // Sound for the recorder, stamped with when the member hears it: the received sound after the
    // playout's buffering, the own microphone's chunk over the time it was captured. The own one
    // also feeds the meter.
    class TRecordedSound : public IPcmMonitor {
    public:
        TRecordedSound(TAVReceiver& owner, bool own) : owner_(owner), own_(own) {}
        void Feed(std::span<const int16_t> pcm) override;

    private:
        TAVReceiver& owner_;
        bool own_;
    };

    void StartDownlink();
    // Scales the frame into the slot; false when another thread is drawing or it cannot be scaled.
    // Thread: media or camera. Locks: drawing.
    bool Draw(const uint8_t* frame, const TVideoHeader& header);
    // Waits out a drawing in progress and forgets the picture.
    void ClearPicture();

    TAudioPlayout& playout_;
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
    // The size of the last frame shown: the recording's.
    std::atomic<int> frameWidth_{0};
    std::atomic<int> frameHeight_{0};
    std::mutex record_; // the recorder's presence; its own calls are thread-safe
    std::unique_ptr<TVideoRecord> recorder_;
    TRecordedSound receivedSound_{*this, false};
    TRecordedSound ownSound_{*this, true};
    // Last: it goes first, so no receive thread calls into the others while they go.
    TvlkRecvUDP downlink_;
};

} // namespace vlk
