/*
 * Relays each broadcaster's stream. A data packet from a registered source endpoint passes through
 * that stream's TMediaChannels, is stored, and is sent to each subscriber whose mask includes the
 * packet's channel. A watcher joins in two steps: the media server's Grant records the watcher's
 * host for a broadcaster, and a Subscribe from that host to the relay port within kGrantLife adds
 * it as a subscriber. One timer asks broadcasters to resend missing packets, and the other drops
 * subscribers and grants that were not renewed. hostSubscriptions_ counts subscriptions per host,
 * and every removal of a subscriber goes through Drop to keep it in step.
 */
#include "Relay.h"

#include "SignalServer.h"

#include "base/DebugLog.h"
#include "media/transport/ControlMessages.h"

#include <algorithm>

namespace vlk::server {

TRelay::TRelay(TSendDatagram toBroadcasters, TSendDatagram toWatchers)
    : toBroadcasters_(std::move(toBroadcasters)), toWatchers_(std::move(toWatchers))
{
    resendTimer_.SetInterval(TMediaChannels::kResendInterval);
    resendTimer_.OnTimer = [this](TTimer&) { ScanMissing(); };
    sweepTimer_.SetInterval(kSweepInterval);
    sweepTimer_.OnTimer = [this](TTimer&) { Sweep(); };
}

void TRelay::Start()
{
    resendTimer_.SetEnabled(true);
    sweepTimer_.SetEnabled(true);
}

void TRelay::Stop()
{
    resendTimer_.SetEnabled(false);
    sweepTimer_.SetEnabled(false);
}

std::unique_ptr<TMediaChannels> TRelay::NewChannels()
{
    // The relay stores what it receives, so a packet in its own store is no echo. Every watcher
    // waits on its uplink repairs, so it asks the broadcaster harder than a client asks it.
    return std::make_unique<TMediaChannels>(TMediaChannels::kSlotCount, TMediaChannels::kSlotSize, false,
                                            TRepairPolicy{kUplinkRequests, kUplinkRequestSpacing});
}

// An existing stream is returned even at kMaxStreams, so only a new broadcaster is refused. A
// stream opened here has Address 0 until Register sets a source.
TRelay::TStream* TRelay::Open(int32_t broadcaster)
{
    auto it = streams_.find(broadcaster);
    if (it != streams_.end())
        return &it->second;
    if (streams_.size() >= kMaxStreams)
        return nullptr;
    TStream& stream = streams_[broadcaster];
    stream.Channels = NewChannels();
    return &stream;
}

bool TRelay::Register(int32_t broadcaster, uint32_t address, uint16_t port)
{
    TStream* stream = Open(broadcaster);
    if (!stream)
        return false;
    if (stream->Address == address && stream->Port == port)
        return true; // a repeated registration, its reply lost: the stream goes on
    // A new sender numbers its packets afresh.
    if (stream->Address != 0)
        sources_.erase(Endpoint(stream->Address, stream->Port));
    auto source = sources_.find(Endpoint(address, port));
    if (source != sources_.end()) {
        // One socket sends one stream: an endpoint that registers again for another member moves.
        TStream& earlier = streams_.at(source->second);
        // The earlier stream keeps its subscribers and channel state but has no source until its
        // member registers again.
        earlier.Address = 0;
        earlier.Port = 0;
        sources_.erase(source);
    }
    stream->Address = address;
    stream->Port = port;
    // Fresh channel state means the new sender's sequence numbers are not judged against the
    // previous sender's.
    stream->Channels = NewChannels();
    sources_[Endpoint(address, port)] = broadcaster;
    DebugLog().info("relay: {} sends from {}", broadcaster, Peer(address, port));
    return true;
}

bool TRelay::Grant(uint32_t host, int32_t broadcaster)
{
    if (!Open(broadcaster))
        return false;
    const uint32_t now = GetTickCount();
    const std::pair key{host, broadcaster};
    // Only a new key can overflow the table; renewing an existing grant just refreshes its time.
    if (!grants_.contains(key) && grants_.size() >= kMaxGrants) {
        // max_element by TickDiff picks the grant with the greatest age, the one renewed longest
        // ago, to make room.
        auto stalest = std::max_element(grants_.begin(), grants_.end(), [now](const auto& a, const auto& b) {
            return TickDiff(now, a.second) < TickDiff(now, b.second);
        });
        grants_.erase(stalest);
    }
    grants_[key] = now;
    return true;
}

void TRelay::Close(int32_t broadcaster)
{
    auto it = streams_.find(broadcaster);
    if (it == streams_.end())
        return;
    // Each subscriber's host count is released before the stream and its grants are erased.
    for (const TSubscriber& s : it->second.Subscribers)
        Drop(s.Address);
    if (it->second.Address != 0)
        sources_.erase(Endpoint(it->second.Address, it->second.Port));
    streams_.erase(it);
    std::erase_if(grants_, [broadcaster](const auto& g) { return g.first.second == broadcaster; });
    DebugLog().info("relay: the stream of {} ends", broadcaster);
}

bool TRelay::Uplink(const uint8_t* data, size_t size, uint32_t address, uint16_t port)
{
    auto source = sources_.find(Endpoint(address, port));
    if (source == sources_.end())
        return false;
    const auto packet = ParseDataPacket(data, size);
    if (!packet)
        return false;
    // No sender numbers past kLastSequence; the channel state's gap marking counts up from the
    // highest number plus one, which such a number would wrap round to 0.
    if (packet->Sequence > media::kLastSequence) {
        DebugLog().debug("relay: packet numbered {} from {} dropped", packet->Sequence, Peer(address, port));
        return true;
    }
    TStream& stream = streams_.at(source->second);
    // Any verdict other than Deliver stops the packet here, yet Uplink still returns true because
    // the source is known.
    if (stream.Channels->Receive(*packet, address, port, GetTickCount()) != TMediaChannels::TVerdict::Deliver)
        return true;
    // The stored copy is what AnswerResend serves to watchers later.
    stream.Channels->Store(data, size);
    const uint32_t bit = media::ChannelBit(packet->Channel);
    // Audio goes out twice to each matching subscriber: with 3 such subscribers, an audio packet
    // makes 6 sends and adds 6 to forwarded_, while a packet on another channel makes 3.
    const int copies = packet->Channel == media::kAudioChannel ? 2 : 1;
    for (const TSubscriber& s : stream.Subscribers)
        if (s.Mask & bit)
            for (int copy = 0; copy < copies; ++copy) {
                toWatchers_(s.Address, s.Port, data, size);
                ++forwarded_;
            }
    return true;
}

void TRelay::Downlink(const uint8_t* data, size_t size, uint32_t address, uint16_t port)
{
    // The parsers are tried in turn, and the first that accepts the datagram decides what it is.
    if (const auto request = ParseResendRequest(data, size)) {
        AnswerResend(*request, address, port);
    } else if (const auto subscription = ParseSubscribe(data, size)) {
        Subscribe(subscription->Broadcaster, subscription->ChannelMask, address, port);
    } else if (const auto broadcaster = ParseUnsubscribe(data, size)) {
        Unsubscribe(*broadcaster, address, port);
    } else {
        DebugLog().debug("relay: {} bytes from {} dropped", size, Peer(address, port));
    }
}

void TRelay::Subscribe(uint32_t broadcaster, uint32_t mask, uint32_t address, uint16_t port)
{
    auto it = streams_.find(static_cast<int32_t>(broadcaster));
    if (it == streams_.end()) {
        DebugLog().debug("relay: subscription of {} to {}, who has no stream", Peer(address, port), broadcaster);
        return;
    }
    TStream& stream = it->second;
    const uint32_t now = GetTickCount();
    // A known subscriber only updates its mask and LastSeen; this is how a subscription is
    // renewed, and it needs no grant.
    for (TSubscriber& s : stream.Subscribers)
        if (s.Address == address && s.Port == port) {
            s.Mask = mask;
            s.LastSeen = now;
            return;
        }
    // Only a host that asked the media server may subscribe, so that nobody can aim the stream at
    // an address that did not ask for it.
    auto grant = grants_.find({address, static_cast<int32_t>(broadcaster)});
    if (grant == grants_.end() || TickDiff(now, grant->second) > kGrantLife) {
        DebugLog().debug("relay: subscription of {} to {} without a recent 1501 dropped", Peer(address, port),
                         broadcaster);
        return;
    }
    // operator[] creates a zero count for a new host, and a refusal erases that entry again so
    // refused hosts leave nothing behind.
    size_t& hostCount = hostSubscriptions_[address];
    if (stream.Subscribers.size() >= kMaxSubscribersPerStream || hostCount >= kMaxSubscriptionsPerHost) {
        if (hostCount == 0)
            hostSubscriptions_.erase(address);
        DebugLog().debug("relay: subscription of {} to {} over the limits dropped", Peer(address, port), broadcaster);
        return;
    }
    ++hostCount;
    stream.Subscribers.push_back({address, port, mask, now});
    DebugLog().info("relay: {} watches {} (channels {:#x})", Peer(address, port), broadcaster, mask);
}

void TRelay::Unsubscribe(uint32_t broadcaster, uint32_t address, uint16_t port)
{
    auto it = streams_.find(static_cast<int32_t>(broadcaster));
    if (it == streams_.end())
        return;
    auto& subscribers = it->second.Subscribers;
    auto s = std::find_if(subscribers.begin(), subscribers.end(),
                          [&](const TSubscriber& x) { return x.Address == address && x.Port == port; });
    if (s == subscribers.end())
        return;
    subscribers.erase(s);
    // Releases the host count that Subscribe took.
    Drop(address);
    DebugLog().info("relay: {} stops watching {}", Peer(address, port), broadcaster);
}

void TRelay::AnswerResend(const TResendRequest& request, uint32_t address, uint16_t port)
{
    const uint32_t bit = media::ChannelBit(request.Channel);
    // Every stream this endpoint watches on the request's channel is asked to resend; the break
    // leaves only the subscriber loop, after the first match within a stream.
    for (auto& [broadcaster, stream] : streams_)
        for (const TSubscriber& s : stream.Subscribers)
            if (s.Address == address && s.Port == port && (s.Mask & bit)) {
                // Twice: a watcher asks for a number twice at most, so an answer lost on its way
                // costs it dear, and answers are a small share of the stream.
                if (stream.Channels->Resend(request, [&](const uint8_t* datagram, size_t length) {
                        toWatchers_(address, port, datagram, length);
                        toWatchers_(address, port, datagram, length);
                    }))
                    forwarded_ += 2;
                break;
            }
}

void TRelay::ScanMissing()
{
    const uint32_t now = GetTickCount();
    for (auto& [broadcaster, stream] : streams_)
        stream.Channels->ScanMissing(now, [this](uint32_t address, uint16_t port, const uint8_t* request) {
            toBroadcasters_(address, port, request, media::kResendRequestSize);
        });
}

void TRelay::Sweep()
{
    const uint32_t now = GetTickCount();
    for (auto& [number, stream] : streams_) {
        const int32_t broadcaster = number;
        // Subscribers not renewed within kSubscriptionLife are removed and release their host
        // count; grants older than kGrantLife are dropped afterwards.
        std::erase_if(stream.Subscribers, [&](const TSubscriber& s) {
            if (TickDiff(now, s.LastSeen) <= kSubscriptionLife)
                return false;
            Drop(s.Address);
            DebugLog().info("relay: {} stopped renewing its subscription to {}", Peer(s.Address, s.Port), broadcaster);
            return true;
        });
    }
    std::erase_if(grants_, [now](const auto& g) { return TickDiff(now, g.second) > kGrantLife; });
}

size_t TRelay::SubscriberCount() const
{
    size_t count = 0;
    for (const auto& [broadcaster, stream] : streams_)
        count += stream.Subscribers.size();
    return count;
}

// Called once per removed subscription. The count is erased when it reaches zero, and a host with
// no entry is ignored.
void TRelay::Drop(uint32_t host)
{
    auto it = hostSubscriptions_.find(host);
    if (it != hostSubscriptions_.end() && --it->second == 0)
        hostSubscriptions_.erase(it);
}

} // namespace vlk::server
