#pragma once
// A small media server on a loopback socket that also relays: it accepts every registration, names
// itself as the relay, keeps the payloads a broadcaster sends per channel, and passes them on to
// the one watcher for the channels it subscribed to.
#include "media/transport/ControlMessages.h"
#include "media/transport/MediaPacket.h"
#include "net/UDP.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vlk::test {

inline const uint32_t kLoopback = inet_addr("127.0.0.1");

class MediaServer {
public:
    MediaServer()
    {
        socket_.BindAddress = kLoopback;
        socket_.OnReceive = [this](uint32_t address, uint16_t port, size_t length, const uint8_t* data) {
            Handle(address, port, length, data);
        };
        socket_.SetActive(true);
    }
    uint16_t Port() { return socket_.Socket().LocalPort(); }
    uint32_t Mask()
    {
        std::lock_guard lock(mutex_);
        return mask_;
    }
    int Leaves()
    {
        std::lock_guard lock(mutex_);
        return leaves_;
    }
    // The payloads received on the channel, in order of arrival.
    std::vector<std::vector<uint8_t>> Payloads(uint8_t channel)
    {
        std::lock_guard lock(mutex_);
        return payloads_[channel];
    }
    size_t Count(uint8_t channel)
    {
        std::lock_guard lock(mutex_);
        return payloads_[channel].size();
    }

private:
    void Handle(uint32_t address, uint16_t port, size_t length, const uint8_t* data)
    {
        std::lock_guard lock(mutex_);
        if (const auto r = ParseRegister(data, length)) {
            if (r->Code == mediacmd::kRegisterSender) {
                const auto reply = BuildSenderReply({0, r->Id});
                socket_.SendBuf(address, port, reply.size(), reply.data());
            } else {
                const auto reply = BuildWatcherReply({kLoopback, Port(), "relay"});
                socket_.SendBuf(address, port, reply.size(), reply.data());
            }
        } else if (const auto s = ParseSubscribe(data, length)) {
            watcherAddress_ = address;
            watcherPort_ = port;
            mask_ = s->ChannelMask;
        } else if (ParseUnsubscribe(data, length)) {
            ++leaves_;
        } else if (const auto p = ParseDataPacket(data, length)) {
            payloads_[p->Channel].emplace_back(p->Payload, p->Payload + p->PayloadLength);
            if (watcherPort_ != 0 && (mask_ & media::ChannelBit(p->Channel)))
                socket_.SendBuf(watcherAddress_, watcherPort_, length, data);
        }
    }

    std::mutex mutex_;
    uint32_t watcherAddress_ = 0;
    uint16_t watcherPort_ = 0;
    uint32_t mask_ = 0;
    int leaves_ = 0;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> payloads_;
    TUDP socket_;
};

// Polls for up to 2 s.
inline bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace vlk::test
