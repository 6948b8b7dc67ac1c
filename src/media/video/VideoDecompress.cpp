/*
 * Wraps libavcodec's H.264 decoder. StartDecoder builds a Codec holding the context, a packet, a
 * picture and a padded input buffer, and Decode takes one coded frame at a time through it. Decode
 * checks the header and restarts the decoder when the size changes. It then copies the data into
 * the padded buffer, sends it and takes at most one picture, which it converts to bottom-up BGR24
 * behind the original header.
 */
#include "media/video/VideoDecompress.h"

#include "media/AvError.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace vlk {
namespace {

// The limiter's sources.
constexpr uint64_t kNoDecoder = 0, kRefusedHeader = 1, kDecodeFailed = 2;

} // namespace

struct TVideoDecompress::Codec {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    // The converter starts null and is made for the first picture by sws_getCachedContext, which
    // reuses it while the formats and sizes stay the same.
    SwsContext* convert = nullptr;
    // The coded frame with the zeroed tail libavcodec's readers may run into.
    std::unique_ptr<uint8_t[]> input = std::make_unique<uint8_t[]>(kMaxCodedBytes + AV_INPUT_BUFFER_PADDING_SIZE);

    ~Codec()
    {
        sws_freeContext(convert);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

TVideoDecompress::TVideoDecompress() : output_(std::make_unique<uint8_t[]>(video::kHeaderSize + kOutputCapacity)) {}

TVideoDecompress::~TVideoDecompress() = default;

void TVideoDecompress::StartDecoder()
{
    StopDecoder();
    if (!Open())
        codec_.reset();
}

void TVideoDecompress::StopDecoder()
{
    codec_.reset();
}

bool TVideoDecompress::Open()
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!decoder) {
        warnings_.Write(kNoDecoder, "video decoder: libavcodec has no H.264 decoder; no video is shown");
        return false;
    }
    codec_ = std::make_unique<Codec>();
    Codec& c = *codec_;
    c.context = avcodec_alloc_context3(decoder);
    c.packet = av_packet_alloc();
    c.picture = av_frame_alloc();
    if (!c.context || !c.packet || !c.picture) {
        warnings_.Write(kNoDecoder, "video decoder: out of memory");
        return false;
    }
    // Frame threads and reordering would hold pictures back; the sender sends no B-frames.
    c.context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    c.context->thread_count = 1;
    // These are the expected size; the converter scales whatever size the decoder gives to this
    // one.
    c.context->width = size_.width;
    c.context->height = size_.height;
    if (const int err = avcodec_open2(c.context, decoder, nullptr); err < 0) {
        warnings_.Write(kNoDecoder, "video decoder: {}", AvErrorText(err));
        return false;
    }
    return true;
}

bool TVideoDecompress::Decode(const uint8_t* frame, size_t size, std::span<const uint8_t>& decoded)
{
    if (!codec_ || size < video::kHeaderSize)
        return false;
    TVideoHeader header = ReadVideoHeader(frame);
    const auto mode = ModeOfSize(header.width, header.height);
    const size_t coded = header.frameLength;
    // Rejects an unknown size, an empty frame, a length beyond the bytes received, or one beyond
    // the input buffer, so the copy below stays inside both.
    if (!mode || coded == 0 || coded > size - video::kHeaderSize || coded > kMaxCodedBytes) {
        warnings_.Write(kRefusedHeader, "video decoder: frame {} of {}x{} with {} of {} bytes refused",
                        header.frameNumber, header.width, header.height, coded, size);
        return false;
    }
    if (header.width != size_.width || header.height != size_.height) {
        // If the restart fails no decoder is left, and later frames return false at the first
        // check until StartDecoder succeeds.
        size_ = ModeSize(*mode);
        StartDecoder();
        if (!codec_)
            return false;
    }

    Codec& c = *codec_;
    // Coded frames are small; the copy gives the decoder its padding.
    std::memcpy(c.input.get(), frame + video::kHeaderSize, coded);
    std::memset(c.input.get() + coded, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    c.packet->data = c.input.get();
    c.packet->size = static_cast<int>(coded);
    int err = avcodec_send_packet(c.context, c.packet);
    // The packet only borrows the input buffer; clearing its pointers leaves it referring to
    // nothing after the send.
    c.packet->data = nullptr;
    c.packet->size = 0;
    if (err < 0) {
        warnings_.Write(kDecodeFailed, "video decoder: frame {}: {}", header.frameNumber, AvErrorText(err));
        return false;
    }
    // The decoder gives at most one picture for a frame, and in low-delay mode gives it now.
    if (avcodec_receive_frame(c.context, c.picture) < 0)
        return false;

    const AVFrame& p = *c.picture;
    const auto format = static_cast<AVPixelFormat>(p.format);
    c.convert = sws_getCachedContext(c.convert, p.width, p.height, format, size_.width, size_.height, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.convert) {
        av_frame_unref(c.picture);
        warnings_.Write(kDecodeFailed, "video decoder: cannot convert a {}x{} picture of format {}", p.width, p.height,
                        p.format);
        return false;
    }
    // Bottom-up rows: the picture's top row goes last, and each next row one row before it.
    const int row = size_.width * 3;
    const size_t pictureBytes = static_cast<size_t>(row) * size_.height;
    uint8_t* const out = output_.get() + video::kHeaderSize;
    // For 320 x 240 a row is 960 bytes and the picture 230400 bytes, so the first converted row
    // lands at offset 229440 and each next row 960 bytes earlier.
    uint8_t* top[1] = {out + pictureBytes - row};
    const int stride[1] = {-row};
    sws_scale(c.convert, p.data, p.linesize, 0, p.height, top, stride);
    av_frame_unref(c.picture);

    // The frame number, mode and other header fields pass through unchanged; only the length goes
    // from coded bytes to picture bytes.
    header.frameLength = static_cast<uint32_t>(pictureBytes);
    WriteVideoHeader(output_.get(), header);
    decoded = {output_.get(), video::kHeaderSize + pictureBytes};
    return true;
}

} // namespace vlk
