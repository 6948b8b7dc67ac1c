#pragma once
// TSendClient: the broadcaster's uplink. It registers its stream with the media server (message
// 3000, ten attempts 2 s apart) from its data endpoint, and once accepted sends every media
// packet there. After registration nothing but the media packets follows.
//
// The registration reply is read on the data endpoint's receive thread; what it sets there is the
// state and the registered flag. Timer and socket belong to the GUI thread, so the next timer step
// stops the timer, and closes the socket after a refusal.
#include "base/Clock.h"
#include "media/transport/BufferUDP.h"
#include "media/transport/ControlMessages.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vlk {

class TSendClient {
public:
    static constexpr uint32_t kRegisterInterval = 2000; // ms between attempts
    static constexpr int kMaxAttempts = 10;
    enum TState : uint8_t {
        StateIdle = 0,
        StateRegistering = 1,
        StateRegistered = 2,
        StateRefused = 3,
        StateNoAnswer = 4
    };

    // The endpoint is a real one of 200 slots of 2048 bytes unless a test hands in another.
    // Thread: GUI. Locks: none.
    TSendClient(uint32_t streamId, int32_t mediaValue,
                std::unique_ptr<TBufferUDP> endpoint = std::make_unique<TBufferUDP>(TMediaChannels::kSlotCount,
                                                                                    TMediaChannels::kSlotSize));
    // Thread: GUI. Locks: state.
    ~TSendClient();
    TSendClient(const TSendClient&) = delete;
    TSendClient& operator=(const TSendClient&) = delete;

    // Stops, opens the data endpoint on any free port and sends the first registration at once.
    // Thread: GUI. Locks: state.
    void Start(uint32_t serverAddress, uint16_t serverPort);
    // Thread: GUI. Locks: state.
    void Stop();
    // Sends the payload on the channel to the media server; nothing unless registered.
    // Thread: media producer. Locks: activation, channels (of the endpoint).
    void SendPack(uint8_t channel, const void* data, size_t length);

    // Thread: any. Locks: none.
    TState State() const { return state_; }
    bool Registered() const { return registered_; }
    TBufferUDP& Endpoint() { return *endpoint_; }

    // The registration timer's step: the next attempt, or giving up after the tenth; after a reply,
    // the timer stops (and a refusal closes the socket).
    // Thread: GUI. Locks: state.
    void DoTimer();
    // The data endpoint's OnReceive: a 13-byte 3001 reply accepts (result 0, our stream id) or,
    // before registration, refuses.
    // Thread: receive. Locks: state.
    void HandleReply(uint32_t address, uint16_t port, size_t length, const uint8_t* data);

private:
    const uint32_t streamId_;
    const std::array<uint8_t, mediacmd::kRegisterSize> registerMessage_;
    std::unique_ptr<TBufferUDP> endpoint_;
    TTimer timer_;
    // Guards the state's transitions between the GUI and the receive thread.
    std::mutex stateLock_;
    std::atomic<TState> state_{StateIdle};
    std::atomic<bool> registered_{false};
    std::atomic<uint32_t> serverAddress_{0};
    std::atomic<uint16_t> serverPort_{0};
    int attempts_ = 0;
};

} // namespace vlk
