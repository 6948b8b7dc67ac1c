#include "media/MediaStation.h"

#include "base/DebugLog.h"
#include "media/devices/AVDeviceChoice.h"
#include "media/devices/AudioDeviceFactory.h"
#include "media/devices/AudioSet.h"
#include "media/devices/CameraDeviceFactory.h"
#include "shell/vlkChatCFG.h"

namespace vlk {

namespace {

// The device name to open for the saved one, as the set-up tool's list preselects it.
std::string ChosenSoundDevice(const AudioDevice& device, TAudioDirection direction, const std::string& saved)
{
    const TDeviceChoice choice = AudioChoice(direction, device.Devices(), saved);
    if (!choice.note.empty())
        DebugLog().info("{}", choice.note);
    return choice.selected < 0 ? std::string() : choice.options[static_cast<size_t>(choice.selected)].name;
}

} // namespace

TMediaStation::TMediaStation(std::string appPath)
    : appPath_(std::move(appPath)), speaker_(MakeAudioDevice(TAudioDirection::Playback)),
      microphone_(MakeAudioDevice(TAudioDirection::Capture)), camera_(MakeCameraDevice()),
      playout_(*speaker_, ChosenSoundDevice(*speaker_, TAudioDirection::Playback, AudioOutputDevice(appPath_)))
{
    // A speaker that refuses leaves the playout releasing in silence; the playout says so.
    playout_.Start();
    videoThread_.Start();
}

TMediaStation::~TMediaStation()
{
    videoThread_.Stop();
    playout_.Stop();
}

TAudioSet& TMediaStation::Volumes()
{
    return TAudioSet::Instance();
}

std::string TMediaStation::MicrophoneName() const
{
    return ChosenSoundDevice(*microphone_, TAudioDirection::Capture, AudioInputDevice(appPath_));
}

int TMediaStation::CameraIndex() const
{
    const TDeviceChoice choice = CameraChoice(camera_->Devices(), VideoDriverIndex(appPath_));
    if (!choice.note.empty())
        DebugLog().info("{}", choice.note);
    return choice.selected;
}

} // namespace vlk
