// IMC codec benchmark: every clip of a directory (bench/make_imc_clips.sh writes them) through our
// IMC encoder and libavcodec's imc decoder, and through libmp3lame and libopus at the same
// 32 kbit/s with their own decoders, all in one run. Prints segmental SNR, log-spectral distance
// and encoding speed (one thread) as a Markdown table; the baselines are measured alongside.
//
//     build/bench/imc_bench [clip directory]      (default build/bench/clips)
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/WaveFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/tx.h>
}

namespace {

// The clips, the IMC encoder and both libavcodec encoders all run at 16 kHz. main rejects clips at
// any other rate.
constexpr int kRate = 16000;
constexpr int kBitRate = 32000;
constexpr size_t kFrame = 256;         // 16 ms measuring frames
// The threshold is mean power relative to full scale: 10^-6 x 32768² ≈ 1074 per sample, an RMS of
// about 33 in 16-bit units.
constexpr double kSilentFrameDb = -60; // frames this far below full scale are not measured

using Clock = std::chrono::steady_clock;

// The result of one codec on one clip: the decoded sound, the fastest encoding time, the coded
// size and the decode failures.
struct TCoded {
    // Kept in 16-bit scale, so it can be compared directly with the int16 reference.
    std::vector<float> pcm; // decoded, in 16-bit units
    double encodeSeconds = 0;
    size_t bytes = 0;
    size_t errors = 0;
    // Either kRate or 3 x kRate; ThroughLibavcodec rejects any other rate, and 48 kHz output is
    // decimated back to 16 kHz.
    int decodedRate = kRate;
};

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Encodes three times, each time with a fresh encoder so that no state carries over. It keeps the
// fastest time and the last run's bytes, then decodes once.
TCoded Imc(const std::vector<int16_t>& pcm)
{
    TCoded out;
    std::vector<uint8_t> blocks;
    // Fastest of three runs, in the 100 ms chunks a mic sends.
    out.encodeSeconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        blocks.clear();
        vlk::TImcEncoder encoder;
        const auto start = Clock::now();
        const std::span<const int16_t> all(pcm);
        // 1600 samples is 100 ms at 16 kHz. The last chunk is shortened to what is left of the
        // clip.
        for (size_t off = 0; off < all.size(); off += 1600)
            encoder.Encode(all.subspan(off, std::min<size_t>(1600, all.size() - off)), blocks);
        // Whatever the encoder still returns at the end is appended, so the decoder sees the whole
        // stream.
        const auto tail = encoder.Flush();
        blocks.insert(blocks.end(), tail.begin(), tail.end());
        out.encodeSeconds = std::min(out.encodeSeconds, Seconds(start));
    }
    out.bytes = blocks.size();
    vlk::TImcDecoder decoder;
    std::vector<int16_t> decoded;
    decoder.Decode(blocks, decoded);
    out.errors = decoder.Rejected();
    // Drops the encoder's known delay from the front, so decoded sample i lines up with input
    // sample i. The min keeps this from going past the end of a short output.
    out.pcm.assign(decoded.begin() + std::min(decoded.size(), vlk::TImcEncoder::kDelaySamples), decoded.end());
    return out;
}

// libopus decodes at 48 kHz only: a windowed-sinc low-pass at 7.6 kHz, then every third sample.
std::vector<float> Decimate3(const std::vector<float>& in)
{
    // 96 taps on each side, 193 in all.
    constexpr int kHalf = 96;
    std::vector<double> taps(2 * kHalf + 1);
    // The cut-off as a fraction of the 48 kHz rate: 7600 / 48000 ≈ 0.158. This lies below the 8
    // kHz limit of the 16 kHz output.
    const double cutoff = 7600.0 / (3 * kRate);
    for (int i = -kHalf; i <= kHalf; ++i) {
        // At i = 0 the sinc is taken as its limit, 2 x cutoff, to avoid dividing by zero.
        const double sinc = i == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * i) / (M_PI * i);
        // Blackman window, which tapers the taps to near zero at ±kHalf.
        const double window = 0.42 + 0.5 * std::cos(M_PI * i / kHalf) + 0.08 * std::cos(2 * M_PI * i / kHalf);
        taps[i + kHalf] = sinc * window;
    }
    std::vector<float> out;
    // Keeps every third input position, so n inputs give ceil(n / 3) outputs. Taps that fall
    // outside the input are skipped, which acts as zero padding at both ends.
    for (size_t c = 0; c < in.size(); c += 3) {
        double acc = 0;
        for (int i = -kHalf; i <= kHalf; ++i) {
            const long j = static_cast<long>(c) + i;
            if (j >= 0 && j < static_cast<long>(in.size()))
                acc += taps[i + kHalf] * in[j];
        }
        out.push_back(static_cast<float>(acc));
    }
    return out;
}

void Check(int err, const char* what)
{
    // libav calls report failure as a negative code. Any such failure ends the whole run with an
    // exception.
    if (err < 0)
        throw std::runtime_error(what);
}

// Encodes with a libavcodec encoder and decodes with the named decoder, both at 16 kHz mono.
TCoded ThroughLibavcodec(const char* encoderName, const char* decoderName, const std::vector<int16_t>& pcm)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    const AVCodec* dcodec = avcodec_find_decoder_by_name(decoderName);
    if (!codec || !dcodec)
        throw std::runtime_error(std::string("libavcodec lacks ") + encoderName + " or " + decoderName);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Each call opens a new encoder context and times sending every frame and collecting the
    // packets. It returns cloned packets, which the caller must free.
    auto encodeOnce = [&] {
        AVCodecContext* enc = avcodec_alloc_context3(codec);
        enc->sample_rate = kRate;
        av_channel_layout_default(&enc->ch_layout, 1);
        enc->bit_rate = kBitRate;
        enc->thread_count = 1;
        // A 16-bit format is preferred. The loop keeps the last 16-bit one the codec lists, and a
        // fresh context's AV_SAMPLE_FMT_NONE means none was found, so the codec's first listed
        // format is used, or S16 if it lists none.
        const AVSampleFormat want = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P)
                enc->sample_fmt = *f;
        if (enc->sample_fmt == AV_SAMPLE_FMT_NONE)
            enc->sample_fmt = want;
        // Constant bit rate for every codec, so that all spend the same bytes.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "vbr", "off", 0);
        const int opened = avcodec_open2(enc, codec, &options);
        av_dict_free(&options);
        Check(opened, "encoder open");

        std::vector<AVPacket*> packets;
        // A frame_size of 0 means the encoder takes frames of any length, so 1024 samples are used
        // per frame.
        const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
        const auto start = Clock::now();
        auto drain = [&] {
            while (avcodec_receive_packet(enc, pkt) == 0) {
                packets.push_back(av_packet_clone(pkt));
                av_packet_unref(pkt);
            }
        };
        for (size_t off = 0; off < pcm.size(); off += frameSize) {
            frame->nb_samples = frameSize;
            frame->format = enc->sample_fmt;
            av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
            frame->sample_rate = kRate;
            Check(av_frame_get_buffer(frame, 0), "frame");
            // The last frame is filled up with zeros past the end of the clip. Every frame then
            // has exactly frameSize samples.
            const size_t n = std::min<size_t>(frameSize, pcm.size() - off);
            // Only data[0] is written. For mono, the planar and packed layouts both keep all
            // samples in that one plane; float formats get the sample scaled to ±1.
            for (int i = 0; i < frameSize; ++i) {
                const int16_t s = i < static_cast<int>(n) ? pcm[off + i] : 0;
                if (enc->sample_fmt == AV_SAMPLE_FMT_FLT || enc->sample_fmt == AV_SAMPLE_FMT_FLTP)
                    reinterpret_cast<float*>(frame->data[0])[i] = s / 32768.0f;
                else
                    reinterpret_cast<int16_t*>(frame->data[0])[i] = s;
            }
            // pts counts samples from the start of the clip.
            frame->pts = static_cast<int64_t>(off);
            Check(avcodec_send_frame(enc, frame), "send frame");
            av_frame_unref(frame);
            drain();
        }
        // A null frame puts the encoder into flushing mode. The drain that follows collects the
        // packets it was still holding back.
        Check(avcodec_send_frame(enc, nullptr), "flush");
        drain();
        const double seconds = Seconds(start);
        avcodec_free_context(&enc);
        return std::pair(packets, seconds);
    };
    // Fastest of three runs, like the IMC encoder.
    TCoded out;
    out.encodeSeconds = 1e9;
    std::vector<AVPacket*> packets;
    // The previous run's packets are freed before the next run replaces them. Only the last run's
    // packets are decoded.
    for (int run = 0; run < 3; ++run) {
        for (AVPacket* p : packets)
            av_packet_free(&p);
        double seconds = 0;
        std::tie(packets, seconds) = encodeOnce();
        out.encodeSeconds = std::min(out.encodeSeconds, seconds);
    }

    AVCodecContext* dec = avcodec_alloc_context3(dcodec);
    dec->sample_rate = kRate;
    av_channel_layout_default(&dec->ch_layout, 1);
    dec->request_sample_fmt = AV_SAMPLE_FMT_FLT;
    Check(avcodec_open2(dec, dcodec, nullptr), "decoder open");
    for (AVPacket* p : packets) {
        out.bytes += p->size;
        // A packet the decoder refuses is counted as a decode error. Frames already buffered are
        // still drained.
        if (avcodec_send_packet(dec, p) < 0)
            ++out.errors;
        while (avcodec_receive_frame(dec, frame) == 0) {
            if (frame->sample_rate != kRate && frame->sample_rate != 3 * kRate)
                throw std::runtime_error(std::string(decoderName) + " decodes at neither 16 nor 48 kHz");
            out.decodedRate = frame->sample_rate;
            for (int i = 0; i < frame->nb_samples; ++i) {
                float v = 0;
                switch (frame->format) {
                case AV_SAMPLE_FMT_FLT:
                // Float output is scaled back by 32768 into 16-bit units, matching the reference.
                case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<const float*>(frame->data[0])[i] * 32768.0f; break;
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const int16_t*>(frame->data[0])[i]; break;
                default: throw std::runtime_error("unexpected decoder sample format");
                }
                out.pcm.push_back(v);
            }
            av_frame_unref(frame);
        }
        av_packet_free(&p);
    }
    avcodec_free_context(&dec);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    // Output at 48 kHz is brought back to 16 kHz before scoring.
    if (out.decodedRate == 3 * kRate)
        out.pcm = Decimate3(out.pcm);
    return out;
}

// The lag (0..maxLag) at which the decoded signal best matches the input: the codec's delay.
size_t BestLag(const std::vector<int16_t>& ref, const std::vector<float>& out, size_t maxLag)
{
    size_t best = 0;
    double bestScore = -1e300;
    // The search stops at maxLag or at the output's end, whichever comes first.
    for (size_t lag = 0; lag <= maxLag && lag < out.size(); ++lag) {
        double dot = 0, energy = 0;
        const size_t n = std::min(ref.size(), out.size() - lag);
        for (size_t i = 0; i < n; ++i) {
            dot += ref[i] * static_cast<double>(out[i + lag]);
            energy += static_cast<double>(out[i + lag]) * out[i + lag];
        }
        // The dot product is divided by the output's RMS energy, so a louder output at some lag
        // does not win on level alone. A lag with no output energy scores 0.
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

struct TScore {
    double segSnr = 0;
    double lsd = 0;
    size_t frames = 0;
    double outRms = 0; // for clips without signal: what the codec makes of silence
};

// Segmental SNR (per 16 ms frame, clamped to -10..35 dB, frames with signal only) and
// log-spectral distance (dB, Hann-windowed 512-point spectra every 256 samples, same frames,
// 60 dB of range below each frame's loudest bin).
TScore Measure(const std::vector<int16_t>& ref, const std::vector<float>& out)
{
    TScore s;
    // Converts kSilentFrameDb into a mean square per sample, in 16-bit units squared, for
    // comparison with sig / kFrame.
    const double silent = std::pow(10.0, kSilentFrameDb / 10) * 32768.0 * 32768.0;
    double sumOut = 0;
    // The RMS is taken over the reference's length, with missing output counted as zeros. For a
    // silent clip it shows how much noise the codec adds.
    for (size_t i = 0; i < ref.size(); ++i) {
        const double o = i < out.size() ? out[i] : 0;
        sumOut += o * o;
    }
    s.outRms = std::sqrt(sumOut / std::max<size_t>(1, ref.size()));
    constexpr size_t kFft = 512;
    AVTXContext* fft = nullptr;
    av_tx_fn fftFn = nullptr;
    float scale = 1.0f;
    // A forward 512-point complex float FFT with scale 1.
    Check(av_tx_init(&fft, &fftFn, AV_TX_FLOAT_FFT, 0, kFft, &scale, 0), "fft");
    // av_tx's SIMD code wants its buffers aligned the way av_malloc aligns them.
    auto buffer = [] {
        return std::unique_ptr<AVComplexFloat[], void (*)(void*)>(static_cast<AVComplexFloat*>(
                                                                      av_malloc_array(kFft, sizeof(AVComplexFloat))),
                                                                  av_free);
    };
    auto a = buffer(), b = buffer(), fa = buffer(), fb = buffer();
    double snrSum = 0, lsdSum = 0;
    // Frames advance by 256 samples but read 512, so a tail shorter than 512 samples is not
    // measured.
    for (size_t f = 0; f + kFft <= ref.size(); f += kFrame) {
        double sig = 0, err = 0;
        // The SNR uses the middle 256 samples of the 512-sample window, [f + 128, f + 384), where
        // the Hann window is strongest.
        for (size_t i = f + kFrame / 2; i < f + kFrame / 2 + kFrame; ++i) {
            const double o = i < out.size() ? out[i] : 0;
            sig += static_cast<double>(ref[i]) * ref[i];
            err += (o - ref[i]) * (o - ref[i]);
        }
        // Silent frames count toward neither SNR nor LSD, and not toward `frames`.
        if (sig / kFrame < silent)
            continue;
        // The error is floored at 1e-9 so that an exact match stays finite; it then clamps to 35.
        // For example, sig / err = 100 gives 20 dB.
        snrSum += std::clamp(10 * std::log10(sig / std::max(err, 1e-9)), -10.0, 35.0);
        for (size_t i = 0; i < kFft; ++i) {
            const float w = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kFft));
            a[i] = {ref[f + i] * w, 0.0f};
            b[i] = {(f + i < out.size() ? out[f + i] : 0.0f) * w, 0.0f};
        }
        fftFn(fft, fa.get(), a.get(), sizeof(AVComplexFloat));
        fftFn(fft, fb.get(), b.get(), sizeof(AVComplexFloat));
        // Both spectra are floored 60 dB below the frame's loudest bin: what lies under that is
        // inaudible next to it and would otherwise weigh as much as the music.
        double peak = 0;
        // Bins 1..255 only: the DC bin and the bins from the Nyquist bin up, which mirror the
        // lower half for real input, are left out.
        for (size_t k = 1; k < kFft / 2; ++k)
            peak = std::max(peak, double(fa[k].re) * fa[k].re + double(fa[k].im) * fa[k].im);
        // 1e-6 is 60 dB below the peak. The floor of at least 1.0 keeps near-silent spectra from
        // taking log10 of zero.
        const double floor = std::max(peak * 1e-6, 1.0);
        double d2 = 0;
        for (size_t k = 1; k < kFft / 2; ++k) {
            const double px = double(fa[k].re) * fa[k].re + double(fa[k].im) * fa[k].im;
            const double py = double(fb[k].re) * fb[k].re + double(fb[k].im) * fb[k].im;
            const double d = 10 * std::log10(std::max(px, floor) / std::max(py, floor));
            d2 += d * d;
        }
        // The RMS of the per-bin differences over the 255 bins used.
        lsdSum += std::sqrt(d2 / (kFft / 2 - 1));
        ++s.frames;
    }
    av_tx_uninit(&fft);
    // With no measured frames both scores stay 0, and main prints outRms instead.
    if (s.frames) {
        s.segSnr = snrSum / s.frames;
        s.lsd = lsdSum / s.frames;
    }
    return s;
}

// The sign is always printed, so a difference reads as a gain (+) or a loss (-).
std::string Signed(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", v);
    return text;
}

std::string Ratio(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", v);
    return text;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The default directory is relative to the working directory.
    const std::filesystem::path dir = argc > 1 ? argv[1] : "build/bench/clips";
    std::vector<std::filesystem::path> clips;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".wav")
            clips.push_back(e.path());
    // Sorted, so the clips appear in the table in name order whatever the directory returns.
    std::sort(clips.begin(), clips.end());
    if (clips.empty()) {
        std::fprintf(stderr, "no clips in %s; make them with bench/make_imc_clips.sh\n", dir.c_str());
        return 1;
    }
    std::vector<std::string> comparisons;
    std::printf("| clip | codec | kbit/s | segSNR dB | LSD dB | encode x real time | decode errors |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const auto& path : clips) {
        vlk::TWaveData wave;
        std::string error;
        if (!vlk::ParseWave(ReadFile(path), wave, error) || wave.sampleRate != kRate || wave.channels != 1 ||
            wave.samples.empty()) {
            std::fprintf(stderr, "%s: not 16 kHz mono 16-bit (%s)\n", path.c_str(), error.c_str());
            return 1;
        }
        const auto& pcm = wave.samples;
        const double duration = static_cast<double>(pcm.size()) / kRate;
        // The order matters: index 0 (IMC) skips the lag search, and the comparisons take
        // libmp3lame from index 1 and libopus from index 2.
        struct TRow {
            const char* name;
            TCoded coded;
        } rows[] = {
            {"IMC (ours)", Imc(pcm)},
            {"libmp3lame", ThroughLibavcodec("libmp3lame", "mp3float", pcm)},
            {"libopus", ThroughLibavcodec("libopus", "libopus", pcm)},
        };
        TScore scores[3];
        for (auto& row : rows) {
            std::vector<float> aligned = row.coded.pcm;
            // IMC's delay is known and already removed; the others are found by correlation.
            if (row.coded.bytes && &row != &rows[0]) {
                // 4000 samples is 250 ms at 16 kHz, the longest delay searched for.
                const size_t lag = BestLag(pcm, aligned, 4000);
                aligned.erase(aligned.begin(), aligned.begin() + lag);
            }
            const TScore s = Measure(pcm, aligned);
            // The row's index comes from its address relative to the start of `rows`.
            scores[&row - rows] = s;
            // The rate is worked out from the actual bytes. For example, a 10 s clip coded into
            // 40000 bytes gives 32.0 kbit/s.
            const double kbps = row.coded.bytes * 8 / duration / 1000;
            if (s.frames)
                std::printf("| %s | %s | %.1f | %.2f | %.2f | %.0f | %zu |\n", path.stem().c_str(), row.name, kbps,
                            s.segSnr, s.lsd, duration / row.coded.encodeSeconds, row.coded.errors);
            else
                std::printf("| %s | %s | %.1f | (no signal: output RMS %.2f) | | %.0f | %zu |\n", path.stem().c_str(),
                            row.name, kbps, s.outRms, duration / row.coded.encodeSeconds, row.coded.errors);
        }
        // Positive segSNR and negative LSD differences favour IMC. A speed ratio above 1.0x means
        // IMC encoded faster. The line is skipped when IMC's output had no measured frames.
        if (scores[0].frames)
            comparisons.push_back(
                path.stem().string() + ": IMC against libmp3lame " + Signed(scores[0].segSnr - scores[1].segSnr) +
                " dB segSNR, " + Signed(scores[0].lsd - scores[1].lsd) + " dB LSD, encodes " +
                Ratio(rows[1].coded.encodeSeconds / rows[0].coded.encodeSeconds) + " as fast; against libopus " +
                Signed(scores[0].segSnr - scores[2].segSnr) + " dB segSNR, " + Signed(scores[0].lsd - scores[2].lsd) +
                " dB LSD, " + Ratio(rows[2].coded.encodeSeconds / rows[0].coded.encodeSeconds) + " as fast");
    }
    std::printf("\n");
    for (const auto& line : comparisons)
        std::printf("%s\n", line.c_str());
    return 0;
}
