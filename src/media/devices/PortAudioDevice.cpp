#include "media/devices/PortAudioDevice.h"

#include <portaudio.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace vlk {

// Keeps PortAudio up while a device or one of its streams lives; PortAudio counts its
// initialisations, so devices are independent of each other.
class TPortAudioLibrary {
public:
    TPortAudioLibrary() : initialised_(Pa_Initialize() == paNoError) {}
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

class TPortAudioStream : public AudioStream {
public:
    TPortAudioStream(std::shared_ptr<TPortAudioLibrary> library, TAudioDirection direction, PaDeviceIndex device)
        : library_(std::move(library)), direction_(direction), device_(device)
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
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device_);
        PaStreamParameters params{};
        params.device = device_;
        params.channelCount = 1;
        params.sampleFormat = paInt16;
        // Never below the device's own low latency, which is the least it runs at without gaps.
        params.suggestedLatency = std::max(capture ? info->defaultLowInputLatency : info->defaultLowOutputLatency,
                                           kDeviceLatency);
        const PaError result = Pa_OpenStream(&stream_, capture ? &params : nullptr, capture ? nullptr : &params,
                                             kDeviceSampleRate, kDeviceBlockSamples, paNoFlag,
                                             &TPortAudioStream::OnBlock, this);
        if (result != paNoError) {
            stream_ = nullptr;
            error = std::string(info->name) + ": " + Pa_GetErrorText(result);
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

    void Stop() override
    {
        stopping_ = true;
        if (stream_ && Pa_IsStreamStopped(stream_) == 0)
            Pa_StopStream(stream_);
    }

private:
    static int OnBlock(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* self)
    {
        auto* stream = static_cast<TPortAudioStream*>(self);
        const size_t count = std::min<size_t>(frames, kDeviceBlockSamples);
        if (input) {
            std::copy_n(static_cast<const int16_t*>(input), count, stream->block_.begin());
            if (stream->callbacks_.block)
                stream->callbacks_.block(std::span(stream->block_.data(), count));
        } else {
            const std::span<int16_t> out(static_cast<int16_t*>(output), frames);
            std::fill(out.begin(), out.end(), int16_t{0});
            if (stream->callbacks_.block)
                stream->callbacks_.block(out.first(count));
        }
        return paContinue;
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
    PaDeviceIndex device_;
    PaStream* stream_ = nullptr;
    std::atomic<bool> stopping_{false};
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
    auto stream = std::make_unique<TPortAudioStream>(library_, direction_, device);
    if (!stream->Open(error))
        return nullptr;
    return stream;
}

} // namespace vlk
