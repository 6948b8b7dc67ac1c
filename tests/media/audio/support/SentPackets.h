#pragma once
// What the audio sending tests share: the packets a sender raised (copied, as receivers do, with
// a wait for a count), their header fields, and a test signal.
#include "base/LittleEndian.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vlk::test {

struct TSentPacket {
    std::vector<uint8_t> bytes;
    uint32_t Kind() const { return LoadU32Le(bytes.data()); }
    uint32_t Number() const { return LoadU32Le(bytes.data() + 4); }
    uint32_t Stamp() const { return LoadU32Le(bytes.data() + 8); }
    uint32_t Length() const { return LoadU32Le(bytes.data() + 12); }
    std::vector<uint8_t> Data() const { return {bytes.begin() + 16, bytes.end()}; }
};

class TSentPackets {
public:
    // For OnAudioOut and OnAudioPack.
    auto Handler()
    {
        return [this](const uint8_t* packet, size_t size) {
            std::lock_guard lock(mutex_);
            packets_.push_back({std::vector<uint8_t>(packet, packet + size)});
            changed_.notify_all();
        };
    }
    // All packets so far once there are at least `count`, or what came within the time.
    std::vector<TSentPacket> WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
        return packets_;
    }
    std::vector<TSentPacket> Take()
    {
        std::lock_guard lock(mutex_);
        return std::move(packets_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TSentPacket> packets_;
};

// The encoded data of the packets, one after the other.
inline std::vector<uint8_t> Payloads(const std::vector<TSentPacket>& packets)
{
    std::vector<uint8_t> all;
    for (const TSentPacket& p : packets) {
        const auto data = p.Data();
        all.insert(all.end(), data.begin(), data.end());
    }
    return all;
}

// Two tones whose loudness swells and fades four times a second, so that every chunk differs and a
// lost or repeated stretch shows.
inline std::vector<int16_t> TestSignal(size_t samples)
{
    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
        pcm[i] = static_cast<int16_t>(
            std::lround(envelope * (7000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 1250 * t))));
    }
    return pcm;
}

} // namespace vlk::test
