#pragma once
// A mic holder's sender and another member's panel joined through the server: member 0 gets the
// mic and its uplink registers, member 1's panel subscribes to it.
#include "media/support/LossyMediaServer.h"
#include "media/transport/MediaPacket.h"
#include "media/video/AVReceiver.h"
#include "media/video/vlkAVSend.h"

#include <vector>

namespace vlk::test {

// Shorter than any audio or video header: nobody takes it.
constexpr size_t kWarmUpSize = 7;

// Starts the uplink and the panel and waits until a warm-up packet on each channel has come
// through both hops: then both are in place before anything counts. The warm-up also takes each
// channel's number 0, which no receiver can ask for again once lost. False when nothing came.
inline bool WatchThroughServer(TLossyMediaServer& net, TvlkAVSend& singer, TAVReceiver& panel)
{
    net.MicOn(0);
    singer.Uplink().Start(0, net.server, net.UplinkPort(), net.MediaValue(0));
    panel.Start(TLossyMediaServer::Number(0), false, net.server, net.mediaPort, net.MediaValue(1));
    const std::vector<uint8_t> warmUp(kWarmUpSize, 0);
    return RunUntil(
        net.loop,
        [&] {
            for (uint8_t channel : {media::kVideoChannel, media::kAudioChannel})
                singer.Uplink().SendPack(channel, warmUp.data(), warmUp.size());
            const TAVCounters counters = panel.Counters();
            return counters.videoChannel.received > 0 && counters.audioChannel.received > 0;
        },
        10000);
}

} // namespace vlk::test
