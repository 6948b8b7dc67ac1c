/*
 * Parses the stored text again, replacing the previous format.
 */
#include "media/audio/AudioConfig.h"

namespace vlk {

void TAudioConfig::ApplyToDevices()
{
    format_ = TAudioFormat::FromText(formatText_);
}

} // namespace vlk
