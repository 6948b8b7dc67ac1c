// Coded video frames from a peer, any bytes as header and data: libavcodec's h264 decoder behind
// our wrapper never crashes or stalls, and a picture comes out only for a header of a mode's size,
// at exactly that size.
#include "media/video/VideoDecompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept across inputs, as a watcher keeps it across frames, so that frames meet the state earlier
    // ones left; never destroyed: its warnings summary must not outlive the debug log at exit.
    static vlk::TVideoDecompress& decoder = []() -> vlk::TVideoDecompress& {
        auto* d = new vlk::TVideoDecompress;
        d->StartDecoder();
        return *d;
    }();
    std::span<const uint8_t> picture;
    if (!decoder.Decode(data, size, picture))
        return 0;
    const vlk::TVideoHeader in = vlk::ReadVideoHeader(data);
    const vlk::TVideoHeader out = vlk::ReadVideoHeader(picture.data());
    const size_t bytes = static_cast<size_t>(in.width) * in.height * 3;
    if (!vlk::ModeOfSize(in.width, in.height) || out.frameLength != bytes ||
        picture.size() != vlk::video::kHeaderSize + bytes)
        __builtin_trap();
    return 0;
}
