#pragma once
// TvlkRecvUDP: the component through which a panel watches one broadcaster. It owns a TRecvClient
// from Start to Stop, subscribed to video and audio as asked, and raises OnAVPack for every
// payload received while Active.
#include "media/transport/RecvClient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vlk {

class TvlkRecvUDP {
public:
    // Thread: GUI. Locks: none.
    ~TvlkRecvUDP();

    // Replaces any client by a new one for the broadcaster, subscribed to channel 1 when video and
    // channel 2 when audio is wanted (neither for our own stream), and starts it.
    // Thread: GUI. Locks: the client's.
    void Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort, bool video, bool audio,
               int32_t mediaValue);
    // Thread: GUI. Locks: the client's.
    void Stop();

    // Thread: any. Locks: none.
    bool Active() const { return active_; }
    // The counters of a received channel 1..32 while started (nullptr when stopped), read without
    // locks. Thread: GUI. Locks: none.
    const TChannelCounters* Counters(uint8_t channel) const;
    // Thread: GUI. Locks: none.
    TRecvClient* Client() { return client_.get(); }

    // Each received payload while Active and not our own stream; valid during the call.
    // Thread: receive (the client's data endpoint).
    std::function<void(TvlkRecvUDP& sender, uint8_t channel, const uint8_t* pack, size_t size)> OnAVPack;

private:
    std::atomic<bool> active_{false};
    std::atomic<bool> isSelf_{false};
    std::unique_ptr<TRecvClient> client_;
};

} // namespace vlk
