/*
 * Serves the IMixer interface on a loaded ALSA simple-mixer handle, which TAlsaMixer owns and
 * closes when destroyed. Each call first finds the element afresh by index and name among the
 * active elements. It returns nullopt or false when the element is missing or lacks the volume or
 * switch asked for. Reads use the element's first present channel, while writes set every channel.
 * Open routes ALSA's messages to the debug log before it touches the card, then runs the open,
 * attach, register and load steps, handing the handle over only when all of them succeed.
 */
#include "media/devices/AlsaMixerControl.h"

#include "media/devices/AlsaLog.h"

#include <alsa/asoundlib.h>

namespace vlk {

namespace {

class TAlsaMixer : public IMixer {
public:
    // Takes ownership of a loaded handle; copying is deleted because two copies would close it
    // twice.
    explicit TAlsaMixer(snd_mixer_t* handle) : handle_(handle) {}
    ~TAlsaMixer() override { snd_mixer_close(handle_); }
    TAlsaMixer(const TAlsaMixer&) = delete;
    TAlsaMixer& operator=(const TAlsaMixer&) = delete;

    // ALSA fills the range in the element's own raw units, not in dB.
    std::optional<TVolumeRange> VolumeRange(const TMixerElement& element, TMixerSide side) override
    {
        snd_mixer_elem_t* elem = Find(element);
        if (!elem || !HasVolume(elem, side))
            return std::nullopt;
        TVolumeRange range;
        const int result = side == TMixerSide::Playback
                               ? snd_mixer_selem_get_playback_volume_range(elem, &range.min, &range.max)
                               : snd_mixer_selem_get_capture_volume_range(elem, &range.min, &range.max);
        if (result < 0)
            return std::nullopt;
        return range;
    }

    std::optional<long> Volume(const TMixerElement& element, TMixerSide side) override
    {
        snd_mixer_elem_t* elem = Find(element);
        if (!elem || !HasVolume(elem, side))
            return std::nullopt;
        // Only the first channel present is reported, even when the channels differ.
        const auto channel = FirstChannel(elem, side);
        long value = 0;
        const int result = side == TMixerSide::Playback ? snd_mixer_selem_get_playback_volume(elem, channel, &value)
                                                        : snd_mixer_selem_get_capture_volume(elem, channel, &value);
        if (result < 0)
            return std::nullopt;
        return value;
    }

    bool SetVolume(const TMixerElement& element, TMixerSide side, long value) override
    {
        snd_mixer_elem_t* elem = Find(element);
        if (!elem || !HasVolume(elem, side))
            return false;
        // The _all calls give every channel the same value; the value is passed on unclamped.
        return (side == TMixerSide::Playback ? snd_mixer_selem_set_playback_volume_all(elem, value)
                                             : snd_mixer_selem_set_capture_volume_all(elem, value)) >= 0;
    }

    // Lists only active elements with a capture switch, each identified by name and index for
    // later calls.
    std::vector<TMixerElement> CaptureSwitches() override
    {
        std::vector<TMixerElement> switches;
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(handle_); elem; elem = snd_mixer_elem_next(elem)) {
            if (snd_mixer_selem_is_active(elem) && snd_mixer_selem_has_capture_switch(elem))
                switches.push_back({snd_mixer_selem_get_name(elem), snd_mixer_selem_get_index(elem)});
        }
        return switches;
    }

    std::optional<bool> CaptureSwitch(const TMixerElement& element) override
    {
        snd_mixer_elem_t* elem = Find(element);
        if (!elem || !snd_mixer_selem_has_capture_switch(elem))
            return std::nullopt;
        int on = 0;
        // A failed read gives nullopt rather than false, so callers can tell an unknown state from
        // off.
        if (snd_mixer_selem_get_capture_switch(elem, FirstChannel(elem, TMixerSide::Capture), &on) < 0)
            return std::nullopt;
        return on != 0;
    }

    bool SetCaptureSwitch(const TMixerElement& element, bool on) override
    {
        snd_mixer_elem_t* elem = Find(element);
        // Short-circuits, so ALSA is asked to switch only an element that has a capture switch.
        return elem && snd_mixer_selem_has_capture_switch(elem) &&
               snd_mixer_selem_set_capture_switch_all(elem, on ? 1 : 0) >= 0;
    }

private:
    // A linear scan on every call; both index and name must match, since a simple element is
    // identified by the pair.
    snd_mixer_elem_t* Find(const TMixerElement& element) const
    {
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(handle_); elem; elem = snd_mixer_elem_next(elem)) {
            if (snd_mixer_selem_is_active(elem) && snd_mixer_selem_get_index(elem) == element.index &&
                element.name == snd_mixer_selem_get_name(elem))
                return elem;
        }
        return nullptr;
    }

    static bool HasVolume(snd_mixer_elem_t* elem, TMixerSide side)
    {
        return side == TMixerSide::Playback ? snd_mixer_selem_has_playback_volume(elem)
                                            : snd_mixer_selem_has_capture_volume(elem);
    }

    // Mono elements have only channel 0; others need not start at front left either.
    static snd_mixer_selem_channel_id_t FirstChannel(snd_mixer_elem_t* elem, TMixerSide side)
    {
        // Walks the channel ids upward from front left and returns the first one the element has
        // on that side.
        for (int channel = SND_MIXER_SCHN_FRONT_LEFT; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
            if (side == TMixerSide::Playback ? snd_mixer_selem_has_playback_channel(elem, id)
                                             : snd_mixer_selem_has_capture_channel(elem, id))
                return id;
        }
        // The fallback is the mono id, which in ALSA equals front left, channel 0.
        return SND_MIXER_SCHN_MONO;
    }

    snd_mixer_t* handle_;
};

} // namespace

std::unique_ptr<IMixer> TAlsaMixerControl::Open(const std::string& card)
{
    // Routed first, so the complaints of a machine without a card go to the debug log.
    RouteAlsaLog();
    snd_mixer_t* handle = nullptr;
    // If opening fails there is no handle yet, so nothing needs closing.
    if (snd_mixer_open(&handle, 0) < 0)
        return nullptr;
    // Each step runs only when the one before succeeded; any failure closes the handle already
    // opened.
    if (snd_mixer_attach(handle, card.c_str()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
        snd_mixer_load(handle) < 0) {
        snd_mixer_close(handle);
        return nullptr;
    }
    // Ownership of the handle passes to the mixer, which closes it on destruction.
    return std::make_unique<TAlsaMixer>(handle);
}

} // namespace vlk
