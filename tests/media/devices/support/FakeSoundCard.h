#pragma once
// A sound card in memory for the mixer helpers: the capture devices PortAudio would list and the
// mixer elements ALSA would show, with every opening and every change written down.
#include "media/devices/AudioDevice.h"
#include "media/devices/MixerControl.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vlk::test {

class FakeCaptureDevices : public AudioDevice {
public:
    // Returned by copy, so a caller cannot change the list through it.
    std::vector<TAudioDeviceInfo> devices;

    std::vector<TAudioDeviceInfo> Devices() const override { return devices; }
    std::unique_ptr<AudioStream> Open(const std::string&, std::string& error) override
    {
        error = "no streams from the fake card";
        return nullptr;
    }
};

struct FakeMixerElement {
    // Find compares the whole id, so elements that share a name are told apart only by index.
    TMixerElement id;
    // An empty range means the element has no volume on that side; Volume and SetVolume then fail
    // for it.
    std::optional<TVolumeRange> playback;
    std::optional<TVolumeRange> capture;
    long playbackValue = 0;
    long captureValue = 0;
    // Empty means the element has no capture switch, and CaptureSwitches leaves it out.
    std::optional<bool> captureSwitch;
    // A switch the card keeps where it is, whatever it is told.
    bool switchFixed = false;
};

inline FakeMixerElement PlaybackVolume(const char* name, long min, long max)
{
    FakeMixerElement element;
    element.id = {name, 0};
    element.playback = TVolumeRange{min, max};
    return element;
}

inline FakeMixerElement CaptureVolume(const char* name, long min, long max)
{
    FakeMixerElement element;
    element.id = {name, 0};
    element.capture = TVolumeRange{min, max};
    return element;
}

inline FakeMixerElement CaptureSwitch(const char* name, bool on, unsigned index = 0)
{
    FakeMixerElement element;
    element.id = {name, index};
    element.captureSwitch = on;
    return element;
}

struct FakeVolumeWrite {
    TMixerElement element;
    TMixerSide side;
    long value;

    bool operator==(const FakeVolumeWrite&) const = default;
};

class FakeMixerControl : public IMixerControl {
public:
    bool present = true;
    std::vector<FakeMixerElement> elements;
    std::vector<std::string> opened;
    std::vector<FakeVolumeWrite> volumeWrites;
    std::vector<TMixerElement> switchWrites;

    // Returns the first element with an equal id. The pointer points into elements, so adding
    // elements can invalidate it.
    FakeMixerElement* Find(const TMixerElement& id)
    {
        auto it = std::find_if(elements.begin(), elements.end(), [&](const FakeMixerElement& e) { return e.id == id; });
        return it == elements.end() ? nullptr : &*it;
    }

    std::unique_ptr<IMixer> Open(const std::string& card) override
    {
        opened.push_back(card);
        if (!present)
            return nullptr;
        // The mixer refers to this control, so changes a test makes to elements later are seen by
        // a mixer that is already open.
        return std::make_unique<Mixer>(*this);
    }

private:
    class Mixer : public IMixer {
    public:
        explicit Mixer(FakeMixerControl& card) : card_(card) {}

        std::optional<TVolumeRange> VolumeRange(const TMixerElement& element, TMixerSide side) override
        {
            const FakeMixerElement* e = card_.Find(element);
            return e ? (side == TMixerSide::Playback ? e->playback : e->capture) : std::nullopt;
        }
        std::optional<long> Volume(const TMixerElement& element, TMixerSide side) override
        {
            // Going through VolumeRange makes a side without a range return nothing, even though
            // both value fields always exist.
            if (!VolumeRange(element, side))
                return std::nullopt;
            const FakeMixerElement* e = card_.Find(element);
            return side == TMixerSide::Playback ? e->playbackValue : e->captureValue;
        }
        // The value is stored as given, not clamped to the range, and every accepted write is
        // logged for the test.
        bool SetVolume(const TMixerElement& element, TMixerSide side, long value) override
        {
            if (!VolumeRange(element, side))
                return false;
            FakeMixerElement* e = card_.Find(element);
            (side == TMixerSide::Playback ? e->playbackValue : e->captureValue) = value;
            card_.volumeWrites.push_back({element, side, value});
            return true;
        }
        std::vector<TMixerElement> CaptureSwitches() override
        {
            std::vector<TMixerElement> switches;
            for (const auto& e : card_.elements) {
                if (e.captureSwitch)
                    switches.push_back(e.id);
            }
            return switches;
        }
        std::optional<bool> CaptureSwitch(const TMixerElement& element) override
        {
            const FakeMixerElement* e = card_.Find(element);
            return e ? e->captureSwitch : std::nullopt;
        }
        // A rejected write is not logged. A fixed switch logs the write and reports success but
        // keeps its state, so only reading it back shows the change did not happen.
        bool SetCaptureSwitch(const TMixerElement& element, bool on) override
        {
            FakeMixerElement* e = card_.Find(element);
            if (!e || !e->captureSwitch)
                return false;
            card_.switchWrites.push_back(element);
            if (!e->switchFixed)
                e->captureSwitch = on;
            return true;
        }

    private:
        FakeMixerControl& card_;
    };
};

} // namespace vlk::test
