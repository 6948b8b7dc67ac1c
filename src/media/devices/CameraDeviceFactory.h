#pragma once
// Picks the camera back end. VLKCHAT_CAMERA=test chooses the moving test pattern, so the client and
// its tests run the same pictures everywhere; otherwise the cameras serve through V4L2, and a
// machine without a camera gets the test pattern too, so that video is seen moving anyway.
#include "media/devices/CameraDevice.h"

namespace vlk {

// Thread: owner. Locks: none.
std::unique_ptr<CameraDevice> MakeCameraDevice();

} // namespace vlk
