/*
 * Owns one receive client per Start and forwards its payloads to OnAVPack. Start first stops any
 * previous client. Stop clears active_ before destroying the client, so the forwarding lambda
 * drops payloads that still arrive meanwhile.
 */
#include "media/transport/vlkRecvUDP.h"

namespace vlk {

TvlkRecvUDP::~TvlkRecvUDP()
{
    Stop();
}

void TvlkRecvUDP::Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort, bool video,
                        bool audio, int32_t mediaValue)
{
    Stop();
    isSelf_ = isSelf;
    client_ = std::make_unique<TRecvClient>(broadcasterId, mediaValue);
    // Our own stream subscribes to neither channel, whatever video and audio ask.
    client_->SetChannel(media::kVideoChannel, video && !isSelf);
    client_->SetChannel(media::kAudioChannel, audio && !isSelf);
    client_->OnPack = [this](TRecvClient&, uint8_t channel, const uint8_t* pack, size_t size) {
        if (active_ && !isSelf_ && OnAVPack)
            OnAVPack(*this, channel, pack, size);
    };
    active_ = true;
    client_->Start(serverAddress, serverPort);
}

void TvlkRecvUDP::Stop()
{
    active_ = false;
    client_.reset(); // its destructor leaves the relay and closes both endpoints
}

const TChannelCounters* TvlkRecvUDP::Counters(uint8_t channel) const
{
    return client_ ? &client_->Counters(channel) : nullptr;
}

} // namespace vlk
