#pragma once
// The cameras, through libv4l2, which converts whatever the camera sends (YUYV, MJPEG) into
// blue-green-red pictures. The devices are the /dev/video* nodes that capture video (not the
// metadata or output nodes a camera driver adds beside them), named by their driver, in node order.
// A camera is opened at exactly the size asked for or refused; its pictures come top-down in the
// driver's buffers and are handed on in place. A camera that gives no picture for a second is
// restarted once; when it stays silent after the restart, or goes away, the stream ends.
#include "media/devices/CameraDevice.h"

namespace vlk {

// The calls the back end makes on the device nodes: libv4l2's, or a fake camera's in tests.
struct TV4l2Calls {
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* arg);
    // A shared read-write mapping of a buffer at the offset the driver gave for it.
    void* (*mmap)(size_t length, int fd, int64_t offset);
    int (*munmap)(void* start, size_t length);
};

// Thread: any. Locks: none.
const TV4l2Calls& LibV4l2Calls();

class TV4l2Camera : public CameraDevice {
public:
    // The device nodes are the video* entries of `nodeFolder`.
    // Thread: owner. Locks: none.
    explicit TV4l2Camera(std::string nodeFolder = "/dev", const TV4l2Calls& calls = LibV4l2Calls());

    // Empty when there is no camera.
    // Thread: any. Locks: none.
    std::vector<TCameraInfo> Devices() const override;
    // Thread: owner. Locks: none.
    std::unique_ptr<CameraStream> Open(int index, int width, int height, std::string& error) override;

private:
    std::string nodeFolder_;
    TV4l2Calls calls_;
};

} // namespace vlk
