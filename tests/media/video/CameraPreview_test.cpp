// The set-up tool's preview: pictures of the chosen camera arrive scaled to the view in the slot,
// on the camera's thread; a camera that refuses says why, and a stopped preview shows nothing.
#include "media/devices/TestPatternCamera.h"
#include "media/video/CameraPreview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vlk {
namespace {

TEST(CameraPreview, ScalesTheCameraIntoTheSlotAndStopsClean)
{
    TTestPatternCamera camera;
    TCameraPreview preview(camera);
    preview.SetViewSize(160, 120);
    std::atomic<int> told{0};
    const auto gui = std::this_thread::get_id();
    std::atomic<bool> offGui{true};
    preview.OnPicture = [&] {
        offGui = offGui && std::this_thread::get_id() != gui;
        ++told;
    };
    std::string error;
    EXPECT_FALSE(preview.Start(1, error)) << "the pattern has one device";
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(preview.Start(0, error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (preview.Pictures() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(preview.Pictures(), 3u);
    EXPECT_GE(told.load(), 3);
    EXPECT_TRUE(offGui) << "scaled on the camera's thread";
    const TPicture* picture = preview.TakeNewest();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 160);
    EXPECT_EQ(picture->height, 120);

    preview.Stop();
    const uint64_t stopped = preview.Pictures();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(preview.Pictures(), stopped);
    EXPECT_EQ(preview.TakeNewest(), nullptr);
}

} // namespace
} // namespace vlk
