// The capture object over a fake camera: pacing on the capture tick before any copy, the captured
// frame's header and rows whichever way the device holds them, and the cases where nothing is
// captured.
#include "media/video/VideoCaptureForm.h"
#include "media/video/support/FakeCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

using test::TFakeCamera;

// One frame as handed to OnFrame: its parsed header and the picture bytes after the header.
struct TCaptured {
    TVideoHeader header;
    std::vector<uint8_t> picture;
};

class VideoCaptureFormTest : public ::testing::Test {
protected:
    // Every test starts in mode vm160 and collects each frame's header and picture into frames.
    VideoCaptureFormTest()
    {
        capture.SetVideoMode(TVideoDispMode::vm160);
        capture.OnFrame = [this](const uint8_t* frame, size_t size) {
            frames.push_back({ReadVideoHeader(frame), {frame + video::kHeaderSize, frame + size}});
        };
    }

    TFakeCamera camera;
    TVideoCaptureForm capture{camera};
    std::vector<TCaptured> frames;
};

TEST_F(VideoCaptureFormTest, AFrameIsAdmittedOnlyMoreThanTheIntervalAfterTheLastAdmittedOne)
{
    struct TStep {
        uint32_t tick;
        bool admitted;
    };
    struct TCase {
        int rate;
        std::vector<TStep> steps;
    };
    const TCase cases[] = {
        // 1000 div 10 = 100 ms: 100 after the last admitted is dropped, 101 admitted; dropped
        // frames do not move the mark.
        {10, {{5000, true}, {5100, false}, {5101, true}, {5150, false}, {5201, false}, {5202, true}}},
        {25, {{7000, true}, {7040, false}, {7041, true}}},
        // Across the tick's wrap.
        {10, {{0xFFFFFFF0u, true}, {0x50u, false}, {0x55u, true}}},
    };
    // In the wrap case, 0x50 is 0x60 = 96 ms after 0xFFFFFFF0 and is dropped, while 0x55 is 0x65 =
    // 101 ms after and is admitted.
    for (const TCase& c : cases) {
        capture.SetFrameRate(c.rate);
        capture.StartCapture();
        for (const TStep& s : c.steps) {
            // Cleared each step, so the count tells whether this one push was admitted.
            frames.clear();
            // The push succeeds even when the form drops the frame, so a drop comes only from the
            // pacing.
            ASSERT_TRUE(camera.Push(s.tick));
            EXPECT_EQ(frames.size(), s.admitted ? 1u : 0u) << "rate " << c.rate << ", tick " << s.tick;
        }
    }
}

TEST_F(VideoCaptureFormTest, ACapturedFrameIsItsHeaderAndTheBottomUpPicture)
{
    // Whichever way the device holds its rows, the same bottom-up picture must come out.
    for (const bool topDown : {false, true}) {
        frames.clear();
        capture.StartCapture();
        ASSERT_TRUE(camera.Push(4242, 3, topDown));
        ASSERT_EQ(frames.size(), 1u);
        const TVideoHeader& h = frames[0].header;
        EXPECT_EQ(h.kind, video::kKind);
        EXPECT_EQ(h.frameNumber, 0u);
        EXPECT_EQ(h.mode, static_cast<int32_t>(TVideoDispMode::vm160));
        EXPECT_EQ(h.width, 160);
        EXPECT_EQ(h.height, 120);
        EXPECT_EQ(h.bitCount, 24);
        EXPECT_EQ(h.stamp, 4242u);
        EXPECT_EQ(h.frameLength, 160u * 120 * 3);
        EXPECT_EQ(h.chunkLength, 0u);
        EXPECT_EQ(frames[0].picture, test::ScenePicture(160, 120, 3)) << "top-down device: " << topDown;
    }
}

TEST_F(VideoCaptureFormTest, NothingIsCapturedWithoutAUsableCamera)
{
    struct TCase {
        const char* what;
        int index;
        bool noDevices;
        bool refuse;
        int opens;
    };
    // A bad index or an empty device list opens nothing; only a camera that refuses the size
    // counts one open.
    const TCase cases[] = {
        {"index -1", -1, false, false, 0},
        {"index past the list", 2, false, false, 0},
        {"no camera", 0, true, false, 0},
        {"camera refuses the size", 1, false, true, 1},
    };
    for (const TCase& c : cases) {
        TFakeCamera device;
        if (c.noDevices)
            device.devices.clear();
        device.refuseOpen = c.refuse;
        TVideoCaptureForm form(device);
        int raised = 0;
        form.OnFrame = [&](const uint8_t*, size_t) { ++raised; };
        form.SetDeviceIndex(c.index);
        form.StartCapture();
        EXPECT_FALSE(form.Capturing()) << c.what;
        // Nothing runs, so the camera has nothing to deliver to.
        EXPECT_FALSE(device.Push(1000)) << c.what;
        EXPECT_EQ(device.opens, c.opens) << c.what;
        EXPECT_EQ(raised, 0) << c.what;
    }
}

TEST_F(VideoCaptureFormTest, ACameraThatEndsCapturesNothingMoreUntilTheNextStart)
{
    capture.SetDeviceIndex(1);
    capture.StartCapture();
    EXPECT_TRUE(capture.Capturing());
    EXPECT_EQ(camera.openedIndex, 1);
    // The camera ends by itself; capture stops, and pushes fail until StartCapture is called
    // again.
    camera.End("unplugged");
    EXPECT_FALSE(capture.Capturing());
    EXPECT_FALSE(camera.Push(2000));
    capture.StartCapture();
    EXPECT_TRUE(capture.Capturing());
    EXPECT_TRUE(camera.Push(3000));
    EXPECT_EQ(frames.size(), 1u);
    capture.StopCapture();
    EXPECT_FALSE(capture.Capturing());
    EXPECT_FALSE(camera.Running());
}

TEST_F(VideoCaptureFormTest, AFrameOfAnotherSizeThanTheModesIsDropped)
{
    capture.StartCapture();
    // A 320 x 240 frame does not match vm160's 160 x 120, so it is dropped; the push 1 ms later is
    // still admitted.
    EXPECT_TRUE(camera.PushSized(320, 240, 1000));
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(camera.Push(1001));
    EXPECT_EQ(frames.size(), 1u) << "the dropped frame set no mark";
}

} // namespace
} // namespace vlk
