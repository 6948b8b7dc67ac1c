/*
 * Builds the camera, microphone and speaker set-up dialog. Each list is filled from its device
 * factory with the saved choice preselected, and changing a list restarts that device's test.
 * While the dialog is open, the microphone stream feeds meter_ and meterTimer_ turns that into the
 * level bar. player_ plays the chime on the chosen speaker, and playTimer_ polls until it is done.
 * Callbacks from the device side change labels only through queued calls. OK accepts the dialog
 * only after Save has written all three choices.
 */
#include "media/ui/frmAVWizard.h"

#include "media/audio/Chime.h"
#include "media/devices/AudioDeviceFactory.h"
#include "media/devices/CameraDeviceFactory.h"
#include "media/ui/PreviewPicture.h"
#include "shell/vlkChatCFG.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vlk {
namespace {

// How often playTimer_ asks player_ whether the chime is over, so the play button returns at most
// this long after the sound ends.
constexpr int kPlayPollMs = 100;

// Makes a wrapping note label for a group; ShowNote later sets its text, colour and visibility.
QLabel* NoteLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // device names and reasons come from drivers
    return label;
}

} // namespace

// player_ is built from *speakers_, which works only because speakers_ is declared before player_
// in the header; reordering those members would break this.
TfrmAVWizard::TfrmAVWizard(std::string appPath, QWidget* parent)
    : QDialog(parent), appPath_(std::move(appPath)), cameras_(MakeCameraDevice()),
      microphones_(MakeAudioDevice(TAudioDirection::Capture)), speakers_(MakeAudioDevice(TAudioDirection::Playback)),
      player_(*speakers_)
{
    setObjectName("frmAVWizard");
    setWindowTitle(QStringLiteral("音视频设置向导"));

    auto* lblTitle = new QLabel(QStringLiteral("选择上麦时使用的摄像头、麦克风和扬声器"), this);
    lblTitle->setObjectName("lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    auto* lblHint = new QLabel(QStringLiteral("在这里试看、试听，保存后下次上麦时生效。"), this);
    lblHint->setObjectName("lblHint");

    auto* grpCamera = new QGroupBox(QStringLiteral("摄像头"), this);
    cmbCamera = new QComboBox(grpCamera);
    cmbCamera->setObjectName("cmbCamera");
    // The preview uses the same camera device object whose list fills cmbCamera, so the combo
    // index is passed straight to its Start.
    imgPreview = new TPreviewPicture(*cameras_, grpCamera);
    imgPreview->setObjectName("imgPreview");
    lblCameraNote = NoteLabel(grpCamera, "lblCameraNote");
    auto* cameraLayout = new QVBoxLayout(grpCamera);
    cameraLayout->setSpacing(8);
    cameraLayout->addWidget(cmbCamera);
    cameraLayout->addWidget(imgPreview, 0, Qt::AlignHCenter);
    cameraLayout->addWidget(lblCameraNote);
    cameraLayout->addStretch();

    auto* grpMicrophone = new QGroupBox(QStringLiteral("麦克风"), this);
    cmbMicrophone = new QComboBox(grpMicrophone);
    cmbMicrophone->setObjectName("cmbMicrophone");
    pbLevel = new QProgressBar(grpMicrophone);
    pbLevel->setObjectName("pbLevel");
    // The bar runs from the meter's floor in dB up to 0 dB, so louder input fills more of it; it
    // starts at the floor with the silent label.
    pbLevel->setRange(static_cast<int>(TPeakMeter::kFloorDb), 0);
    pbLevel->setValue(pbLevel->minimum());
    pbLevel->setFormat(QStringLiteral("静音"));
    lblMicrophoneNote = NoteLabel(grpMicrophone, "lblMicrophoneNote");
    auto* microphoneLayout = new QGridLayout(grpMicrophone);
    microphoneLayout->setVerticalSpacing(8);
    microphoneLayout->addWidget(cmbMicrophone, 0, 0, 1, 2);
    microphoneLayout->addWidget(new QLabel(QStringLiteral("音量"), grpMicrophone), 1, 0);
    microphoneLayout->addWidget(pbLevel, 1, 1);
    microphoneLayout->addWidget(new QLabel(QStringLiteral("对着麦克风说话，音量条应随声音跳动。"), grpMicrophone), 2, 0,
                                1, 2);
    microphoneLayout->addWidget(lblMicrophoneNote, 3, 0, 1, 2);

    auto* grpSpeaker = new QGroupBox(QStringLiteral("扬声器"), this);
    cmbSpeaker = new QComboBox(grpSpeaker);
    cmbSpeaker->setObjectName("cmbSpeaker");
    btnPlay = new QPushButton(QStringLiteral("播放测试声音"), grpSpeaker);
    btnPlay->setObjectName("btnPlay");
    lblSpeakerNote = NoteLabel(grpSpeaker, "lblSpeakerNote");
    auto* speakerLayout = new QGridLayout(grpSpeaker);
    speakerLayout->setVerticalSpacing(8);
    speakerLayout->addWidget(cmbSpeaker, 0, 0, 1, 2);
    speakerLayout->addWidget(new QLabel(QStringLiteral("点击后应听到一声“叮咚”。"), grpSpeaker), 1, 0);
    speakerLayout->addWidget(btnPlay, 1, 1);
    speakerLayout->addWidget(lblSpeakerNote, 2, 0, 1, 2);

    lblStatus = NoteLabel(this, "lblStatus");
    btnOK = new QPushButton(QStringLiteral("保存"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");

    // Wide enough for the button and the device names without clipping either.
    grpMicrophone->setMinimumWidth(330);
    grpSpeaker->setMinimumWidth(330);
    auto* sound = new QVBoxLayout;
    sound->setSpacing(12);
    sound->addWidget(grpMicrophone);
    sound->addWidget(grpSpeaker);
    sound->addStretch();
    auto* groups = new QHBoxLayout;
    groups->setSpacing(12);
    groups->addWidget(grpCamera);
    groups->addLayout(sound, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(lblTitle);
    layout->addWidget(lblHint);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The lists are filled before any signal is connected, so adding items and preselecting the
    // saved choice start no device; the two Start calls at the end do that once.
    FillList(cmbCamera, CameraChoice(cameras_->Devices(), VideoDriverIndex(appPath_)), lblCameraNote);
    FillList(cmbMicrophone, AudioChoice(TAudioDirection::Capture, microphones_->Devices(), AudioInputDevice(appPath_)),
             lblMicrophoneNote);
    FillList(cmbSpeaker, AudioChoice(TAudioDirection::Playback, speakers_->Devices(), AudioOutputDevice(appPath_)),
             lblSpeakerNote);
    // Kept so that a successful camera start can restore the list's own note after an error note
    // has replaced it.
    cameraNote_ = lblCameraNote->text();
    // With no speakers there is nothing to play on, so the button stays off.
    btnPlay->setEnabled(cmbSpeaker->count() > 0);

    connect(cmbCamera, &QComboBox::currentIndexChanged, this, &TfrmAVWizard::StartCamera);
    connect(cmbMicrophone, &QComboBox::currentIndexChanged, this, &TfrmAVWizard::StartMicrophone);
    connect(cmbSpeaker, &QComboBox::currentIndexChanged, this, [this] { lblSpeakerNote->clear(); });
    connect(imgPreview, &TPreviewPicture::ended, this, [this](const QString& reason) {
        imgPreview->SetIdleText(QStringLiteral("摄像头已停止"));
        ShowNote(lblCameraNote, QStringLiteral("摄像头已停止：") + reason, true);
    });
    connect(btnPlay, &QPushButton::clicked, this, &TfrmAVWizard::PlayTestSound);
    // The dialog closes only after a successful write; on failure Save has put its reason in
    // lblStatus and the dialog stays open.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    meterTimer_.setInterval(kMeterIntervalMs);
    connect(&meterTimer_, &QTimer::timeout, this, [this] {
        // Example: a read of -12.4 dB sets the bar to -12 and the text to "-12 dB"; a read at or
        // below the floor shows the silent label instead.
        const double db = meter_.Read();
        pbLevel->setValue(static_cast<int>(std::lround(db)));
        pbLevel->setFormat(db <= TPeakMeter::kFloorDb ? QStringLiteral("静音")
                                                      : QStringLiteral("%1 dB").arg(db, 0, 'f', 0));
    });
    playTimer_.setInterval(kPlayPollMs);
    // The poll runs on the GUI thread, so Stop and the button change happen there; once the clip
    // is finished, polling ends and the button is offered again.
    connect(&playTimer_, &QTimer::timeout, this, [this] {
        if (!player_.Finished())
            return;
        player_.Stop();
        playTimer_.stop();
        btnPlay->setEnabled(true);
    });
    // The reason is copied into a QString and the label is set through a queued call, so the note
    // changes on this window's thread whichever thread raises OnEnded.
    player_.OnEnded = [this](const std::string& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(reason)] {
                ShowNote(lblSpeakerNote, QStringLiteral("扬声器已停止：") + text, true);
            },
            Qt::QueuedConnection);
    };

    StartCamera();
    StartMicrophone();
}

TfrmAVWizard::~TfrmAVWizard()
{
    // The device threads must no longer post to a window that is going.
    if (capture_)
        capture_->Stop();
    player_.Stop();
    // imgPreview is a child widget that the QWidget base destructor deletes only after cameras_,
    // which it draws from, is gone, so its capture is stopped here.
    imgPreview->Stop();
}

// Each item shows the option's label and carries its device name as item data, which SelectedName
// reads back.
void TfrmAVWizard::FillList(QComboBox* list, const TDeviceChoice& choice, QLabel* note)
{
    for (const TDeviceOption& option : choice.options)
        list->addItem(QString::fromStdString(option.label), QString::fromStdString(option.name));
    list->setCurrentIndex(choice.selected);
    // An empty list is disabled and its note shown in the error colour; otherwise the note is
    // grey.
    list->setEnabled(!choice.options.empty());
    ShowNote(note, QString::fromStdString(choice.note), choice.options.empty());
}

// Red marks errors and grey marks information; an empty text hides the label so it takes no room
// in the layout.
void TfrmAVWizard::ShowNote(QLabel* note, const QString& text, bool error)
{
    note->setText(text);
    note->setStyleSheet(error ? QStringLiteral("color: #d03b3b;") : QStringLiteral("color: #6b7c8f;"));
    note->setVisible(!text.isEmpty());
}

// With no item selected, currentData is an invalid QVariant, and the result is an empty string.
std::string TfrmAVWizard::SelectedName(const QComboBox* list)
{
    return list->currentData().toString().toStdString();
}

void TfrmAVWizard::StartCamera()
{
    // The running preview is stopped first, so a list change never leaves two captures; a list
    // with no selection (-1) leaves the preview idle.
    imgPreview->Stop();
    if (cmbCamera->currentIndex() < 0) {
        imgPreview->SetIdleText(QStringLiteral("没有摄像头"));
        return;
    }
    // On success the idle text says the camera is opening and the list's note returns; on failure
    // the driver's reason is shown in red.
    std::string error;
    if (imgPreview->Start(cmbCamera->currentIndex(), error)) {
        imgPreview->SetIdleText(QStringLiteral("正在打开摄像头…"));
        ShowNote(lblCameraNote, cameraNote_, false);
        return;
    }
    imgPreview->SetIdleText(QStringLiteral("摄像头打不开"));
    ShowNote(lblCameraNote, QStringLiteral("摄像头打不开：") + QString::fromStdString(error), true);
}

void TfrmAVWizard::StartMicrophone()
{
    // The old stream is stopped before release so its callbacks, which refer to this dialog, end
    // first. The bar is then reset, so a failed or empty choice leaves it at the silent label.
    if (capture_) {
        capture_->Stop();
        capture_.reset();
    }
    meterTimer_.stop();
    meter_.Reset();
    pbLevel->setValue(pbLevel->minimum());
    pbLevel->setFormat(QStringLiteral("静音"));
    if (cmbMicrophone->currentIndex() < 0)
        return;
    std::string error;
    // A null stream and a failed Start are reported alike, with whatever reason error holds.
    auto stream = microphones_->Open(SelectedName(cmbMicrophone), error);
    TAudioStreamCallbacks callbacks;
    // Blocks go straight into meter_; the GUI side reads it only through meterTimer_, every
    // kMeterIntervalMs (50 ms).
    callbacks.block = [this](std::span<int16_t> block) { meter_.Feed(block); };
    // A stream that ends by itself stops the timer on the GUI thread, which leaves the bar at its
    // last level beside a red note.
    callbacks.ended = [this](const std::string& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(reason)] {
                meterTimer_.stop();
                ShowNote(lblMicrophoneNote, QStringLiteral("麦克风已停止：") + text, true);
            },
            Qt::QueuedConnection);
    };
    if (!stream || !stream->Start(std::move(callbacks), error)) {
        ShowNote(lblMicrophoneNote, QStringLiteral("麦克风打不开：") + QString::fromStdString(error), true);
        return;
    }
    // The stream is kept only once it runs; on the failure path above it is destroyed on return.
    capture_ = std::move(stream);
    lblMicrophoneNote->hide();
    meterTimer_.start();
}

void TfrmAVWizard::PlayTestSound()
{
    std::string error;
    // Each press hands a new chime to the player. While it plays, the button is disabled so a
    // second press cannot overlap, and playTimer_ re-enables it.
    if (!player_.Play(SelectedName(cmbSpeaker), MakeChime(), error)) {
        ShowNote(lblSpeakerNote, QStringLiteral("扬声器打不开：") + QString::fromStdString(error), true);
        return;
    }
    lblSpeakerNote->hide();
    btnPlay->setEnabled(false);
    playTimer_.start();
}

bool TfrmAVWizard::Save()
{
    TAVSettings settings;
    // With no camera the index is -1, which is stored as 0; the audio names are empty strings when
    // their lists are empty.
    settings.VideoDrvIndex = std::max(0, cmbCamera->currentIndex());
    settings.AudioInput = SelectedName(cmbMicrophone);
    settings.AudioOutput = SelectedName(cmbSpeaker);
    if (SaveAVSettings(appPath_, settings)) {
        ShowNote(lblStatus, QStringLiteral("已保存，下次上麦时生效。"), false);
        return true;
    }
    // The message names the file as appPath_ followed directly by AVSet.ini.
    ShowNote(lblStatus, QStringLiteral("保存失败：无法写入 ") + QString::fromStdString(appPath_) + "AVSet.ini", true);
    return false;
}

} // namespace vlk
