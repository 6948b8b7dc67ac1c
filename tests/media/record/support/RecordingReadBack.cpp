/*
 * Reads a recording back as a player would and checks that its beeps line up with the camera's
 * flashes. ReadRecording fills a TReadBack with the stream details, the sound track and a pattern
 * stamp for each decoded picture, keyed by its best-effort timestamp. BeepOnsets finds where beeps
 * start in that sound track. ExpectBeepsWithTheirFlashes matches each beep to the first picture
 * taken in its second.
 */
#include "media/record/support/RecordingReadBack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vlk::test {

TReadBack ReadRecording(const std::string& path)
{
    TReadBack r;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return r;
    // A failed stream-info probe only leaves opened false; the packets are still read.
    r.opened = avformat_find_stream_info(format, nullptr) >= 0;
    r.streams = int(format->nb_streams);
    const int v = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (v >= 0) {
        const AVStream& s = *format->streams[v];
        r.videoCodec = s.codecpar->codec_id;
        r.width = s.codecpar->width;
        r.height = s.codecpar->height;
        r.frameRate = s.avg_frame_rate;
        r.declaredFrames = s.nb_frames;
        decoder = avcodec_alloc_context3(avcodec_find_decoder(r.videoCodec));
        avcodec_parameters_to_context(decoder, s.codecpar);
        avcodec_open2(decoder, nullptr, nullptr);
    }
    if (a >= 0)
        r.audioCodec = format->streams[a]->codecpar->codec_id;
    // Sized from the video stream, so it is empty when there is no video.
    std::vector<uint8_t> bgr(size_t(r.width) * r.height * 3);
    SwsContext* convert = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int err = 0;
    while ((err = av_read_frame(format, packet)) >= 0) {
        if (packet->stream_index == a) {
            // The audio payload is taken as raw 16-bit samples, size / 2 of them.
            const auto* s = reinterpret_cast<const int16_t*>(packet->data);
            r.sound.insert(r.sound.end(), s, s + packet->size / 2);
        } else if (packet->stream_index == v) {
            // A pts counts 100 ms slots (VideoSeconds divides by 10), so a last pts of 49 gives 50
            // slots, or 5 s.
            r.slots = std::max(r.slots, packet->pts + 1);
            if (packet->size > 0 && avcodec_send_packet(decoder, packet) == 0) {
                while (avcodec_receive_frame(decoder, frame) == 0) {
                    convert = sws_getCachedContext(convert, r.width, r.height, AVPixelFormat(frame->format), r.width,
                                                   r.height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
                    // Starting at the last row with a stride of minus one row writes the picture
                    // bottom-up, as the capture stores it, before ReadPatternStamp reads it.
                    uint8_t* bottom[1] = {bgr.data() + size_t(r.height - 1) * r.width * 3};
                    const int step[1] = {-3 * r.width};
                    sws_scale(convert, frame->data, frame->linesize, 0, r.height, bottom, step);
                    r.pictures[frame->best_effort_timestamp] = ReadPatternStamp(bgr.data(), r.width, r.height);
                }
            }
        }
        av_packet_unref(packet);
    }
    // toEnd is false when reading stopped on any error other than the end of the file.
    r.toEnd = err == AVERROR_EOF;
    sws_freeContext(convert);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return r;
}

std::vector<double> BeepOnsets(const std::vector<int16_t>& sound)
{
    std::vector<double> onsets;
    size_t quiet = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(int{sound[i]}) > 2000) {
            // At 16 samples a ms, the gap must be 6400 quiet samples (400 ms). Because quiet
            // starts at 0, a beep at the very start never counts. Sample 32000 gives an onset of
            // 2000 ms.
            if (quiet >= 16 * 400)
                onsets.push_back(double(i) / 16);
            quiet = 0;
        } else
            ++quiet;
    }
    return onsets;
}

void ExpectBeepsWithTheirFlashes(const TReadBack& r, double toleranceMs)
{
    const std::vector<double> onsets = BeepOnsets(r.sound);
    ASSERT_GE(onsets.size(), 3u);
    for (const double onset : onsets) {
        // Beeps in the last 200 ms of video are not checked.
        if (onset > r.VideoSeconds() * 1000 - 200)
            break; // its flash may be after the last picture
        const auto first = std::find_if(r.pictures.begin(), r.pictures.end(), [&](const auto& p) {
            return double(p.first) * 100 >= onset - 100 && p.second && p.second->captureTick % 1000 < 150;
        });
        ASSERT_NE(first, r.pictures.end()) << "beep at " << onset << " ms";
        // The second began this long before the picture: slot 23 with captureTick % 1000 of 80
        // gives 2300 - 80 = 2220 ms.
        const double pictureOnset = double(first->first) * 100 - first->second->captureTick % 1000;
        EXPECT_NEAR(onset, pictureOnset, toleranceMs) << "beep at " << onset << " ms";
    }
}

} // namespace vlk::test
