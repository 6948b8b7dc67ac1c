/*
 * Rebuilds the menu from the capture device's input list each time a device is chosen. Each item
 * carries its input's index as data, and a click asks the inputs object to toggle that index.
 */
#include "media/ui/AudioInputSet.h"

namespace vlk {

TAudioInputSet::TAudioInputSet(const AudioDevice& capture, IMixerControl& mixers, QWidget* parent)
    : QMenu(parent), inputs_(capture, mixers)
{
    setObjectName("AudioInputSet");
}

void TAudioInputSet::SetAudioDriveIndex(int index)
{
    inputs_.SetAudioDriveIndex(index);
    clear();
    if (!inputs_.HasCard()) {
        // A lone disabled item takes the place of the inputs when there is no card.
        addAction(QString::fromUtf8(TAudioInputs::kNoCard))->setEnabled(false);
        return;
    }
    for (const TAudioInput& input : inputs_.Inputs()) {
        QAction* action = addAction(QString::fromStdString(input.name));
        action->setCheckable(true);
        action->setChecked(input.enabled);
        action->setData(input.index);
        // The click has already flipped the check; the card's answer decides what it shows.
        connect(action, &QAction::triggered, this,
                [this, action] { action->setChecked(inputs_.Toggle(action->data().toInt())); });
    }
}

} // namespace vlk
