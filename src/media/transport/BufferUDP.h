#pragma once
// TBufferUDP: the media endpoint. On top of the base endpoint it numbers what it sends per channel
// and keeps the last packets in a resend store, answers resend requests from that store, and on
// the receiving side records the gaps in each channel and asks the sender for the missing packets.
//
// The resend timer runs on the socket's own receive thread (the socket's OnTick, every 100 ms of
// the clock tick while the endpoint is active), not on the GUI thread: a busy GUI must not delay
// loss repair, and a stream of datagrams does not hold it off. DoResendTimer is that pass; tests
// drive it themselves on the manual clock.
#include "media/transport/MediaChannels.h"
#include "media/transport/MediaPacket.h"
#include "net/UDP.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vlk {

class TBufferUDP : public TUDP {
public:
    // Thread: GUI. Locks: none. The resend stores take slotCount x slotSize bytes per channel that
    // sends, allocated on its first packet.
    TBufferUDP(size_t slotCount, size_t slotSize);
    // Thread: GUI. Locks: activation. Closes the socket before the channel state goes away.
    ~TBufferUDP() override;

    // Sends the payload as the channel's next data packet to (address, port) and keeps it for
    // resending. False, and nothing sent, for a channel outside 1..32 or a payload larger than a
    // slot minus the header.
    // Thread: media producer (audio thread, camera thread). Locks: activation, channels.
    bool SendPack(uint8_t channel, uint32_t address, uint16_t port, const void* data, size_t length);

    // A resend request is answered from the store and goes no further; a data packet goes through
    // the channel's receiving steps and, unless it is a copy or an echo of our own, to
    // OnBufferPack; a data packet or request for a channel outside 1..32 is dropped; anything else
    // goes to OnReceive. What a handler throws is logged and the datagram dropped.
    // Thread: receive. Locks: channels (not while OnBufferPack or OnReceive run).
    void DoReadPack(uint32_t address, uint16_t port, size_t length, const uint8_t* data) override;

    // The datagram as a data packet; Payload is null and PayloadLength 0 when it is none.
    // Thread: any. Locks: none.
    static TDataPacket ParsePack(const uint8_t* data, size_t length);

    // Switching to the other value starts numbering, highest numbers and missing tables afresh (the
    // stores keep their contents); the resend pass runs exactly while the endpoint is active.
    // Thread: GUI, or a client's control endpoint's receive thread. Locks: activation (held while
    // the receive thread is joined, so no handler of this endpoint may call SendPack or SetActive).
    void SetActive(bool on) override;

    // The 100 ms pass: asks the senders again for the missing packets of every channel heard from
    // in the last three minutes, each at most twice, 500 ms apart.
    // Thread: receive (the socket's OnTick). Locks: channels.
    void DoResendTimer();

    // The counters of a received channel 1..32, read without locks.
    // Thread: any. Locks: none.
    const TChannelCounters& Counters(uint8_t channel) const { return channels_.Counters(channel); }
    // Thread: any. Locks: channels (in its own calls).
    TMediaChannels& Channels() { return channels_; }

    // Every delivered data packet, the whole datagram, on the receive thread; valid during the call.
    std::function<void(uint32_t address, uint16_t port, size_t length, const uint8_t* data)> OnBufferPack;

protected:
    // Opens or closes the socket. Thread: as SetActive. Locks: activation.
    virtual void SwitchSocket(bool on);

private:
    TMediaChannels channels_;
    // Keeps a producer's SendPack off a socket that is being opened or closed.
    std::mutex activation_;
    TWarningLimiter failures_;
};

} // namespace vlk
