/*
 * Wraps TUDP with TMediaChannels. SendPack numbers and stores each payload through channels_ and
 * sends the datagrams that result. DoReadPack sorts each incoming datagram by kind, and the
 * socket's tick drives the scan for missing packets. activation_ keeps SendPack apart from
 * SetActive and from destruction.
 */
#include "media/transport/BufferUDP.h"

#include "base/Clock.h"

#include <exception>

namespace vlk {

TBufferUDP::TBufferUDP(size_t slotCount, size_t slotSize) : channels_(slotCount, slotSize)
{
    Socket().SetTickInterval(TMediaChannels::kResendInterval);
    // The tick runs on the socket's own thread, so DoResendTimer runs there as well.
    Socket().OnTick = [this](TkpUDPSocket&) { DoResendTimer(); };
}

TBufferUDP::~TBufferUDP()
{
    // The socket is closed here under the lock, before the members, channels_ among them, are
    // destroyed.
    std::lock_guard lock(activation_);
    TUDP::SetActive(false);
}

bool TBufferUDP::SendPack(uint8_t channel, uint32_t address, uint16_t port, const void* data, size_t length)
{
    std::lock_guard lock(activation_);
    // Every datagram channels_ produces for the payload goes to the one destination.
    return channels_.Send(channel, static_cast<const uint8_t*>(data), length,
                          [&](const uint8_t* datagram, size_t size) { SendBuf(address, port, size, datagram); });
}

void TBufferUDP::DoReadPack(uint32_t address, uint16_t port, size_t length, const uint8_t* data)
{
    try {
        switch (DatagramKind(data, length)) {
        case TDatagramKind::ResendRequest:
            channels_.Resend(*ParseResendRequest(data, length),
                             [&](const uint8_t* datagram, size_t size) { SendBuf(address, port, size, datagram); });
            return;
        case TDatagramKind::DataPacket:
            // OnBufferPack gets the whole datagram, not only its payload, and only when the
            // channel's verdict is Deliver.
            if (channels_.Receive(*ParseDataPacket(data, length), address, port, GetTickCount()) ==
                    TMediaChannels::TVerdict::Deliver &&
                OnBufferPack)
                OnBufferPack(address, port, length, data);
            return;
        case TDatagramKind::OutsideChannels: return;
        // Anything that is no media datagram goes to the base endpoint's handling.
        case TDatagramKind::Other: TUDP::DoReadPack(address, port, length, data); return;
        }
    } catch (const std::exception& e) {
        // Failures are limited per sender address.
        failures_.Write(address, "TBufferUDP.DoReadPack: {}", e.what());
    }
}

TDataPacket TBufferUDP::ParsePack(const uint8_t* data, size_t length)
{
    // Anything that is not a data packet becomes a default-constructed packet.
    return ParseDataPacket(data, length).value_or(TDataPacket{});
}

void TBufferUDP::SetActive(bool on)
{
    std::lock_guard lock(activation_);
    // Before the switch: an opening socket's thread starts on clean tables, and a closing one's
    // last packets are wiped by the next opening.
    if (on != GetActive())
        channels_.Reset();
    SwitchSocket(on);
}

void TBufferUDP::SwitchSocket(bool on)
{
    TUDP::SetActive(on);
}

void TBufferUDP::DoResendTimer()
{
    // Each request the scan builds is sent to the address and port it names.
    channels_.ScanMissing(GetTickCount(), [&](uint32_t address, uint16_t port, const uint8_t* request) {
        SendBuf(address, port, media::kResendRequestSize, request);
    });
}

} // namespace vlk
