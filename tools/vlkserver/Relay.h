#pragma once
// The relay of one line. The media server hands it each broadcaster's data packets as they come up;
// the relay asks the broadcaster again for the numbers the uplink lost, keeps the last packets of
// each channel of each stream, and passes every packet on to each watcher that subscribed to its
// channel: once, and audio twice (a lost chunk is heard as a 100 ms hole, the watcher asks for a
// number twice at most, audio is 4 kB/s, and the watcher drops the copy). A watcher's resend request is answered from
// that store, so loss is repaired hop by hop. Only a member on a mic has a stream, only a host that the media server
// told where the relay is may subscribe, and every table has a bound, so that no sender can make the relay send to an
// address that did not subscribe or make it grow.
#include "media/transport/MediaChannels.h"

#include "base/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vlk::server {

// Sends one datagram to (address in network order, port).
using TSendDatagram = std::function<void(uint32_t address, uint16_t port, const uint8_t* data, size_t size)>;

class TRelay {
public:
    // The watcher renews its subscription every 30 s; three missed renewals end it.
    static constexpr uint32_t kSubscriptionLife = 90000;
    // A subscription needs a 1501 of the same host, for the same broadcaster, accepted this recently.
    static constexpr uint32_t kGrantLife = 60000;
    static constexpr uint32_t kSweepInterval = 1000;
    // Each stream keeps up to 32 channel stores of 200 x 2048 bytes: the streams are few.
    static constexpr size_t kMaxStreams = 16;
    static constexpr size_t kMaxSubscribersPerStream = 64;
    static constexpr size_t kMaxSubscriptionsPerHost = 16;
    static constexpr size_t kMaxGrants = 4096;
    // Uplink gaps: asked for up to six times, 150 ms apart, all inside the receivers' 1000 ms cache
    // (and the broadcaster's store of 200 packets a channel).
    static constexpr int kUplinkRequests = 6;
    static constexpr uint32_t kUplinkRequestSpacing = 150;

    // toBroadcasters: the media server's socket, where the uplink comes in (resend requests);
    // toWatchers: the relay's own socket (the stream, resent packets).
    TRelay(TSendDatagram toBroadcasters, TSendDatagram toWatchers);

    // The resend scan and the sweep run on the clock while started.
    void Start();
    void Stop();

    // Media server: the broadcaster, who holds a mic, registered from (address, port); its packets
    // are taken from there alone. False when the relay carries kMaxStreams other streams.
    bool Register(int32_t broadcaster, uint32_t address, uint16_t port);
    // Media server: the host was told where to find the broadcaster's stream (who holds a mic,
    // whether or not it sends yet). False when the relay carries kMaxStreams other streams.
    bool Grant(uint32_t host, int32_t broadcaster);
    // The broadcaster left the mic or the hall: the stream and its subscriptions end.
    void Close(int32_t broadcaster);

    // Main loop: a data packet that came to the media server's port; false when it is no
    // registered broadcaster's.
    bool Uplink(const uint8_t* data, size_t size, uint32_t address, uint16_t port);
    // Main loop: a datagram that came to the relay's port (1001, 1002, resend requests).
    void Downlink(const uint8_t* data, size_t size, uint32_t address, uint16_t port);
    // The resend timer's work: asks the broadcasters for the uplink's gaps.
    void ScanMissing();
    static std::unique_ptr<TMediaChannels> NewChannels();
    // The sweep timer's work: ends lapsed subscriptions and forgets old grants.
    void Sweep();

    size_t StreamCount() const { return streams_.size(); }
    size_t SubscriberCount() const;
    size_t GrantCount() const { return grants_.size(); }
    // Data packets sent to watchers, resent ones included.
    uint64_t Forwarded() const { return forwarded_; }

private:
    struct TSubscriber {
        uint32_t Address = 0;
        uint16_t Port = 0;
        uint32_t Mask = 0;
        uint32_t LastSeen = 0;
    };
    struct TStream {
        uint32_t Address = 0; // where the broadcaster sends from; 0 until it registers
        uint16_t Port = 0;
        std::unique_ptr<TMediaChannels> Channels;
        std::vector<TSubscriber> Subscribers;
    };

    static uint64_t Endpoint(uint32_t address, uint16_t port) { return uint64_t{address} << 16 | port; }
    // The broadcaster's stream, made when there is room for it.
    TStream* Open(int32_t broadcaster);
    void Subscribe(uint32_t broadcaster, uint32_t mask, uint32_t address, uint16_t port);
    void Unsubscribe(uint32_t broadcaster, uint32_t address, uint16_t port);
    void AnswerResend(const TResendRequest& request, uint32_t address, uint16_t port);
    void Drop(uint32_t host);

    TSendDatagram toBroadcasters_;
    TSendDatagram toWatchers_;
    TTimer resendTimer_;
    TTimer sweepTimer_;
    std::map<int32_t, TStream> streams_;
    std::unordered_map<uint64_t, int32_t> sources_;           // broadcaster's endpoint -> broadcaster
    std::map<std::pair<uint32_t, int32_t>, uint32_t> grants_; // (host, broadcaster) -> tick
    std::unordered_map<uint32_t, size_t> hostSubscriptions_;  // host -> subscriptions
    uint64_t forwarded_ = 0;
};

} // namespace vlk::server
