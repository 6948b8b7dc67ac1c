#pragma once
// Received-audio test material: packets of an IMC-encoded tone as a sender makes them (one per
// 100 ms, stamped 100 ms apart), fed to a receiver at real pace, and what to look for in the sound
// that came out.
#include "base/LittleEndian.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/WaveFile.h"
#include "media/audio/vlkAudioRecv.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace vlk::test {

constexpr size_t kChunkSamples = 1600; // 100 ms at 16 kHz

inline std::vector<uint8_t> AudioPacket(uint32_t stamp, const std::vector<uint8_t>& data, uint32_t number = 0)
{
    std::vector<uint8_t> p;
    AppendLe(p, 9990, 4);
    AppendLe(p, number, 4);
    AppendLe(p, stamp, 4);
    AppendLe(p, static_cast<uint32_t>(data.size()), 4);
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// One packet per entry of `hz`, each 100 ms of that tone, from one encoder as a sender would.
inline std::vector<std::vector<uint8_t>> TonePackets(const std::vector<double>& hz, double amplitude,
                                                     uint32_t firstStamp)
{
    TImcEncoder encoder;
    std::vector<std::vector<uint8_t>> packets;
    size_t t = 0;
    for (size_t i = 0; i < hz.size(); ++i) {
        std::vector<int16_t> pcm(kChunkSamples);
        for (auto& s : pcm) {
            s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz[i] * t / 16000.0)));
            ++t;
        }
        packets.push_back(
            AudioPacket(firstStamp + 100 * static_cast<uint32_t>(i), encoder.Encode(pcm), static_cast<uint32_t>(i)));
    }
    return packets;
}

inline std::vector<std::vector<uint8_t>> TonePackets(double hz, double amplitude, size_t count, uint32_t firstStamp)
{
    return TonePackets(std::vector<double>(count, hz), amplitude, firstStamp);
}

// Hands packet i to the receiver 100 ms x i after the start, as a sender's uplink would.
inline std::thread FeedAtRealPace(TvlkAudioRecv& receiver, const std::vector<std::vector<uint8_t>>& packets)
{
    return std::thread([&receiver, &packets] {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < packets.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
            receiver.AddPacket(packets[i].data(), packets[i].size());
        }
    });
}

inline std::vector<int16_t> WaveSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TWaveData wave;
    std::string error;
    if (!ParseWave(bytes, wave, error))
        return {};
    return wave.samples;
}

// Index of the first sample louder than `threshold`, or the size when there is none.
inline size_t FirstSound(const std::vector<int16_t>& s, int threshold = 200)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(int{s[i]}) > threshold)
            return i;
    return s.size();
}

// Runs of exact zeros longer than `minRun` samples in [from, to).
inline size_t ZeroRuns(const std::vector<int16_t>& s, size_t from, size_t to, size_t minRun)
{
    size_t runs = 0;
    size_t run = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) {
        run = s[i] == 0 ? run + 1 : 0;
        if (run == minRun + 1)
            ++runs;
    }
    return runs;
}

// The amplitude of one frequency in [from, to) (Goertzel).
inline double ToneAmplitude(const std::vector<int16_t>& s, size_t from, size_t to, double hz)
{
    const double w = 2 * std::numbers::pi * hz / 16000.0;
    const double c = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(to - from);
}

} // namespace vlk::test
