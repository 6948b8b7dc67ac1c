// VLKCHAT_CAMERA=test always gives the test pattern; otherwise the cameras, unless there are none,
// when the test pattern stands in for them.
#include "media/devices/CameraDeviceFactory.h"
#include "media/devices/TestPatternCamera.h"
#include "media/devices/V4l2Camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vlk {
namespace {

TEST(CameraDeviceFactory, TestPatternWhenAskedForOrWithoutACamera)
{
    const bool cameras = !TV4l2Camera().Devices().empty();
    struct TCase {
        const char* variable; // nullptr: not set
        bool testPattern;
    };
    const TCase cases[] = {{"test", true}, {nullptr, !cameras}, {"", !cameras}, {"v4l2", !cameras}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(not set)");
        if (c.variable)
            setenv("VLKCHAT_CAMERA", c.variable, 1);
        else
            unsetenv("VLKCHAT_CAMERA");
        const std::unique_ptr<CameraDevice> device = MakeCameraDevice();
        EXPECT_EQ(dynamic_cast<TTestPatternCamera*>(device.get()) != nullptr, c.testPattern);
        EXPECT_EQ(dynamic_cast<TV4l2Camera*>(device.get()) != nullptr, !c.testPattern);
    }
    unsetenv("VLKCHAT_CAMERA");
}

} // namespace
} // namespace vlk
