/*
 * Builds one video panel of a room. It has a caption strip with the nick, the mic time and the
 * gift and menu buttons, a receive view filling the middle, and a tool strip of picture buttons
 * shown only while the pointer is inside. StartAV and ClearAV bind the panel to a broadcaster and
 * release it. Buttons, menu items and toggles call the receive view, then emit a signal for the
 * room to act on. The frame and several children share one mouse path through eventFilter, which
 * moves or resizes the panel. A one-second timer refreshes the figures window and the figures
 * tooltip.
 */
#include "media/ui/FrameAV.h"

#include "gifts/Gift.h"
#include "media/AlbumFile.h"
#include "media/StreamFigures.h"
#include "media/ui/frmStreamFigures.h"
#include "media/ui/vlkAVRecv.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/vlkChatCFG.h"

#include <QAction>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

namespace vlk {

namespace {

// Pixel heights and widths of the caption strip, the tool strip and their buttons, used by
// resizeEvent and LayoutCaption.
constexpr int kCaptionHeight = 19;
constexpr int kToolHeight = 20;
constexpr int kToolImageSize = 20;
constexpr int kCaptionButtonWidth = 18;
// The nick name ends this far before the mic time, further while no time shows.
constexpr int kNickGap = 20;
constexpr int kNickGapNoTime = 25;
// How often, in milliseconds, the figures window and the figures tooltip are refreshed.
constexpr int kFiguresRefreshMs = 1000;

// Picks the resize cursor for a sizing zone; Move keeps the plain arrow.
Qt::CursorShape CursorOf(TSizingZone zone)
{
    switch (zone) {
    case TSizingZone::Left:
    case TSizingZone::Right: return Qt::SizeHorCursor;
    case TSizingZone::Top:
    case TSizingZone::Bottom: return Qt::SizeVerCursor;
    case TSizingZone::TopLeft:
    case TSizingZone::BottomRight: return Qt::SizeFDiagCursor;
    case TSizingZone::TopRight:
    case TSizingZone::BottomLeft: return Qt::SizeBDiagCursor;
    case TSizingZone::Move: break;
    }
    return Qt::ArrowCursor;
}

// True when zone is one of the three given: each edge is held by its own zone and by the two
// corners beside it.
bool Grabs(TSizingZone zone, TSizingZone a, TSizingZone b, TSizingZone c)
{
    return zone == a || zone == b || zone == c;
}

} // namespace

TFrameAV::TFrameAV(const TvlkChatCFG& cfg, const TGift& gift, TAudioPlayout& playout, TReleaseThread& videoThread,
                   QWidget* parent)
    : QFrame(parent), cfg_(cfg), gift_(gift)
{
    // Created before FormCreate, which configures it and lays it out with the other children.
    vlkvrcv1 = new TvlkAVRecv(playout, videoThread, this);
    FormCreate();
}

TFrameAV::~TFrameAV() = default;

void TFrameAV::FormCreate()
{
    setAttribute(Qt::WA_StyledBackground);
    setMouseTracking(true);

    pnlCaption = new QWidget(this);
    pnlCaption->setObjectName("pnlAVCaption");
    pnlCaption->setAttribute(Qt::WA_StyledBackground);
    pnlCaption->setMouseTracking(true);
    // The caption strip and its labels send their mouse events through eventFilter, so the panel
    // can be dragged by them.
    pnlCaption->installEventFilter(this);
    imgHead = new QLabel(pnlCaption);
    imgHead->setObjectName("imgHead");
    imgHead->setGeometry(2, 1, 16, 16);
    // Transparent to the mouse, so presses on the head picture reach the caption strip underneath.
    imgHead->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNick = new QLabel(pnlCaption);
    lblNick->setObjectName("lblNick");
    lblMicTime = new QLabel(pnlCaption);
    lblMicTime->setObjectName("lblMicTime");
    lblMicTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {lblNick, lblMicTime}) {
        label->setTextFormat(Qt::PlainText);
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
    btnGive = MakeCaptionButton("btnGive", QStringLiteral("赠"), "赠送礼物");
    btnShortGift = MakeCaptionButton("btnShortGift", QStringLiteral("礼"), "快捷送礼");
    btnPop = MakeCaptionButton("btnPop", QStringLiteral("▾"), "菜单");
    connect(btnGive, &QToolButton::clicked, this, [this] { btnGiveClick(); });
    // Quick gift and the menu do nothing on an empty panel, where BroadcasterId is 0.
    connect(btnShortGift, &QToolButton::clicked, this, [this] {
        if (BroadcasterId() != 0)
            emit OnOpenQuickGiftWindow(this, QCursor::pos());
    });
    connect(btnPop, &QToolButton::clicked, this, [this] {
        if (BroadcasterId() != 0)
            pmMic->popup(QCursor::pos());
    });

    vlkvrcv1->setObjectName("vlkvrcv1");
    vlkvrcv1->SetDefaultImage(PicturePath("VideoBack.bmp"));
    vlkvrcv1->setMouseTracking(true);
    // The filter also catches the view's tooltip event, to show the stream figures instead.
    vlkvrcv1->installEventFilter(this);
    vlkvrcv1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vlkvrcv1, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (BroadcasterId() != 0)
            pmMic->popup(vlkvrcv1->mapToGlobal(at));
    });

    pnlTool = new QWidget(this);
    pnlTool->setObjectName("pnlTool");
    pnlTool->setAttribute(Qt::WA_StyledBackground);
    imgCapture = MakeToolImage("imgCapture", "拍照");
    imgRecord = MakeToolImage("imgRecord", "视频录像");
    imgVideo = MakeToolImage("imgVideo", "关闭音视频");
    imgAudio = MakeToolImage("imgAudio", "关闭声音");
    imgClose = MakeToolImage("imgClose", "返回");
    SetButtonPicture(imgCapture, PicturePath("Capture.png"));
    SetButtonPicture(imgRecord, PicturePath("Record_1.png"));
    connect(imgCapture, &QToolButton::clicked, this, [this] { imgCaptureClick(); });
    connect(imgRecord, &QToolButton::clicked, this, [this] { imgRecordClick(); });
    // The record button's picture turns back only when the view reports the recording stopped, not
    // on the click itself.
    connect(vlkvrcv1, &TvlkAVRecv::OnStopRecord, this, &TFrameAV::RecordStopped);
    connect(imgVideo, &QToolButton::clicked, this, [this] { imgVideoClick(); });
    connect(imgAudio, &QToolButton::clicked, this, [this] { imgAudioClick(); });
    connect(imgClose, &QToolButton::clicked, this, [this] { imgCloseClick(); });
    // Hidden until the pointer enters the panel.
    pnlTool->hide();

    CreateMenu();
    // SetAVOn reapplies audioOn_, which SetAudioOn has just set; together they set the first
    // pictures and tooltips.
    SetAudioOn(true);
    SetAVOn(true);
    SetPanelMode(0);
    figuresTimer_.setInterval(kFiguresRefreshMs);
    connect(&figuresTimer_, &QTimer::timeout, this, [this] { RefreshFigures(); });
    figuresTimer_.start();
    // base_ is the view size without border and caption; adding both back gives the frame size.
    resize(base_.width + kPanelBorderWidth, base_.height + kPanelCaptionHeight);
}

void TFrameAV::CreateMenu()
{
    pmMic = new QMenu(this);
    pmMic->setObjectName("pmMic");
    // Menu table where an entry with a null name stands for a separator, and each event is a
    // signal member emitted with the shown broadcaster's id.
    const struct {
        const char* name;
        const char* text;
        void (TFrameAV::*event)(TFrameAV*, uint32_t);
    } items[] = {
        {"miChat", "与她(他)聊天", &TFrameAV::OnChatWith}, {"miGive", "赠送礼物", &TFrameAV::OnGiveMenu},
        {"miInfo", "查看资料", &TFrameAV::OnUserInfo},     {nullptr, nullptr, nullptr},
        {"miHold", "抱她(他)下麦", &TFrameAV::OnHoldMic},  {"miAddMicTime", "增加麦时", &TFrameAV::OnAddMicTime},
    };
    for (const auto& item : items) {
        if (!item.name) {
            pmMic->addSeparator();
            continue;
        }
        QAction* action = pmMic->addAction(QString::fromUtf8(item.text));
        action->setObjectName(item.name);
        // BroadcasterId is read when the item is triggered, not when the menu is built.
        connect(action, &QAction::triggered, this,
                [this, event = item.event] { emit(this->*event)(this, BroadcasterId()); });
    }
    pmMic->addSeparator();
    miFigures = pmMic->addAction(QStringLiteral("连接状况"));
    miFigures->setObjectName("miFigures");
    connect(miFigures, &QAction::triggered, this, [this] { miFiguresClick(); });
    // The own panel and a switched-off one receive nothing to tell about.
    connect(pmMic, &QMenu::aboutToShow, this, [this] { miFigures->setEnabled(!StreamFigures().isEmpty()); });
}

QToolButton* TFrameAV::MakeToolImage(const char* name, const char* hint)
{
    auto* image = new QToolButton(pnlTool);
    image->setObjectName(name);
    image->setToolTip(QString::fromUtf8(hint));
    image->setIconSize(QSize(16, 16));
    image->setAutoRaise(true);
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

QToolButton* TFrameAV::MakeCaptionButton(const char* name, const QString& text, const char* hint)
{
    auto* button = new QToolButton(pnlCaption);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString TFrameAV::PicturePath(const char* file) const
{
    // The folder is appended to AppPath with no separator added.
    return Q(cfg_.AppPath) + "Picture/AV/" + file;
}

void TFrameAV::StartAV(uint32_t userId, const QString& nickName, bool isSelf, uint32_t address, uint16_t port,
                       int32_t mediaValue)
{
    SetNick(nickName);
    vlkvrcv1->Start(userId, isSelf, address, port, mediaValue);
    imgHead->clear();
    // The role picture shows only when the callback names an existing file that loads; otherwise
    // the head stays cleared.
    if (OnGetUserRolePic) {
        const QString file = OnGetUserRolePic(this, userId);
        QPixmap picture;
        if (!file.isEmpty() && QFile::exists(file) && picture.load(file))
            imgHead->setPixmap(picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TFrameAV::ClearAV()
{
    // The window told about the broadcaster who is gone.
    if (figuresWindow_)
        figuresWindow_->close();
    vlkvrcv1->Stop();
    nick_.clear();
    lblNick->clear();
    imgHead->clear();
    micTime_ = 0;
    lblMicTime->clear();
    LayoutCaption();
}

uint32_t TFrameAV::BroadcasterId() const
{
    return vlkvrcv1->Receiver().BroadcasterId();
}

void TFrameAV::SetNick(const QString& text)
{
    nick_ = text.trimmed();
    lblNick->setText(nick_);
    lblNick->setToolTip(nick_);
}

void TFrameAV::SetMicTime(int32_t milliseconds)
{
    // Kept in whole seconds, so 61500 ms gives 61, while the label shows MicTimeText of the full
    // milliseconds.
    micTime_ = milliseconds / 1000;
    lblMicTime->setText(Q(MicTimeText(milliseconds)));
    // Laid out again because the time label's width follows its text.
    LayoutCaption();
}

void TFrameAV::SetPanelMode(int mode)
{
    panelMode_ = mode;
    // A mode change clears the time, so the nick gets the wider gap until SetMicTime sets a time
    // again.
    lblMicTime->clear();
    LayoutCaption();
    const bool privateMic = mode == kPrivateMicMode;
    SetButtonPicture(imgClose, PicturePath(privateMic ? "Close.png" : "Return.png"));
    imgClose->setToolTip(privateMic ? QStringLiteral("关闭") : QStringLiteral("返回"));
}

void TFrameAV::SetAudioOn(bool on)
{
    audioOn_ = on;
    imgAudio->setToolTip(on ? QStringLiteral("关闭声音") : QStringLiteral("打开声音"));
    SetButtonPicture(imgAudio, PicturePath(on ? "Audio_1.png" : "Audio_0.png"));
    if (on)
        vlkvrcv1->UnmuteAudio();
    else
        vlkvrcv1->MuteAudio();
}

void TFrameAV::SetAVOn(bool on)
{
    avOn_ = on;
    // Reapplies the current audio flag, so switching the stream back on restores the mute choice.
    SetAudioOn(audioOn_);
    imgVideo->setToolTip(on ? QStringLiteral("关闭音视频") : QStringLiteral("打开音视频"));
    SetButtonPicture(imgVideo, PicturePath(on ? "Video_1.png" : "Video_0.png"));
    if (on)
        vlkvrcv1->Resume();
    else
        vlkvrcv1->Suspend();
}

void TFrameAV::SetBounds(const QRect& bounds)
{
    home_ = bounds;
    // base_ is the view area: the bounds less the border width and the caption height. home_ is
    // where the close button returns the panel outside the private mode.
    base_ = {bounds.width() - kPanelBorderWidth, bounds.height() - kPanelCaptionHeight};
    setGeometry(bounds);
}

void TFrameAV::imgCaptureClick()
{
    // Only a stream on show is worth a picture, not the default image of an empty or switched-off panel.
    if (!vlkvrcv1->Active() || vlkvrcv1->Receiver().Suspended())
        return;
    // The file is named by the current time in the album under AppPath; OnCapture fires only when
    // the view has written it.
    const QString file = Q(AlbumFileNow(cfg_.AppPath, ".bmp"));
    if (vlkvrcv1->SaveSnapshot(file))
        emit OnCapture(this, file);
}

void TFrameAV::imgRecordClick()
{
    // Stopping happens here; starting is left to whoever handles OnStartRecordRequest.
    if (vlkvrcv1->Recording())
        StopRecording();
    else
        emit OnStartRecordRequest(this);
}

bool TFrameAV::StartRecording()
{
    // A call while already recording keeps the id and nick kept at the first start.
    const bool wasRecording = vlkvrcv1->Recording();
    if (!vlkvrcv1->StartRecord(Q(AlbumFileNow(cfg_.AppPath, ".avi"))))
        return false;
    if (!wasRecording) {
        recordedId_ = BroadcasterId();
        recordedNick_ = nick_;
    }
    SetButtonPicture(imgRecord, PicturePath("Record_0.png"));
    imgRecord->setToolTip("停止录像");
    return true;
}

void TFrameAV::StopRecording()
{
    vlkvrcv1->StopRecord();
}

void TFrameAV::RecordStopped(TvlkAVRecv*, const QString& fileName)
{
    SetButtonPicture(imgRecord, PicturePath("Record_1.png"));
    imgRecord->setToolTip("视频录像");
    // Reports the broadcaster kept at the start, who may since have left the panel, then forgets
    // the kept values.
    emit OnRecordStopped(this, fileName, recordedId_, recordedNick_);
    recordedId_ = 0;
    recordedNick_.clear();
}

void TFrameAV::imgAudioClick()
{
    // The flag is flipped first, so the signal matches the new state.
    SetAudioOn(!audioOn_);
    if (audioOn_)
        emit OnTurnOnAudio(this);
    else
        emit OnTurnOffAudio(this);
}

void TFrameAV::imgVideoClick()
{
    SetAVOn(!avOn_);
    if (avOn_)
        emit OnTurnOnAV(this);
    else
        emit OnTurnOffAV(this);
}

void TFrameAV::imgCloseClick()
{
    if (panelMode_ == kPrivateMicMode) {
        // Read before ClearAV stops the view, so the signal names who was shown.
        const uint32_t shown = BroadcasterId();
        ClearAV();
        emit OnClosePanel(this, shown);
        return;
    }
    // Outside the private mode, closing only puts the panel back to the bounds from SetBounds, if
    // any were set.
    if (home_.isValid())
        setGeometry(home_);
}

void TFrameAV::btnGiveClick()
{
    const uint32_t shown = BroadcasterId();
    if (shown == 0)
        return;
    // ChooseQuickGift decides from the configured gift and count; nothing is sent when it returns
    // none.
    if (const auto gift = ChooseQuickGift(gift_, cfg_.ShortGiftID, cfg_.ShortGiftCount))
        emit OnGiveGift(this, shown, gift->count, gift->giftId);
}

QString TFrameAV::StreamFigures() const
{
    const TAVReceiver& receiver = vlkvrcv1->Receiver();
    // Empty for a stopped, suspended or own stream; that empty text disables the menu item and
    // hides the tooltip.
    if (!receiver.Active() || receiver.Suspended() || receiver.IsSelf())
        return {};
    return Q(StreamFiguresText(receiver.Counters()));
}

void TFrameAV::miFiguresClick()
{
    // Created once and kept; it is placed at the panel's right edge only on creation.
    if (!figuresWindow_) {
        figuresWindow_ = new TfrmStreamFigures(this);
        figuresWindow_->move(mapToGlobal(QPoint(width(), 0)));
    }
    figuresWindow_->SetNick(nick_);
    figuresWindow_->SetFigures(StreamFigures());
    figuresWindow_->show();
    figuresWindow_->raise();
}

void TFrameAV::RefreshFigures()
{
    if (figuresWindow_)
        figuresWindow_->SetFigures(StreamFigures());
    // The one tooltip of the application may since show another widget's text.
    if (figuresTip_.isEmpty() || !QToolTip::isVisible() || QToolTip::text() != figuresTip_) {
        figuresTip_.clear();
        return;
    }
    // Shows the tip again at the spot of the first tooltip event, with fresh figures.
    ShowFiguresTip();
}

void TFrameAV::ShowFiguresTip()
{
    figuresTip_ = StreamFigures();
    if (figuresTip_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(figuresTipAt_, figuresTip_, vlkvrcv1);
}

void TFrameAV::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = width(), h = height();
    // The caption sits inside a 1-pixel border, the view starts one pixel above
    // kPanelCaptionHeight, and the tool strip lies over the bottom of the view.
    pnlCaption->setGeometry(1, 1, w - kPanelBorderWidth, kCaptionHeight);
    vlkvrcv1->setGeometry(1, kPanelCaptionHeight - 1, w - kPanelBorderWidth, h - kPanelCaptionHeight);
    pnlTool->setGeometry(1, h - 1 - kToolHeight, w - kPanelBorderWidth, kToolHeight);
    // Tool buttons go right to left from 2 pixels inside: in a strip 200 wide, close sits at 178,
    // then audio 158, video 138, record 118 and capture 98.
    int x = pnlTool->width() - 2;
    for (QToolButton* image : {imgClose, imgAudio, imgVideo, imgRecord, imgCapture}) {
        x -= kToolImageSize;
        image->setGeometry(x, 0, kToolImageSize, kToolImageSize);
    }
    LayoutCaption();
}

void TFrameAV::LayoutCaption()
{
    const int w = pnlCaption->width();
    // Caption buttons go right to left from 1 pixel inside: in a caption 200 wide, btnPop sits at
    // 181, btnShortGift at 163, btnGive at 145, and the time ends at 142.
    int x = w - 1;
    for (QToolButton* button : {btnPop, btnShortGift, btnGive}) {
        x -= kCaptionButtonWidth;
        button->setGeometry(x, 0, kCaptionButtonWidth, kCaptionHeight);
    }
    // The time stands right-aligned before the buttons and takes what its text needs.
    const int timeRight = x - 3;
    const int timeWidth = lblMicTime->text().isEmpty()
                              ? 0
                              : lblMicTime->fontMetrics().horizontalAdvance(lblMicTime->text()) + 2;
    lblMicTime->setGeometry(timeRight - timeWidth, 0, timeWidth, kCaptionHeight);
    const int nickLeft = 21;
    // With no time, the nick stops 25 pixels before the zero-width time label, so 142 gives 117
    // and a width of 96; a negative width is clamped to 0.
    const int nickRight = lblMicTime->x() - (lblMicTime->text().isEmpty() ? kNickGapNoTime : kNickGap);
    lblNick->setGeometry(nickLeft, 0, std::max(0, nickRight - nickLeft), kCaptionHeight);
}

void TFrameAV::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    pnlTool->show();
    pnlTool->raise();
}

void TFrameAV::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    pnlTool->hide();
    // During a drag the cursor stays, since the pointer can leave the panel while resizing.
    if (!dragging_)
        unsetCursor();
}

bool TFrameAV::MousePress(QMouseEvent* event, QPoint at, bool captionDrag)
{
    // Only a press of the left button alone starts a drag.
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return false;
    // The caption labels always move the panel; elsewhere the zone under the pointer chooses
    // between moving and resizing.
    dragZone_ = captionDrag ? TSizingZone::Move : SizingZoneAt(at.x(), at.y(), width(), height());
    dragging_ = true;
    // The global start point and the starting geometry are kept, so each move is measured from the
    // start of the drag.
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = geometry();
    // Raised so the dragged panel stays above its neighbours.
    raise();
    return true;
}

void TFrameAV::MouseMove(QMouseEvent* event, QPoint at)
{
    if (!dragging_) {
        // When not dragging, only the cursor follows the zone under the pointer.
        setCursor(CursorOf(SizingZoneAt(at.x(), at.y(), width(), height())));
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - dragStart_;
    const QRect r = dragGeometry_;
    if (dragZone_ == TSizingZone::Move) {
        move(r.topLeft() + delta);
        return;
    }
    using Z = TSizingZone;
    const bool left = Grabs(dragZone_, Z::Left, Z::TopLeft, Z::BottomLeft);
    const bool right = Grabs(dragZone_, Z::Right, Z::TopRight, Z::BottomRight);
    const bool top = Grabs(dragZone_, Z::Top, Z::TopLeft, Z::TopRight);
    const bool bottom = Grabs(dragZone_, Z::Bottom, Z::BottomLeft, Z::BottomRight);
    // A left or top edge grows the panel as the pointer moves left or up, so dragging the left
    // edge by -30 adds 30 to the width.
    const int wantedWidth = r.width() + (left ? -delta.x() : right ? delta.x() : 0);
    const int wantedHeight = r.height() + (top ? -delta.y() : bottom ? delta.y() : 0);
    // LimitPanelSize bounds the wanted size against base_ before it is applied.
    const TPanelSize size = LimitPanelSize({wantedWidth, wantedHeight}, base_);
    // The edges the member does not hold stay where they were.
    const int x = left ? r.x() + r.width() - size.width : r.x();
    // With r.y 50, height 200 and a limited height of 180, a top drag puts y at 70 and keeps the
    // bottom at 250.
    const int y = top ? r.y() + r.height() - size.height : r.y();
    setGeometry(x, y, size.width, size.height);
}

bool TFrameAV::MouseRelease(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return false;
    dragging_ = false;
    return true;
}

void TFrameAV::mousePressEvent(QMouseEvent* event)
{
    // Only a press that MousePress declines goes on to QFrame.
    if (!MousePress(event, event->position().toPoint(), false))
        QFrame::mousePressEvent(event);
}

void TFrameAV::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(event, event->position().toPoint());
}

void TFrameAV::mouseReleaseEvent(QMouseEvent* event)
{
    if (!MouseRelease(event))
        QFrame::mouseReleaseEvent(event);
}

bool TFrameAV::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Hovering the view shows the stream figures as its tooltip at the event's position, which
    // RefreshFigures reuses; returning true suppresses the default tooltip.
    if (type == QEvent::ToolTip && watched == vlkvrcv1) {
        figuresTipAt_ = static_cast<QHelpEvent*>(event)->globalPos();
        ShowFiguresTip();
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QFrame::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* child = static_cast<QWidget*>(watched);
    // A child's positions are mapped into frame coordinates, so sizing zones are judged on the
    // whole panel.
    const QPoint at = child->mapTo(this, mouse->position().toPoint());
    // Only the nick and time labels drag the panel outright; the caption strip's empty area and
    // the view go through the sizing zones.
    const bool caption = watched == lblNick || watched == lblMicTime;
    switch (type) {
    case QEvent::MouseButtonPress: return MousePress(mouse, at, caption);
    case QEvent::MouseMove:
        // Hovering the view raises the panel over overlapping neighbours.
        if (watched == vlkvrcv1 && !dragging_)
            raise();
        MouseMove(mouse, at);
        // Over the caption labels the arrow shows; elsewhere the child copies the cursor MouseMove
        // set on the frame.
        if (!dragging_)
            child->setCursor(caption ? Qt::ArrowCursor : cursor().shape());
        // Moves are swallowed only during a drag, so the children still see ordinary hovering.
        return dragging_;
    // Any other type reaching here is a release.
    default: return MouseRelease(mouse);
    }
}

} // namespace vlk
