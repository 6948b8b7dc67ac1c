#include "SignalServer.h"

#include "net/Encrypt.h"
#include "shell/NetHelpers.h"

namespace vlk::server {

std::string Peer(uint32_t address, uint16_t port)
{
    return IPToText(address) + ":" + std::to_string(port);
}

// The session's drain timer never runs (interval 0): Drain takes its place.
TSignalServer::TSignalServer(std::unique_ptr<TUDP> endpoint)
    : channel_(std::move(endpoint)), signalling_(channel_, Cipher(), 0)
{
    channel_.OnReceive = [this](uint32_t address, uint16_t port, const uint8_t* data, size_t length) {
        signalling_.DoPackRecv(address, port, data, length);
        ready_.Notify(); // after queuing, so that the Drain it wakes finds the message
    };
    signalling_.OnDispatch = [this](const std::vector<uint8_t>& message, uint32_t address, uint16_t port) {
        if (OnMessage)
            OnMessage(message, address, port);
    };
}

void TSignalServer::Open(uint32_t address, uint16_t port)
{
    channel_.BindAddress = address;
    channel_.LocalPort = port;
    channel_.SetActive(true);
}

void TSignalServer::Close()
{
    channel_.SetActive(false);
}

void TSignalServer::Drain()
{
    // Cleared first: a message queued from here on notifies again.
    ready_.Clear();
    // Only what waits now, so that a peer that keeps sending cannot hold the loop here.
    for (size_t waiting = signalling_.QueueLength(); waiting > 0; --waiting)
        signalling_.DoQueueTimer();
}

void TSignalServer::Send(uint32_t address, uint16_t port, const TMessage& message)
{
    signalling_.SendCommand(address, port, message.size(), message.data());
}

} // namespace vlk::server
