/*
 * Shows a camera locally. Start replaces any running stream, and each frame the stream delivers is
 * scaled into the slot on the camera's thread. Stop ends the stream and empties the slot.
 */
#include "media/video/CameraPreview.h"

namespace vlk {

TCameraPreview::~TCameraPreview()
{
    Stop();
}

bool TCameraPreview::Start(int index, std::string& error)
{
    Stop();
    auto stream = camera_.Open(index, kWidth, kHeight, error);
    if (!stream)
        return false;
    TCameraCallbacks callbacks;
    callbacks.frame = [this](const TCameraFrame& frame) { Show(frame); };
    callbacks.ended = [this](const std::string& reason) {
        if (OnEnded)
            OnEnded(reason);
    };
    // If the stream fails to start it is destroyed on return, and stream_ stays empty after the
    // Stop above.
    if (!stream->Start(std::move(callbacks), error))
        return false;
    stream_ = std::move(stream);
    return true;
}

void TCameraPreview::Stop()
{
    if (stream_) {
        stream_->Stop();
        stream_.reset();
    }
    slot_.Clear();
}

void TCameraPreview::Show(const TCameraFrame& frame)
{
    TPicture* picture = slot_.BeginWrite();
    // BeginWrite gives nullptr while the view has no size, and then the frame is skipped.
    if (!picture || !scaler_.Scale(frame.bottom, frame.step, frame.width, frame.height, picture->pixels.data(),
                                   picture->width, picture->height))
        return;
    slot_.Publish();
    if (OnPicture)
        OnPicture();
}

} // namespace vlk
