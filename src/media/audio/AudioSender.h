#pragma once
// TAudioSender: the microphone as a stream of audio packets. The capture device hands its 20 ms
// blocks to a small ring on its own thread; the sender's audio thread gathers them into chunks of
// 1/ChunksPerSecond of a second, feeds the chunk to every monitor, encodes it and raises OnAudioOut
// with one packet:
//
//     offset 0  kind 9990
//            4  packet number: 0 for the first packet of the sender, then +1 (kept across stop/start)
//            8  time stamp: the tick at which the chunk's last sample was captured
//           12  length N of the encoded chunk
//           16  N bytes: whole 64-byte IMC blocks
//
// all little-endian. Only the Intel Music Coder has an encoder here: with any other format
// (the MP3 default, the PCM fallback) SetFormat returns -1 and the sender stays silent, while
// capture and the monitors still run. Nothing is allocated per chunk: the ring, the chunk and the
// packet are sized once for the largest case.
#include "media/audio/AudioConfig.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/PcmMonitor.h"
#include "media/devices/AudioDevice.h"
#include "media/transport/MediaPacket.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vlk {

class TAudioSender {
public:
    static constexpr uint32_t kPacketKind = 9990;
    static constexpr size_t kHeaderSize = 16;
    // A packet travels as the payload of one media packet.
    static constexpr size_t kMaxPacketSize = media::kMaxDatagram - media::kDataHeaderSize;
    static constexpr int kDefaultChunksPerSecond = 10;
    static constexpr const char* kChunksPerSecondError = "SetChunksPerSecond 出错";

    // A chunk rate divides the second into chunks of whole samples, none shorter than a device
    // block (at most 50 a second), and its largest packet fits a media packet: a chunk may carry
    // up to a block less one sample left over from the chunk before. That leaves 4, 5, 8, 10, 16,
    // 20, 25, 32, 40 and 50; at 1 or 2 a second a packet would exceed the payload limit.
    static constexpr bool ValidChunksPerSecond(int chunks)
    {
        if (chunks < 1 || chunks > static_cast<int>(kDeviceSampleRate / kDeviceBlockSamples) ||
            kDeviceSampleRate % chunks != 0)
            return false;
        const size_t samples = kDeviceSampleRate / chunks;
        const size_t blocks = (samples + TImcEncoder::kBlockSamples - 1) / TImcEncoder::kBlockSamples;
        return kHeaderSize + blocks * TImcEncoder::kBlockBytes <= kMaxPacketSize;
    }

    // Silent until SetFormat is given the room format (the configuration starts with MP3).
    // Thread: owner. Locks: none.
    explicit TAudioSender(AudioDevice& device);
    // Runs StopCapture.
    // Thread: owner. Locks: ring, codec.
    ~TAudioSender();
    TAudioSender(const TAudioSender&) = delete;
    TAudioSender& operator=(const TAudioSender&) = delete;

    // Stores the text (an empty one becomes the MP3 default) and applies it. Returns 0 when the
    // format has an encoder (IMC), otherwise -1, and the sender sends nothing until a format with
    // one is set. May be called while capturing; the next chunk uses the new encoder.
    // Thread: owner. Locks: codec.
    int SetFormat(const std::string& text);
    // Thread: owner. Locks: none.
    const TAudioConfig& Config() const { return config_; }

    // Thread: owner. Locks: none.
    int ChunksPerSecond() const { return chunksPerSecond_; }
    // Closes capture if it is open, then takes the rate when ValidChunksPerSecond; otherwise
    // raises OnError with kChunksPerSecondError and keeps the old rate.
    // Thread: owner. Locks: ring, codec.
    void SetChunksPerSecond(int chunks);

    // The capture device by name (empty: the default one), used from the next StartCapture.
    // Thread: owner. Locks: none.
    void SetDevice(const std::string& name) { config_.WaveIn = name; }
    // Thread: any. Locks: none.
    bool HasInputDevice() const;

    // Opens the capture device and starts the audio thread; 0 also when capture already runs.
    // -1 when the back end lists no device or the device refuses to open or start (the reason
    // goes to the debug log). A device that ends by itself closes capture; StartCapture then opens
    // it afresh.
    // Thread: owner. Locks: ring, codec.
    int StartCapture();
    // Stops the device, then the audio thread once it has taken the blocks already delivered; the
    // samples short of a chunk are dropped and the encoder starts afresh at the next capture.
    // Errors are swallowed. Harmless when closed.
    // Thread: owner. Locks: ring, codec.
    void StopCapture();
    // True from StartCapture until StopCapture or the device's end.
    // Thread: owner. Locks: ring.
    bool Capturing() const;

    // Every chunk's PCM goes to the monitor, on the audio thread, before it is encoded.
    // Thread: owner. Locks: monitors.
    void AddMonitor(IPcmMonitor* monitor);
    // Returns once the monitor is no longer called. Must not be called from a monitor's Feed.
    // Thread: owner. Locks: monitors.
    void RemoveMonitor(IPcmMonitor* monitor);

    // One packet, valid for the duration of the call. Set before StartCapture.
    // Thread: audio. Locks: none.
    std::function<void(const uint8_t* packet, size_t size)> OnAudioOut;
    // A setting that failed, with the text to show. Set before use.
    // Thread: owner. Locks: none.
    std::function<void(const std::string& message)> OnError;

private:
    // One device block as it arrived, with the tick at its arrival (its last sample's capture).
    struct TSlot {
        std::array<int16_t, kDeviceBlockSamples> samples;
        size_t count = 0;
        uint32_t tick = 0;
    };
    // 1.28 s of blocks: room for an audio thread held up by a slow monitor or a busy machine.
    static constexpr size_t kSlotCount = 64;

    // Thread: device. Locks: ring.
    void OnBlock(std::span<const int16_t> block);
    // Thread: device. Locks: ring.
    void OnEnded(const std::string& reason);
    // Thread: audio. Locks: ring.
    void Run();
    // Thread: audio. Locks: monitors, codec.
    void TakeSlot(const TSlot& slot);
    // Thread: audio. Locks: monitors, codec.
    void SendChunk(uint32_t stamp);

    AudioDevice& device_;
    TAudioConfig config_;
    int chunksPerSecond_ = kDefaultChunksPerSecond;
    size_t chunkSamples_ = kDeviceSampleRate / kDefaultChunksPerSecond;

    std::mutex codecLock_;
    std::optional<TImcEncoder> encoder_; // none: the format has no encoder, nothing is sent

    std::mutex monitorLock_;
    std::vector<IPcmMonitor*> monitors_;

    mutable std::mutex ringLock_;
    std::condition_variable ringWake_;
    std::unique_ptr<std::array<TSlot, kSlotCount>> slots_;
    size_t head_ = 0;
    size_t queued_ = 0;
    bool stopping_ = false;
    bool ended_ = false;

    // The audio thread's own; the owner touches them only while no audio thread runs.
    std::vector<int16_t> chunk_;
    size_t chunkFill_ = 0;
    std::vector<uint8_t> packet_;
    uint32_t nextNumber_ = 0;

    std::unique_ptr<AudioStream> stream_;
    std::thread thread_;
};

} // namespace vlk
