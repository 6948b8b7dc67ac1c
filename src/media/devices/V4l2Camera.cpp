/*
 * Lists and opens capture nodes through a swappable table of calls, and streams their pictures on
 * a thread of its own. TV4l2Camera::Devices scans the node folder. Open picks a node by its index
 * in that list and hands the open descriptor to a TV4l2Stream, whose Prepare sets the format and
 * maps the driver's buffers before any Start. Start queues every buffer, turns streaming on and
 * starts Run, which polls the node and an eventfd, passes each whole picture to the frame callback
 * straight from its mapped buffer, and queues the buffer again. Stop signals the eventfd, joins
 * the thread and turns streaming off; the destructor then unmaps the buffers and closes the node.
 */
#include "media/devices/V4l2Camera.h"

#include "base/Clock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vlk {
namespace {

// The number of buffers asked for; the driver may grant another count, which Prepare uses as given
// while refusing fewer than two.
constexpr unsigned kBufferCount = 4;
// How long Run waits for a whole picture before restarting the stream, and again after the restart
// before ending it.
constexpr auto kStallTime = std::chrono::seconds(1);

// Repeats the call while a signal interrupts it, so callers see only real results; errno on return
// is that of the last attempt.
int Ioctl(const TV4l2Calls& calls, int fd, unsigned long request, void* arg)
{
    int result;
    do {
        result = calls.ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

std::string Describe(const TCameraInfo& info)
{
    return "camera " + info.name + " (" + info.path + ")";
}

// What an errno says about the camera, for the reasons handed to the caller.
std::string Failure(const TCameraInfo& info, const char* step, int error)
{
    // Turns the errno values that mean a busy, absent or removed node into a plain sentence; any
    // other errno gets the step's name and the system's text for it.
    switch (error) {
    case EBUSY: return Describe(info) + " is in use by another program";
    case ENOENT:
    case ENXIO: return Describe(info) + " is missing";
    case ENODEV: return Describe(info) + " is gone";
    default: return Describe(info) + ": " + step + ": " + std::strerror(error);
    }
}

// The node's capture abilities; 0 when it cannot be asked.
uint32_t CaptureCaps(const TV4l2Calls& calls, const std::string& path, std::string& card)
{
    // The node is opened only for the query and closed at once, so listing never holds a node.
    const int fd = calls.open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    v4l2_capability cap{};
    const bool known = Ioctl(calls, fd, VIDIOC_QUERYCAP, &cap) == 0;
    calls.close(fd);
    if (!known)
        return 0;
    const auto* text = reinterpret_cast<const char*>(cap.card);
    // The card field need not end in a null within its fixed size, so strnlen bounds the length.
    card.assign(text, strnlen(text, sizeof cap.card));
    // When the driver reports per-node capabilities, those are used, because the capabilities
    // field then covers the whole device and would mark a camera's metadata node as capturing too.
    return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

class TV4l2Stream : public CameraStream {
public:
    // The wake-up eventfd is created here; a failure leaves wake_ negative, which Prepare then
    // reports.
    TV4l2Stream(const TV4l2Calls& calls, TCameraInfo info, int fd)
        : calls_(calls), info_(std::move(info)), fd_(fd), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }

    ~TV4l2Stream() override
    {
        // Stop joins the thread and turns streaming off before the buffers that the thread reads
        // are unmapped and the node is closed.
        Stop();
        for (const TBuffer& buffer : buffers_)
            calls_.munmap(buffer.start, buffer.length);
        calls_.close(fd_);
        if (wake_ >= 0)
            ::close(wake_);
    }

    // Sets the picture format and maps the driver's buffers; false with a reason.
    bool Prepare(int width, int height, std::string& error)
    {
        if (wake_ < 0) {
            error = Describe(info_) + ": no wake-up event: " + std::strerror(errno);
            return false;
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<uint32_t>(width);
        format.fmt.pix.height = static_cast<uint32_t>(height);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        // Any field order is accepted; the driver picks one.
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (Ioctl(calls_, fd_, VIDIOC_S_FMT, &format) < 0) {
            error = Failure(info_, "setting the picture format", errno);
            return false;
        }
        // The driver adjusts a requested format to the nearest one it supports, so the pixel
        // format and the size are checked afterwards rather than assumed.
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) {
            error = Describe(info_) + " gives no blue-green-red pictures";
            return false;
        }
        if (format.fmt.pix.width != static_cast<uint32_t>(width) ||
            format.fmt.pix.height != static_cast<uint32_t>(height)) {
            error = Describe(info_) + " takes no pictures of " + std::to_string(width) + " x " +
                    std::to_string(height) + " (nearest: " + std::to_string(format.fmt.pix.width) + " x " +
                    std::to_string(format.fmt.pix.height) + ")";
            return false;
        }
        width_ = width;
        height_ = height;
        // A row takes at least width * 3 bytes; when the driver pads rows, the stride is
        // bytesperline instead.
        rowBytes_ = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(width) * 3);
        // The last row needs no padding: at 640 x 480 with 2048-byte rows, a picture takes 2048 *
        // 479 + 1920 = 982,912 bytes, and without padding it takes 1920 * 480 = 921,600.
        pictureBytes_ = rowBytes_ * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 3;

        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(calls_, fd_, VIDIOC_REQBUFS, &request) < 0) {
            error = Failure(info_, "asking for buffers", errno);
            return false;
        }
        // The loop runs to the count the driver granted, which REQBUFS writes back into
        // request.count.
        for (uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer = EmptyBuffer(index);
            if (Ioctl(calls_, fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
                error = Failure(info_, "finding a buffer", errno);
                return false;
            }
            void* start = calls_.mmap(buffer.length, fd_, buffer.m.offset);
            if (start == MAP_FAILED) {
                error = Failure(info_, "mapping a buffer", errno);
                return false;
            }
            // The mapping is recorded before the size check, so the destructor unmaps it also when
            // that check fails.
            buffers_.push_back({static_cast<uint8_t*>(start), buffer.length});
            if (buffer.length < pictureBytes_) {
                error = Describe(info_) + " has buffers too small for its pictures";
                return false;
            }
        }
        if (buffers_.size() < 2) {
            error = Describe(info_) + " gives too few buffers";
            return false;
        }
        return true;
    }

    bool Start(TCameraCallbacks callbacks, std::string& error) override
    {
        // Stopping first means a second Start joins the running thread and resets the stream,
        // instead of starting a second reader.
        Stop();
        if (!StartStreaming(error))
            return false;
        // The callbacks are set after streaming starts but before the thread exists, so Run never
        // reads them while they change.
        callbacks_ = std::move(callbacks);
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        if (thread_.joinable()) {
            // The eventfd wakes Run's poll, which then returns; the results of the write and the
            // read below are discarded on purpose.
            const uint64_t one = 1;
            (void)!::write(wake_, &one, sizeof one);
            thread_.join();
            uint64_t count;
            (void)!::read(wake_, &count, sizeof count);
        }
        // This runs also when no thread was started, so Stop works from the destructor after a
        // failed Prepare.
        StopStreaming();
    }

private:
    struct TBuffer {
        uint8_t* start;
        size_t length;
    };

    // A request for a buffer of the mmap capture queue; on dequeueing, the driver overwrites the
    // index with that of the buffer it returns.
    static v4l2_buffer EmptyBuffer(uint32_t index)
    {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        return buffer;
    }

    bool StartStreaming(std::string& error)
    {
        // Every mapped buffer goes to the driver before streaming starts; any failure turns the
        // stream off so the buffers already queued are taken back.
        for (uint32_t index = 0; index < buffers_.size(); ++index) {
            v4l2_buffer buffer = EmptyBuffer(index);
            if (Ioctl(calls_, fd_, VIDIOC_QBUF, &buffer) < 0) {
                error = Failure(info_, "queueing a buffer", errno);
                StopStreaming();
                return false;
            }
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(calls_, fd_, VIDIOC_STREAMON, &type) < 0) {
            error = Failure(info_, "starting the stream", errno);
            StopStreaming();
            return false;
        }
        return true;
    }

    // Also takes back the queued buffers, so that the stream can start again.
    void StopStreaming()
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The result is not checked; callers use this both to clean up after a failure and before
        // a start or restart.
        Ioctl(calls_, fd_, VIDIOC_STREAMOFF, &type);
    }

    // Reports the end of the stream; Run returns right after each call, so the callback is called
    // once per Run.
    void End(const std::string& reason)
    {
        if (callbacks_.ended)
            callbacks_.ended(reason);
    }

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        // This allows one restart per silence: a restart sets it and the next whole picture clears
        // it, so a camera that recovers can be restarted again later.
        bool restarted = false;
        auto deadline = Clock::now() + kStallTime;
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
            // The poll timeout is the time left to the deadline, rounded up to whole milliseconds
            // and clamped at 0, so a passed deadline makes poll return 0 at once.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            const int ready = ::poll(fds, 2, static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return End(Failure(info_, "waiting for a picture", errno));
            // The wake-up is checked before any picture, so Stop ends the loop even while pictures
            // keep arriving.
            if (fds[1].revents != 0)
                return;
            if (ready == 0) {
                // Some drivers stall after a hiccup on the bus; turning the stream off and on again
                // brings them back.
                if (restarted)
                    return End(Describe(info_) + " gives no pictures, also after a restart");
                std::string error;
                StopStreaming();
                if (!StartStreaming(error))
                    return End(error);
                restarted = true;
                deadline = Clock::now() + kStallTime;
                continue;
            }
            // Index 0 is only a placeholder; the driver fills in the index of the buffer it hands
            // over.
            v4l2_buffer buffer = EmptyBuffer(0);
            if (Ioctl(calls_, fd_, VIDIOC_DQBUF, &buffer) < 0) {
                const int error = errno;
                // POLLHUP or POLLNVAL on the node also means the node was removed, whatever the
                // errno says.
                if (error == ENODEV || (fds[0].revents & (POLLHUP | POLLNVAL)))
                    return End(Describe(info_) + " is gone");
                // No picture yet, or one that libv4l2 could not decode (it has handed the buffer
                // back itself): a camera that gives only those is caught as stalled.
                if (error == EAGAIN || error == EIO || error == EPIPE)
                    continue;
                return End(Failure(info_, "taking a picture", error));
            }
            // A buffer flagged as faulty, or one with fewer bytes than a whole picture, is not
            // passed on; a count of 0 is taken as whole. Such buffers do not move the deadline, so
            // a camera that gives only those is treated as stalled.
            const bool whole = (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0 &&
                               (buffer.bytesused == 0 || buffer.bytesused >= pictureBytes_);
            if (whole && buffer.index < buffers_.size()) {
                TCameraFrame frame;
                // The tick is the one at dequeue, not the driver's timestamp.
                frame.captureTick = GetTickCount();
                // The buffer holds its rows top-down; pointing at the last row with a negative
                // step presents them bottom-up. For 480 rows of 1920 bytes, bottom is start + 1920
                // * 479 and step is -1920.
                frame.bottom = buffers_[buffer.index].start + rowBytes_ * static_cast<size_t>(height_ - 1);
                frame.step = -static_cast<ptrdiff_t>(rowBytes_);
                frame.width = width_;
                frame.height = height_;
                // The frame points into the mapped buffer, which goes back to the driver right
                // after the callback returns, so the callback must copy whatever it keeps.
                if (callbacks_.frame)
                    callbacks_.frame(frame);
                restarted = false;
                deadline = Clock::now() + kStallTime;
            }
            // Every dequeued buffer goes back, whole or not, so the driver keeps all of its
            // buffers.
            if (Ioctl(calls_, fd_, VIDIOC_QBUF, &buffer) < 0)
                return End(Failure(info_, "handing back a buffer", errno));
        }
    }

    TV4l2Calls calls_;
    TCameraInfo info_;
    int fd_;
    int wake_;
    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
    size_t pictureBytes_ = 0;
    std::vector<TBuffer> buffers_;
    TCameraCallbacks callbacks_;
    std::thread thread_;
};

} // namespace

const TV4l2Calls& LibV4l2Calls()
{
    // Built once on first use, as a function-local static; the lambdas adapt libv4l2's variadic
    // open and ioctl, and its mmap, to the table's signatures.
    static const TV4l2Calls calls{
        [](const char* path, int flags) { return v4l2_open(path, flags); },
        v4l2_close,
        [](int fd, unsigned long request, void* arg) { return v4l2_ioctl(fd, request, arg); },
        [](size_t length, int fd, int64_t offset) {
            return v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
        },
        v4l2_munmap,
    };
    return calls;
}

TV4l2Camera::TV4l2Camera(std::string nodeFolder, const TV4l2Calls& calls)
    : nodeFolder_(std::move(nodeFolder)), calls_(calls)
{
}

std::vector<TCameraInfo> TV4l2Camera::Devices() const
{
    std::vector<std::pair<int, TCameraInfo>> found;
    std::error_code error;
    // A missing or unreadable folder, or an error partway through, ends the scan with whatever was
    // found so far, which may be nothing.
    for (std::filesystem::directory_iterator it(nodeFolder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "video";
        // A name needs digits after "video" to qualify, and nothing else may follow them: "video"
        // and "video0a" are skipped.
        if (!name.starts_with(prefix) || name.size() == prefix.size())
            continue;
        int number = 0;
        const auto [rest, parsed] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
        if (parsed != std::errc() || rest != name.data() + name.size())
            continue;
        TCameraInfo info;
        info.path = it->path().string();
        const uint32_t caps = CaptureCaps(calls_, info.path, info.name);
        // Both video capture and streaming are required, because the stream captures into mmap
        // buffers.
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
            found.emplace_back(number, std::move(info));
    }
    // The list is sorted by number, not by name, so video2 comes before video10.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TCameraInfo> devices;
    for (auto& [number, info] : found)
        devices.push_back(std::move(info));
    return devices;
}

std::unique_ptr<CameraStream> TV4l2Camera::Open(int index, int width, int height, std::string& error)
{
    // The list is read afresh, so the index refers to the nodes present now.
    const std::vector<TCameraInfo> devices = Devices();
    if (index < 0 || static_cast<size_t>(index) >= devices.size()) {
        error = "no camera at index " + std::to_string(index) + " (" + std::to_string(devices.size()) + " found)";
        return nullptr;
    }
    const TCameraInfo& info = devices[static_cast<size_t>(index)];
    const int fd = calls_.open(info.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Failure(info, "opening", errno);
        return nullptr;
    }
    auto stream = std::make_unique<TV4l2Stream>(calls_, info, fd);
    // On failure the stream's destructor turns streaming off, unmaps whatever was mapped and
    // closes the descriptor.
    if (!stream->Prepare(width, height, error))
        return nullptr;
    return stream;
}

} // namespace vlk
