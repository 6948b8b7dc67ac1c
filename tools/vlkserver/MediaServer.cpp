/*
 * Sorts datagrams on a line's media port. Data packets go to the relay's uplink, resend requests
 * and datagrams outside the channels are dropped, and everything else is parsed as a registration.
 * A registration names a hall session through its decoded register text. A sender is accepted only
 * while it holds a mic, and the relay then takes its endpoint as the stream's source. A watcher is
 * accepted only while the broadcaster it names holds a mic, and the relay then grants the
 * watcher's host. SetMic maintains mics_, and the sweep timer started by Start ends streams whose
 * recorded session has left the table.
 */
#include "MediaServer.h"

#include "RegisterTextDecoder.h"
#include "SignalServer.h"

#include "base/DebugLog.h"
#include "media/transport/MediaPacket.h"

namespace vlk::server {

TMediaServer::TMediaServer(const TServerConfig& config, int32_t line, const TOnlineUsers& online, TRelay& relay,
                           TSendDatagram send)
    : config_(config), line_(line), online_(online), relay_(relay), send_(std::move(send))
{
    sweepTimer_.SetInterval(kSweepInterval);
    sweepTimer_.OnTimer = [this](TTimer&) { Sweep(); };
}

void TMediaServer::Start()
{
    sweepTimer_.SetEnabled(true);
}

void TMediaServer::Stop()
{
    sweepTimer_.SetEnabled(false);
}

void TMediaServer::Handle(const uint8_t* data, size_t size, uint32_t address, uint16_t port)
{
    switch (DatagramKind(data, size)) {
    case TDatagramKind::DataPacket:
        // Uplink is false both for an endpoint the relay takes no stream from and for a packet it
        // cannot parse; either case is only logged.
        if (!relay_.Uplink(data, size, address, port))
            DebugLog().debug("media {}: data packet from {}, who registered no stream, dropped", line_,
                             Peer(address, port));
        return;
    case TDatagramKind::ResendRequest:
    case TDatagramKind::OutsideChannels:
        DebugLog().debug("media {}: {} bytes from {} dropped", line_, size, Peer(address, port));
        return;
    case TDatagramKind::Other: break;
    }
    const auto message = ParseRegister(data, size);
    if (!message) {
        DebugLog().debug("media {}: {} bytes from {} dropped", line_, size, Peer(address, port));
        return;
    }
    // Any parsed registration that is not a sender's is handled as a watcher's.
    if (message->Code == mediacmd::kRegisterSender)
        OnRegisterSender(*message, address, port);
    else
        OnRegisterWatcher(*message, address, port);
}

const TOnlineUser* TMediaServer::Session(const std::string& registerText) const
{
    const auto value = DecodeRegisterText(registerText);
    // A text that does not decode, or a value no session holds, yields no session.
    return value ? online_.FindByMediaValue(*value) : nullptr;
}

void TMediaServer::OnRegisterSender(const TRegister& m, uint32_t address, uint16_t port)
{
    const TOnlineUser* user = Session(m.Text);
    const char* refusal = nullptr;
    if (!user)
        refusal = "no hall session";
    else if (!HoldsMic(user->RoomUserNumber()))
        refusal = "not on a mic";
    else if (!relay_.Register(user->RoomUserNumber(), address, port))
        refusal = "the relay carries as many streams as it may";
    // A reply goes out on refusal as well, carrying the request's Id, so the client learns the
    // outcome either way.
    const auto reply = BuildSenderReply({refusal ? kRefused : uint8_t{0}, m.Id});
    send_(address, port, reply.data(), reply.size());
    if (refusal) {
        peerLog_.Write(address, "media {}: broadcaster at {} refused: {}", line_, Peer(address, port), refusal);
        return;
    }
    // This is recorded only on acceptance, so Sweep can later end the stream once the session it
    // came from is gone; a later registration by the same user overwrites the key.
    broadcasters_[user->RoomUserNumber()] = {user->HallKey, user->UserID};
}

void TMediaServer::OnRegisterWatcher(const TRegister& m, uint32_t address, uint16_t port)
{
    // In a watcher's registration the Id names the broadcaster's room number, not the watcher.
    const int32_t broadcaster = static_cast<int32_t>(m.Id);
    const TOnlineUser* user = Session(m.Text);
    const char* refusal = nullptr;
    if (!user)
        refusal = "no hall session";
    else if (!HoldsMic(broadcaster))
        refusal = "the broadcaster holds no mic";
    else if (!relay_.Grant(address, broadcaster))
        refusal = "the relay carries as many streams as it may";
    // A refused watcher is sent a default TWatcherReply, through the same path as an accepted one.
    TWatcherReply reply;
    if (refusal) {
        peerLog_.Write(address, "media {}: watcher at {} of {} refused: {}", line_, Peer(address, port), broadcaster,
                       refusal);
    } else {
        reply.RelayAddress = config_.ListenAddress;
        reply.RelayPort = config_.AnnouncedRelayPorts[static_cast<size_t>(line_ - 1)];
        reply.Text = "line " + std::to_string(line_);
        DebugLog().info("media {}: {} at {} may watch {}", line_, user->RoomUserNumber(), Peer(address, port),
                        broadcaster);
    }
    const auto bytes = BuildWatcherReply(reply);
    send_(address, port, bytes.data(), bytes.size());
}

bool TMediaServer::SetMic(int32_t room, int32_t user, bool on)
{
    const TRoomConfig* config = config_.FindRoom(room);
    // An unknown room, or a room of another line, is refused without touching mics_.
    if (!config || config->Line != line_)
        return false;
    if (on) {
        mics_[user].insert(room);
        return true;
    }
    auto it = mics_.find(user);
    // Taking a user off a mic they never held succeeds and changes nothing.
    if (it == mics_.end())
        return true;
    it->second.erase(room);
    // The stream ends only when the user's last room is gone: with mics in rooms 5 and 7, turning
    // off 5 leaves {7} and the stream goes on.
    if (it->second.empty()) {
        mics_.erase(it);
        broadcasters_.erase(user);
        relay_.Close(user);
    }
    return true;
}

void TMediaServer::Sweep()
{
    // Each broadcaster is looked up by the hall key and user ID it registered with, so a user who
    // logged in again under a new hall key also counts as gone.
    std::erase_if(broadcasters_, [this](const auto& b) {
        if (online_.Find(b.second.HallKey, b.second.UserID))
            return false;
        relay_.Close(b.first);
        return true;
    });
}

} // namespace vlk::server
