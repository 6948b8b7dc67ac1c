/*
 * Registers a stream with a media server over a UDP endpoint, then forwards media packets to it.
 * Start opens the endpoint and sends the first registration at once. DoTimer resends it each
 * interval until the receive thread's HandleReply accepts or refuses it, or until the attempts run
 * out. stateLock_ orders state changes between the GUI timer and the receive thread, while
 * SendPack reads the atomic registered flag without it.
 */
#include "media/transport/SendClient.h"

namespace vlk {

TSendClient::TSendClient(uint32_t streamId, int32_t mediaValue, std::unique_ptr<TBufferUDP> endpoint)
    : streamId_(streamId),
      registerMessage_(BuildRegister({mediacmd::kRegisterSender, RegisterText(mediaValue), streamId})),
      endpoint_(std::move(endpoint))
{
    endpoint_->OnReceive = [this](uint32_t address, uint16_t port, size_t length, const uint8_t* data) {
        HandleReply(address, port, length, data);
    };
    timer_.SetInterval(kRegisterInterval);
    timer_.OnTimer = [this](TTimer&) { DoTimer(); };
}

TSendClient::~TSendClient()
{
    Stop();
}

void TSendClient::Start(uint32_t serverAddress, uint16_t serverPort)
{
    Stop();
    {
        std::lock_guard lock(stateLock_);
        state_ = StateRegistering;
        serverAddress_ = serverAddress;
        serverPort_ = serverPort;
        attempts_ = 0;
    }
    // Port 0 lets the system choose any free local port.
    endpoint_->LocalPort = 0;
    endpoint_->SetActive(true);
    timer_.SetEnabled(true);
    DoTimer();
}

void TSendClient::Stop()
{
    timer_.SetEnabled(false);
    {
        std::lock_guard lock(stateLock_);
        state_ = StateIdle;
        registered_ = false;
    }
    endpoint_->SetActive(false);
}

void TSendClient::SendPack(uint8_t channel, const void* data, size_t length)
{
    if (registered_)
        endpoint_->SendPack(channel, serverAddress_, serverPort_, data, length);
}

void TSendClient::DoTimer()
{
    std::unique_lock lock(stateLock_);
    // Attempts count from 1, so with kMaxAttempts 10 the tenth send is the last. The eleventh
    // step, or any step after a reply has moved the state off Registering, falls through and stops
    // the timer.
    if (state_ == StateRegistering && ++attempts_ <= kMaxAttempts) {
        endpoint_->SendBuf(serverAddress_, serverPort_, registerMessage_.size(), registerMessage_.data());
        return;
    }
    timer_.SetEnabled(false);
    if (state_ == StateRegistering)
        state_ = StateNoAnswer;
    // Only a refusal or no answer closes the endpoint; a registered client keeps it open for
    // SendPack.
    const bool close = state_ == StateNoAnswer || state_ == StateRefused;
    // Not under the lock: closing joins the receive thread, whose reply handler takes it.
    lock.unlock();
    if (close)
        endpoint_->SetActive(false);
}

void TSendClient::HandleReply(uint32_t, uint16_t, size_t length, const uint8_t* data)
{
    const auto reply = ParseSenderReply(data, length);
    if (!reply)
        return;
    std::lock_guard lock(stateLock_);
    if (state_ != StateRegistering && state_ != StateRegistered)
        return;
    if (reply->Result == 0 && reply->StreamId == streamId_) {
        state_ = StateRegistered;
        registered_ = true;
    } else if (!registered_) {
        state_ = StateRefused;
    }
}

} // namespace vlk
