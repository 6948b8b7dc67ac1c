/*
 * Holds at most one send client behind clientLock_, so a producer thread's SendPack cannot reach a
 * client that Stop has taken away.
 */
#include "media/transport/vlkSendUDP.h"

namespace vlk {

TvlkSendUDP::~TvlkSendUDP()
{
    Stop();
}

void TvlkSendUDP::Start(uint32_t streamId, uint32_t serverAddress, uint16_t serverPort, int32_t mediaValue)
{
    streamId_ = streamId;
    serverAddress_ = serverAddress;
    serverPort_ = serverPort;
    if (client_)
        return;
    auto client = std::make_unique<TSendClient>(streamId, mediaValue);
    // The client is started before it is published under the lock, so SendPack only ever sees a
    // started client.
    client->Start(serverAddress, serverPort);
    std::lock_guard lock(clientLock_);
    client_ = std::move(client);
}

void TvlkSendUDP::Stop()
{
    std::unique_ptr<TSendClient> client;
    {
        std::lock_guard lock(clientLock_);
        client = std::move(client_);
    }
    // Its destructor stops it: the timer and the socket close.
}

void TvlkSendUDP::SendPack(uint8_t channel, const void* data, size_t size)
{
    std::lock_guard lock(clientLock_);
    if (client_)
        client_->SendPack(channel, data, size);
}

} // namespace vlk
