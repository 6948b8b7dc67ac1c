#include "media/devices/PortAudioDevice.h"

#include "media/audio/Resampler.h"
#include "media/devices/AlsaLog.h"

#include <portaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace vlk {

// Keeps PortAudio up while a device or one of its streams lives; PortAudio counts its
// initialisations, so devices are independent of each other.
class TPortAudioLibrary {
public:
    TPortAudioLibrary() : initialised_((RouteAlsaLog(), Pa_Initialize() == paNoError)) {}
    ~TPortAudioLibrary()
    {
        if (initialised_)
            Pa_Terminate();
    }
    TPortAudioLibrary(const TPortAudioLibrary&) = delete;
    TPortAudioLibrary& operator=(const TPortAudioLibrary&) = delete;

    bool initialised() const { return initialised_; }

private:
    bool initialised_;
};

namespace {

constexpr PaTime kDeviceLatency = 0.02;

// How a device is opened: at 16 kHz mono when it can, else at its own rate, mono or stereo.
struct TStreamFormat {
    PaStreamParameters params{};
    uint32_t rate = kDeviceSampleRate;
};

// Mono at 16 kHz first, since that needs no conversion; then the device's default rate, which ALSA
// hardware always runs, with one channel or, on a card that only does stereo, two.
bool ChooseFormat(PaDeviceIndex device, TAudioDirection direction, TStreamFormat& format, std::string& error)
{
    const bool capture = direction == TAudioDirection::Capture;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    format.params.device = device;
    format.params.sampleFormat = paInt16;
    // Never below the device's own low latency, which is the least it runs at without gaps.
    format.params.suggestedLatency = std::max(capture ? info->defaultLowInputLatency : info->defaultLowOutputLatency,
                                              kDeviceLatency);
    const auto ownRate = static_cast<uint32_t>(std::max(0L, std::lround(info->defaultSampleRate)));
    const std::array<std::pair<uint32_t, int>, 3> candidates{{{kDeviceSampleRate, 1}, {ownRate, 1}, {ownRate, 2}}};
    PaError refusal = paInvalidSampleRate;
    for (const auto& [rate, channels] : candidates) {
        if (!(capture ? TResampler::Supports(rate, kDeviceSampleRate) : TResampler::Supports(kDeviceSampleRate, rate)))
            continue;
        format.params.channelCount = channels;
        const PaError result = Pa_IsFormatSupported(capture ? &format.params : nullptr,
                                                    capture ? nullptr : &format.params, rate);
        if (result == paFormatIsSupported) {
            format.rate = rate;
            return true;
        }
        refusal = result;
    }
    error = std::string(info->name) + ": runs neither at 16000 Hz mono nor at " + std::to_string(ownRate) +
            " Hz with one or two channels (" + Pa_GetErrorText(refusal) + ")";
    return false;
}

class TPortAudioStream : public AudioStream {
public:
    TPortAudioStream(std::shared_ptr<TPortAudioLibrary> library, TAudioDirection direction, const TStreamFormat& format)
        : library_(std::move(library)), direction_(direction), format_(format),
          deviceBlock_(std::max<size_t>(1, (format.rate + 25) / 50)),
          resampler_(direction == TAudioDirection::Capture ? format.rate : kDeviceSampleRate,
                     direction == TAudioDirection::Capture ? kDeviceSampleRate : format.rate),
          // Capture keeps less than a block between device buffers; playback keeps what one block
          // became at the device's rate.
          fifo_(direction == TAudioDirection::Capture ? kDeviceBlockSamples + resampler_.MaxOutput(deviceBlock_)
                                                      : resampler_.MaxOutput(kDeviceBlockSamples))
    {
    }
    ~TPortAudioStream() override
    {
        Stop();
        if (stream_)
            Pa_CloseStream(stream_);
    }

    bool Open(std::string& error)
    {
        const bool capture = direction_ == TAudioDirection::Capture;
        // 20 ms at the device's rate, so each device buffer makes one block on the 16 kHz side.
        const PaError result = Pa_OpenStream(&stream_, capture ? &format_.params : nullptr,
                                             capture ? nullptr : &format_.params, format_.rate, deviceBlock_, paNoFlag,
                                             &TPortAudioStream::OnBuffer, this);
        if (result != paNoError) {
            stream_ = nullptr;
            error = std::string(Pa_GetDeviceInfo(format_.params.device)->name) + ": " + Pa_GetErrorText(result);
            return false;
        }
        Pa_SetStreamFinishedCallback(stream_, &TPortAudioStream::OnFinished);
        return true;
    }

    bool Start(TAudioStreamCallbacks callbacks, std::string& error) override
    {
        Stop();
        callbacks_ = std::move(callbacks);
        stopping_ = false;
        const PaError result = Pa_StartStream(stream_);
        if (result != paNoError) {
            error = Pa_GetErrorText(result);
            return false;
        }
        return true;
    }

    uint32_t LatencyMs() const override
    {
        const PaStreamInfo* info = stream_ ? Pa_GetStreamInfo(stream_) : nullptr;
        if (!info)
            return 0;
        const double seconds = direction_ == TAudioDirection::Capture ? info->inputLatency : info->outputLatency;
        const double beyondBlock = seconds * 1000 - double(kDeviceBlockSamples) * 1000 / kDeviceSampleRate;
        return beyondBlock > 0 ? static_cast<uint32_t>(beyondBlock + 0.5) : 0;
    }

    void Stop() override
    {
        stopping_ = true;
        if (stream_ && Pa_IsStreamStopped(stream_) == 0)
            Pa_StopStream(stream_);
    }

private:
    static int OnBuffer(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self)
    {
        auto* stream = static_cast<TPortAudioStream*>(self);
        if (input)
            stream->Capture(static_cast<const int16_t*>(input), frames);
        else
            stream->Play(static_cast<int16_t*>(output), frames);
        return paContinue;
    }

    // The device's frames go down to 16 kHz mono behind what is left of the last buffer, and every
    // whole block of that goes up.
    void Capture(const int16_t* input, size_t frames)
    {
        const auto channels = static_cast<size_t>(format_.params.channelCount);
        for (size_t done = 0; done < frames;) {
            const size_t count = std::min(frames - done, deviceBlock_);
            filled_ += resampler_.Process(input + done * channels, count, channels, fifo_.data() + filled_);
            done += count;
            size_t used = 0;
            for (; filled_ - used >= kDeviceBlockSamples; used += kDeviceBlockSamples)
                if (callbacks_.block)
                    callbacks_.block(std::span(fifo_.data() + used, kDeviceBlockSamples));
            std::copy(fifo_.begin() + static_cast<ptrdiff_t>(used), fifo_.begin() + static_cast<ptrdiff_t>(filled_),
                      fifo_.begin());
            filled_ -= used;
        }
    }

    // The device's buffer is filled from blocks asked for one at a time, each brought up to the
    // device's rate and copied to every channel; what a block made beyond the buffer starts the next.
    void Play(int16_t* output, size_t frames)
    {
        const auto channels = static_cast<size_t>(format_.params.channelCount);
        for (size_t done = 0; done < frames;) {
            if (taken_ == filled_) {
                std::fill(block_.begin(), block_.end(), int16_t{0});
                if (callbacks_.block)
                    callbacks_.block(block_);
                filled_ = resampler_.Process(block_.data(), block_.size(), 1, fifo_.data());
                taken_ = 0;
            }
            const size_t count = std::min(frames - done, filled_ - taken_);
            for (size_t i = 0; i < count; ++i)
                std::fill_n(output + (done + i) * channels, channels, fifo_[taken_ + i]);
            done += count;
            taken_ += count;
        }
    }

    // Runs when the stream has become inactive, also after Stop; only an unasked end is reported.
    static void OnFinished(void* self)
    {
        auto* stream = static_cast<TPortAudioStream*>(self);
        if (!stream->stopping_ && stream->callbacks_.ended)
            stream->callbacks_.ended("the sound device stopped");
    }

    std::shared_ptr<TPortAudioLibrary> library_;
    TAudioDirection direction_;
    TStreamFormat format_;
    size_t deviceBlock_; // frames per device buffer
    PaStream* stream_ = nullptr;
    std::atomic<bool> stopping_{false};
    TResampler resampler_;
    std::vector<int16_t> fifo_; // 16 kHz samples (capture) or the device's mono samples (playback)
    size_t filled_ = 0;
    size_t taken_ = 0; // playback: how much of fifo_ the device has had
    std::array<int16_t, kDeviceBlockSamples> block_{};
    TAudioStreamCallbacks callbacks_;
};

bool Serves(const PaDeviceInfo* info, TAudioDirection direction)
{
    return info && (direction == TAudioDirection::Capture ? info->maxInputChannels : info->maxOutputChannels) > 0;
}

} // namespace

TPortAudioDevice::TPortAudioDevice(TAudioDirection direction)
    : direction_(direction), library_(std::make_shared<TPortAudioLibrary>())
{
}

std::vector<TAudioDeviceInfo> TPortAudioDevice::Devices() const
{
    std::vector<TAudioDeviceInfo> devices;
    if (!library_->initialised())
        return devices;
    const PaDeviceIndex defaultDevice = direction_ == TAudioDirection::Capture ? Pa_GetDefaultInputDevice()
                                                                               : Pa_GetDefaultOutputDevice();
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (Serves(info, direction_))
            devices.push_back({info->name, i == defaultDevice});
    }
    return devices;
}

std::unique_ptr<AudioStream> TPortAudioDevice::Open(const std::string& name, std::string& error)
{
    if (!library_->initialised()) {
        error = "no sound system";
        return nullptr;
    }
    PaDeviceIndex device = paNoDevice;
    if (name.empty()) {
        device = direction_ == TAudioDirection::Capture ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    } else {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount() && device == paNoDevice; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (Serves(info, direction_) && name == info->name)
                device = i;
        }
    }
    if (device == paNoDevice) {
        error = name.empty() ? "no sound device" : "no sound device " + name;
        return nullptr;
    }
    TStreamFormat format;
    if (!ChooseFormat(device, direction_, format, error))
        return nullptr;
    auto stream = std::make_unique<TPortAudioStream>(library_, direction_, format);
    if (!stream->Open(error))
        return nullptr;
    return stream;
}

} // namespace vlk
