#pragma once
// The device lists of the camera and sound set-up tool: what each list offers, which entry the
// saved choice preselects, and a line that says why when the list is not what the member expects
// (no device, the test pattern standing in for a camera, a saved device that is gone).
#include "media/devices/AudioDevice.h"
#include "media/devices/CameraDevice.h"

#include <string>
#include <vector>

namespace vlk {

struct TDeviceOption {
    std::string label; // shown in the list
    std::string name;  // saved for a sound device: its name, empty for the default device
};

struct TDeviceChoice {
    std::vector<TDeviceOption> options;
    int selected = -1; // -1 only when there is nothing to choose
    std::string note;
};

// The cameras in device order, so that an entry's index is the index the sender opens; the saved
// index preselects its camera, or the first when it is outside the list.
// Thread: any. Locks: none.
TDeviceChoice CameraChoice(const std::vector<TCameraInfo>& cameras, int savedIndex);
// The default device first, then every device by name; the saved name preselects its device, the
// default entry when it is empty or no longer listed.
// Thread: any. Locks: none.
TDeviceChoice AudioChoice(TAudioDirection direction, const std::vector<TAudioDeviceInfo>& devices,
                          const std::string& savedName);

} // namespace vlk
