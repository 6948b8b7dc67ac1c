/*
 * Runs a watcher's registration as a state machine. Start resets the state and sends the first
 * 1501 through DoTimer, and the GUI timer repeats it. HandleReply, on the control endpoint's
 * thread, moves the state to Registered or Refused, and the next DoTimer step acts on that state.
 * stateLock_ guards the fields that both threads touch, and Subscribe expects its caller to hold
 * it.
 */
#include "media/transport/RecvClient.h"

namespace vlk {

TRecvClient::TRecvClient(uint32_t broadcasterId, int32_t mediaValue, std::unique_ptr<TUDP> control,
                         std::unique_ptr<TBufferUDP> data)
    : broadcasterId_(broadcasterId),
      registerMessage_(BuildRegister({mediacmd::kRegisterWatcher, RegisterText(mediaValue), broadcasterId})),
      control_(std::move(control)), data_(std::move(data))
{
    control_->OnReceive = [this](uint32_t address, uint16_t port, size_t length, const uint8_t* bytes) {
        HandleReply(address, port, length, bytes);
    };
    data_->OnBufferPack = [this](uint32_t, uint16_t, size_t length, const uint8_t* bytes) {
        const TDataPacket packet = TBufferUDP::ParsePack(bytes, length);
        // A packet with a null payload pointer is dropped before it can mark the stream as
        // arrived.
        if (!packet.Payload)
            return;
        receivedAny_.store(true, std::memory_order_relaxed);
        if (OnPack)
            OnPack(*this, packet.Channel, packet.Payload, packet.PayloadLength);
    };
    timer_.OnTimer = [this](TTimer&) { DoTimer(); };
}

TRecvClient::~TRecvClient()
{
    Stop();
}

void TRecvClient::Start(uint32_t serverAddress, uint16_t serverPort)
{
    // Stop runs first, so a running session leaves its relay and both endpoints close before the
    // new server is set.
    Stop();
    {
        std::lock_guard lock(stateLock_);
        state_ = StateRegistering;
        serverAddress_ = serverAddress;
        serverPort_ = serverPort;
        attempts_ = 0;
    }
    receivedAny_.store(false, std::memory_order_relaxed);
    control_->LocalPort = 0;
    control_->SetActive(true);
    timer_.SetInterval(kRegisterInterval);
    timer_.SetEnabled(true);
    DoTimer();
}

void TRecvClient::Stop()
{
    timer_.SetEnabled(false);
    {
        std::lock_guard lock(stateLock_);
        state_ = StateIdle;
        // The data endpoint must still be open to send the leave, so this comes before it is
        // closed below.
        if (registered_ && data_->GetActive()) {
            const auto leave = BuildUnsubscribe(broadcasterId_);
            for (int i = 0; i < 2; ++i)
                data_->SendBuf(relayAddress_, relayPort_, leave.size(), leave.data());
        }
        registered_ = false;
    }
    // Not under the lock: closing joins the receive threads, whose handlers take it.
    data_->SetActive(false);
    control_->SetActive(false);
}

void TRecvClient::SetChannel(int channel, bool on)
{
    std::lock_guard lock(stateLock_);
    uint32_t mask = channelMask_;
    if (channel == 0)
        mask = on ? media::kAllChannels : 0;
    else if (media::ValidChannel(channel))
        mask = on ? mask | media::ChannelBit(channel) : mask & ~media::ChannelBit(channel);
    // An unchanged mask sends nothing, and neither does a channel outside 0..32; mask 5 with
    // channel 2 switched on becomes 7 and is sent.
    if (mask == channelMask_)
        return;
    channelMask_ = mask;
    Subscribe();
}

std::string TRecvClient::RelayText() const
{
    std::lock_guard lock(stateLock_);
    return relayText_;
}

void TRecvClient::DoTimer()
{
    std::unique_lock lock(stateLock_);
    switch (state_) {
    case StateRegistering:
        // Start's call is attempt 1, the timer steps at 2 s to 18 s send attempts 2 to 10, and the
        // step at 20 s gives up.
        if (++attempts_ <= kMaxAttempts) {
            control_->SendBuf(serverAddress_, serverPort_, registerMessage_.size(), registerMessage_.data());
            return;
        }
        state_ = StateNoAnswer;
        [[fallthrough]];
    case StateRefused:
        timer_.SetEnabled(false);
        // The lock is released before the control endpoint closes, because that endpoint's receive
        // thread may be waiting for it in HandleReply.
        lock.unlock();
        control_->SetActive(false);
        return;
    case StateRegistered:
        // The reply subscribed at once; again at every step until the stream comes, then the step
        // after that moves to a keep-alive every 30 s.
        if (!receivedAny_.load(std::memory_order_relaxed)) {
            Subscribe();
            return;
        }
        // Once packets arrive, this step only lengthens the interval, and subscribing resumes at
        // the next 30 s step.
        if (timer_.Interval() != kKeepAliveInterval) {
            timer_.SetInterval(kKeepAliveInterval);
            return;
        }
        Subscribe();
        return;
    case StateIdle:
    case StateNoAnswer: timer_.SetEnabled(false); return;
    }
}

void TRecvClient::HandleReply(uint32_t, uint16_t, size_t length, const uint8_t* bytes)
{
    const auto reply = ParseWatcherReply(bytes, length);
    if (!reply)
        return;
    std::lock_guard lock(stateLock_);
    if (state_ != StateRegistering && state_ != StateRegistered)
        return;
    if (reply->RelayAddress != 0) {
        relayAddress_ = reply->RelayAddress;
        relayPort_ = reply->RelayPort;
        relayText_ = reply->Text;
        data_->LocalPort = 0;
        data_->SetActive(true);
        state_ = StateRegistered;
        registered_ = true;
        Subscribe();
    } else if (!registered_) {
        state_ = StateRefused;
    }
}

void TRecvClient::Subscribe()
{
    // Without a relay from a reply there is nowhere to subscribe, so a mask set earlier goes out
    // with the reply's own Subscribe.
    if (!registered_)
        return;
    const auto message = BuildSubscribe({broadcasterId_, channelMask_});
    data_->SendBuf(relayAddress_, relayPort_, message.size(), message.data());
}

} // namespace vlk
