// Without a camera the V4L2 back end must say so: no devices, and a refusal with a reason rather
// than a stream that never gives a picture.
#include "media/devices/V4l2Camera.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vlk {
namespace {

bool AnyVideoNode()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("video"))
            return true;
    }
    return false;
}

TEST(V4l2Camera, RefusesIndexesOutsideTheList)
{
    TV4l2Camera cameras;
    const int count = static_cast<int>(cameras.Devices().size());
    for (const int index : {-1, count, count + 1}) {
        SCOPED_TRACE(index);
        std::string error;
        EXPECT_FALSE(cameras.Open(index, 320, 240, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(V4l2Camera, WithoutACameraListsNothingAndOpensNothing)
{
    if (AnyVideoNode())
        GTEST_SKIP() << "this machine has video devices";
    TV4l2Camera cameras;
    EXPECT_TRUE(cameras.Devices().empty());
    std::string error;
    EXPECT_FALSE(cameras.Open(0, 320, 240, error));
    EXPECT_NE(error.find("no camera"), std::string::npos) << error;
}

} // namespace
} // namespace vlk
