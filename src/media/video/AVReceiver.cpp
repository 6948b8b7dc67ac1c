/*
 * Ties one panel's downlink, video cache, audio receiver and picture slot together. Start, Stop,
 * Suspend and Resume move between the states the header lists. Decoded frames reach ShowFrame from
 * the cache's OnFrame, or from the camera on the own panel. Draw scales each frame into the slot
 * under the drawing lock, and the panel paints from that slot. Frames and sound also go to the
 * recorder while one is set. The record lock guards only the recorder's presence, so callers on
 * the media threads check it under that lock, and opening and closing happen outside it.
 */
#include "media/video/AVReceiver.h"

#include "base/Clock.h"
#include "media/transport/MediaPacket.h"
#include "media/video/VideoHeader.h"

namespace vlk {

namespace {

// A null pointer gives all zeros, which is what the panel shows for a channel the downlink reports
// no counters for.
TChannelFigures Figures(const TChannelCounters* c)
{
    if (!c)
        return {};
    return {c->Received.load(std::memory_order_relaxed), c->Duplicates.load(std::memory_order_relaxed),
            c->Gaps.load(std::memory_order_relaxed),     c->ResendRequests.load(std::memory_order_relaxed),
            c->Repaired.load(std::memory_order_relaxed), c->GivenUp.load(std::memory_order_relaxed)};
}

} // namespace

// The audio receiver is built on the same playout that TRecordedSound asks for its output delay.
// The received-sound monitor is attached at once, so the sound played on this panel can reach the
// recorder.
TAVReceiver::TAVReceiver(TAudioPlayout& audio, TReleaseThread& video) : playout_(audio), audio_(audio), cache_(video)
{
    audio_.AddMonitor(receivedSound_);
    cache_.OnFrame = [this](const uint8_t* frame, size_t size) { ShowFrame(frame, size); };
    downlink_.OnAVPack = [this](TvlkRecvUDP&, uint8_t channel, const uint8_t* pack, size_t size) {
        OnAVPack(channel, pack, size);
    };
}

TAVReceiver::~TAVReceiver()
{
    Stop();
}

// The plain fields are written before active_ is released, so a thread that sees Active also sees
// them. The cache and the audio receiver start before the downlink, because a packet that arrives
// earlier is refused by a stopped cache.
void TAVReceiver::Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort,
                        int32_t mediaValue)
{
    broadcasterId_ = broadcasterId;
    isSelf_ = isSelf;
    serverAddress_ = serverAddress;
    serverPort_ = serverPort;
    mediaValue_ = mediaValue;
    suspended_.store(false, std::memory_order_release);
    active_.store(true, std::memory_order_release);
    cache_.Start();
    audio_.Start(isSelf);
    StartDownlink();
}

void TAVReceiver::StartDownlink()
{
    if (!isSelf_ && !downlink_.Active())
        downlink_.Start(broadcasterId_, false, serverAddress_, serverPort_, true, true, mediaValue_);
}

// The recording is finished first, while the stream still runs. Active is cleared before the cache
// stops, so a frame already on its way is dropped in ShowFrame or Draw. ClearPicture then waits
// out a draw in progress. The zeroed frame size makes StartRecord refuse until a new picture
// arrives.
void TAVReceiver::Stop()
{
    StopRecord();
    broadcasterId_ = 0;
    serverAddress_ = 0;
    serverPort_ = 0;
    active_.store(false, std::memory_order_release);
    suspended_.store(false, std::memory_order_release);
    downlink_.Stop();
    cache_.Stop();
    ClearPicture();
    frameWidth_.store(0, std::memory_order_relaxed);
    frameHeight_.store(0, std::memory_order_relaxed);
    audio_.Stop();
}

// The suspended flag goes up first, so that frames already released are dropped before the cache
// and the downlink stop.
void TAVReceiver::Suspend()
{
    if (!Active() || Suspended())
        return;
    suspended_.store(true, std::memory_order_release);
    cache_.Stop();
    ClearPicture();
    audio_.MuteAudio();
    downlink_.Stop();
}

// The flag is cleared last. Frames that ShowFrame gets while the restart is still under way are
// dropped.
void TAVReceiver::Resume()
{
    if (!Active() || !Suspended())
        return;
    cache_.Start();
    audio_.UnmuteAudio();
    StartDownlink();
    suspended_.store(false, std::memory_order_release);
}

void TAVReceiver::MuteAudio()
{
    audio_.MuteAudio();
}

void TAVReceiver::UnmuteAudio()
{
    audio_.UnmuteAudio();
}

void TAVReceiver::ClearPicture()
{
    std::lock_guard lock(drawing_);
    slot_.Clear();
}

void TAVReceiver::ShowFrame(const uint8_t* frame, size_t size)
{
    if (!frame || size < video::kHeaderSize || !Active() || Suspended())
        return;
    const TVideoHeader header = ReadVideoHeader(frame);
    if (header.bitCount != video::kBitCount || header.width <= 0 || header.height <= 0)
        return;
    // Three bytes a pixel with no row padding. For 320 x 240 the frame must carry 230,400 bytes
    // after the header. The size check comes first, so the subtraction cannot wrap.
    const size_t pictureBytes = static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * 3;
    if (pictureBytes > video::kMaxPictureBytes || size - video::kHeaderSize < pictureBytes)
        return;
    // Taken before drawing, so the recorder stamps the frame with the moment it was shown.
    const uint32_t shownAt = GetTickCount();
    frameWidth_.store(header.width, std::memory_order_relaxed);
    frameHeight_.store(header.height, std::memory_order_relaxed);
    if (Draw(frame, header) && OnPicture)
        OnPicture();
    // After the picture is out: the recorder's copy never delays it.
    std::lock_guard lock(record_);
    if (recorder_)
        recorder_->AddFrame(frame, size, shownAt);
}

bool TAVReceiver::Draw(const uint8_t* frame, const TVideoHeader& header)
{
    // Try-lock means a frame that finds the lock held is dropped, never waited for. Checking again
    // under the lock matters: Stop and Suspend raise their flags before ClearPicture takes the
    // lock, so a draw that gets the lock after the clear does not publish a picture again.
    std::unique_lock lock(drawing_, std::try_to_lock);
    if (!lock || !Active() || Suspended())
        return false;
    TPicture* picture = slot_.BeginWrite();
    if (!picture || !scaler_.Scale(frame + video::kHeaderSize, header.width, header.height, picture->pixels.data(),
                                   picture->width, picture->height))
        return false;
    slot_.Publish();
    return true;
}

void TAVReceiver::OnAVPack(uint8_t channel, const uint8_t* pack, size_t size) noexcept
{
    if (channel == media::kVideoChannel) {
        // The picture waits for the sound captured with it once there is sound to wait for.
        cache_.SetHoldBack(audio_.SoundBehindPictureMs());
        cache_.Add(pack, size);
    } else if (channel == media::kAudioChannel)
        audio_.AddPacket(pack, size);
}

bool TAVReceiver::StartRecord(const std::string& path, std::string& error)
{
    std::lock_guard lock(record_);
    if (recorder_)
        return true;
    const int width = frameWidth_.load(std::memory_order_relaxed);
    const int height = frameHeight_.load(std::memory_order_relaxed);
    if (!Active() || Suspended() || width <= 0 || height <= 0)
        return false;
    // The recorder is opened fully before it is stored. The media threads that check recorder_
    // under the same lock therefore never see one that is half open.
    auto recorder = std::make_unique<TVideoRecord>();
    recorder->OnStopped = [this](const std::string& text) {
        if (OnRecordFailed)
            OnRecordFailed(text);
    };
    if (!recorder->Open(path, width, height, error))
        return false;
    recorder_ = std::move(recorder);
    return true;
}

std::string TAVReceiver::StopRecord()
{
    std::unique_ptr<TVideoRecord> recorder;
    {
        std::lock_guard lock(record_);
        // Moving it out under the lock stops any further AddFrame or AddAudio before the file is
        // closed.
        recorder = std::move(recorder_);
    }
    if (!recorder)
        return {};
    // Outside the lock: finishing the file waits for the writer, and the media threads go on.
    std::string file = recorder->FileName();
    recorder->Close();
    return file;
}

bool TAVReceiver::Recording()
{
    std::lock_guard lock(record_);
    return recorder_ != nullptr;
}

void TAVReceiver::TRecordedSound::Feed(std::span<const int16_t> pcm)
{
    // For the own microphone, the stamp is moved back by the chunk's length, so it marks the start
    // of capture. A chunk of kSampleRate / 10 samples moves it back 100 ms. For received sound,
    // the playout's output delay is added, so the stamp marks when the member hears it.
    uint32_t tick = GetTickCount();
    if (own_) {
        owner_.audio_.Analyser().Feed(pcm);
        tick -= static_cast<uint32_t>(pcm.size() * 1000 / TVideoRecord::kSampleRate);
    } else {
        tick += owner_.playout_.OutputDelayMs();
    }
    std::lock_guard lock(owner_.record_);
    if (owner_.recorder_)
        owner_.recorder_->AddAudio(pcm.data(), pcm.size(), tick);
}

TAVCounters TAVReceiver::Counters() const
{
    TAVCounters out;
    out.videoChannel = Figures(downlink_.Counters(media::kVideoChannel));
    out.audioChannel = Figures(downlink_.Counters(media::kAudioChannel));
    out.video = cache_.Counters();
    out.audio = audio_.Counters();
    out.pictures = slot_.Published();
    out.picturesReplaced = slot_.Replaced();
    out.videoCacheMs = cache_.MaxCacheTick();
    out.audioCacheMs = audio_.MaxCacheTick();
    return out;
}

} // namespace vlk
