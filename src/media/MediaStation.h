#pragma once
// TMediaStation: the media objects of the whole program, made once before the hall opens and shared
// by every room window: the one playback stream, into which the playout mixes every panel of every
// room, the video media thread, the microphone and the camera the rooms' senders capture from, and
// the mixers behind the volume sliders and the input menu. The devices are the ones the environment
// picks (MakeAudioDevice, MakeCameraDevice) and AVSet.ini chooses among. A device that is missing or
// refuses stops nothing: the playout keeps releasing without sound, and a sender logs the refusal
// and sends nothing from that device.
#include "media/audio/AudioPlayout.h"
#include "media/devices/AlsaMixerControl.h"
#include "media/devices/AudioDevice.h"
#include "media/devices/CameraDevice.h"
#include "media/transport/ReleaseThread.h"

#include <memory>
#include <string>

namespace vlk {

class TAudioSet;

class TMediaStation {
public:
    // appPath: the program directory with its trailing '/', where AVSet.ini is. Opens the speaker
    // AVSet.ini names (the default one when it names none or one no longer listed) and starts the
    // audio and the video media threads.
    // Thread: GUI. Locks: playout, release wake.
    explicit TMediaStation(std::string appPath);
    // Stops both media threads. The room windows, with their panels and senders, go first.
    // Thread: GUI. Locks: playout, release wake.
    ~TMediaStation();
    TMediaStation(const TMediaStation&) = delete;
    TMediaStation& operator=(const TMediaStation&) = delete;

    // Thread: GUI. Locks: none.
    TAudioPlayout& Playout() { return playout_; }
    TReleaseThread& VideoThread() { return videoThread_; }
    AudioDevice& Microphone() { return *microphone_; }
    CameraDevice& Camera() { return *camera_; }
    IMixerControl& Mixers() { return mixers_; }
    // The program's volume lines (TAudioSet::Instance()).
    TAudioSet& Volumes();

    // What a send start captures from, read from AVSet.ini at each start since AVWizard may have
    // changed it meanwhile: the saved microphone by name ("" for the default device, also when the
    // saved one is no longer listed), and the saved camera's index (the first camera when the saved
    // one is gone, -1 when there is none).
    // Thread: GUI. Locks: none.
    std::string MicrophoneName() const;
    int CameraIndex() const;

private:
    std::string appPath_;
    std::unique_ptr<AudioDevice> speaker_;
    std::unique_ptr<AudioDevice> microphone_;
    std::unique_ptr<CameraDevice> camera_;
    TAlsaMixerControl mixers_;
    // After the speaker it plays on.
    TAudioPlayout playout_;
    TReleaseThread videoThread_;
};

} // namespace vlk
