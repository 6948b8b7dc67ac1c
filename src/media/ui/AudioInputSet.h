#pragma once
// The menu the control frame's audio button pops up: one checkable item per recording input of the
// chosen capture device, checked while the input records; clicking an item switches the input.
// Without a capture device it holds only the item "没有声卡", which does nothing.
#include "media/devices/AudioInputs.h"

#include <QMenu>

namespace vlk {

class TAudioInputSet : public QMenu {
    Q_OBJECT
public:
    // Both must outlive the menu. The menu stays empty until a capture device is chosen.
    TAudioInputSet(const AudioDevice& capture, IMixerControl& mixers, QWidget* parent = nullptr);

    int AudioDriveIndex() const { return inputs_.AudioDriveIndex(); }
    // Chooses the capture device (the first for an index that names none) and rebuilds the items.
    // Thread: GUI. Locks: none.
    void SetAudioDriveIndex(int index);

private:
    TAudioInputs inputs_;
};

} // namespace vlk
