#pragma once
// TFrameAV: one audio/video panel of a room window. A caption with the broadcaster's role
// picture, nick name and remaining mic time and the gift and menu buttons; under it the picture
// (TvlkAVRecv) with a tool bar that shows while the mouse is over the panel. The panel decides
// nothing about the room: whatever concerns it goes out as a signal and the room window acts.
// The member moves the panel by its caption and sizes it from its border; the picture keeps 11:9
// and never gets smaller than the room window laid it out. The figures of the stream it receives
// (loss, repair, lateness, delay) show as the picture's tooltip and in the "连接状况" window of its
// menu, refreshed every second while shown.
#include "media/PanelRules.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLabel;
class QMenu;
class QAction;
class QToolButton;

namespace vlk {

class TAudioPlayout;
class TGift;
class TReleaseThread;
class TfrmStreamFigures;
class TvlkAVRecv;
class TvlkChatCFG;

class TFrameAV : public QFrame {
    Q_OBJECT
public:
    // A panel that shows a private mic has a close button; every other mode a return button.
    static constexpr int kPrivateMicMode = 2;

    // cfg (the quick gift), gift, playout and videoThread outlive the panel.
    TFrameAV(const TvlkChatCFG& cfg, const TGift& gift, TAudioPlayout& playout, TReleaseThread& videoThread,
             QWidget* parent = nullptr);
    ~TFrameAV() override;

    void StartAV(uint32_t userId, const QString& nickName, bool isSelf, uint32_t address, uint16_t port,
                 int32_t mediaValue);
    void ClearAV();
    void SetNick(const QString& text);
    void SetMicTime(int32_t milliseconds);
    void SetPanelMode(int mode);
    void SetAudioOn(bool on);
    void SetAVOn(bool on);
    // Records the picture shown into a new file of the album; on success the record button shows
    // that it stops the recording. True while recording.
    bool StartRecording();
    // Ends the recording, which raises OnRecordStopped.
    void StopRecording();
    // Bounds the room window lays out: they become the home rectangle and the picture's least size.
    void SetBounds(const QRect& bounds);

    uint32_t BroadcasterId() const;
    TvlkAVRecv& Receiver() { return *vlkvrcv1; }
    QString Nick() const { return nick_; }
    int32_t MicTimeSeconds() const { return micTime_; }
    int PanelMode() const { return panelMode_; }
    bool AudioOn() const { return audioOn_; }
    bool AVOn() const { return avOn_; }
    QRect HomeRect() const { return home_; }
    TPanelSize BaseSize() const { return base_; }
    // The figures of the stream received from a broadcaster's downlink; empty while there is none
    // (no broadcaster, the own panel, picture and sound switched off).
    QString StreamFigures() const;

    // Asked by StartAV for the user's role picture file (an empty or missing file: none).
    std::function<QString(TFrameAV* panel, uint32_t userId)> OnGetUserRolePic;

signals:
    void OnTurnOffAudio(TFrameAV* panel);
    void OnTurnOnAudio(TFrameAV* panel);
    void OnTurnOffAV(TFrameAV* panel);
    void OnTurnOnAV(TFrameAV* panel);
    void OnGiveGift(TFrameAV* panel, uint32_t broadcasterId, int32_t count, int32_t giftId);
    // The member asks for the quick gift window at a screen point.
    void OnOpenQuickGiftWindow(TFrameAV* panel, QPoint screen);
    // A snapshot of the picture was written to fileName.
    void OnCapture(TFrameAV* panel, const QString& fileName);
    void OnStartRecordRequest(TFrameAV* panel);
    // A recording of the picture ended; fileName holds it. The member recorded: the panel may have
    // been cleared meanwhile.
    void OnRecordStopped(TFrameAV* panel, const QString& fileName, uint32_t userId, const QString& nickName);
    void OnClosePanel(TFrameAV* panel, uint32_t broadcasterId);
    void OnChatWith(TFrameAV* panel, uint32_t broadcasterId);
    void OnGiveMenu(TFrameAV* panel, uint32_t broadcasterId);
    void OnUserInfo(TFrameAV* panel, uint32_t broadcasterId);
    void OnHoldMic(TFrameAV* panel, uint32_t broadcasterId);
    void OnAddMicTime(TFrameAV* panel, uint32_t broadcasterId);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CreateMenu();
    QToolButton* MakeToolImage(const char* name, const char* hint);
    QToolButton* MakeCaptionButton(const char* name, const QString& text, const char* hint);
    void LayoutCaption();
    void imgCaptureClick();
    void imgRecordClick();
    void RecordStopped(TvlkAVRecv* picture, const QString& fileName);
    void imgAudioClick();
    void imgVideoClick();
    void imgCloseClick();
    void btnGiveClick();
    void miFiguresClick();
    // The tooltip and the window, while shown, follow the counters.
    void RefreshFigures();
    void ShowFiguresTip();
    // Mouse handling shared by the panel and the children that start drags; positions in the panel.
    bool MousePress(QMouseEvent* event, QPoint at, bool captionDrag);
    void MouseMove(QMouseEvent* event, QPoint at);
    bool MouseRelease(QMouseEvent* event);
    QString PicturePath(const char* file) const;

    const TvlkChatCFG& cfg_;
    const TGift& gift_;

    QWidget* pnlCaption;
    QLabel* imgHead;
    QLabel* lblNick;
    QLabel* lblMicTime;
    QToolButton* btnGive;
    QToolButton* btnShortGift;
    QToolButton* btnPop;
    TvlkAVRecv* vlkvrcv1;
    QWidget* pnlTool;
    QToolButton* imgCapture;
    QToolButton* imgRecord;
    QToolButton* imgVideo;
    QToolButton* imgAudio;
    QToolButton* imgClose;
    QMenu* pmMic;
    QAction* miFigures;
    QPointer<TfrmStreamFigures> figuresWindow_;
    QTimer figuresTimer_;
    // The figures tooltip this panel last showed and where; empty once it is gone.
    QString figuresTip_;
    QPoint figuresTipAt_;

    QString nick_;
    // Who the running recording shows.
    uint32_t recordedId_ = 0;
    QString recordedNick_;
    int32_t micTime_ = 0;
    int panelMode_ = 0;
    bool audioOn_ = true;
    bool avOn_ = true;
    QRect home_;
    TPanelSize base_{220, 180};

    // A move or sizing the left button started, until it is released.
    bool dragging_ = false;
    TSizingZone dragZone_ = TSizingZone::Move;
    QPoint dragStart_;
    QRect dragGeometry_;
};

} // namespace vlk
