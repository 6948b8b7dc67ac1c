#pragma once
// TCameraPreview: a camera shown live without sending it, as the set-up tool previews the chosen
// device. It opens the camera at 320 x 240; on the camera's thread each picture is scaled into the
// newest-picture slot at the view's size, so the GUI thread only paints the newest one and a
// picture it has not painted yet is replaced, never queued.
#include "media/devices/CameraDevice.h"
#include "media/video/PictureSlot.h"
#include "media/video/VideoScaler.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vlk {

class TCameraPreview {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // Thread: GUI. Locks: none.
    explicit TCameraPreview(CameraDevice& camera) : camera_(camera) {}
    // Runs Stop.
    // Thread: GUI. Locks: none.
    ~TCameraPreview();
    TCameraPreview(const TCameraPreview&) = delete;
    TCameraPreview& operator=(const TCameraPreview&) = delete;

    // Stops the running camera, then opens the one at `index`; false with the device's reason when
    // it refuses.
    // Thread: GUI. Locks: none.
    bool Start(int index, std::string& error);
    // Returns once the camera thread no longer calls in; the slot is left empty.
    // Thread: GUI. Locks: none.
    void Stop();

    // Thread: GUI. Locks: none.
    void SetViewSize(int width, int height) { slot_.SetViewSize(width, height); }
    // Thread: GUI. Locks: none.
    const TPicture* TakeNewest() { return slot_.TakeNewest(); }
    // Thread: any. Locks: none.
    uint64_t Pictures() const { return slot_.Published(); }

    // A new picture waits in the slot. Set before Start.
    // Thread: camera. Locks: none.
    std::function<void()> OnPicture;
    // The camera stopped by itself; no picture follows. Set before Start.
    // Thread: camera. Locks: none.
    std::function<void(const std::string& reason)> OnEnded;

private:
    // Thread: camera. Locks: none.
    void Show(const TCameraFrame& frame);

    CameraDevice& camera_;
    std::unique_ptr<CameraStream> stream_;
    TVideoScaler scaler_;
    TPictureSlot slot_;
};

} // namespace vlk
