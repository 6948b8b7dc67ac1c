/*
 * Wraps libavcodec's IMC decoder. Codec owns the context, packet and frame, opened for 16 kHz mono
 * with 64-byte blocks, and decodes one block at a time into 16-bit samples. Decode checks that a
 * chunk is whole blocks, passes each block to Codec, and makes a refused block yield 256 samples,
 * padded with zeros, so later audio keeps its place. Faults go through a warning limiter keyed by
 * fault kind, and refused blocks accumulate in rejected_ for the decoder's lifetime.
 */
#include "media/audio/ImcDecoder.h"

#include "base/DebugLog.h"
#include "base/WarningLimiter.h"
#include "media/AvError.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace vlk {
namespace {

// The limiter's sources: the two kinds of fault a chunk can have.
constexpr uint64_t kNotWholeBlocks = 0, kRefusedBlocks = 1;

int16_t ToSample(float v)
{
    // Scales by 32768 and clamps, so 1.0 becomes 32767 rather than overflowing and -1.0 becomes
    // -32768. lrint then rounds to nearest.
    return static_cast<int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

} // namespace

struct TImcDecoder::Codec {
    // The chunks come from another member: one line a period for each kind of fault.
    TWarningLimiter warnings;
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    Codec()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_IMC);
        if (!codec)
            throw std::runtime_error("libavcodec has no IMC decoder");
        context = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!context || !packet || !frame)
            throw std::runtime_error("IMC decoder: out of memory");
        // The sample rate, channel layout and block alignment are set before avcodec_open2, which
        // opens the decoder with them.
        context->sample_rate = 16000;
        av_channel_layout_default(&context->ch_layout, 1);
        context->block_align = kBlockBytes;
        const int err = avcodec_open2(context, codec, nullptr);
        if (err < 0)
            throw std::runtime_error("IMC decoder: " + AvErrorText(err));
    }
    ~Codec()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }

    // One block in, its samples out; the decoder's error when it refuses the block.
    int DecodeBlock(const uint8_t* block, std::vector<int16_t>& pcm)
    {
        // A fresh packet is allocated for each block and released again right after sending.
        int err = av_new_packet(packet, kBlockBytes);
        if (err < 0)
            return err;
        std::copy_n(block, kBlockBytes, packet->data);
        err = avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        if (err < 0)
            return err;
        size_t got = 0;
        // Drains every frame the decoder has ready. The loop stops at the first non-zero return,
        // such as EAGAIN.
        while ((err = avcodec_receive_frame(context, frame)) == 0) {
            // Plane 0 is read as float samples.
            const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
            for (int i = 0; i < frame->nb_samples; ++i)
                pcm.push_back(ToSample(samples[i]));
            got += static_cast<size_t>(frame->nb_samples);
            av_frame_unref(frame);
        }
        // A refused block may also show up here, as a missing frame.
        return got == kBlockSamples ? 0 : AVERROR_INVALIDDATA;
    }
};

TImcDecoder::TImcDecoder() : codec_(std::make_unique<Codec>()) {}
TImcDecoder::~TImcDecoder() = default;
TImcDecoder::TImcDecoder(TImcDecoder&&) noexcept = default;
TImcDecoder& TImcDecoder::operator=(TImcDecoder&&) noexcept = default;

TImcDecodeStatus TImcDecoder::Decode(std::span<const uint8_t> chunk, std::vector<int16_t>& pcm)
{
    // An empty chunk is refused along with sizes like 130 bytes. Nothing is appended for either.
    if (chunk.empty() || chunk.size() % kBlockBytes != 0) {
        codec_->warnings.Write(kNotWholeBlocks, "IMC chunk of {} bytes is not whole 64-byte blocks; dropped",
                               chunk.size());
        return TImcDecodeStatus::NotWholeBlocks;
    }
    size_t refused = 0;
    int lastError = 0;
    for (size_t off = 0; off < chunk.size(); off += kBlockBytes) {
        const size_t before = pcm.size();
        if (const int err = codec_->DecodeBlock(chunk.data() + off, pcm); err < 0) {
            // Pads with zeros or trims whatever this block appended to exactly 256 samples past
            // before.
            pcm.resize(before + kBlockSamples, 0);
            ++refused;
            // Only the last error code is kept, for the one warning line.
            lastError = err;
        }
    }
    if (refused == 0)
        return TImcDecodeStatus::Ok;
    // One line a chunk at most, however many of its blocks a peer got wrong.
    codec_->warnings.Write(kRefusedBlocks, "IMC: {} of {} blocks refused ({}), played as silence", refused,
                           chunk.size() / kBlockBytes, AvErrorText(lastError));
    // Counts across calls.
    rejected_ += refused;
    return TImcDecodeStatus::RejectedBlocks;
}

} // namespace vlk
