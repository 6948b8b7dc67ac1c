// Audio packets from a peer, any bytes in any order, at any pace: the panel's receiver caches,
// releases, decodes and mixes them without crashing or growing. Each record of the input is a
// 16-bit step of the clock in ms, a 16-bit packet size and the packet's bytes.
#include "base/ManualClock.h"
#include "media/audio/AudioPlayout.h"
#include "media/audio/vlkAudioRecv.h"

#include <array>

namespace {

// Never opened: the target pulls the mix itself.
class NoDevice : public vlk::AudioDevice {
public:
    std::vector<vlk::TAudioDeviceInfo> Devices() const override { return {}; }
    std::unique_ptr<vlk::AudioStream> Open(const std::string&, std::string& error) override
    {
        error = "none";
        return nullptr;
    }
};

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vlk::ManualClock clock(1000);
    vlk::ClockScope scope(clock);
    NoDevice device;
    vlk::TAudioPlayout playout(device, "");
    vlk::TvlkAudioRecv recv(playout);
    recv.Start(false);
    std::array<int16_t, vlk::kDeviceBlockSamples> block{};
    size_t added = 0;
    for (size_t at = 0; at + 4 <= size;) {
        const uint16_t step = Read16(data + at), length = Read16(data + at + 2);
        at += 4;
        const size_t take = std::min<size_t>(length, size - at);
        recv.AddPacket(data + at, take);
        ++added;
        at += take;
        clock.Advance(step % 2000);
        playout.RunDue(vlk::GetTickCount());
        playout.Mixer().Mix(block.data(), block.size());
    }
    const vlk::TAudioRecvCounters counters = recv.Counters();
    if (counters.played + counters.refused > added)
        __builtin_trap();
    recv.Stop();
    return 0;
}
