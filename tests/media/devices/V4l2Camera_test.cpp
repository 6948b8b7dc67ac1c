// The V4L2 back end against a fake camera behind its device calls: which nodes count as cameras,
// the refusals with their reasons, pictures handed on in place bottom row first, and a camera that
// stalls or goes away. Without a camera the real back end must say so, not hand out a dead stream.
#include "base/Clock.h"
#include "media/devices/V4l2Camera.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace vlk {
namespace {

using namespace std::chrono_literals;

// A camera driver in memory. Each open gives an event descriptor that counts the pictures waiting,
// so the back end's poll works on it as on a device node.
class TFakeCamera {
public:
    // One device node as the fake reports it; the default caps, capture plus streaming, are what
    // the listing test counts as a camera, and read/write alone is not enough.
    struct TNode {
        std::string card;
        uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        int reopenErrno = 0; // every open after the first (which lists it) fails so
        int opens = 0;
    };

    // Registers itself in the static current, so the capture-free functions in calls can reach it;
    // only one fake can be live at a time.
    explicit TFakeCamera(const test::TestDir& dir) : dir_(dir) { current = this; }
    ~TFakeCamera() { current = nullptr; }

    void AddNode(const std::string& name, TNode node)
    {
        // An empty file makes the node show up when the directory is listed; nodes are keyed by
        // full path, because Open is given the full path.
        dir_.write(name, "");
        nodes_[Path(name)] = std::move(node);
    }
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    // Lets one picture be taken.
    void Picture() { Signal(); }
    // Sets gone_ and wakes the descriptor, so the back end's poll returns and its next dequeue
    // fails with ENODEV.
    void Unplug()
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
        Signal();
    }
    int StreamOns()
    {
        std::lock_guard lock(mutex_);
        return streamOns_;
    }
    const std::vector<std::vector<uint8_t>>& Buffers() const { return buffers_; }

    int formatErrno = 0;
    uint32_t givesWidth = 0; // 0: the width asked for
    uint32_t padding = 0;    // bytes at the end of each row

    static const TV4l2Calls calls;

private:
    // With EFD_SEMAPHORE each read takes one off the count, so each write lets exactly one picture
    // be dequeued.
    void Signal()
    {
        const uint64_t one = 1;
        ASSERT_EQ(::write(fd_, &one, sizeof one), 8);
    }

    static int Fail(int error)
    {
        errno = error;
        return -1;
    }

    // The first open of a node, made by the listing, always succeeds; later ones fail with
    // reopenErrno if it is set.
    int Open(const char* path)
    {
        const auto node = nodes_.find(path);
        if (node == nodes_.end())
            return Fail(ENOENT);
        if (node->second.opens++ > 0 && node->second.reopenErrno != 0)
            return Fail(node->second.reopenErrno);
        // Each open replaces fd_, so pictures are signalled on the latest descriptor only; being
        // non-blocking, a read with nothing waiting fails at once instead of hanging.
        fd_ = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
        fdPaths_[fd_] = path;
        return fd_;
    }

    int Ioctl(int fd, unsigned long request, void* arg)
    {
        std::lock_guard lock(mutex_);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(arg);
            const TNode& node = nodes_.at(fdPaths_.at(fd));
            // Copies the name with its terminator, so it must fit the fixed 32-byte card field.
            std::memcpy(cap->card, node.card.c_str(), node.card.size() + 1);
            // capabilities always claims capture, while device_caps holds the node's own caps, so
            // only device_caps tells the metadata and output nodes apart from cameras.
            cap->capabilities = node.caps | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS;
            cap->device_caps = node.caps;
            return 0;
        }
        case VIDIOC_S_FMT: {
            if (formatErrno != 0)
                return Fail(formatErrno);
            v4l2_pix_format& pix = static_cast<v4l2_format*>(arg)->fmt.pix;
            if (givesWidth != 0)
                pix.width = givesWidth;
            // With 176 pixels and 16 bytes of padding a row is 544 bytes, and a 144-row picture is
            // 78336.
            pix.bytesperline = pix.width * 3 + padding;
            pix.sizeimage = pix.bytesperline * pix.height;
            // Kept for REQBUFS, QUERYBUF, DQBUF and the mmap function, which all size buffers from
            // it.
            format_ = pix;
            return 0;
        }
        case VIDIOC_REQBUFS:
            // One zeroed buffer of sizeimage bytes for each buffer requested.
            buffers_.assign(static_cast<v4l2_requestbuffers*>(arg)->count, std::vector<uint8_t>(format_.sizeimage));
            return 0;
        case VIDIOC_QUERYBUF: {
            auto* buffer = static_cast<v4l2_buffer*>(arg);
            buffer->length = format_.sizeimage;
            // The offset is index × sizeimage, which the mmap function divides back into an index.
            buffer->m.offset = buffer->index * format_.sizeimage;
            return 0;
        }
        // Queued indices are kept in order; DQBUF hands out the oldest.
        case VIDIOC_QBUF: queued_.push_back(static_cast<v4l2_buffer*>(arg)->index); return 0;
        case VIDIOC_DQBUF: return Dequeue(*static_cast<v4l2_buffer*>(arg));
        case VIDIOC_STREAMON: ++streamOns_; return 0;
        // Dropping the queue means a restarted stream must queue its buffers again before any
        // picture can come.
        case VIDIOC_STREAMOFF: queued_.clear(); return 0;
        }
        // Any other request fails with ENOTTY.
        return Fail(ENOTTY);
    }

    // Fills the oldest queued buffer with picture number n: top-down rows whose bytes are n + row,
    // the padding 0xEE.
    int Dequeue(v4l2_buffer& buffer)
    {
        // Checked before anything else, so after Unplug the dequeue fails with ENODEV even with no
        // buffer queued.
        if (gone_)
            return Fail(ENODEV);
        uint64_t count;
        // Needs both a queued buffer and a waiting picture; either missing gives EAGAIN, as a
        // non-blocking device would.
        if (queued_.empty() || ::read(fd_, &count, sizeof count) != 8)
            return Fail(EAGAIN);
        buffer.index = queued_.front();
        queued_.pop_front();
        uint8_t* row = buffers_[buffer.index].data();
        for (uint32_t y = 0; y < format_.height; ++y, row += format_.bytesperline) {
            // Row y of picture n is filled with (n + y) mod 256: picture 0 row 143 is 143, picture
            // 2 row 143 is 145.
            std::memset(row, static_cast<uint8_t>(pictures_ + y), format_.width * 3);
            std::memset(row + format_.width * 3, 0xEE, padding);
        }
        // Counts across restarts, so picture numbers keep rising after a stream is restarted.
        ++pictures_;
        buffer.bytesused = format_.sizeimage;
        return 0;
    }

    static TFakeCamera* current;
    const test::TestDir& dir_;
    std::map<std::string, TNode> nodes_;
    // Maps each open descriptor to its node's path, so QUERYCAP can find the node.
    std::map<int, std::string> fdPaths_;
    std::mutex mutex_;
    int fd_ = -1;
    v4l2_pix_format format_{};
    std::vector<std::vector<uint8_t>> buffers_;
    std::deque<uint32_t> queued_;
    int streamOns_ = 0;
    int pictures_ = 0;
    bool gone_ = false;
};

TFakeCamera* TFakeCamera::current = nullptr;

// Capture-free lambdas reach the fake through current; the mmap function turns a QUERYBUF offset
// back into an index and returns that buffer's own memory, so frames can point into it.
const TV4l2Calls TFakeCamera::calls{
    [](const char* path, int) { return current->Open(path); },
    [](int fd) { return ::close(fd); },
    [](int fd, unsigned long request, void* arg) { return current->Ioctl(fd, request, arg); },
    [](size_t, int, int64_t offset) -> void* {
        return current->buffers_.at(static_cast<size_t>(offset) / current->format_.sizeimage).data();
    },
    [](void*, size_t) { return 0; },
};

struct TSeen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> pictures; // bottom-up
    std::vector<TCameraFrame> frames;
    std::vector<uint32_t> ticksAtCall;
    std::vector<std::string> endings;

    TCameraCallbacks Callbacks()
    {
        return {[this](const TCameraFrame& frame) {
                    std::lock_guard lock(mutex);
                    // Copies into a packed width × height × 3 buffer, which drops the padding and
                    // stores the rows bottom-up.
                    pictures.emplace_back(static_cast<size_t>(frame.width) * frame.height * 3);
                    frame.CopyBottomUp(pictures.back().data());
                    frames.push_back(frame);
                    ticksAtCall.push_back(GetTickCount());
                    changed.notify_all();
                },
                [this](const std::string& reason) {
                    std::lock_guard lock(mutex);
                    endings.push_back(reason);
                    changed.notify_all();
                }};
    }
    // Waits until both counts are reached, giving up after limit.
    bool WaitFor(size_t frameCount, size_t endingCount = 0, std::chrono::milliseconds limit = 2s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit,
                                [&] { return frames.size() >= frameCount && endings.size() >= endingCount; });
    }
};

struct V4l2CameraFake : testing::Test {
    V4l2CameraFake()
    {
        // The node is added before the back end is built, with the default capture and streaming
        // caps.
        fake.AddNode("video0", {"Fake Cam"});
        camera = std::make_unique<TV4l2Camera>(dir.path().string(), TFakeCamera::calls);
    }
    std::unique_ptr<CameraStream> Open(int width, int height)
    {
        std::string error;
        auto stream = camera->Open(0, width, height, error);
        // EXPECT rather than ASSERT, since this helper returns a value; callers assert on the
        // stream themselves.
        EXPECT_TRUE(stream) << error;
        return stream;
    }

    test::TestDir dir;
    TFakeCamera fake{dir};
    std::unique_ptr<TV4l2Camera> camera;
};

TEST_F(V4l2CameraFake, ListsCaptureNodesInNodeOrderByTheirDriversNames)
{
    fake.AddNode("video10", {"Cam C"});
    fake.AddNode("video2", {"Cam B"});
    fake.AddNode("video1", {"Metadata", V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING});
    fake.AddNode("video3", {"Output", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING});
    fake.AddNode("video4", {"Read only", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE});
    // Only names of the form video plus a number count, and they are ordered by that number:
    // video2 before video10.
    fake.AddNode("video", {"No number"});
    fake.AddNode("videoX", {"Not a number"});
    fake.AddNode("vbi0", {"Not video"});
    const std::vector<TCameraInfo> devices = camera->Devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "Fake Cam");
    EXPECT_EQ(devices[0].path, fake.Path("video0"));
    EXPECT_EQ(devices[1].name, "Cam B");
    EXPECT_EQ(devices[1].path, fake.Path("video2"));
    EXPECT_EQ(devices[2].name, "Cam C");
    EXPECT_EQ(devices[2].path, fake.Path("video10"));
}

TEST(V4l2Camera, RefusesWithAReason)
{
    struct TCase {
        const char* what;
        int index;
        int reopenErrno;
        int formatErrno;
        uint32_t givesWidth;
        const char* reason;
    };
    const TCase cases[] = {
        {"index past the list", 1, 0, 0, 0, "no camera at index 1"},
        {"negative index", -1, 0, 0, 0, "no camera at index -1"},
        {"busy when opened", 0, EBUSY, 0, 0, "in use by another program"},
        {"busy when set up", 0, 0, EBUSY, 0, "in use by another program"},
        {"unplugged since listed", 0, ENOENT, 0, 0, "is missing"},
        {"another size", 0, 0, 0, 640, "takes no pictures of 320 x 240"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDir nodes;
        TFakeCamera camera(nodes);
        // The listing's open succeeds and the open for the stream meets reopenErrno.
        camera.AddNode("video0", {"Fake Cam", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, c.reopenErrno});
        camera.formatErrno = c.formatErrno;
        camera.givesWidth = c.givesWidth;
        std::string error;
        // A fresh back end and a fresh fake for each case.
        EXPECT_FALSE(TV4l2Camera(nodes.path().string(), TFakeCamera::calls).Open(c.index, 320, 240, error));
        // Only the reason must appear in the message, not the message word for word.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(V4l2CameraFake, HandsOnPicturesInPlaceBottomRowFirst)
{
    fake.padding = 16;
    auto stream = Open(176, 144);
    ASSERT_TRUE(stream);
    TSeen seen;
    std::string error;
    ASSERT_TRUE(stream->Start(seen.Callbacks(), error)) << error;
    for (int i = 0; i < 3; ++i)
        fake.Picture();
    ASSERT_TRUE(seen.WaitFor(3));
    stream->Stop();

    // 544 bytes: 176 × 3 pixels plus 16 of padding.
    const ptrdiff_t rowBytes = 176 * 3 + 16;
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.frames.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const TCameraFrame& frame = seen.frames[n];
        EXPECT_EQ(frame.width, 176);
        EXPECT_EQ(frame.height, 144);
        // A negative step walks up through the driver buffer from its bottom row.
        EXPECT_EQ(frame.step, -rowBytes);
        EXPECT_LE(TickDiff(seen.ticksAtCall[n], frame.captureTick), 50u);
        // In the driver's own buffer, at its last row.
        const bool inPlace = std::any_of(fake.Buffers().begin(), fake.Buffers().end(), [&](const auto& buffer) {
            // The last row of a driver buffer starts 544 × 143 bytes in.
            return frame.bottom == buffer.data() + rowBytes * 143;
        });
        EXPECT_TRUE(inPlace);
        const std::vector<uint8_t>& picture = seen.pictures[n];
        for (int y = 0; y < 144; ++y) {
            // In the bottom-up copy row y is driver row 143 - y, whose bytes are n + 143 - y.
            const uint8_t top = static_cast<uint8_t>(n + 143 - y);
            const auto row = picture.begin() + y * 176 * 3;
            ASSERT_TRUE(std::all_of(row, row + 176 * 3, [&](uint8_t b) { return b == top; })) << "row " << y;
        }
    }
    EXPECT_TRUE(seen.endings.empty());
}

TEST_F(V4l2CameraFake, RestartsAStalledCameraOnceThenEnds)
{
    auto stream = Open(320, 240);
    ASSERT_TRUE(stream);
    TSeen seen;
    std::string error;
    ASSERT_TRUE(stream->Start(seen.Callbacks(), error)) << error;
    EXPECT_EQ(fake.StreamOns(), 1);
    fake.Picture();
    ASSERT_TRUE(seen.WaitFor(1));

    // A second without a picture restarts the stream; a picture after the restart shows it worked.
    std::this_thread::sleep_for(1300ms);
    EXPECT_EQ(fake.StreamOns(), 2);
    fake.Picture();
    ASSERT_TRUE(seen.WaitFor(2));
    // The picture after the first restart shows it worked, so this second stall earns a restart of
    // its own, the third stream start.
    std::this_thread::sleep_for(1300ms);
    EXPECT_EQ(fake.StreamOns(), 3);
    {
        std::lock_guard lock(seen.mutex);
        EXPECT_TRUE(seen.endings.empty());
    }
    // Silent after the restart too: the stream ends, once, without another restart.
    ASSERT_TRUE(seen.WaitFor(2, 1));
    // A pause to catch any further restart or second ending before Stop.
    std::this_thread::sleep_for(200ms);
    stream->Stop();
    EXPECT_EQ(fake.StreamOns(), 3);
    EXPECT_EQ(seen.endings.size(), 1u);
    EXPECT_NE(seen.endings[0].find("after a restart"), std::string::npos) << seen.endings[0];
}

TEST_F(V4l2CameraFake, EndsWhenTheCameraGoesAway)
{
    auto stream = Open(320, 240);
    ASSERT_TRUE(stream);
    TSeen seen;
    std::string error;
    ASSERT_TRUE(stream->Start(seen.Callbacks(), error)) << error;
    fake.Picture();
    ASSERT_TRUE(seen.WaitFor(1));
    fake.Unplug();
    // The unplug must end the stream within 500 ms.
    ASSERT_TRUE(seen.WaitFor(1, 1, 500ms));
    stream->Stop();
    EXPECT_EQ(seen.frames.size(), 1u);
    ASSERT_EQ(seen.endings.size(), 1u);
    EXPECT_NE(seen.endings[0].find("is gone"), std::string::npos) << seen.endings[0];
    // A camera that is gone ends the stream without a restart.
    EXPECT_EQ(fake.StreamOns(), 1);
}

bool AnyVideoNode()
{
    std::error_code error;
    // The error_code form, so a missing or unreadable /dev gives no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("video"))
            return true;
    }
    return false;
}

TEST(V4l2Camera, WithoutACameraListsNothingAndOpensNothing)
{
    if (AnyVideoNode())
        GTEST_SKIP() << "this machine has video devices";
    // Built without a node directory or fake calls.
    TV4l2Camera cameras;
    EXPECT_TRUE(cameras.Devices().empty());
    // Both an index that would be the first camera and a negative one must be refused with "no
    // camera".
    for (const int index : {0, -1}) {
        SCOPED_TRACE(index);
        std::string error;
        EXPECT_FALSE(cameras.Open(index, 320, 240, error));
        EXPECT_NE(error.find("no camera"), std::string::npos) << error;
    }
}

} // namespace
} // namespace vlk
