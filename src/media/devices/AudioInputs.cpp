/*
 * Binds the input menu to one capture device. SetAudioDriveIndex finds the device's ALSA card by
 * name, opens that card's mixer once, and fills the element list and the menu entries together, at
 * the same positions. Toggle reopens the mixer by the saved card name for each flip. Before any
 * SetAudioDriveIndex there are no inputs, so Toggle returns false.
 */
#include "media/devices/AudioInputs.h"

#include <cctype>

namespace vlk {

std::string CardOfDevice(const std::string& deviceName)
{
    const std::string prefix = "hw:";
    // Each "hw:" is tried in turn, and the first one followed by a digit wins: "x (hw:a) (hw:1,0)"
    // gives "hw:1", dropping the device number after the comma.
    for (size_t at = deviceName.find(prefix); at != std::string::npos; at = deviceName.find(prefix, at + 1)) {
        size_t end = at + prefix.size();
        while (end < deviceName.size() && std::isdigit(static_cast<unsigned char>(deviceName[end])))
            ++end;
        if (end > at + prefix.size())
            return deviceName.substr(at, end - at);
    }
    return "default";
}

void TAudioInputs::SetAudioDriveIndex(int index)
{
    const auto devices = capture_.Devices();
    driveIndex_ = index >= 0 && static_cast<size_t>(index) < devices.size() ? index : 0;

    hasCard_ = false;
    elements_.clear();
    inputs_.clear();
    // Reached only with no capture devices at all, since the index was already forced to 0.
    if (static_cast<size_t>(driveIndex_) >= devices.size())
        return;
    card_ = CardOfDevice(devices[static_cast<size_t>(driveIndex_)].name);
    const auto mixer = mixers_.Open(card_);
    if (!mixer)
        return;
    hasCard_ = true;
    elements_ = mixer->CaptureSwitches();
    for (size_t i = 0; i < elements_.size(); ++i) {
        const TMixerElement& element = elements_[i];
        // Cards number elements that share a name, as "Capture" and "Capture 1".
        std::string name = element.index ? element.name + " " + std::to_string(element.index) : element.name;
        inputs_.push_back({std::move(name), mixer->CaptureSwitch(element).value_or(false), static_cast<int>(i)});
    }
}

bool TAudioInputs::Toggle(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= inputs_.size())
        return false;
    TAudioInput& input = inputs_[static_cast<size_t>(index)];
    if (const auto mixer = mixers_.Open(card_)) {
        // Because elements_ and inputs_ are filled in the same loop, the same index names the
        // element behind a menu entry.
        const TMixerElement& element = elements_[static_cast<size_t>(index)];
        mixer->SetCaptureSwitch(element, !input.enabled);
        // If the read-back fails, the entry keeps its old state; the same happens when the mixer
        // cannot be opened.
        if (const auto on = mixer->CaptureSwitch(element))
            input.enabled = *on;
    }
    return input.enabled;
}

} // namespace vlk
