/*
 * Builds the member's media control strip. The mic button opens a menu whose items emit the tag of
 * their mic kind. The microphone and speaker switches flip a flag, redraw their picture and
 * tooltip, and emit the new state. Two sliders write straight to the volume lines. Three buttons
 * start the set-up tool, pop the input menu and pop the management menu. Apart from the mic
 * button, every child gets its position only in resizeEvent, which works from the frame's width.
 */
#include "media/ui/FrameControl.h"

#include "media/PanelRules.h"
#include "media/devices/AudioSet.h"
#include "media/ui/AudioInputSet.h"
#include "shell/ui/ShellHelpers.h"

#include <QActionGroup>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSlider>
#include <QToolButton>

namespace vlk {

namespace {

constexpr int kSwitchSize = 20;
constexpr int kButtonWidth = 58;
constexpr int kButtonHeight = 22;
// The sliders start at this x, and each switch sits kSwitchSize + 2 to its left.
constexpr int kSliderLeft = 84;
// The sliders end this far before the right edge, the management button this far.
constexpr int kSliderMargin = 5;
constexpr int kManageMargin = 8;

} // namespace

TFrameControl::TFrameControl(const AudioDevice& capture, IMixerControl& mixers, TAudioSet& volumes,
                             const std::string& appPath, QWidget* parent)
    : QFrame(parent), volumes_(volumes), appPath_(appPath)
{
    // The input menu has to exist before FormCreate, because FormCreate sets its drive index and
    // connects the audio button to it.
    AudioInputSet = new TAudioInputSet(capture, mixers, this);
    FormCreate();
}

void TFrameControl::FormCreate()
{
    // Lets a style sheet paint the frame's own background.
    setAttribute(Qt::WA_StyledBackground);
    CreateMicMenu();
    btnMic = new QToolButton(this);
    btnMic->setObjectName("btnMic");
    btnMic->setText(QStringLiteral("上麦"));
    btnMic->setToolTip(QStringLiteral("上麦/下麦"));
    btnMic->setMenu(pmnMic);
    // With InstantPopup a click opens the mic menu at once, so the button emits nothing itself;
    // only the menu's actions do.
    btnMic->setPopupMode(QToolButton::InstantPopup);
    btnMic->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnMic->setIconSize(QSize(16, 16));
    SetButtonPicture(btnMic, Q(appPath_ + "Picture/Room/Mic_Open.png"));
    btnMic->setGeometry(4, 3, 54, 38);

    imgVol = MakeSwitch("imgVol");
    imgMic = MakeSwitch("imgMic");
    connect(imgVol, &QToolButton::clicked, this, [this] { imgVolClick(); });
    connect(imgMic, &QToolButton::clicked, this, [this] { imgMicClick(); });
    // Draws the starting pictures from the defaults, so the microphone shows closed and the
    // speaker open.
    ShowMicSwitch();
    ShowMuteSwitch();
    sldVol = MakeSlider("sldVol", 0);
    sldMic = MakeSlider("sldMic", 1);

    btnVideo = MakeButton("btnVideo", "视频", "Video.png");
    btnAudio = MakeButton("btnAudio", "音频", "Audio.png");
    btnManage = MakeButton("btnManage", "管理", "Manage.png");
    connect(btnVideo, &QToolButton::clicked, this, [this] { btnVideoClick(); });
    AudioInputSet->SetAudioDriveIndex(0);
    connect(btnAudio, &QToolButton::clicked, this, [this] { AudioInputSet->popup(QCursor::pos()); });
    CreateManageMenu();
    connect(btnManage, &QToolButton::clicked, this, [this] { pmnManage->popup(QCursor::pos()); });
    // The starting size; the children are placed from it by resizeEvent.
    resize(222, 65);
}

void TFrameControl::CreateMicMenu()
{
    pmnMic = new QMenu(this);
    pmnMic->setObjectName("pmnMic");
    // The list's mic pictures: picture n + 1 for mic state n, picture 0 for none.
    const QList<QPixmap> pictures = CutStrip(QString::fromStdString(appPath_) + "Picture/User/MicType.bmp", 16, true);
    // Each item's tag is the int value of its TMicKind. An entry with a null name becomes a
    // separator, and its kind is never read.
    const struct {
        const char* name;
        const char* text;
        TMicKind kind;
    } items[] = {
        {"miSetterMic", "排麦", TMicKind::Queue},
        {"miPubMic", "公麦", TMicKind::Public},
        {"miPriMic", "私麦(所有人可连接)", TMicKind::PrivateAll},
        {"miFriMic", "私麦(仅好友可连接)", TMicKind::PrivateFriends},
        {"miCheMic", "私麦(需确认可连接)", TMicKind::PrivateConfirm},
        {"miChaMic", "私麦(收费私麦)", TMicKind::PrivatePaid},
        {nullptr, nullptr, TMicKind::Out},
        {"miOutMic", "放麦", TMicKind::Out},
    };
    for (const auto& item : items) {
        if (!item.name) {
            pmnMic->addSeparator();
            continue;
        }
        QAction* action = pmnMic->addAction(QString::fromUtf8(item.text));
        action->setObjectName(item.name);
        const int tag = static_cast<int>(item.kind);
        // SetMicMenuMask reads this data back to decide whether the item is shown.
        action->setData(tag);
        // For example, a kind whose value is 2 takes picture 3 and "放麦" takes picture 0. If the
        // strip has fewer pictures than that, the item keeps no icon.
        const int picture = item.kind == TMicKind::Out ? 0 : tag + 1;
        if (picture < pictures.size())
            action->setIcon(QIcon(pictures[picture]));
        connect(action, &QAction::triggered, this, [this, tag] { emit OnMicKind(tag); });
    }
}

void TFrameControl::CreateManageMenu()
{
    pmnManage = new QMenu(this);
    pmnManage->setObjectName("pmnManage");
    QAction* miMyPriMic = pmnManage->addAction(QStringLiteral("我的私麦"));
    miMyPriMic->setObjectName("miMyPriMic");
    // Emits the action itself so that the receiver can work with that menu item.
    connect(miMyPriMic, &QAction::triggered, this, [this, miMyPriMic] { emit OnMyPrivateMic(miMyPriMic); });
    miRoom = pmnManage->addAction(QStringLiteral("房间配置"));
    miRoom->setObjectName("miRoom");
    // Stays disabled until SetRoomConfigEnabled(true).
    miRoom->setEnabled(false);
    connect(miRoom, &QAction::triggered, this, [this] { emit OnRoomConfig(); });
    pmnManage->addSeparator();
    QMenu* miRecordSet = pmnManage->addMenu(QStringLiteral("录像设置"));
    miRecordSet->setObjectName("miRecordSet");
    // A QActionGroup is exclusive by default, so checking one of the two items unchecks the other.
    auto* record = new QActionGroup(miRecordSet);
    miRecordEnabled = miRecordSet->addAction(QStringLiteral("允许录像"));
    miRecordEnabled->setObjectName("miRecordEnabled");
    miRecordDisabled = miRecordSet->addAction(QStringLiteral("禁止录像"));
    miRecordDisabled->setObjectName("miRecordDisabled");
    for (QAction* item : {miRecordEnabled, miRecordDisabled}) {
        item->setCheckable(true);
        record->addAction(item);
    }
    // Recording starts out disallowed; RecordAllowed reports miRecordEnabled's check state.
    miRecordDisabled->setChecked(true);
}

QToolButton* TFrameControl::MakeButton(const char* name, const char* text, const char* picture)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    SetButtonPicture(button, Q(appPath_ + "Picture/Room/" + picture));
    button->resize(kButtonWidth, kButtonHeight);
    return button;
}

QToolButton* TFrameControl::MakeSwitch(const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->resize(kSwitchSize, kSwitchSize);
    return button;
}

QSlider* TFrameControl::MakeSlider(const char* name, int line)
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name);
    slider->setRange(0, TAudioSet::kMaxValue);
    // Page Up/Down moves the slider a tenth of the full range.
    slider->setPageStep(TAudioSet::kMaxValue / 10);
    // The value is set before the connect below, so the starting volume is not written back
    // through SetVolume.
    slider->setValue(volumes_.GetVolume(line));
    connect(slider, &QSlider::valueChanged, this, [this, line](int value) { volumes_.SetVolume(line, value); });
    return slider;
}

// The mask is kept for MicKindShown, which decides from each item's stored kind whether it is
// visible. Separators have no data and are skipped.
void TFrameControl::SetMicMenuMask(uint8_t mask)
{
    micMenuMask_ = mask;
    for (QAction* action : pmnMic->actions())
        if (!action->isSeparator())
            action->setVisible(MicKindShown(mask, static_cast<TMicKind>(action->data().toInt())));
}

void TFrameControl::SetRoomConfigEnabled(bool on)
{
    miRoom->setEnabled(on);
}

bool TFrameControl::RecordAllowed() const
{
    return miRecordEnabled->isChecked();
}

void TFrameControl::imgMicClick()
{
    SetMicClosed(!micClosed_);
}

// Always emits OnMicSwitch, even when closed equals the current state.
void TFrameControl::SetMicClosed(bool closed)
{
    micClosed_ = closed;
    ShowMicSwitch();
    emit OnMicSwitch(micClosed_);
}

void TFrameControl::imgVolClick()
{
    // Each click toggles the mute flag and emits its new value.
    muted_ = !muted_;
    ShowMuteSwitch();
    emit OnMuteSwitch(muted_);
}

void TFrameControl::ShowMicSwitch()
{
    SetButtonPicture(imgMic, Q(appPath_ + (micClosed_ ? "Picture/Room/Mic_Close.png" : "Picture/Room/Mic_Open.png")));
    imgMic->setToolTip(micClosed_ ? QStringLiteral("打开麦克风") : QStringLiteral("关闭麦克风"));
}

void TFrameControl::ShowMuteSwitch()
{
    SetButtonPicture(imgVol, Q(appPath_ + (muted_ ? "Picture/Room/Vol_Close.png" : "Picture/Room/Vol_Open.png")));
    imgVol->setToolTip(muted_ ? QStringLiteral("取消静音") : QStringLiteral("设置静音"));
}

void TFrameControl::btnVideoClick()
{
    const QString tool = QString::fromStdString(appPath_) + "AVWizard";
    // The tool runs detached, with the program directory as its working directory. If the file is
    // not there, the click does nothing.
    if (QFile::exists(tool))
        QProcess::startDetached(tool, {}, QString::fromStdString(appPath_));
}

void TFrameControl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    // With the starting width of 222 the sliders get 222 - 5 - 84 = 133 pixels. Clamping at 0
    // avoids a negative width when the frame is narrower than 89.
    const int sliderWidth = std::max(0, w - kSliderMargin - kSliderLeft);
    // The switch's x is 84 - 20 - 2 = 62, which puts it just left of its slider.
    imgVol->move(kSliderLeft - kSwitchSize - 2, 3);
    sldVol->setGeometry(kSliderLeft, 3, sliderWidth, kSwitchSize);
    imgMic->move(kSliderLeft - kSwitchSize - 2, 22);
    sldMic->setGeometry(kSliderLeft, 22, sliderWidth, kSwitchSize);
    const int buttonsTop = 42;
    btnVideo->move(4, buttonsTop);
    // At width 222 the audio button is centred at (222 - 58) / 2 = 82, and the management button
    // sits at 222 - 8 - 58 = 156.
    btnAudio->move((w - kButtonWidth) / 2, buttonsTop);
    btnManage->move(w - kManageMargin - kButtonWidth, buttonsTop);
}

} // namespace vlk
