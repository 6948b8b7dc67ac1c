#pragma once
// TVideoRecord: a panel's picture and sound into an AVI file that every common player opens: MPEG-4
// Visual video (FFmpeg's mpeg4, tag XVID) at 10 frames a second and 16 kHz mono PCM sound, both
// through libavformat and libavcodec.
//
// The media threads hand frames and sound over with AddFrame and AddAudio, which only copy into
// buffers made at Open (a short lock around the copy, no allocation) and never wait for the disk:
// when the buffers are full, the newest material is dropped and counted. The recorder's own writer
// thread encodes and writes. Time in the file is the time of the ticks given with the material,
// counted from the first frame's: a frame takes the slot of the 10-per-second grid nearest its
// tick, extra frames for a slot already taken are skipped and a slot nothing arrived for repeats
// the picture before, so the file has ten pictures a second whatever the camera gives. Sound is
// placed at its tick too; gaps are filled with silence and sound for a time already written is
// dropped, so the picture and the sound stay in step. The file records the picture at its own
// size: a frame of another size than declared at Open is refused, and its slot repeats the picture
// before; a slot whose picture the encoder refuses stays empty.
//
// A write error (a full disk) ends the recording: nothing more is written, the file is closed
// with what was written completely, which a player still opens, and OnStopped tells the member.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vlk {

class TVideoRecord {
public:
    static constexpr int kFrameRate = 10;
    static constexpr uint32_t kFrameMs = 1000 / kFrameRate;
    static constexpr int kSampleRate = 16000;
    // Frames waiting for the writer: a third of a second of a 30-per-second camera.
    static constexpr size_t kFrameSlots = 10;
    // Sound waiting for the writer, in blocks of at most kAudioBlockSamples: 3.2 s.
    static constexpr size_t kAudioBlocks = 32;
    static constexpr size_t kAudioBlockSamples = kSampleRate / kFrameRate;
    // Sound that arrives this much later than the picture is no longer waited for: its time is
    // filled with silence, so that a silent broadcaster still gives a sound track of full length.
    static constexpr uint32_t kAudioWaitMs = 2000;
    // Sound this close to where the track has got is appended as it is, so that a tick's jitter
    // neither inserts silence nor cuts sound.
    static constexpr uint32_t kAudioSlackMs = 60;

    static constexpr char kEncoderError[] = "录像压缩编码器异常！";
    static constexpr char kFileError[] = "创建文件失败!";
    static constexpr char kDiskFullError[] = "磁盘空间不足，录像已停止！";

    // Thread: owner. Locks: none.
    TVideoRecord();
    // Closes a recording still open.
    // Thread: owner. Locks: none.
    ~TVideoRecord();
    TVideoRecord(const TVideoRecord&) = delete;
    TVideoRecord& operator=(const TVideoRecord&) = delete;

    // Called once, on the writer thread, when a write error has ended the recording, with the text
    // for the member. Set before Open.
    std::function<void(const std::string& text)> OnStopped;

    // Starts recording width x height pictures (a video mode's size) into `path`, replacing a file
    // there. False with kEncoderError when the encoder cannot be made for the size, or kFileError
    // when the file cannot be created; nothing is left running then.
    // Thread: owner. Locks: none.
    bool Open(const std::string& path, int width, int height, std::string& error);
    // A frame as the panel has it (the 37-byte video header, then the bottom-up BGR24 picture),
    // taken at `tick` (the clock of GetTickCount). Ignored unless recording.
    // Thread: any (camera or media). Locks: the queue's, for a copy.
    void AddFrame(const uint8_t* frame, size_t size, uint32_t tick);
    // 16 kHz mono sound whose first sample was heard at `tick`. Ignored unless recording and until
    // the first frame has started the file's time.
    // Thread: any (media or playout). Locks: the queue's, for a copy.
    void AddAudio(const int16_t* samples, size_t count, uint32_t tick);
    // Writes what is waiting and finishes the file, so that it is complete and playable; harmless
    // when not recording.
    // Thread: owner. Locks: none.
    void Close();

    // Thread: owner. Locks: none.
    const std::string& FileName() const { return fileName_; }
    // From Open until Close, or until a write error has ended the recording.
    // Thread: any. Locks: none.
    bool Recording() const { return recording_; }
    // Frames and sound blocks dropped because the writer was behind, and frames refused for their size.
    // Thread: any. Locks: none.
    uint64_t DroppedFrames() const { return droppedFrames_; }
    uint64_t DroppedAudioBlocks() const { return droppedAudio_; }
    uint64_t RefusedFrames() const { return refusedFrames_; }

private:
    struct TFile;
    struct TFrameSlot {
        std::vector<uint8_t> picture;
        uint32_t tick = 0;
    };
    struct TAudioBlock {
        std::vector<int16_t> samples;
        size_t count = 0;
        uint32_t tick = 0;
    };

    void Run();
    // Writes the frames and sound taken from the queues; false once a write has failed.
    bool WriteQueued();

    std::string fileName_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<TFile> file_;
    std::thread writer_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool started_ = false; // the first frame has set start_
    uint32_t start_ = 0;
    std::vector<TFrameSlot> frames_; // a ring: frameHead_ is the oldest waiting, frameCount_ wait
    size_t frameHead_ = 0;
    size_t frameCount_ = 0;
    std::vector<TAudioBlock> audio_;
    size_t audioHead_ = 0;
    size_t audioCount_ = 0;

    std::atomic<bool> recording_{false};
    std::atomic<uint64_t> droppedFrames_{0};
    std::atomic<uint64_t> droppedAudio_{0};
    std::atomic<uint64_t> refusedFrames_{0};
};

} // namespace vlk
