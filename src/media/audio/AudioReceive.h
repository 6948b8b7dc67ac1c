#pragma once
// TAudioReceive: the decoding and playing end of one received audio stream. Its format decides
// whether it has a decoder (only the room's IMC format has one); while playback is started it owns
// a source of the playout's mixer, and every packet it plays is decoded into that source and handed
// to its PCM monitors (the panel's spectrum analyser). The PCM buffer is sized once for the largest
// packet, so playing allocates nothing.
#include "media/audio/ImcDecoder.h"
#include "media/audio/PcmMonitor.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace vlk {

class TAudioMixer;

class TAudioReceive {
public:
    // Thread: GUI. Locks: none.
    explicit TAudioReceive(TAudioMixer& mixer);
    // Thread: GUI. Locks: receive, mixer.
    ~TAudioReceive();
    TAudioReceive(const TAudioReceive&) = delete;
    TAudioReceive& operator=(const TAudioReceive&) = delete;

    // Takes the Base64 format text; a text that is not the IMC format leaves no decoder. Takes
    // effect at the next StartPlayback.
    // Thread: GUI. Locks: receive.
    void SetFormat(std::string_view text);
    // Takes a mixer source; -1 when already active, without a decoder, or with no source free.
    // Thread: GUI. Locks: receive, mixer.
    int StartPlayback();
    // Gives the source back; -1 when not active.
    // Thread: GUI. Locks: receive, mixer.
    int StopPlayback();
    // Thread: any. Locks: receive.
    bool AudioActive() const;

    // When off, Play does nothing (the member's own panel).
    // Thread: GUI. Locks: receive.
    void SetPlayEnabled(bool on);
    // The source's gain, kept for the next start, too.
    // Thread: GUI. Locks: receive, mixer.
    void SetGain(float gain);
    // The monitor must outlive its membership.
    // Thread: GUI. Locks: receive.
    void AddMonitor(IPcmMonitor& monitor);
    void RemoveMonitor(IPcmMonitor& monitor);

    // Decodes the N data bytes behind the packet's 16-byte header into the mixer source and the
    // monitors; a block the decoder refuses plays as silence, a chunk that is not whole blocks is
    // dropped. False when nothing was played (inactive, play disabled, or dropped).
    // Thread: media. Locks: receive, then mixer and the monitors' own.
    bool Play(const uint8_t* packet, size_t size);

private:
    TAudioMixer& mixer_;
    mutable std::mutex mutex_;
    std::optional<TImcDecoder> decoder_;
    std::vector<int16_t> pcm_;
    std::vector<IPcmMonitor*> monitors_;
    int source_ = -1;
    bool active_ = false;
    bool playEnabled_ = true;
    float gain_ = 1.0f;
};

} // namespace vlk
