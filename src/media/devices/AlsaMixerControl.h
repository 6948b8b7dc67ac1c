#pragma once
// The mixers of the sound cards through ALSA's simple mixer interface.
#include "media/devices/MixerControl.h"

namespace vlk {

class TAlsaMixerControl : public IMixerControl {
public:
    // Opens, attaches, registers and loads the card's mixer; nullptr when any step fails, as on a
    // machine without a sound card.
    std::unique_ptr<IMixer> Open(const std::string& card) override;
};

} // namespace vlk
