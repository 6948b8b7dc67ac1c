#pragma once
// TfrmAVWizard: the camera and sound set-up tool (AVWizard). It lists the cameras, microphones and
// speakers with the saved choices preselected, shows the chosen camera live and the chosen
// microphone's level, plays a chime on the chosen speaker, and saves the choices into AVSet.ini in
// the program directory, where the next send start reads them.
#include "media/audio/ClipPlayer.h"
#include "media/audio/PeakMeter.h"
#include "media/devices/AVDeviceChoice.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vlk {

class TPreviewPicture;

class TfrmAVWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMeterIntervalMs = 50;

    // Thread: GUI. Locks: none.
    TfrmAVWizard(std::string appPath, QWidget* parent = nullptr);
    ~TfrmAVWizard() override;

    // Writes the choices; false (with the reason under the buttons) when AVSet.ini cannot be written.
    bool Save();

private:
    void FillList(QComboBox* list, const TDeviceChoice& choice, QLabel* note);
    void StartCamera();
    void StartMicrophone();
    void PlayTestSound();
    void ShowNote(QLabel* note, const QString& text, bool error);
    static std::string SelectedName(const QComboBox* list);

    std::string appPath_;
    std::unique_ptr<CameraDevice> cameras_;
    std::unique_ptr<AudioDevice> microphones_;
    std::unique_ptr<AudioDevice> speakers_;
    std::unique_ptr<AudioStream> capture_;
    TPeakMeter meter_;
    TClipPlayer player_;
    QTimer meterTimer_;
    QTimer playTimer_;
    QString cameraNote_; // what the list says about the cameras, shown while one runs

    QComboBox* cmbCamera;
    TPreviewPicture* imgPreview;
    QLabel* lblCameraNote;
    QComboBox* cmbMicrophone;
    QProgressBar* pbLevel;
    QLabel* lblMicrophoneNote;
    QComboBox* cmbSpeaker;
    QPushButton* btnPlay;
    QLabel* lblSpeakerNote;
    QLabel* lblStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace vlk
