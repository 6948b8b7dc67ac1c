#pragma once
// TvlkSendUDP: the component through which the video and audio senders hand their packets to the
// uplink. It owns a TSendClient from Start to Stop; packets handed to it while there is none, or
// while it is not registered, are dropped.
#include "media/transport/SendClient.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vlk {

class TvlkSendUDP {
public:
    // Thread: GUI. Locks: client.
    ~TvlkSendUDP();

    // Keeps the arguments; without a client, creates one with them and starts it. A second Start
    // only replaces the kept arguments.
    // Thread: GUI. Locks: client.
    void Start(uint32_t streamId, uint32_t serverAddress, uint16_t serverPort, int32_t mediaValue);
    // Stops and frees the client.
    // Thread: GUI. Locks: client (not while the client closes).
    void Stop();
    // Thread: media producer. Locks: client, and the client's.
    void SendPack(uint8_t channel, const void* data, size_t size);

    // Thread: GUI. Locks: none.
    bool Started() const { return client_ != nullptr; }
    uint32_t StreamId() const { return streamId_; }
    uint32_t ServerAddress() const { return serverAddress_; }
    uint16_t ServerPort() const { return serverPort_; }

private:
    uint32_t streamId_ = 0;
    uint32_t serverAddress_ = 0;
    uint16_t serverPort_ = 0;
    // Keeps a producer's SendPack off a client that Stop is taking away.
    std::mutex clientLock_;
    std::unique_ptr<TSendClient> client_;
};

} // namespace vlk
