#pragma once
// A camera driven frame by frame: Push hands one picture to the open stream's frame callback on the
// calling thread, End reports the camera's end. What a real camera does on its own thread the test
// does at the moment it chooses, with the capture tick it chooses.
#include "media/devices/CameraDevice.h"
#include "media/video/support/TestPicture.h"

#include <mutex>

namespace vlk::test {

class TFakeCamera : public CameraDevice {
public:
    // The devices the back end lists; empty: a machine without a camera.
    std::vector<TCameraInfo> devices{{"fake camera", "/dev/video0"}, {"second camera", "/dev/video1"}};
    // Makes Open refuse, as a camera that cannot give the size would.
    bool refuseOpen = false;

    std::vector<TCameraInfo> Devices() const override { return devices; }

    std::unique_ptr<CameraStream> Open(int index, int width, int height, std::string& error) override
    {
        std::lock_guard lock(mutex_);
        ++opens;
        if (refuseOpen || index < 0 || index >= static_cast<int>(devices.size())) {
            error = "cannot open camera " + std::to_string(index);
            return nullptr;
        }
        openedIndex = index;
        width_ = width;
        height_ = height;
        return std::make_unique<TStream>(*this);
    }

    // A frame of the scene at the opened size, bottom-up or, as many devices give it, top-down;
    // false when no stream runs (never opened, stopped or ended).
    bool Push(uint32_t captureTick, int step = 0, bool topDown = false)
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return false;
        return PushLocked(width_, height_, captureTick, step, topDown);
    }
    // The same at a size of the test's choice, as a device that does not keep to the size would.
    bool PushSized(int width, int height, uint32_t captureTick)
    {
        std::lock_guard lock(mutex_);
        return running_ && PushLocked(width, height, captureTick, 0, false);
    }

    void End(const std::string& reason)
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        callbacks_.ended(reason);
    }

    bool Running()
    {
        std::lock_guard lock(mutex_);
        return running_;
    }

    int opens = 0;
    int openedIndex = -1;

private:
    class TStream : public CameraStream {
    public:
        explicit TStream(TFakeCamera& device) : device_(device) {}
        ~TStream() override { Stop(); }
        bool Start(TCameraCallbacks callbacks, std::string&) override
        {
            std::lock_guard lock(device_.mutex_);
            device_.callbacks_ = std::move(callbacks);
            device_.running_ = true;
            return true;
        }
        void Stop() override
        {
            std::lock_guard lock(device_.mutex_);
            device_.running_ = false;
        }

    private:
        TFakeCamera& device_;
    };

    bool PushLocked(int width, int height, uint32_t captureTick, int step, bool topDown)
    {
        // Bottom-up as the sender stores it; a top-down buffer holds the same rows the other way.
        std::vector<uint8_t> picture = ScenePicture(width, height, step);
        const ptrdiff_t row = static_cast<ptrdiff_t>(width) * 3;
        TCameraFrame frame;
        frame.width = width;
        frame.height = height;
        frame.captureTick = captureTick;
        if (topDown) {
            std::vector<uint8_t> flipped(picture.size());
            for (int y = 0; y < height; ++y)
                std::copy_n(picture.data() + y * row, row, flipped.data() + (height - 1 - y) * row);
            picture = std::move(flipped);
            frame.bottom = picture.data() + (height - 1) * row;
            frame.step = -row;
        } else {
            frame.bottom = picture.data();
            frame.step = row;
        }
        callbacks_.frame(frame);
        return true;
    }

    std::mutex mutex_;
    TCameraCallbacks callbacks_;
    bool running_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace vlk::test
