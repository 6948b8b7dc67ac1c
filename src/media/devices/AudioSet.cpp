/*
 * Maps the slider lines onto mixer elements of the "default" card and converts between the
 * 0..65535 slider scale and each element's own range. Every call opens the mixer afresh and
 * searches kLines for the line.
 */
#include "media/devices/AudioSet.h"

#include "base/Clock.h"
#include "media/devices/AlsaMixerControl.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vlk {

namespace {

// The volume of a line lives in the first of its elements that the card has; cards name their
// main output differently.
struct TLine {
    TMixerSide side;
    std::array<const char*, 3> elements;
};

// The array index is the line number the sliders pass. Unlisted name slots are null and end the
// search in FindLine.
constexpr std::array<TLine, 4> kLines{{
    {TMixerSide::Playback, {"Master", "Speaker", "Headphone"}},
    {TMixerSide::Capture, {"Capture", "Mic"}},
    {TMixerSide::Playback, {"PCM"}},
    {TMixerSide::Playback, {"Synth"}},
}};

struct TLineVolume {
    TMixerElement element;
    TMixerSide side;
    TVolumeRange range;
};

std::optional<TLineVolume> FindLine(IMixer& mixer, int line)
{
    if (line < 0 || line >= static_cast<int>(kLines.size()))
        return std::nullopt;
    const TLine& l = kLines[static_cast<size_t>(line)];
    for (const char* name : l.elements) {
        if (!name)
            break;
        const TMixerElement element{name, 0};
        // An empty range (max equal to min) is skipped, which keeps FromElement from dividing by
        // zero.
        if (auto range = mixer.VolumeRange(element, l.side); range && range->max > range->min)
            return TLineVolume{element, l.side, *range};
    }
    return std::nullopt;
}

// Linear both ways, rounded to the nearest step.
long ToElement(int value, const TVolumeRange& range)
{
    const int64_t span = range.max - range.min;
    // For a range of 0..31, the value 32768 gives (32768*31 + 32767)/65535 = 16. Adding half of
    // kMaxValue rounds to the nearest step, and int64 keeps the product from overflowing.
    return range.min + static_cast<long>((int64_t{value} * span + TAudioSet::kMaxValue / 2) / TAudioSet::kMaxValue);
}

int FromElement(long value, const TVolumeRange& range)
{
    const int64_t span = range.max - range.min;
    const int64_t offset = std::clamp<int64_t>(value - range.min, 0, span);
    return static_cast<int>((offset * TAudioSet::kMaxValue + span / 2) / span);
}

} // namespace

TAudioSet& TAudioSet::Instance()
{
    // The mixer control is constructed first, so it is destroyed after the instance that refers to
    // it.
    static TAlsaMixerControl alsa;
    static TAudioSet instance(alsa);
    return instance;
}

void TAudioSet::SetVolume(int line, int value)
{
    if (TickDiff(GetTickCount(), lastChange_) < kMinInterval)
        return;
    auto mixer = mixers_.Open("default");
    if (!mixer)
        return;
    if (auto volume = FindLine(*mixer, line))
        mixer->SetVolume(volume->element, volume->side, ToElement(std::clamp(value, 0, kMaxValue), volume->range));
    lastChange_ = GetTickCount();
}

int TAudioSet::GetVolume(int line)
{
    auto mixer = mixers_.Open("default");
    if (!mixer)
        return 0;
    const auto volume = FindLine(*mixer, line);
    if (!volume)
        return 0;
    const auto value = mixer->Volume(volume->element, volume->side);
    return value ? FromElement(*value, volume->range) : 0;
}

} // namespace vlk
