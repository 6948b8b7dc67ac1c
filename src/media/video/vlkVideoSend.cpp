/*
 * Builds the encoder, splitter and capture object on Start and frees them on Stop. Camera frames
 * go through OnFrame to the preview, then Encode, then SendEncodedFrame. An atomic flag gates this
 * path: it is set just before capture starts and cleared first on Stop.
 */
#include "media/video/vlkVideoSend.h"

#include "base/LittleEndian.h"

namespace vlk {

TvlkVideoSend::TvlkVideoSend(CameraDevice& camera) : camera_(camera) {}

TvlkVideoSend::~TvlkVideoSend()
{
    Stop();
}

void TvlkVideoSend::Start(int deviceIndex)
{
    Stop();
    encoder_ = std::make_unique<TVideoCompress>();
    encoder_->SetFrameRate(compressFrameRate_);
    encoder_->SetPacingRate(compressFrameRate_);
    encoder_->SetMode(videoMode_);
    encoder_->StartEncoder();
    splitter_ = std::make_unique<TVideoSplitPackage>();
    capture_ = std::make_unique<TVideoCaptureForm>(camera_);
    capture_->SetVideoMode(videoMode_);
    capture_->SetFrameRate(captureFrameRate_);
    capture_->SetDeviceIndex(deviceIndex);
    capture_->OnFrame = [this](const uint8_t* frame, size_t size) { OnFrame(frame, size); };
    // Set before capture starts, so the first frame is admitted. The release store pairs with the
    // acquire in OnFrame, so the camera thread sees the finished parts.
    active_.store(true, std::memory_order_release);
    capture_->StartCapture();
}

void TvlkVideoSend::Stop()
{
    active_.store(false, std::memory_order_release);
    if (capture_)
        capture_->StopCapture();
    // The capture goes first, before the splitter and encoder that it feeds on the camera thread.
    capture_.reset();
    splitter_.reset();
    if (encoder_)
        encoder_->StopEncoder();
    encoder_.reset();
}

bool TvlkVideoSend::Capturing() const
{
    return capture_ && capture_->Capturing();
}

void TvlkVideoSend::OnFrame(const uint8_t* frame, size_t size)
{
    if (!active_.load(std::memory_order_acquire))
        return;
    if (OnPreview)
        OnPreview(frame, size);
    std::span<const uint8_t> encoded;
    // Only a zero result sends; any other result leaves the frame unsent.
    if (encoder_->Encode(frame, size, encoded) == 0)
        SendEncodedFrame(encoded);
}

void TvlkVideoSend::SendEncodedFrame(std::span<const uint8_t> encoded)
{
    if (!splitter_)
        return;
    for (size_t i = 0;; ++i) {
        const auto chunk = splitter_->Split(encoded.data(), encoded.size(), i);
        if (!chunk)
            return;
        // Written after Split copied the header, so each chunk carries its own tick. The next
        // Split reuses this buffer, so OnVideoPack must be finished with it when it returns.
        StoreU32Le(chunk->data + video::kStampOffset, tick_.GetTick());
        if (OnVideoPack)
            OnVideoPack(chunk->data, chunk->size);
        if (!chunk->more)
            return;
    }
}

} // namespace vlk
