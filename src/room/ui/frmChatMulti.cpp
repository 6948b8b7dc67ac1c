#include "room/ui/frmChatMulti.h"

#include "base/DebugLog.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "gifts/Gift.h"
#include "media/MediaStation.h"
#include "media/PanelRules.h"
#include "media/ui/FrameAV.h"
#include "media/ui/FrameControl.h"
#include "media/ui/vlkAVRecv.h"
#include "media/video/vlkAVSend.h"
#include "room/ui/SubMenu.h"
#include "room/ui/UserView.h"
#include "shell/TextHelpers.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/vlkChatCFG.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vlk {

namespace {

constexpr int kUsersWidth = 250;
constexpr int kControlHeight = 65;
// Private panels open over the room window, each one this much further right and down.
constexpr int kPrivateLeft = 100;
constexpr int kPrivateTop = 6;
constexpr int kPrivateStep = 20;

} // namespace

TfrmChatMulti::TfrmChatMulti(const TvlkChatCFG& cfg, TUserManageSources sources, const TEmotion* emotion,
                             TMediaStation& media, QWidget* parent)
    : QWidget(parent), cfg_(cfg), media_(media),
      ownGifts_(sources.Gifts ? nullptr : std::make_unique<TGift>(cfg.AppPath)),
      gifts_(sources.Gifts ? sources.Gifts : ownGifts_.get()),
      sender_(std::make_unique<TvlkAVSend>(media.Microphone(), media.Camera()))
{
    frameChat = new TFrameChat(cfg, emotion, sources.Levels, this);
    session_ = std::make_unique<TRoomSession>(cfg.AppPath, static_cast<uint32_t>(cfg.ClientID), *frameChat,
                                              static_cast<IRoomHallLink&>(*this), std::move(sources));
    FormCreate();
}

TfrmChatMulti::~TfrmChatMulti()
{
    // No panel may be called by the sender once it goes, nor play on the program's media threads
    // once it is cleared.
    for (const auto& [user, panel] : privatePanels_)
        ReleasePanel(panel);
    for (TFrameAV* panel : panels_)
        ReleasePanel(panel);
    sender_->StopAll();
    // The lists go before the model whose entries their rows point at.
    for (TUserView* view : {uvUser, uvManager, uvMicOrder})
        session_->Users().DetachView(*view);
    session_.reset();
}

void TfrmChatMulti::FormCreate()
{
    setObjectName("frmChatMulti");
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new QWidget(this);
    header->setObjectName("pnlRoomTop");
    header->setAttribute(Qt::WA_StyledBackground);
    // The room's owner writes its name and notice: they show as text, never as markup.
    lblRoomName = new QLabel(header);
    lblRoomName->setObjectName("lblRoomName");
    lblRoomName->setTextFormat(Qt::PlainText);
    lblRoomNotice = new QLabel(header);
    lblRoomNotice->setObjectName("lblRoomNotice");
    lblRoomNotice->setTextFormat(Qt::PlainText);
    lblRoomNotice->setWordWrap(true);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 8, 14, 8);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(lblRoomName);
    headerLayout->addWidget(lblRoomNotice);

    frameChat->setObjectName("FrameChat1");
    WireFrameChat();
    // The room's tab gives the room the keyboard; it is for the chat input.
    setFocusProxy(frameChat->Editor());

    pnlChatSide = new QWidget(this);
    pnlChatSide->setObjectName("pnlChatSide");
    pnlMedia = new QWidget(pnlChatSide);
    pnlMedia->setObjectName("pnlMedia");
    pnlMedia->setFixedHeight(kPanelSize.height);
    pnlMedia->hide();
    auto* chatSideLayout = new QVBoxLayout(pnlChatSide);
    chatSideLayout->setContentsMargins(0, 0, 0, 0);
    chatSideLayout->setSpacing(8);
    chatSideLayout->addWidget(pnlMedia);
    chatSideLayout->addWidget(frameChat, 1);

    pnlUsers = new QWidget(this);
    pnlUsers->setObjectName("pnlUsers");
    frmControl = new TFrameControl(media_.Microphone(), media_.Mixers(), media_.Volumes(), cfg_.AppPath, pnlUsers);
    frmControl->setObjectName("frmControl");
    frmControl->setFixedHeight(kControlHeight);
    bsEditSearch = new QLineEdit(pnlUsers);
    bsEditSearch->setObjectName("bsEditSearch");
    bsEditSearch->setPlaceholderText("查找用户（昵称或号码）");
    bsEditSearch->setClearButtonEnabled(true);
    connect(bsEditSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_->Users().bsEditSearchChange(text.toStdString()); });
    pgcUser = new QTabWidget(pnlUsers);
    pgcUser->setObjectName("pgcUser");
    pgcUser->setDocumentMode(true);
    pgcUser->tabBar()->setExpanding(true);
    pgcUser->tabBar()->setUsesScrollButtons(false);
    uvUser = MakeUserView("uvUser", TUserListKind::Users);
    uvManager = MakeUserView("Tv_Manager", TUserListKind::Managers);
    uvMicOrder = MakeUserView("Tv_Micorder1", TUserListKind::MicOrder);
    pgcUser->setCurrentIndex(0);
    auto* usersLayout = new QVBoxLayout(pnlUsers);
    usersLayout->setContentsMargins(0, 0, 0, 0);
    usersLayout->setSpacing(4);
    usersLayout->addWidget(frmControl);
    usersLayout->addSpacing(4);
    usersLayout->addWidget(bsEditSearch);
    usersLayout->addWidget(pgcUser, 1);

    pnlBody = new QSplitter(Qt::Horizontal, this);
    pnlBody->setObjectName("pnlBody");
    pnlBody->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    auto* bodyFrame = new QHBoxLayout;
    bodyFrame->setContentsMargins(8, 8, 8, 8);
    bodyFrame->addWidget(pnlBody);
    layout->addLayout(bodyFrame, 1);

    mnuUser = new TSubMenu(this);
    mnuUser->MenuEvent = [this](QAction*, int32_t userId, SubMenuEnum item) {
        if (item == smeSelectUse || item == smeSelectGive)
            session_->Users().uvUserSelectUser(userId);
    };
    ApplyLayout();
    // The panels float over their row: they follow it wherever the layout moves it.
    for (QWidget* moving : {static_cast<QWidget*>(pnlBody), pnlChatSide, pnlMedia})
        moving->installEventFilter(this);
}

void TfrmChatMulti::WireFrameChat()
{
    frameChat->OnSendChat = [this](int32_t to, bool whisper, const std::string& html, const TChatFont& font,
                                   bool autoReply) { session_->Chat().OnSendChat(to, whisper, html, font, autoReply); };
    frameChat->OnSendFunWord = [this](int32_t to, int32_t number) { session_->Chat().OnSendFunWord(to, number); };
    frameChat->OnGame = [this] { session_->Chat().OnGame(); };
    frameChat->OnSelectUser = [this](int32_t number, const std::string& nick) {
        // "大家" is no present user: it is only the chat target.
        if (number == 0)
            frameChat->SelectTarget(0, nick);
        else
            session_->Users().uvUserSelectUser(number);
    };
    frameChat->OnOperatePop = [this](int32_t number, QPoint screen) {
        mnuUser->UserID = number;
        mnuUser->popup(screen);
    };
    frameChat->OnClickRoomLink = [this](int32_t roomId) {
        if (roomId != RoomID() && OnGoToRoom)
            OnGoToRoom(roomId);
    };
    frameChat->OnGetUser = [this](int32_t number) -> std::optional<TEnteringUser> {
        const TRoomUser* user = session_->Users().PresentUser(number);
        return user ? std::optional(user->Entering()) : std::nullopt;
    };
}

TUserView* TfrmChatMulti::MakeUserView(const char* name, TUserListKind kind)
{
    auto* view = new TUserView(pgcUser);
    view->setObjectName(name);
    view->SetRowHeight(34);
    const QString pictures = Q(cfg_.AppPath) + "Picture/User/";
    view->SetPathRes(pictures);
    view->SetHeadImages(CutStrip(pictures + "UserHead_32.bmp", 32, false));
    view->SetMicImages(CutStrip(pictures + "MicType.bmp", 16, true));
    const int tab = pgcUser->addTab(view, Q(TUserManage::CountCaption(kind, 0)));
    view->OnUserCountChange = [this, tab, kind](int count) {
        const std::string caption = TUserManage::CountCaption(kind, count);
        pgcUser->setTabText(tab, Q(caption));
        DebugLog().info("room {}: {}", RoomID(), caption);
    };
    view->OnSelectUser = [this](int32_t number) { session_->Users().uvUserSelectUser(number); };
    view->OnOperateUser = [this](int32_t number, QPoint screen) {
        mnuUser->UserID = number;
        mnuUser->popup(screen);
    };
    view->OnSeal = [this](int32_t seal) { return Q(session_->Users().uvUserSeal(seal)); };
    session_->Users().AttachView(*view, kind);
    return view;
}

TUserView* TfrmChatMulti::UserView(TUserListKind kind) const
{
    switch (kind) {
    case TUserListKind::Users: return uvUser;
    case TUserListKind::Managers: return uvManager;
    case TUserListKind::MicOrder: return uvMicOrder;
    }
    return nullptr;
}

void TfrmChatMulti::ApplyLayout()
{
    // One layout keeps the lists at the right, the other at the left; the panels' row stays over the
    // chat and the control frame over the lists, so both keep the same side of the window.
    pnlBody->insertWidget(0, cfg_.RoomLayout ? pnlChatSide : pnlUsers);
    pnlBody->insertWidget(1, cfg_.RoomLayout ? pnlUsers : pnlChatSide);
    const int rest = std::max(pnlBody->width() - kUsersWidth, kUsersWidth);
    pnlBody->setSizes(cfg_.RoomLayout ? QList<int>{rest, kUsersWidth} : QList<int>{kUsersWidth, rest});
    pnlBody->setStretchFactor(cfg_.RoomLayout ? 0 : 1, 1);
    pnlBody->setStretchFactor(cfg_.RoomLayout ? 1 : 0, 0);
}

void TfrmChatMulti::EnterRoom(const std::string& localUserInfo, const std::string& roomInfo)
{
    // A record shorter than its layout (a damaged answer) is read as if zero-padded.
    TLocalUserInfo user;
    user.setRaw(0, std::string_view(localUserInfo).substr(0, user.size()));
    TRoomInfo room;
    room.setRaw(0, std::string_view(roomInfo).substr(0, room.size()));
    setWindowTitle(QStringLiteral("(%1)%2").arg(room.RoomNumber()).arg(Q(user.Nickname())));
    lblRoomName->setText(QStringLiteral("%1（%2）").arg(Q(room.RoomName())).arg(room.RoomNumber()));
    lblRoomNotice->setText(Q(StripTags(room.Notice())));
    frameChat->SetUserID(user.UserNumber());
    frameChat->SetUserLevel(user.Level());
    frameChat->SetRoomID(room.RoomNumber());
    session_->EnterRoom(user, room);
    const TRoomRights rights = session_->GetRights();
    frmControl->SetMicMenuMask(rights.MicMenuMask());
    frmControl->SetRoomConfigEnabled(rights.CanChangeSettings());
    CreatePanels(room);
}

TFrameAV* TfrmChatMulti::MakePanel(const QString& name)
{
    auto* panel = new TFrameAV(cfg_, *gifts_, media_.Playout(), media_.VideoThread(), this);
    panel->setObjectName(name);
    panel->OnGetUserRolePic = [this](TFrameAV*, uint32_t userId) {
        return Q(session_->Users().GetUserRolePic(static_cast<int32_t>(userId)));
    };
    return panel;
}

void TfrmChatMulti::CreatePanels(const TRoomInfo& room)
{
    // A damaged record asks for no more panels than the mic flags describe.
    const int count = std::clamp<int>(room.PublicMicCount(), 0, kMaxPublicPanels);
    for (int i = 0; i < count; ++i) {
        TFrameAV* panel = MakePanel(QStringLiteral("AVRecv%1").arg(i));
        panel->SetPanelMode(room.MicOpen(static_cast<size_t>(i)) ? 0 : 1);
        panel->show();
        panels_.push_back(panel);
    }
    pnlMedia->setVisible(count > 0);
    LayoutPanels();
}

void TfrmChatMulti::LayoutPanels()
{
    if (panels_.empty())
        return;
    const QRect row(pnlMedia->mapTo(this, QPoint(0, 0)), pnlMedia->size());
    const int count = static_cast<int>(panels_.size());
    const TPanelSize size = RowPanelSize(count, row.width());
    // As high as its panels, so that shrunk ones leave no gap over the chat.
    pnlMedia->setFixedHeight(size.height);
    for (int i = 0; i < count; ++i) {
        const QRect home(row.left() + i * (size.width + kPanelGap), row.top(), size.width, size.height);
        // A panel the member moved stays where it is until the row itself moves.
        if (panels_[static_cast<size_t>(i)]->HomeRect() != home)
            panels_[static_cast<size_t>(i)]->SetBounds(home);
    }
}

bool TfrmChatMulti::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == pnlBody || watched == pnlChatSide || watched == pnlMedia) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        LayoutPanels();
    return QWidget::eventFilter(watched, event);
}

TFrameAV* TfrmChatMulti::PublicPanel(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[static_cast<size_t>(index)] : nullptr;
}

TFrameAV* TfrmChatMulti::CreatePrivatePanel(int32_t userNumber, int k)
{
    if (TFrameAV* open = PrivatePanel(userNumber))
        return open;
    TFrameAV* panel = MakePanel(QStringLiteral("AVRecvPri_%1").arg(userNumber));
    panel->SetPanelMode(TFrameAV::kPrivateMicMode);
    panel->SetBounds(
        QRect(kPrivateLeft + kPrivateStep * k, kPrivateTop + kPrivateStep * k, kPanelSize.width, kPanelSize.height));
    panel->show();
    panel->raise();
    privatePanels_[userNumber] = panel;
    return panel;
}

TFrameAV* TfrmChatMulti::PrivatePanel(int32_t userNumber) const
{
    const auto it = privatePanels_.find(userNumber);
    return it == privatePanels_.end() ? nullptr : it->second;
}

void TfrmChatMulti::FreePrivatePanel(int32_t userNumber)
{
    const auto it = privatePanels_.find(userNumber);
    if (it == privatePanels_.end())
        return;
    TFrameAV* panel = it->second;
    privatePanels_.erase(it);
    ReleasePanel(panel);
    // Later: the panel may be freed from one of its own events (its close button).
    panel->deleteLater();
}

void TfrmChatMulti::ReleasePanel(TFrameAV* panel)
{
    sender_->RemoveMonitor(&panel->Receiver().Receiver());
    panel->ClearAV();
}

void TfrmChatMulti::StartOwnStream(uint32_t address, uint16_t port)
{
    sender_->AudioSend().Sender().SetDevice(media_.MicrophoneName());
    sender_->Start(0, address, port, media_.CameraIndex(), cfg_.MediaValue);
    sender_->SetAudio(!frmControl->MicClosed());
}

void TfrmChatMulti::ExitRoom(const std::string& reason)
{
    if (OnExitRoom)
        OnExitRoom(this, RoomID(), Q(reason));
}

void TfrmChatMulti::Attention()
{
    if (OnAttention)
        OnAttention(this);
}

} // namespace vlk
