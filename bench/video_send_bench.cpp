// Time per 320 x 240 camera frame through the member's whole video send path (the capture's pacing
// and copy, libx264 through the encoder wrapper, splitting, stamping, and the uplink's datagrams to
// a loopback media server), against the encoder wrapper alone on the same frames. The camera is
// the tests' fake one, handing in pictures made beforehand; a new frame comes every 101 ms of a
// manual clock, so that neither the capture nor the encoder paces one out. allocations_per_frame
// counts our side's heap allocations (operator new) per frame; libavcodec's own are not counted.
#include "AllocationCount.h"
#include "RatioReporter.h"

#include "base/ManualClock.h"
#include "media/audio/support/FakeCapture.h"
#include "media/transport/ControlMessages.h"
#include "media/video/VideoCompress.h"
#include "media/video/support/FakeCamera.h"
#include "media/video/vlkAVSend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vlk;

constexpr int kPictures = 30;

// Three seconds of the moving test scene with a little camera noise, bottom-up BGR24.
std::vector<std::vector<uint8_t>> Pictures()
{
    std::vector<std::vector<uint8_t>> pictures;
    uint32_t noise = 12345;
    for (int i = 0; i < kPictures; ++i) {
        auto picture = test::ScenePicture(320, 240, i);
        for (uint8_t& byte : picture) {
            noise = noise * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(std::clamp(int{byte} + static_cast<int>(noise >> 29) - 4, 0, 255));
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// A media server that accepts the uplink's registration and then leaves the datagrams unread: the
// kernel drops what does not fit, so the receiving side costs this process nothing.
class SinkServer {
public:
    SinkServer()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t length = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        timeval timeout{2, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~SinkServer() { close(fd_); }
    uint16_t Port() const { return port_; }

    // Answers the first registration; false when none came.
    bool Register()
    {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0)
            return false;
        const auto r = ParseRegister(buffer, static_cast<size_t>(n));
        if (!r || r->Code != mediacmd::kRegisterSender)
            return false;
        const auto reply = BuildSenderReply({0, r->Id});
        sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        return true;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

void BM_VideoSendPath(benchmark::State& state)
{
    const auto pictures = Pictures();
    ManualClock clock(100000);
    ClockScope scope(clock);
    SinkServer server;
    test::TFakeCapture mic;
    test::TFakeCamera camera;
    TvlkAVSend send(mic, camera);
    send.SetVideoMode(TVideoDispMode::vm320);
    send.Start(0, inet_addr("127.0.0.1"), server.Port(), 0, 4242);
    if (!server.Register() || !camera.Running()) {
        state.SkipWithError("the uplink did not register or the camera did not start");
        return;
    }
    // The registration reply is read on the uplink's receive thread.
    usleep(50000);
    size_t frame = 0;
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        clock.Advance(101);
        camera.PushPicture(pictures[frame++ % kPictures], clock.Now());
    }
    state.counters["allocations_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    send.StopAll();
}

void BM_EncoderAlone(benchmark::State& state)
{
    const auto pictures = Pictures();
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& picture : pictures) {
        std::vector<uint8_t> frame(video::kHeaderSize + picture.size());
        TVideoHeader h;
        h.mode = static_cast<int32_t>(TVideoDispMode::vm320);
        h.width = 320;
        h.height = 240;
        h.frameLength = static_cast<uint32_t>(picture.size());
        WriteVideoHeader(frame.data(), h);
        std::copy(picture.begin(), picture.end(), frame.begin() + video::kHeaderSize);
        frames.push_back(std::move(frame));
    }
    ManualClock clock(100000);
    ClockScope scope(clock);
    TVideoCompress encoder;
    encoder.SetMode(TVideoDispMode::vm320);
    encoder.StartEncoder();
    size_t frame = 0;
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        clock.Advance(101);
        const auto& f = frames[frame++ % kPictures];
        std::span<const uint8_t> encoded;
        if (encoder.Encode(f.data(), f.size(), encoded) != 0) {
            state.SkipWithError("a frame was not encoded");
            break;
        }
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["allocations_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_VideoSendPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv, {{"BM_VideoSendPath", "BM_EncoderAlone"}});
}
