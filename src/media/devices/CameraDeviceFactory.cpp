/*
 * Chooses the camera back end. It takes the test pattern when VLKCHAT_CAMERA is "test" or when
 * V4L2 lists no device; otherwise it returns the V4L2 back end that was already probed. Each call
 * logs its case only when the case differs from the previous call's.
 */
#include "media/devices/CameraDeviceFactory.h"

#include "base/DebugLog.h"
#include "media/devices/TestPatternCamera.h"
#include "media/devices/V4l2Camera.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace vlk {
namespace {

enum class TChoice { None, Asked, NoCamera, Cameras };

// The choice is logged when it changes, not at every sender start.
void LogChoice(TChoice choice)
{
    static std::atomic<TChoice> last{TChoice::None};
    // The exchange stores the new choice and reads the old one in a single atomic step.
    if (last.exchange(choice) == choice)
        return;
    switch (choice) {
    case TChoice::Asked: DebugLog().info("camera: the test pattern, as VLKCHAT_CAMERA asks"); break;
    case TChoice::NoCamera: DebugLog().info("camera: no camera found, showing the test pattern"); break;
    case TChoice::Cameras: DebugLog().info("camera: V4L2"); break;
    case TChoice::None: break;
    }
}

} // namespace

std::unique_ptr<CameraDevice> MakeCameraDevice()
{
    const char* wanted = std::getenv("VLKCHAT_CAMERA");
    if (wanted && std::string_view(wanted) == "test") {
        LogChoice(TChoice::Asked);
        return std::make_unique<TTestPatternCamera>();
    }
    auto cameras = std::make_unique<TV4l2Camera>();
    if (cameras->Devices().empty()) {
        LogChoice(TChoice::NoCamera);
        return std::make_unique<TTestPatternCamera>();
    }
    LogChoice(TChoice::Cameras);
    return cameras;
}

} // namespace vlk
