#pragma once
// TFrameControl: the member's own media controls in a room window: the mic request menu, the
// microphone and speaker switches with their volume sliders, the camera set-up tool, the input
// menu and the management menu. What concerns the room goes out as signals.
#include <QFrame>

#include <cstdint>
#include <string>

class QAction;
class QMenu;
class QSlider;
class QToolButton;

namespace vlk {

class AudioDevice;
class IMixerControl;
class TAudioInputSet;
class TAudioSet;

class TFrameControl : public QFrame {
    Q_OBJECT
public:
    // capture and mixers make the input menu; volumes sets the speaker and microphone lines (the
    // program's TAudioSet::Instance()); all outlive the frame. appPath: the program directory with
    // its trailing '/', where the pictures and AVWizard are.
    TFrameControl(const AudioDevice& capture, IMixerControl& mixers, TAudioSet& volumes, const std::string& appPath,
                  QWidget* parent = nullptr);

    // Bit n shows the mic menu's item of tag n; "放麦" always shows.
    void SetMicMenuMask(uint8_t mask);
    uint8_t MicMenuMask() const { return micMenuMask_; }
    void SetRoomConfigEnabled(bool on);
    bool RecordAllowed() const;
    bool MicClosed() const { return micClosed_; }
    // Switches the microphone as its button does.
    void SetMicClosed(bool closed);
    bool Muted() const { return muted_; }

signals:
    void OnMicKind(int tag);
    void OnMicSwitch(bool micClosed);
    void OnMuteSwitch(bool muted);
    void OnRoomConfig();
    void OnMyPrivateMic(QAction* item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void CreateMicMenu();
    void CreateManageMenu();
    QToolButton* MakeButton(const char* name, const char* text, const char* picture);
    QToolButton* MakeSwitch(const char* name);
    QSlider* MakeSlider(const char* name, int line);
    void imgMicClick();
    void imgVolClick();
    void ShowMicSwitch();
    void ShowMuteSwitch();
    void btnVideoClick();

    TAudioSet& volumes_;
    std::string appPath_;

    QToolButton* btnMic;
    QMenu* pmnMic;
    QToolButton* imgMic;
    QToolButton* imgVol;
    QSlider* sldVol;
    QSlider* sldMic;
    QToolButton* btnVideo;
    QToolButton* btnAudio;
    QToolButton* btnManage;
    QMenu* pmnManage;
    QAction* miRoom;
    QAction* miRecordEnabled;
    QAction* miRecordDisabled;
    TAudioInputSet* AudioInputSet;

    uint8_t micMenuMask_ = 0xFF;
    bool micClosed_ = true;
    bool muted_ = false;
};

} // namespace vlk
