#pragma once
// The sound card's mixer as the volume sliders and the input menu see it: named elements with a
// playback or capture volume and a capture switch. A mixer is opened for one change and closed
// again, so a card that comes or goes between changes is picked up without a restart.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vlk {

// A simple mixer element: several elements may share a name ("Capture" 0 and "Capture" 1).
struct TMixerElement {
    std::string name;
    unsigned index = 0;

    bool operator==(const TMixerElement&) const = default;
};

enum class TMixerSide { Playback, Capture };

struct TVolumeRange {
    long min = 0;
    long max = 0;
};

// One opened mixer; destroying it closes the mixer.
class IMixer {
public:
    virtual ~IMixer() = default;
    // The element's own volume scale; nothing when it has no volume on that side.
    // Thread: GUI. Locks: none.
    virtual std::optional<TVolumeRange> VolumeRange(const TMixerElement& element, TMixerSide side) = 0;
    // The volume of the element's first channel.
    virtual std::optional<long> Volume(const TMixerElement& element, TMixerSide side) = 0;
    // Sets every channel of the element alike.
    virtual bool SetVolume(const TMixerElement& element, TMixerSide side, long value) = 0;
    // The elements that switch a recording input on or off, in the mixer's order.
    virtual std::vector<TMixerElement> CaptureSwitches() = 0;
    // On when the first channel records.
    virtual std::optional<bool> CaptureSwitch(const TMixerElement& element) = 0;
    // Switches every channel of the element alike.
    virtual bool SetCaptureSwitch(const TMixerElement& element, bool on) = 0;
};

class IMixerControl {
public:
    virtual ~IMixerControl() = default;
    // The mixer of a card ("default", "hw:0"); nullptr when the system has no such mixer.
    // Thread: GUI. Locks: none.
    virtual std::unique_ptr<IMixer> Open(const std::string& card) = 0;
};

} // namespace vlk
