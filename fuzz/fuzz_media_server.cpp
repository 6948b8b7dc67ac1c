// Arbitrary datagrams into a line's media server and relay, with a broadcaster on a mic and a
// watcher's session from the start. Besides raw datagrams, operations build well-formed
// registrations, subscriptions, data packets and resend requests from the input, so that the
// fuzzer gets past the checks, and let time pass. After each step the relay's tables must lie
// within their bounds and the relay must have sent only data packets.
#include "vlkserver/support/MediaFixture.h"

#include "base/LittleEndian.h"

#include <algorithm>
#include <cstdlib>

namespace {

using vlk::server::TRelay;
using vlk::test::TMediaFixture;

uint32_t U32(const uint8_t* body, size_t n, size_t at)
{
    return at + 4 <= n ? vlk::LoadU32Le(body + at) : 0;
}

void Check(TMediaFixture& f)
{
    if (f.relay.StreamCount() > TRelay::kMaxStreams ||
        f.relay.SubscriberCount() > TRelay::kMaxStreams * TRelay::kMaxSubscribersPerStream ||
        f.relay.GrantCount() > TRelay::kMaxGrants)
        std::abort();
    for (const auto& d : f.fromRelay)
        if (!vlk::ParseDataPacket(d.bytes.data(), d.bytes.size()))
            std::abort();
    f.fromRelay.clear();
    f.fromMedia.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMediaFixture f;
    const uint32_t sender = TMediaFixture::Host(5);
    const int32_t broadcaster = f.Broadcaster(10001, sender, 6000);
    const vlk::server::TOnlineUser sessions[] = {f.LogIn(10002), f.LogIn(0)};
    // Where a datagram comes from: the broadcaster's socket, a watcher's data and control sockets,
    // a stranger.
    const std::pair<uint32_t, uint16_t> from[] = {{sender, 6000},
                                                  {TMediaFixture::Host(6), 8000},
                                                  {TMediaFixture::Host(6), 7000},
                                                  {TMediaFixture::Host(9), 1}};

    // Each step: an operation byte, a length byte, then the body.
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at];
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* body = data + at + 2;
        at += 2 + n;
        const auto [address, port] = from[(op >> 5) & 3];
        switch (op & 7) {
        case 0: f.media.Handle(body, n, address, port); break;
        case 1: f.relay.Downlink(body, n, address, port); break;
        case 2: {
            const bool watcher = op & 8;
            const auto& session = sessions[(op >> 4) & 1];
            const uint32_t id = n >= 1 && (body[0] & 1) ? broadcaster : U32(body, n, 1);
            f.ToMedia(vlk::BuildRegister({watcher ? vlk::mediacmd::kRegisterWatcher : vlk::mediacmd::kRegisterSender,
                                          vlk::RegisterText(session.MediaValue), id}),
                      address, port);
            break;
        }
        case 3:
            if (op & 8)
                f.ToRelay(vlk::BuildUnsubscribe(static_cast<uint32_t>(broadcaster)), address, port);
            else
                f.ToRelay(vlk::BuildSubscribe({static_cast<uint32_t>(broadcaster), U32(body, n, 0)}), address, port);
            break;
        case 4: {
            // A data packet of the body's sequence number and channel, the rest as payload.
            std::vector<uint8_t> packet(vlk::media::kDataHeaderSize + (n > 5 ? n - 5 : 0));
            const uint8_t channel = n >= 5 ? static_cast<uint8_t>(body[4] % 34) : 1;
            vlk::WriteDataHeader(packet.data(), U32(body, n, 0), static_cast<uint16_t>(packet.size() - 11), channel);
            if (n > 5)
                std::copy(body + 5, body + n, packet.begin() + vlk::media::kDataHeaderSize);
            f.media.Handle(packet.data(), packet.size(), address, port);
            break;
        }
        case 5: {
            uint8_t request[vlk::media::kResendRequestSize];
            vlk::WriteResendRequest(request, U32(body, n, 0), n >= 5 ? body[4] : 1);
            f.relay.Downlink(request, sizeof request, address, port);
            break;
        }
        case 6: f.clock.Advance(n >= 1 ? body[0] * 100u : 100u); break;
        case 7:
            f.media.SetMic(n >= 1 && (body[0] & 1) ? 503 : TMediaFixture::kRoom,
                           (op & 8) ? sessions[1].RoomUserNumber() : broadcaster, (op & 16) != 0);
            break;
        }
        Check(f);
    }
    return 0;
}
