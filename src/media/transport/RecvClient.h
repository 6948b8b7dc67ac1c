#pragma once
// TRecvClient: a watcher's downlink. It registers with the media server named for the mic
// (message 1501 from its control endpoint, ten attempts 2 s apart), learns from the reply which
// relay carries the stream, subscribes there to the channels it wants (1001 from its data
// endpoint, again every 30 s as keep-alive), hands every received payload to OnPack on the data
// endpoint's receive thread, and leaves with 1002. Until the relay's first packet shows that the
// subscription arrived, it goes again at every 2 s step: one lost on its way would otherwise
// leave the panel empty until the keep-alive.
//
// The reply is read on the control endpoint's receive thread: it opens the data endpoint and
// subscribes there at once. Timer and the control socket belong to the GUI thread, so the next
// timer step moves the timer to the keep-alive period, or stops it and closes the control socket
// after a refusal.
#include "base/Clock.h"
#include "media/transport/BufferUDP.h"
#include "media/transport/ControlMessages.h"
#include "net/UDP.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vlk {

class TRecvClient {
public:
    static constexpr uint32_t kRegisterInterval = 2000;   // ms between attempts
    static constexpr uint32_t kKeepAliveInterval = 30000; // ms between subscriptions
    static constexpr int kMaxAttempts = 10;
    enum TState : uint8_t {
        StateIdle = 0,
        StateRegistering = 1,
        StateRegistered = 2,
        StateRefused = 3,
        StateNoAnswer = 4
    };

    // The endpoints are real ones (the data endpoint of 200 slots of 2048 bytes) unless a test hands
    // in others. Thread: GUI. Locks: none.
    TRecvClient(uint32_t broadcasterId, int32_t mediaValue, std::unique_ptr<TUDP> control = std::make_unique<TUDP>(),
                std::unique_ptr<TBufferUDP> data = std::make_unique<TBufferUDP>(TMediaChannels::kSlotCount,
                                                                                TMediaChannels::kSlotSize));
    // Thread: GUI. Locks: state.
    ~TRecvClient();
    TRecvClient(const TRecvClient&) = delete;
    TRecvClient& operator=(const TRecvClient&) = delete;

    // Stops, opens the control endpoint on any free port and sends the first registration at once.
    // Thread: GUI. Locks: state.
    void Start(uint32_t serverAddress, uint16_t serverPort);
    // Leaves the relay (1002 twice) when registered and closes both endpoints.
    // Thread: GUI. Locks: state.
    void Stop();
    // Channel 0 is every channel (mask 0xFFFFFF or 0), 1..32 one bit; others change nothing. A
    // changed mask is sent to the relay at once when registered.
    // Thread: GUI. Locks: state.
    void SetChannel(int channel, bool on);

    // Thread: any. Locks: none.
    TState State() const { return state_; }
    bool Registered() const { return registered_; }
    // Thread: GUI. Locks: none.
    uint32_t ChannelMask() const { return channelMask_; }
    // Thread: any. Locks: state.
    std::string RelayText() const;
    // The counters of a received channel 1..32, read without locks.
    // Thread: any. Locks: none.
    const TChannelCounters& Counters(uint8_t channel) const { return data_->Counters(channel); }
    TUDP& Control() { return *control_; }
    TBufferUDP& Data() { return *data_; }

    // Every received payload, in arrival order; valid during the call.
    // Thread: receive (the data endpoint's).
    std::function<void(TRecvClient& sender, uint8_t channel, const uint8_t* payload, size_t size)> OnPack;

    // The timer's step: the next registration attempt or giving up; once registered the keep-alive.
    // Thread: GUI. Locks: state.
    void DoTimer();
    // The control endpoint's OnReceive: a 218-byte 1502 reply names the relay or, before
    // registration, refuses (relay address 0).
    // Thread: receive (the control endpoint's). Locks: state.
    void HandleReply(uint32_t address, uint16_t port, size_t length, const uint8_t* data);

private:
    // Sends 1001 with the mask to the relay when registered. Locks: state, held by the caller.
    void Subscribe();

    const uint32_t broadcasterId_;
    const std::array<uint8_t, mediacmd::kRegisterSize> registerMessage_;
    std::unique_ptr<TUDP> control_;
    std::unique_ptr<TBufferUDP> data_;
    TTimer timer_;
    // Guards the state and the relay between the GUI and the control endpoint's receive thread.
    mutable std::mutex stateLock_;
    std::atomic<TState> state_{StateIdle};
    std::atomic<bool> registered_{false};
    std::atomic<bool> receivedAny_{false}; // a data packet since Start
    uint32_t serverAddress_ = 0;
    uint16_t serverPort_ = 0;
    uint32_t relayAddress_ = 0;
    uint16_t relayPort_ = 0;
    std::string relayText_;
    uint32_t channelMask_ = 0;
    int attempts_ = 0;
};

} // namespace vlk
