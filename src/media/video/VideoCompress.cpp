/*
 * Wraps libavcodec's libx264 encoder. StartEncoder builds a Codec holding the context, a YUV420P
 * picture, a packet and a BGR24-to-YUV420P converter, and Encode takes one captured frame at a
 * time through them. Encode paces by the clock, checks the header against the modes and restarts
 * the encoder on a size change. It then flips the bottom-up picture while converting, decides
 * whether to force a key frame, and writes the coded packet behind a new header into the one
 * output buffer.
 */
#include "media/video/VideoCompress.h"

#include "base/Clock.h"
#include "media/AvError.h"
#include "media/FfmpegLog.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vlk {
namespace {

// The limiter's sources.
constexpr uint64_t kNoEncoder = 0, kEncodeFailed = 1, kBadFrame = 2;

// Rate control for 320 x 240 at 10 frames a second, scaled with the picture's area. The decoder's
// buffer holds 30 KB of coded picture at most, whatever the size, so that a key frame stays well
// within the watcher's 100000-byte frame.
constexpr int64_t kBitRate320 = 300000;
// 240000 bits is 30000 bytes, the 30 KB cap on the decoder's buffer.
constexpr int64_t kMaxVbvBits = 240000;

} // namespace

// Owns the four libav objects; the free functions accept the null members that a partly failed
// Open leaves behind.
struct TVideoCompress::Codec {
    AVCodecContext* context = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;

    ~Codec()
    {
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&context);
    }
};

TVideoCompress::TVideoCompress() : output_(std::make_unique<uint8_t[]>(video::kHeaderSize + kOutputCapacity)) {}

TVideoCompress::~TVideoCompress() = default;

void TVideoCompress::SetFrameRate(int rate)
{
    frameRate_ = std::max(rate, 1);
}

void TVideoCompress::SetPacingRate(int rate)
{
    pacingRate_ = std::max(rate, 1);
}

void TVideoCompress::SetMode(TVideoDispMode mode)
{
    mode_ = mode;
    size_ = ModeSize(mode);
}

void TVideoCompress::StartEncoder()
{
    StopEncoder();
    frameCounter_ = 0;
    lastKey_.reset();
    // Open may have made a partly set-up Codec before failing; dropping it keeps Active false.
    if (!Open())
        codec_.reset();
}

void TVideoCompress::StopEncoder()
{
    codec_.reset();
}

bool TVideoCompress::Open()
{
    RouteFfmpegLog();
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) {
        warnings_.Write(kNoEncoder, "video encoder: libavcodec has no libx264 encoder; no video is sent");
        return false;
    }
    codec_ = std::make_unique<Codec>();
    Codec& c = *codec_;
    c.context = avcodec_alloc_context3(encoder);
    c.picture = av_frame_alloc();
    c.packet = av_packet_alloc();
    c.convert = sws_getContext(size_.width, size_.height, AV_PIX_FMT_BGR24, size_.width, size_.height,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.context || !c.picture || !c.packet || !c.convert) {
        warnings_.Write(kNoEncoder, "video encoder: out of memory");
        return false;
    }
    AVCodecContext* ctx = c.context;
    ctx->width = size_.width;
    ctx->height = size_.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, frameRate_};
    ctx->framerate = AVRational{frameRate_, 1};
    // A key frame at least every two seconds' worth of frames at the configured rate: 20 frames at
    // the default 10.
    ctx->gop_size = 2 * frameRate_;
    ctx->max_b_frames = 0;
    // Frame threads would hold frames back; one thread gives each frame out as it goes in.
    ctx->thread_count = 1;
    const int64_t area = int64_t{size_.width} * size_.height;
    // Scaled by area: 640 x 480 is four times 320 x 240, so it gets 1200000 bits a second.
    ctx->bit_rate = kBitRate320 * area / (320 * 240);
    ctx->rc_max_rate = ctx->bit_rate * 4 / 3;
    // At 320 x 240 the peak rate is 400000 and the buffer min(200000, 240000) = 200000 bits; at
    // 640 x 480 the buffer is capped at 240000.
    ctx->rc_buffer_size = static_cast<int>(std::min(ctx->bit_rate * 2 / 3, kMaxVbvBits));
    // Without global headers x264 writes the parameter sets in front of every key frame.
    ctx->flags &= ~AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    // A key frame asked for is an IDR picture: a decoder can start at it.
    av_opt_set(ctx->priv_data, "forced-idr", "1", 0);
    if (const int err = avcodec_open2(ctx, encoder, nullptr); err < 0) {
        warnings_.Write(kNoEncoder, "video encoder: libx264 refused {}x{}: {}", size_.width, size_.height,
                        AvErrorText(err));
        return false;
    }
    c.picture->format = AV_PIX_FMT_YUV420P;
    c.picture->width = size_.width;
    c.picture->height = size_.height;
    if (const int err = av_frame_get_buffer(c.picture, 0); err < 0) {
        warnings_.Write(kNoEncoder, "video encoder: no picture: {}", AvErrorText(err));
        return false;
    }
    return true;
}

int TVideoCompress::Encode(const uint8_t* frame, size_t size, std::span<const uint8_t>& encoded)
{
    const uint32_t now = GetTickCount();
    // With pacing rate 10, a frame 99 ms after the last encoded one is skipped. The tick changes
    // only on success, so skipped frames do not push the next one back.
    if (lastEncoded_ && TickDiff(now, *lastEncoded_) < static_cast<uint32_t>(1000 / pacingRate_))
        return -1;
    if (size < video::kHeaderSize)
        return -1;
    const TVideoHeader in = ReadVideoHeader(frame);
    const auto mode = ModeOfSize(in.width, in.height);
    const size_t pictureBytes = static_cast<size_t>(in.width) * in.height * 3;
    // The declared size must be a known mode, and the bytes after the header must hold the whole
    // BGR24 picture before any row is read.
    if (!mode || size - video::kHeaderSize < pictureBytes) {
        warnings_.Write(kBadFrame, "video encoder: frame of {}x{} in {} bytes skipped", in.width, in.height, size);
        return -1;
    }
    // Rebuilding resets the frame counter and the key-frame tick, so the first frame at the new
    // size is a key frame.
    if (in.width != size_.width || in.height != size_.height) {
        StopEncoder();
        SetMode(*mode);
        StartEncoder();
    }
    if (!codec_)
        return -1;

    Codec& c = *codec_;
    if (const int err = av_frame_make_writable(c.picture); err < 0) {
        warnings_.Write(kEncodeFailed, "video encoder: picture busy: {}", AvErrorText(err));
        return -1;
    }
    // The picture is stored bottom-up: start at its top row, the last, and walk back.
    const int row = size_.width * 3;
    const uint8_t* top[1] = {frame + video::kHeaderSize + static_cast<size_t>(size_.height - 1) * row};
    const int stride[1] = {-row};
    sws_scale(c.convert, top, stride, 0, size_.height, c.picture->data, c.picture->linesize);
    c.picture->pts = frameCounter_;
    // A key frame is forced when there is none yet, or when the time since the last key plus the
    // time since the last frame passes 2000 ms. With a key at 0, the last frame at 1500 and now at
    // 1800, 1800 + 300 = 2100 forces one.
    const bool keyDue = !lastKey_ || !lastEncoded_ ||
                        TickDiff(now, *lastKey_) + TickDiff(now, *lastEncoded_) > kKeyFrameMs;
    c.picture->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;

    // Any error, including a packet not yet ready, skips the frame, so the settings above must
    // give one packet per frame sent.
    int err = avcodec_send_frame(c.context, c.picture);
    if (err >= 0)
        err = avcodec_receive_packet(c.context, c.packet);
    if (err < 0) {
        warnings_.Write(kEncodeFailed, "video encoder: frame {} failed: {}", frameCounter_, AvErrorText(err));
        return -1;
    }
    const size_t coded = static_cast<size_t>(c.packet->size);
    const bool key = (c.packet->flags & AV_PKT_FLAG_KEY) != 0;
    // The packet is unreferenced before returning, so a dropped packet is not held until the next
    // call.
    if (coded == 0 || coded > kOutputCapacity) {
        av_packet_unref(c.packet);
        warnings_.Write(kEncodeFailed, "video encoder: frame {} came out as {} bytes", frameCounter_, coded);
        return -1;
    }
    std::memcpy(output_.get() + video::kHeaderSize, c.packet->data, coded);
    av_packet_unref(c.packet);

    TVideoHeader out;
    // The counter advances only for frames that produced output, so skipped frames leave no gaps
    // in the numbers.
    out.frameNumber = frameCounter_++;
    out.mode = static_cast<int32_t>(mode_);
    out.width = size_.width;
    out.height = size_.height;
    out.flags = key ? (video::kFlagH264 | video::kFlagKey) : video::kFlagH264;
    out.frameLength = static_cast<uint32_t>(coded);
    WriteVideoHeader(output_.get(), out);
    encoded = {output_.get(), video::kHeaderSize + coded};
    lastEncoded_ = now;
    if (key)
        lastKey_ = now;
    return 0;
}

} // namespace vlk
