#pragma once
// The cameras, through libv4l2, which converts whatever the camera sends (YUYV, MJPEG) into
// blue-green-red pictures. The devices are the /dev/video* nodes that capture video (not the
// metadata or output nodes a camera driver adds beside them), named by their driver, in node order.
// A camera is opened at exactly the size asked for or refused; its pictures come top-down in the
// driver's buffers and are handed on in place. A camera that gives no picture for a second is
// restarted once; when it stays silent after the restart, or goes away, the stream ends.
#include "media/devices/CameraDevice.h"

namespace vlk {

class TV4l2Camera : public CameraDevice {
public:
    // Empty when there is no camera.
    // Thread: any. Locks: none.
    std::vector<TCameraInfo> Devices() const override;
    // Thread: owner. Locks: none.
    std::unique_ptr<CameraStream> Open(int index, int width, int height, std::string& error) override;
};

} // namespace vlk
