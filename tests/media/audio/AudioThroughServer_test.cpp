// A member's microphone heard by another member through a real vlkserver over loopback, every hop
// losing 10% of its datagrams each way: the sound comes out whole, as the codec alone makes it, the
// cache delay plus one chunk after it went in. Once on the WAV file devices, once through PortAudio
// on the paced ALSA file PCM, and once with two mic holders heard at the same time.
#include "media/audio/AudioPlayout.h"
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/WaveFile.h"
#include "media/audio/vlkAudioRecv.h"
#include "media/audio/vlkAudioSend.h"
#include "media/devices/PortAudioDevice.h"
#include "media/devices/VlkfileAlsaConfig.h"
#include "media/devices/WaveFileCapture.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/FirstBlockTimer.h"
#include "media/support/LossyMediaServer.h"
#include "media/transport/vlkRecvUDP.h"
#include "media/transport/vlkSendUDP.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vlk;
using namespace vlk::test;

namespace {

constexpr uint16_t kMediaPort = 24111;
constexpr int kMembers = 3;
constexpr double kMsPerSample = 1000.0 / 16000;

using Clock = std::chrono::steady_clock;

std::vector<int16_t> ReadWave(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    TWaveData wave;
    std::string error;
    EXPECT_TRUE(ParseWave(bytes, wave, error)) << path << ": " << error;
    return wave.samples;
}

void WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples)
{
    const std::vector<uint8_t> bytes = MakeWave(samples, 16000, 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Two sentences of synthetic speech, 16 kHz mono, peaks below -6 dBFS so that the mixer's limiter
// leaves them alone.
std::vector<int16_t> Speech(const std::filesystem::path& dir)
{
    const std::string raw = (dir / "speech_raw.wav").string(), out = (dir / "speech.wav").string();
    const std::string command = "espeak-ng -v en-us -s 150 -w '" + raw +
                                "' 'Welcome to the music hall. Tonight we sing together, one after the other.' && "
                                "sox '" +
                                raw + "' -r 16000 -c 1 -b 16 '" + out + "' norm -8";
    EXPECT_EQ(std::system(command.c_str()), 0) << "espeak-ng and sox make the test speech (scripts/setup.sh)";
    return ReadWave(out);
}

std::vector<int16_t> Tone(double hz, double seconds, double amplitude)
{
    std::vector<int16_t> s(static_cast<size_t>(seconds * 16000));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 16000)));
    return s;
}

// The codec alone: what a listener hears of the input without any transport, aligned with it.
std::vector<int16_t> CodecRoundTrip(const std::vector<int16_t>& input)
{
    TImcEncoder encoder;
    std::vector<uint8_t> blocks = encoder.Encode(input);
    const std::vector<uint8_t> tail = encoder.Flush();
    blocks.insert(blocks.end(), tail.begin(), tail.end());
    TImcDecoder decoder;
    std::vector<int16_t> pcm;
    decoder.Decode(blocks, pcm);
    pcm.erase(pcm.begin(), pcm.begin() + TImcEncoder::kDelaySamples);
    return pcm;
}

struct TAlignedSnr {
    double snr = 0;
    int stalls = 0;
};

// Segmental SNR in dB over 16 ms frames that carry signal, each clamped to -10..35 dB; `out` is
// compared from `lag` samples on. The lag is followed from one 100 ms segment to the next. A
// machine busy with other work may stall a thread of the chain for a moment: the sound then has a
// gap and the rest of it comes that much later. Such a step forward (looked for up to 500 ms ahead)
// is a stall; the two segments around it do not count, since the gap falls somewhere in them. A step
// back (samples lost, followed within 50 ms), samples lost or doubled at chunk edges, or a decoder
// out of step cost every frame they touch or show as a stall in every segment.
TAlignedSnr SegmentalSnr(const std::vector<int16_t>& ref, const std::vector<int16_t>& out, ptrdiff_t lag)
{
    constexpr size_t kFrame = 256, kSegment = 1600;
    constexpr ptrdiff_t kBack = 800, kAhead = 8000, kJitter = 2;
    const auto at = [&out](ptrdiff_t j) { return j >= 0 && j < static_cast<ptrdiff_t>(out.size()) ? out[j] : 0; };
    // The squared error of [from, end) at `candidate`, given up once it passes `bound`.
    const auto error = [&](size_t from, size_t end, ptrdiff_t candidate, double bound) {
        double err = 0;
        for (size_t i = from; i < end && err < bound; ++i) {
            const double d = at(static_cast<ptrdiff_t>(i) + candidate) - ref[i];
            err += d * d;
        }
        return err;
    };
    struct TSegment {
        double sum = 0;
        size_t frames = 0;
        bool stall = false;
    };
    std::vector<TSegment> segments;
    for (size_t segment = 0; segment + kFrame <= ref.size(); segment += kSegment) {
        const size_t end = std::min(ref.size(), segment + kSegment);
        TSegment scored;
        double energy = 0;
        for (size_t i = segment; i < end; ++i)
            energy += double(ref[i]) * ref[i];
        if (energy / double(end - segment) > 300.0 * 300.0) {
            double least = error(segment, end, lag, 1e300);
            ptrdiff_t bestLag = lag;
            for (ptrdiff_t candidate = lag - kBack; candidate <= lag + kAhead; ++candidate) {
                const double err = error(segment, end, candidate, least);
                if (err < least) {
                    least = err;
                    bestLag = candidate;
                }
            }
            scored.stall = bestLag - lag > kJitter;
            lag = bestLag;
        }
        for (size_t f = segment; f + kFrame <= end; f += kFrame) {
            double sig = 0, err = 0;
            for (size_t i = f; i < f + kFrame; ++i) {
                const double o = at(static_cast<ptrdiff_t>(i) + lag);
                sig += double(ref[i]) * ref[i];
                err += (o - ref[i]) * (o - ref[i]);
            }
            if (sig / kFrame < 100.0 * 100.0) // quieter than -50 dBFS: a pause
                continue;
            scored.sum += std::clamp(10 * std::log10(sig / std::max(err, 1e-9)), -10.0, 35.0);
            ++scored.frames;
        }
        segments.push_back(scored);
    }
    TAlignedSnr result;
    double sum = 0;
    size_t frames = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const bool nextStalls = i + 1 < segments.size() && segments[i + 1].stall;
        result.stalls += segments[i].stall ? 1 : 0;
        if (segments[i].stall || nextStalls)
            continue;
        sum += segments[i].sum;
        frames += segments[i].frames;
    }
    result.snr = frames ? sum / double(frames) : 0;
    return result;
}

// Where `ref` starts in `out`: the envelopes (1 ms steps) find it roughly, the samples exactly.
ptrdiff_t FindLag(const std::vector<int16_t>& ref, const std::vector<int16_t>& out)
{
    constexpr size_t kStep = 16;
    auto envelope = [](const std::vector<int16_t>& s) {
        std::vector<double> e(s.size() / kStep);
        for (size_t i = 0; i < e.size(); ++i)
            for (size_t k = 0; k < kStep; ++k)
                e[i] += std::abs(s[i * kStep + k]);
        return e;
    };
    const std::vector<double> er = envelope(ref), eo = envelope(out);
    ptrdiff_t coarse = 0;
    double best = -1;
    for (size_t lag = 0; lag + er.size() / 2 < eo.size(); ++lag) {
        double c = 0;
        for (size_t i = 0; i < er.size() && lag + i < eo.size(); ++i)
            c += er[i] * eo[lag + i];
        if (c > best) {
            best = c;
            coarse = static_cast<ptrdiff_t>(lag * kStep);
        }
    }
    ptrdiff_t fine = coarse;
    best = -1e300;
    for (ptrdiff_t lag = std::max<ptrdiff_t>(0, coarse - 3 * kStep); lag <= coarse + 3 * ptrdiff_t{kStep}; ++lag) {
        double c = 0;
        for (size_t i = 0; i < ref.size() && lag + static_cast<ptrdiff_t>(i) < static_cast<ptrdiff_t>(out.size()); ++i)
            c += double(ref[i]) * out[lag + i];
        if (c > best) {
            best = c;
            fine = lag;
        }
    }
    return fine;
}

struct TSpeechRun;

// vlkserver with its media server behind lossy hops, and the members logged in to the hall.
class AudioThroughServer : public ::testing::Test {
protected:
    explicit AudioThroughServer(const std::string& address) : net_(address, kMediaPort, kMembers) {}

    void SetUp() override { ASSERT_TRUE(net_.Ready()); }

    // A mic holder: its microphone through the sender into the uplink.
    struct Singer {
        TvlkSendUDP udp;
        std::unique_ptr<TvlkAudioSend> send;
        std::atomic<uint64_t> sent{0};
    };

    std::unique_ptr<Singer> StartSinger(int member, AudioDevice& microphone)
    {
        net_.MicOn(member);
        auto singer = std::make_unique<Singer>();
        singer->udp.Start(0, net_.server, net_.UplinkPort(), net_.MediaValue(member));
        singer->send = std::make_unique<TvlkAudioSend>(microphone);
        singer->send->OnAudioPack = [s = singer.get()](const uint8_t* data, size_t size) {
            s->udp.SendPack(2, data, size);
            ++s->sent;
        };
        return singer;
    }

    // A watcher's panel for one singer: the relay's downlink into the audio receiver.
    struct Panel {
        TvlkRecvUDP udp;
        std::unique_ptr<TvlkAudioRecv> audio;
        std::atomic<int> warmUps{0};
    };

    // Subscribes, then waits until the singer's warm-up packets come through the lossy hops (the
    // singer registers meanwhile; a subscription a hop ate goes again with the keep-alive step)
    // before the audio counts.
    std::unique_ptr<Panel> Watch(int member, int singerMember, Singer& singer, TAudioPlayout& playout)
    {
        auto panel = std::make_unique<Panel>();
        panel->audio = std::make_unique<TvlkAudioRecv>(playout);
        panel->udp.OnAVPack = [p = panel.get()](TvlkRecvUDP&, uint8_t channel, const uint8_t* data, size_t size) {
            if (channel != 2)
                return;
            if (size == kWarmUpSize)
                ++p->warmUps;
            else
                p->audio->AddPacket(data, size);
        };
        panel->udp.Start(static_cast<uint32_t>(TLossyMediaServer::Number(singerMember)), false, net_.server, kMediaPort,
                         false, true, net_.MediaValue(member));
        const std::vector<uint8_t> warmUp(kWarmUpSize, 0);
        int sent = 0;
        EXPECT_TRUE(RunUntil(
            loop_,
            [&] {
                singer.udp.SendPack(2, warmUp.data(), warmUp.size());
                if (++sent % 20 == 0 && panel->warmUps == 0)
                    panel->udp.Client()->DoTimer();
                return panel->warmUps > 0;
            },
            10000));
        return panel;
    }

    TSpeechRun Speak(const std::vector<int16_t>& input, TFirstBlockTimer& microphone, TFirstBlockTimer& speaker,
                     const std::filesystem::path& output);

    static constexpr size_t kWarmUpSize = 7; // shorter than an audio header: no receiver takes it

    TLossyMediaServer net_;
    PollLoop& loop_ = net_.loop;
};

struct TSpeechRun {
    double latencyMs = 0;
    double snr = 0, codecSnr = 0;
    int stalls = 0;
    uint64_t repaired = 0;
    uint64_t sent = 0, played = 0;
};

} // namespace

// Speech from member 0's microphone to member 1's loudspeaker; `output` is what the speaker wrote.
TSpeechRun AudioThroughServer::Speak(const std::vector<int16_t>& input, TFirstBlockTimer& microphone,
                                     TFirstBlockTimer& speaker, const std::filesystem::path& output)
{
    TSpeechRun run;
    {
        auto singer = StartSinger(0, microphone);
        TAudioPlayout playout(speaker, "");
        EXPECT_TRUE(playout.Start());
        auto panel = Watch(1, 0, *singer, playout);
        panel->audio->Start(false);
        singer->send->Start();
        loop_.RunFor(static_cast<uint32_t>(input.size() * kMsPerSample) + 500);
        singer->send->Stop();
        // What was sent has a cache delay to come out.
        loop_.RunFor(1300);
        panel->audio->Stop();
        run.repaired = panel->udp.Counters(2)->Repaired.load();
        run.sent = singer->sent;
        run.played = panel->audio->Counters().played;
        panel->udp.Stop();
        singer->udp.Stop();
    }
    const std::vector<int16_t> heard = ReadWave(output);
    // Where the first 1.5 s of the input came out: the delay the cache sets at the first packet.
    const ptrdiff_t lag = FindLag({input.begin(), input.begin() + std::min<ptrdiff_t>(24000, ssize(input))}, heard);
    const auto captured = microphone.First(), played = speaker.First();
    EXPECT_TRUE(captured && played);
    if (!captured || !played)
        return run;
    // Sample 0 went in one block (20 ms) before the microphone handed it over; sample `lag` of the
    // output came out `lag` samples after the speaker's first block.
    run.latencyMs = std::chrono::duration<double, std::milli>(*played - *captured).count() + 20 + lag * kMsPerSample;
    const TAlignedSnr heardSnr = SegmentalSnr(input, heard, lag);
    run.snr = heardSnr.snr;
    run.stalls = heardSnr.stalls;
    run.codecSnr = SegmentalSnr(input, CodecRoundTrip(input), 0).snr;
    return run;
}

namespace {

// Every chunk the singer sent was played; the last one may be lost for good on the way, since no
// later packet shows the gap it leaves.
void ExpectEveryChunkPlayed(uint64_t sent, uint64_t played)
{
    EXPECT_GT(sent, 25u);
    EXPECT_LE(played, sent);
    EXPECT_GE(played + 1, sent) << played << " of " << sent << " chunks played";
}

// A chunk is stamped when its 100 ms are complete, then the cache holds it 1000 ms; the codec's
// overlap, the mixer's start hold and the wait for the device's pull come on top, and a sound
// card's own buffer (deviceMs) on top of that.
void ExpectHeardWhole(const TSpeechRun& run, double deviceMs)
{
#ifndef VLK_SANITIZED
    EXPECT_GE(run.latencyMs, 1100);
    EXPECT_LE(run.latencyMs, 1160 + deviceMs);
#endif
    EXPECT_GE(run.snr, run.codecSnr - 1) << "the codec alone gives " << run.codecSnr << " dB";
    // A loaded machine may stall the chain a few times in 5 s; a fault shows in every segment.
    EXPECT_LE(run.stalls, 3) << "the sound came later and later";
    EXPECT_GT(run.repaired, 0u) << "the hops lost packets and had them resent";
    ExpectEveryChunkPlayed(run.sent, run.played);
}

} // namespace

class AudioThroughServerOnWaveFiles : public AudioThroughServer {
protected:
    AudioThroughServerOnWaveFiles() : AudioThroughServer("127.0.0.48") {}
};

class AudioThroughServerOnPortAudio : public AudioThroughServer {
protected:
    AudioThroughServerOnPortAudio() : AudioThroughServer("127.0.0.49") {}
};

class AudioThroughServerTwoSingers : public AudioThroughServer {
protected:
    AudioThroughServerTwoSingers() : AudioThroughServer("127.0.0.50") {}
};

TEST_F(AudioThroughServerOnWaveFiles, SpeechComesOutWholeTheCacheDelayAndAChunkLater)
{
    const std::vector<int16_t> input = Speech(net_.Dir().path());
    WriteWave(net_.Dir().path() / "microphone.wav", input);
    TFirstBlockTimer microphone(std::make_unique<TWaveFileCapture>((net_.Dir().path() / "microphone.wav").string()));
    TFirstBlockTimer speaker(std::make_unique<TWaveFilePlayback>((net_.Dir().path() / "speaker.wav").string()));
    const TSpeechRun run = Speak(input, microphone, speaker, net_.Dir().path() / "speaker.wav");
    std::printf("wave file devices: %.1f ms after the input, segmental SNR %.2f dB (codec alone %.2f dB), %d stalls\n",
                run.latencyMs, run.snr, run.codecSnr, run.stalls);
    ExpectHeardWhole(run, 0);
}

TEST_F(AudioThroughServerOnPortAudio, SpeechOnThePacedAlsaFilePcmComesOutWhole)
{
    const std::vector<int16_t> input = Speech(net_.Dir().path());
    WriteWave(net_.Dir().path() / "in.wav", input);
    VlkfileAlsaConfig alsa(net_.Dir().path());
    TFirstBlockTimer microphone(std::make_unique<TPortAudioDevice>(TAudioDirection::Capture));
    TFirstBlockTimer speaker(std::make_unique<TPortAudioDevice>(TAudioDirection::Playback));
    const TSpeechRun run = Speak(input, microphone, speaker, net_.Dir().path() / "out.wav");
    std::printf("PortAudio on the ALSA file PCM: %.1f ms after the input, segmental SNR %.2f dB (codec alone %.2f dB), "
                "%d stalls\n",
                run.latencyMs, run.snr, run.codecSnr, run.stalls);
    // ALSA runs a stream on two periods at least: 40 ms of buffer between a block and its sound.
    ExpectHeardWhole(run, 40);
}

namespace {

// Goertzel: the power of one frequency in the samples, per sample.
double PowerAt(const std::vector<int16_t>& s, size_t from, size_t count, double hz)
{
    const double w = 2 * M_PI * hz / 16000, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(count * count);
}

} // namespace

TEST_F(AudioThroughServerTwoSingers, BothAreHeardTogetherAndTheirSumIsLimitedNotClipped)
{
    // Each tone alone peaks at -4.3 dBFS; together they reach +1.6 dBFS.
    const auto low = Tone(440, 3, 20000), high = Tone(1250, 3, 20000);
    WriteWave(net_.Dir().path() / "low.wav", low);
    WriteWave(net_.Dir().path() / "high.wav", high);
    TWaveFileCapture lowMicrophone((net_.Dir().path() / "low.wav").string());
    TWaveFileCapture highMicrophone((net_.Dir().path() / "high.wav").string());
    TWaveFilePlayback speaker((net_.Dir().path() / "speaker.wav").string());
    {
        auto lowSinger = StartSinger(0, lowMicrophone);
        auto highSinger = StartSinger(1, highMicrophone);
        TAudioPlayout playout(speaker, "");
        ASSERT_TRUE(playout.Start());
        auto lowPanel = Watch(2, 0, *lowSinger, playout);
        auto highPanel = Watch(2, 1, *highSinger, playout);
        lowPanel->audio->Start(false);
        highPanel->audio->Start(false);
        lowSinger->send->Start();
        highSinger->send->Start();
        loop_.RunFor(3000 + 1800);
        lowSinger->send->Stop();
        highSinger->send->Stop();
        loop_.RunFor(1300);
        ExpectEveryChunkPlayed(lowSinger->sent, lowPanel->audio->Counters().played);
        ExpectEveryChunkPlayed(highSinger->sent, highPanel->audio->Counters().played);
        lowPanel->audio->Stop();
        highPanel->audio->Stop();
    }
    const std::vector<int16_t> heard = ReadWave(net_.Dir().path() / "speaker.wav");
    // Both tones through the output but for the first and last 200 ms: neither covers the other,
    // and neither is missing for 60 ms or more (a lost chunk is 100 ms; a machine busy with other
    // tests may stall the playback for a moment).
    const auto begin = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return std::abs(v) > 1000; });
    ASSERT_NE(begin, heard.end());
    const size_t from = static_cast<size_t>(begin - heard.begin()) + 3200;
    ASSERT_GE(heard.size(), from + 2 * 16000 + 3200);
    int lowMissing = 0, highMissing = 0;
    for (size_t at = from; at + 320 <= from + 2 * 16000 + 3200; at += 320) {
        // A tone of amplitude 20000 gives 1e8; the limiter takes off less than half.
        lowMissing = PowerAt(heard, at, 320, 440) > 2e7 ? 0 : lowMissing + 1;
        highMissing = PowerAt(heard, at, 320, 1250) > 2e7 ? 0 : highMissing + 1;
        EXPECT_LT(lowMissing, 3) << "440 Hz missing at " << at * kMsPerSample << " ms";
        EXPECT_LT(highMissing, 3) << "1250 Hz missing at " << at * kMsPerSample << " ms";
    }
    const auto peak = std::max_element(heard.begin(), heard.end(),
                                       [](int16_t a, int16_t b) { return std::abs(int{a}) < std::abs(int{b}); });
    ASSERT_NE(peak, heard.end());
    EXPECT_GT(std::abs(int{*peak}), 24000) << "the sum went above the limiter's threshold";
    EXPECT_LT(std::abs(int{*peak}), 32000) << "the limiter rounds the sum off below full scale";
}
