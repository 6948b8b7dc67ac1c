/*
 * Records a panel's pictures and sound into an AVI file through libavformat, using its own file
 * I/O. AddFrame and AddAudio copy material into two rings under mutex_ and wake the writer thread.
 * Run waits on wake_ and hands the queue to WriteQueued, which turns each tick into a picture slot
 * or a sample position and passes it to TFile. TFile encodes pictures on the 10-per-second grid,
 * pads sound with silence and flushes after every packet. Close sets stop_ and joins the writer,
 * which calls Finish; the writer also calls Finish itself when a write fails.
 */
#include "media/record/VideoRecord.h"

#include "base/DebugLog.h"
#include "base/WarningLimiter.h"
#include "media/AvError.h"
#include "media/FfmpegLog.h"
#include "media/video/VideoHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vlk {

namespace {

constexpr int kQuality = 4; // MPEG-4 quantiser: sharp enough for the digits of a 176 x 144 picture
// Size of the muxer's write buffer; Write receives at most this many bytes per call.
constexpr int kIoBufferSize = 32768;
// 16000 / 1000 = 16 samples per millisecond of tick, so a 100 ms difference is 1600 samples.
constexpr int64_t kSamplesPerMs = TVideoRecord::kSampleRate / 1000;
// One slot of the picture grid in samples: 16000 / 10 = 1600.
constexpr int64_t kSamplesPerSlot = TVideoRecord::kAudioBlockSamples;
// Key for the warning limiter, so every encode and mux failure shares one limit.
constexpr uint64_t kEncodeFailed = 1;

} // namespace

// The open file and its encoder; lives on the writer thread between Open and Close.
struct TVideoRecord::TFile {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    AVStream* video = nullptr;
    AVStream* sound = nullptr;
    // Written with pwrite at `position`, so the descriptor's own offset is never used and a seek
    // only moves `position`.
    int fd = -1;
    int width = 0;
    int height = 0;

    // The file as written through `io`: a failed write is remembered and the muxer told it went
    // well, so that after a full disk the trailer can still mend the header in place.
    int64_t position = 0;
    // Highest position any write has reached, including bytes whose write failed; Seek reports it
    // as the size.
    int64_t end = 0;
    int64_t completeEnd = 0; // everything before was written, up to a whole chunk
    // Only the first error is kept; later failures leave it as it is.
    int writeErrno = 0;

    // Stays 0 until the first picture, which keeps RepeatTo from repeating anything before the
    // first picture.
    int64_t nextSlot = 0;     // the first slot of the 10-per-second grid not yet written
    int64_t audioWritten = 0; // samples in the sound track
    // One slot of zero samples, written in pieces by SilenceTo.
    std::vector<int16_t> silence = std::vector<int16_t>(kSamplesPerSlot);
    TWarningLimiter warnings{spdlog::level::debug};

    // Each free tolerates a null member, so a half-built TFile from a failed Open is released the
    // same way. The muxer's buffer is freed through io before io itself.
    ~TFile()
    {
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&encoder);
        if (io != nullptr)
            av_freep(&io->buffer);
        avio_context_free(&io);
        avformat_free_context(format);
        if (fd >= 0)
            ::close(fd);
    }

    bool Failed() const { return writeErrno != 0; }

    // Every write is tried, also after one has failed: the trailer's rewrites of the header fall
    // within the file and succeed on a full disk.
    static int Write(void* opaque, uint8_t* data, int size)
    {
        // A short write is continued from where it stopped. EINTR is retried, and a zero-byte
        // write counts as ENOSPC. Example: 32768 bytes at position 1000, where 20000 are written
        // and then ENOSPC follows: writeErrno becomes ENOSPC, position 33768 and end at least
        // 33768, and the muxer is told all 32768 were written.
        auto& f = *static_cast<TFile*>(opaque);
        int64_t at = f.position;
        for (int done = 0; done < size;) {
            const ssize_t n = ::pwrite(f.fd, data + done, size_t(size - done), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (!f.Failed())
                    f.writeErrno = n < 0 ? errno : ENOSPC;
                break;
            }
            done += int(n);
            at += n;
        }
        f.position += size;
        f.end = std::max(f.end, f.position);
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto& f = *static_cast<TFile*>(opaque);
        // AVSEEK_FORCE is masked off. AVSEEK_SIZE answers with the end the muxer believes in, not
        // the size on disk.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return f.end;
        case SEEK_SET: f.position = offset; break;
        case SEEK_CUR: f.position += offset; break;
        case SEEK_END: f.position = f.end + offset; break;
        // Any other whence is refused without moving.
        default: return AVERROR(EINVAL);
        }
        return f.position;
    }

    // Must run before CreateFile, which copies the opened encoder's parameters into the video
    // stream.
    bool MakeEncoder(int w, int h)
    {
        width = w;
        height = h;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (codec == nullptr) {
            DebugLog().warn("recording: libavcodec has no MPEG-4 encoder");
            return false;
        }
        encoder = avcodec_alloc_context3(codec);
        picture = av_frame_alloc();
        packet = av_packet_alloc();
        // Source and destination have the same size, so only the pixel format changes and
        // nearest-point sampling is enough.
        convert = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                                 nullptr);
        // On false, whatever was allocated so far is freed by the destructor.
        if (encoder == nullptr || picture == nullptr || packet == nullptr || convert == nullptr)
            return false;
        encoder->width = w;
        encoder->height = h;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = {1, kFrameRate};
        encoder->framerate = {kFrameRate, 1};
        encoder->gop_size = kFrameRate; // a key frame every second, for seeking
        // Without B-frames, packets leave the encoder in the order the pictures were sent.
        encoder->max_b_frames = 0;
        // A fixed quantiser instead of a bit rate: global_quality is quantiser 4 expressed in
        // lambda units.
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = FF_QP2LAMBDA * kQuality;
        if (const int err = avcodec_open2(encoder, codec, nullptr); err < 0) {
            DebugLog().warn("recording: the MPEG-4 encoder refuses {}x{}: {}", w, h, AvErrorText(err));
            return false;
        }
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = w;
        picture->height = h;
        // One picture buffer is allocated here and reused for every slot.
        if (const int err = av_frame_get_buffer(picture, 0); err < 0) {
            DebugLog().warn("recording: no picture buffer: {}", AvErrorText(err));
            return false;
        }
        return true;
    }

    bool CreateFile(const std::string& path)
    {
        // O_TRUNC empties a file already at the path.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            DebugLog().warn("recording: cannot create {}: {}", path, std::strerror(errno));
            return false;
        }
        if (avformat_alloc_output_context2(&format, nullptr, "avi", nullptr) < 0)
            return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        // Write-only context with no read callback. The opaque pointer is this, so TFile must stay
        // at one address, which the heap allocation in Open gives it.
        io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, Write, Seek);
        if (io == nullptr) {
            av_free(buffer);
            return false;
        }
        // Seekable, so the muxer can go back to patch the header and append the index in Finish.
        io->seekable = AVIO_SEEKABLE_NORMAL;
        format->pb = io;
        // With custom I/O, avformat_free_context leaves io alone and the destructor frees it.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        // Video is created first, then sound, and each keeps its own stream index.
        video = avformat_new_stream(format, nullptr);
        sound = avformat_new_stream(format, nullptr);
        if (video == nullptr || sound == nullptr)
            return false;
        video->time_base = encoder->time_base;
        avcodec_parameters_from_context(video->codecpar, encoder);
        video->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
        sound->time_base = {1, kSampleRate};
        AVCodecParameters& a = *sound->codecpar;
        a.codec_type = AVMEDIA_TYPE_AUDIO;
        a.codec_id = AV_CODEC_ID_PCM_S16LE;
        a.sample_rate = kSampleRate;
        a.ch_layout = AV_CHANNEL_LAYOUT_MONO;
        a.bits_per_coded_sample = 16;
        // One mono 16-bit sample per block; 16000 samples x 16 bits gives 256000 bits a second.
        a.block_align = 2;
        a.bit_rate = int64_t{kSampleRate} * 16;
        // A header that did not reach the disk fails the same way as one the muxer refused.
        if (const int err = avformat_write_header(format, nullptr); err < 0 || !Flush()) {
            DebugLog().warn("recording: cannot write the header of {}: {}", path, AvErrorText(err));
            return false;
        }
        return true;
    }

    // Hands what the muxer holds to the file; false once a write has failed.
    bool Flush()
    {
        // completeEnd only moves while no write has failed, so it marks the end of the last state
        // that is fully on disk.
        avio_flush(io);
        if (Failed())
            return false;
        completeEnd = end;
        return true;
    }

    // Rescales the packet's times from `from` to the stream's time base. A packet the muxer
    // refuses is only warned about; the result reports the disk alone.
    bool Mux(AVPacket* p, AVStream* stream, AVRational from)
    {
        av_packet_rescale_ts(p, from, stream->time_base);
        p->stream_index = stream->index;
        if (const int err = av_interleaved_write_frame(format, p); err < 0)
            warnings.Write(kEncodeFailed, "recording: a packet not written: {}", AvErrorText(err));
        return Flush();
    }

    bool Drain()
    {
        // Takes every packet the encoder has ready; it stops once the encoder asks for more input.
        while (avcodec_receive_packet(encoder, packet) == 0)
            if (!Mux(packet, video, encoder->time_base))
                return false;
        return true;
    }

    // Encodes the picture before again into each slot up to `slot` nothing arrived for: a player
    // or tool that counts the decoded pictures finds ten a second whatever the camera's rate.
    // Making the frame writable copies it when the encoder still holds it, so it keeps the picture.
    bool RepeatTo(int64_t slot)
    {
        // Example: nextSlot 5 and slot 8 encode the held picture at 5, 6 and 7. A frame that
        // cannot be made writable ends the repeating without counting as a disk error.
        for (; nextSlot > 0 && nextSlot < slot; ++nextSlot) {
            if (av_frame_make_writable(picture) < 0)
                return true;
            picture->pts = nextSlot;
            if (avcodec_send_frame(encoder, picture) == 0 && !Drain())
                return false;
        }
        return true;
    }

    // Encodes a picture into `slot`; a picture the encoder refuses leaves the slot empty.
    bool AddPicture(const uint8_t* bottomUpBgr, int64_t slot)
    {
        if (!RepeatTo(slot))
            return false;
        // Set before encoding, so a refused picture still takes its slot and a later frame for it
        // is skipped.
        nextSlot = slot + 1;
        if (av_frame_make_writable(picture) < 0)
            return true;
        // A negative stride starting at the last row reads the bottom-up picture top-down.
        // Example: at 176 x 144 the stride is -528 and the start is 143 x 528 bytes in.
        const int stride = -3 * width;
        const uint8_t* top[1] = {bottomUpBgr + size_t(height - 1) * size_t(width) * 3};
        sws_scale(convert, top, &stride, 0, height, picture->data, picture->linesize);
        picture->pts = slot;
        // With the fixed quantiser the quality is given on each frame.
        picture->quality = encoder->global_quality;
        if (const int err = avcodec_send_frame(encoder, picture); err < 0) {
            warnings.Write(kEncodeFailed, "recording: the encoder refuses frame {}: {}", slot, AvErrorText(err));
            return true;
        }
        return Drain();
    }

    bool WriteSound(const int16_t* samples, int64_t count)
    {
        // A block whose packet cannot be allocated is skipped without stopping the recording.
        if (av_new_packet(packet, int(count * 2)) < 0)
            return true;
        std::memcpy(packet->data, samples, size_t(count) * 2);
        // Times are in samples, matching the 1/16000 time base given to Mux. audioWritten advances
        // even when the muxer refuses the packet.
        packet->pts = packet->dts = audioWritten;
        packet->duration = count;
        audioWritten += count;
        return Mux(packet, sound, {1, kSampleRate});
    }

    bool SilenceTo(int64_t position)
    {
        // Written in pieces of at most one slot. Example: from 3000 to 6500 gives 1600, 1600 and
        // 300 samples.
        while (audioWritten < position)
            if (!WriteSound(silence.data(), std::min<int64_t>(kSamplesPerSlot, position - audioWritten)))
                return false;
        return true;
    }

    // Sound whose first sample belongs at `at` samples into the track.
    bool AddSound(const int16_t* samples, int64_t count, int64_t at)
    {
        // 60 ms of slack is 960 samples. Example with audioWritten 16000: a block at 17200 first
        // gets silence up to 17200. A block at 15500 is appended at 16000 as it is. A block at
        // 14000 loses its first 2000 samples, and a block of 2000 or fewer is dropped whole.
        const int64_t slack = int64_t{kAudioSlackMs} * kSamplesPerMs;
        if (at > audioWritten + slack && !SilenceTo(at))
            return false;
        if (at < audioWritten - slack) {
            const int64_t late = std::min(count, audioWritten - at);
            samples += late;
            count -= late;
        }
        return count == 0 || WriteSound(samples, count);
    }

    // Sound later than kAudioWaitMs behind the picture is not waited for.
    bool KeepSoundUp() { return SilenceTo(nextSlot * kSamplesPerSlot - int64_t{kAudioWaitMs} * kSamplesPerMs); }

    // The last packets, the sound to the picture's length and the index; then, after a write
    // error, the file cut back to its last complete chunk so that the header, mended in place,
    // describes what is there.
    void Finish()
    {
        // The encoder is flushed with a null frame, and the sound is padded to the picture's
        // length, only while the disk still takes writes.
        if (!Failed() && avcodec_send_frame(encoder, nullptr) == 0)
            Drain();
        if (!Failed())
            SilenceTo(nextSlot * kSamplesPerSlot);
        // The trailer writes the index and rewrites the header in place; on a full disk the
        // rewrites fall within the file.
        if (const int err = av_write_trailer(format); err < 0)
            DebugLog().warn("recording: the index was not written: {}", AvErrorText(err));
        avio_flush(io);
        // Cuts off everything past the last complete flush, including the trailer's index if it
        // did not fit.
        if (Failed() && ::ftruncate(fd, completeEnd) != 0)
            DebugLog().warn("recording: cannot cut the file back: {}", std::strerror(errno));
    }
};

// Defined here because TFile is complete only in this file, which the unique_ptr member needs.
TVideoRecord::TVideoRecord() = default;

TVideoRecord::~TVideoRecord()
{
    Close();
}

bool TVideoRecord::Open(const std::string& path, int width, int height, std::string& error)
{
    // An open recording is finished first, so a second Open never leaves a writer thread running.
    Close();
    RouteFfmpegLog();
    auto file = std::make_unique<TFile>();
    // The picture at its own size: a video mode's, which also bounds the buffers below.
    if (!ModeOfSize(width, height) || !file->MakeEncoder(width, height)) {
        error = kEncoderError;
        return false;
    }
    if (!file->CreateFile(path)) {
        // The file is removed only if it was created.
        if (file->fd >= 0)
            ::unlink(path.c_str());
        error = kFileError;
        return false;
    }
    fileName_ = path;
    // file_ and the buffers are all set before the writer thread starts.
    file_ = std::move(file);
    {
        std::lock_guard lock(mutex_);
        width_ = width;
        height_ = height;
        // Every buffer the producers use is allocated here, so AddFrame and AddAudio never
        // allocate.
        frames_.assign(kFrameSlots, TFrameSlot{std::vector<uint8_t>(size_t(width) * size_t(height) * 3), 0});
        audio_.assign(kAudioBlocks, TAudioBlock{std::vector<int16_t>(kAudioBlockSamples), 0, 0});
        frameHead_ = frameCount_ = audioHead_ = audioCount_ = 0;
        // started_ false: the file's time starts with the next accepted frame.
        stop_ = started_ = false;
        droppedFrames_ = droppedAudio_ = refusedFrames_ = 0;
        recording_ = true;
    }
    writer_ = std::thread([this] { Run(); });
    return true;
}

void TVideoRecord::AddFrame(const uint8_t* frame, size_t size, uint32_t tick)
{
    // The lock-free check is a cheap early return; the header is read before the lock is taken.
    if (!recording_ || frame == nullptr || size < video::kHeaderSize)
        return;
    const TVideoHeader header = ReadVideoHeader(frame);
    std::lock_guard lock(mutex_);
    // Checked again under the lock: Close may have let go of the buffers meanwhile.
    if (!recording_)
        return;
    const size_t bytes = size_t(width_) * size_t(height_) * 3;
    // The subtraction cannot wrap, since size is at least kHeaderSize here.
    if (header.width != width_ || header.height != height_ || size - video::kHeaderSize < bytes) {
        ++refusedFrames_;
        return;
    }
    // With the ring full, the newest frame is dropped and the waiting ones are kept.
    if (frameCount_ == frames_.size()) {
        ++droppedFrames_;
        return;
    }
    if (!started_) {
        started_ = true;
        start_ = tick;
    }
    // The free slot follows the waiting ones: (head + count) mod size.
    TFrameSlot& slot = frames_[(frameHead_ + frameCount_) % frames_.size()];
    std::memcpy(slot.picture.data(), frame + video::kHeaderSize, bytes);
    slot.tick = tick;
    ++frameCount_;
    wake_.notify_one();
}

void TVideoRecord::AddAudio(const int16_t* samples, size_t count, uint32_t tick)
{
    if (!recording_ || samples == nullptr)
        return;
    std::lock_guard lock(mutex_);
    // Sound before the first frame has no place in the file's time.
    if (!recording_ || !started_)
        return;
    for (size_t done = 0; done < count;) {
        if (audioCount_ == audio_.size()) {
            // The rest is counted in blocks, rounded up: 2400 samples left count as 2.
            droppedAudio_ += (count - done + kAudioBlockSamples - 1) / kAudioBlockSamples;
            break;
        }
        TAudioBlock& block = audio_[(audioHead_ + audioCount_) % audio_.size()];
        // Example: 4000 samples at tick T become blocks of 1600, 1600 and 800 at T, T+100 and
        // T+200.
        block.count = std::min(kAudioBlockSamples, count - done);
        block.tick = tick + static_cast<uint32_t>(done / kSamplesPerMs);
        std::copy_n(samples + done, block.count, block.samples.data());
        done += block.count;
        ++audioCount_;
    }
    wake_.notify_one();
}

void TVideoRecord::Close()
{
    // Not joinable means never opened, or already closed.
    if (!writer_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the writer's wait predicate cannot miss it.
        stop_ = true;
    }
    wake_.notify_one();
    // After the join the writer has written everything queued and called Finish.
    writer_.join();
    file_.reset();
    fileName_.clear();
    std::lock_guard lock(mutex_);
    // Cleared under the lock before the buffers go, so the producers' second check turns back.
    recording_ = false;
    frames_ = {};
    audio_ = {};
}

bool TVideoRecord::WriteQueued()
{
    TFile& f = *file_;
    for (;;) {
        // Each round takes at most one frame and one sound block and works on them outside the
        // lock.
        std::unique_lock lock(mutex_);
        const bool frame = frameCount_ > 0;
        const bool sound = audioCount_ > 0;
        if (!frame && !sound)
            return true;
        const uint32_t start = start_;
        lock.unlock();
        // The slot is the writer's until the head moves past it.
        if (frame) {
            const TFrameSlot& slot = frames_[frameHead_];
            // The difference is taken as signed 32-bit, so the tick's wraparound still gives the
            // right distance and a tick before start_ gives a negative value.
            const int32_t ms = static_cast<int32_t>(slot.tick - start);
            // Rounds to the nearest slot: 149 ms gives (149 + 50) / 100 = 1, and 150 ms gives 2.
            const int64_t index = (int64_t{ms} + kFrameMs / 2) / int64_t{kFrameMs};
            // A frame from before the start, or one for a slot already taken, is skipped.
            if (ms >= 0 && index >= f.nextSlot && (!f.AddPicture(slot.picture.data(), index) || !f.KeepSoundUp()))
                return false;
        }
        if (sound) {
            const TAudioBlock& block = audio_[audioHead_];
            // Sound from before the start gets a negative position, which AddSound's trimming
            // drops.
            const int64_t at = int64_t{static_cast<int32_t>(block.tick - start)} * kSamplesPerMs;
            if (!f.AddSound(block.samples.data(), int64_t(block.count), at))
                return false;
        }
        lock.lock();
        // The heads move only after the copies have been used, so the producers cannot overwrite a
        // slot still being read.
        if (frame) {
            frameHead_ = (frameHead_ + 1) % frames_.size();
            --frameCount_;
        }
        if (sound) {
            audioHead_ = (audioHead_ + 1) % audio_.size();
            --audioCount_;
        }
    }
}

void TVideoRecord::Run()
{
    for (;;) {
        bool stop = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || frameCount_ > 0 || audioCount_ > 0; });
            // stop_ is read before the queue is written, so everything queued before Close still
            // reaches the file.
            stop = stop_;
        }
        if (!WriteQueued()) {
            // Cleared first so the producers stop queuing. Finish runs once, on this path, before
            // returning.
            recording_ = false;
            DebugLog().warn("recording {}: write failed: {}", fileName_, std::strerror(file_->writeErrno));
            file_->Finish();
            if (OnStopped)
                OnStopped(kDiskFullError);
            return;
        }
        if (stop)
            break;
    }
    // Normal end after Close: the queue is empty and Finish completes the file.
    recording_ = false;
    file_->Finish();
}

} // namespace vlk
