// The media clients on arbitrary datagrams: a receiving endpoint with a store of its own (data
// packets, resend requests, anything else), the uplink's reply handler, the downlink's control and
// data endpoints, with time moving and the resend pass running in between. Nothing may crash or
// read past a datagram, and the receiving endpoint sends only data packets and resend requests.
//
// Input: a run of records, each one byte target, two bytes little-endian length, then the bytes.
#include "base/ManualClock.h"
#include "media/transport/RecvClient.h"
#include "media/transport/SendClient.h"
#include "media/transport/support/MemoryBufferUDP.h"
#include "net/support/MemoryUDP.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace vlk;

// What a media endpoint sent: each a data packet or a resend request, then forgotten.
void CheckSent(std::vector<test::TDatagram>& sent)
{
    for (const auto& d : sent) {
        const TDatagramKind kind = DatagramKind(d.bytes.data(), d.bytes.size());
        if (kind != TDatagramKind::DataPacket && kind != TDatagramKind::ResendRequest)
            __builtin_trap();
    }
    sent.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ManualClock clock(1000000);
    ClockScope scope(clock);
    test::TMemoryBufferUDP receiver;
    receiver.OnBufferPack = [](uint32_t, uint16_t, size_t length, const uint8_t* bytes) {
        if (!TBufferUDP::ParsePack(bytes, length).Payload)
            __builtin_trap();
    };
    receiver.SetActive(true);

    auto* uplinkEndpoint = new test::TMemoryBufferUDP;
    TSendClient uplink(0, 4242, std::unique_ptr<TBufferUDP>(uplinkEndpoint));
    uplink.Start(0x0A00007F, 8906);
    auto* control = new test::TMemoryUDP;
    auto* downlinkData = new test::TMemoryBufferUDP;
    TRecvClient downlink(10002, 4242, std::unique_ptr<TUDP>(control), std::unique_ptr<TBufferUDP>(downlinkData));
    downlink.SetChannel(0, true);
    downlink.OnPack = [](TRecvClient&, uint8_t channel, const uint8_t* payload, size_t) {
        if (!media::ValidChannel(channel) || !payload)
            __builtin_trap();
    };
    downlink.Start(0x0A00007F, 8907);

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t target = data[at];
        const size_t length = static_cast<size_t>(data[at + 1] | (data[at + 2] << 8)) % (media::kMaxDatagram + 1);
        at += 3;
        const size_t n = length < size - at ? length : size - at;
        const uint8_t* bytes = data + at;
        at += n;
        const uint32_t from = 0x0100007F + ((target >> 3) & 3);
        const uint16_t port = static_cast<uint16_t>(5000 + (target >> 5));
        switch (target % 6) {
        case 0: receiver.DoReadPack(from, port, n, bytes); break;
        case 1: uplinkEndpoint->DoReadPack(from, port, n, bytes); break;
        case 2: control->DoReadPack(from, port, n, bytes); break;
        case 3: downlinkData->DoReadPack(from, port, n, bytes); break;
        case 4:
            // The bytes as our own payload, so that stores, echoes and resend answers come into play.
            if (n > 0)
                receiver.SendPack(bytes[0] % 34, from, port, bytes, n);
            uplink.SendPack(n > 0 ? bytes[0] % 34 : 1, bytes, n);
            break;
        case 5:
            clock.Advance(n > 0 ? bytes[0] * 1000u : 181000u);
            receiver.DoResendTimer();
            downlinkData->DoResendTimer();
            break;
        }
        CheckSent(receiver.sent);
        // The clients' endpoints also carry their control messages.
        uplinkEndpoint->sent.clear();
        downlinkData->sent.clear();
        control->sent.clear();
    }
    downlink.Stop();
    uplink.Stop();
    return 0;
}
