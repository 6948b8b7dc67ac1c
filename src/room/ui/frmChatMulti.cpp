/*
 * Runs one room's window: a header with the room's name and notice, a splitter holding the chat
 * side (a row of media panels over the chat) and the users side (mic controls, a search box and
 * three user lists in tabs). The window owns a TRoomSession that drives chat, users and mics, and
 * the session calls back into this window as its hall link and media view. Public panels are made
 * on entering the room and laid out in the media row; private panels float over the window, one
 * per user. Panel and control signals go to the session's TRoomMics, with PanelOf turning a panel
 * pointer back into its public index or private user key. One sender serves every panel, so the
 * destructor must take the panels off it before it stops and the session goes.
 */
#include "room/ui/frmChatMulti.h"

#include "base/DebugLog.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "gifts/Gift.h"
#include "gifts/ui/frmFeeMicGift.h"
#include "media/MediaStation.h"
#include "media/PanelRules.h"
#include "media/ui/FrameAV.h"
#include "media/ui/FrameControl.h"
#include "media/ui/frmShowCapture.h"
#include "media/ui/frmShowRecordAV.h"
#include "media/ui/vlkAVRecv.h"
#include "media/video/vlkAVSend.h"
#include "room/ui/SubMenu.h"
#include "room/ui/UserView.h"
#include "room/ui/frmPriMicMng.h"
#include "room/ui/frmReqVideo.h"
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

// Starting width of the lists side; ApplyLayout also uses it as the least width the chat side
// gets.
constexpr int kUsersWidth = 250;
// Fixed height of the mic control frame above the search box.
constexpr int kControlHeight = 65;
// Private panels open over the room window, each one this much further right and down.
constexpr int kPrivateLeft = 100;
constexpr int kPrivateTop = 6;
// The k-th private panel opens at (100 + 20k, 6 + 20k): k = 2 gives (140, 46), so stacked panels
// leave each earlier one's corner in view.
constexpr int kPrivateStep = 20;

} // namespace

// With no gift catalogue in the sources, the window makes its own from the application folder and
// owns it; gifts_ then points at whichever of the two exists.
TfrmChatMulti::TfrmChatMulti(const TvlkChatCFG& cfg, TUserManageSources sources, const TEmotion* emotion,
                             TMediaStation& media, QWidget* parent)
    : QWidget(parent), cfg_(cfg), media_(media),
      ownGifts_(sources.Gifts ? nullptr : std::make_unique<TGift>(cfg.AppPath)),
      gifts_(sources.Gifts ? sources.Gifts : ownGifts_.get()),
      sender_(std::make_unique<TvlkAVSend>(media.Microphone(), media.Camera()))
{
    // The chat frame comes before the session, which holds it by reference, and sources.Levels is
    // read here before the sources are moved into the session.
    frameChat = new TFrameChat(cfg, emotion, sources.Levels, this);
    session_ = std::make_unique<TRoomSession>(cfg.AppPath, static_cast<uint32_t>(cfg.ClientID), *frameChat,
                                              static_cast<IRoomHallLink&>(*this), std::move(sources));
    // FormCreate needs the session for its wiring and list attaching; the session is given this
    // window as its media view only once frmControl exists, which MicClosed, Muted and
    // RecordAllowed read.
    FormCreate();
    session_->AttachMediaView(*this);
}

TfrmChatMulti::~TfrmChatMulti()
{
    // Leaving clears the panels and stops the sender before the mic is left; then no panel may be
    // called by the sender once it goes, nor play on the program's media threads once it is cleared.
    session_->Leave();
    // The panels are children of this window, so Qt deletes them with it; here they are only taken
    // off the sender and cleared.
    for (const auto& [user, panel] : privatePanels_)
        ReleasePanel(panel);
    for (TFrameAV* panel : panels_)
        ReleasePanel(panel);
    // All panels are off the sender by now, so stopping it sends to no receiver.
    sender_->StopAll();
    // The lists go before the model whose entries their rows point at.
    for (TUserView* view : {uvUser, uvManager, uvMicOrder})
        session_->Users().DetachView(*view);
    // The session goes first, ahead of the members its callbacks reach.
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
    // Hidden at the standard panel height until CreatePanels finds public mics; LayoutPanels later
    // sets the height its panels actually take.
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
    // Each keystroke re-filters the lists through the user collection, which gets the text as
    // UTF-8.
    connect(bsEditSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_->Users().bsEditSearchChange(text.toStdString()); });
    pgcUser = new QTabWidget(pnlUsers);
    pgcUser->setObjectName("pgcUser");
    pgcUser->setDocumentMode(true);
    pgcUser->tabBar()->setExpanding(true);
    pgcUser->tabBar()->setUsesScrollButtons(false);
    // Tabs are added in this order, so index 0 is the full user list, which is shown first.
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
    // Both selection items only select the user, and both hold items call HoldMic, which gets the
    // user but not which of the two was chosen.
    mnuUser->MenuEvent = [this](QAction*, int32_t userId, SubMenuEnum item) {
        switch (item) {
        case smeSelectUse:
        case smeSelectGive: session_->Users().uvUserSelectUser(userId); break;
        case smeReqVideo: session_->Mics().ConnectPrivateMic(userId); break;
        case smeHoldUpMic:
        case smeHoldDownMic: session_->Mics().HoldMic(userId); break;
        case smeAddMicTime: session_->Mics().AddMicTime(userId); break;
        default: break;
        }
    };
    // The user's current row in the mic-order list is passed along, so the move starts from where
    // the user now shows.
    mnuUser->MicOrderMenuEvent = [this](QAction*, int32_t userId, TMoveDirec direction) {
        session_->Mics().MoveInMicQueue(userId, session_->Users().RowOf(*uvMicOrder, userId), direction);
    };
    WireFrameControl();
    // The mic is opened before the session first asks MicClosed, so it starts open when the
    // setting says so.
    if (cfg_.MicOpenAtStart)
        frmControl->SetMicClosed(false);
    // Runs after every panel of the splitter exists, since it places both sides.
    ApplyLayout();
    // The panels float over their row: they follow it wherever the layout moves it.
    for (QWidget* moving : {static_cast<QWidget*>(pnlBody), pnlChatSide, pnlMedia})
        moving->installEventFilter(this);
}

void TfrmChatMulti::WireFrameChat()
{
    // Every chat action goes to the session's chat part; the frame keeps no room state of its own
    // for them.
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
        // A link to this same room does nothing, as does any link when no handler is set.
        if (roomId != RoomID() && OnGoToRoom)
            OnGoToRoom(roomId);
    };
    frameChat->OnFrameReqVideo = [this](int32_t user) { session_->Mics().ConnectPrivateMic(user); };
    // Only a user present in the room yields an entering record; any other number gives nothing.
    frameChat->OnGetUser = [this](int32_t number) -> std::optional<TEnteringUser> {
        const TRoomUser* user = session_->Users().PresentUser(number);
        return user ? std::optional(user->Entering()) : std::nullopt;
    };
}

// Builds one user list as a tab of pgcUser, wires its callbacks to the session and attaches it to
// the user collection under the given kind.
TUserView* TfrmChatMulti::MakeUserView(const char* name, TUserListKind kind)
{
    auto* view = new TUserView(pgcUser);
    view->setObjectName(name);
    view->SetRowHeight(34);
    const QString pictures = Q(cfg_.AppPath) + "Picture/User/";
    view->SetPathRes(pictures);
    // The head strip is cut into 32-pixel pictures and the mic strip into 16-pixel ones.
    view->SetHeadImages(CutStrip(pictures + "UserHead_32.bmp", 32, false));
    view->SetMicImages(CutStrip(pictures + "MicType.bmp", 16, true));
    // The tab opens with the caption for zero users; its index is captured so each count change
    // retitles this tab alone.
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
    // Attached last, so whatever the collection reports on attaching already finds the callbacks
    // set.
    session_->Users().AttachView(*view, kind);
    return view;
}

// Maps a list kind to its view; nullptr only for a value outside the three kinds.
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
    // With a splitter 800 wide the other side gets 550; with 300 it still gets 250, not 50,
    // because of the max.
    const int rest = std::max(pnlBody->width() - kUsersWidth, kUsersWidth);
    pnlBody->setSizes(cfg_.RoomLayout ? QList<int>{rest, kUsersWidth} : QList<int>{kUsersWidth, rest});
    // Only the chat side takes up extra width when the window grows; the lists keep theirs.
    pnlBody->setStretchFactor(cfg_.RoomLayout ? 0 : 1, 1);
    pnlBody->setStretchFactor(cfg_.RoomLayout ? 1 : 0, 0);
}

void TfrmChatMulti::EnterRoom(const std::string& localUserInfo, const std::string& roomInfo)
{
    // A record shorter than its layout (a damaged answer) is read as if zero-padded.
    TLocalUserInfo user;
    // A longer record is cut to the layout's size; either way it is read from offset 0.
    user.setRaw(0, std::string_view(localUserInfo).substr(0, user.size()));
    TRoomInfo room;
    room.setRaw(0, std::string_view(roomInfo).substr(0, room.size()));
    // The title reads "(room number)nickname".
    setWindowTitle(QStringLiteral("(%1)%2").arg(room.RoomNumber()).arg(Q(user.Nickname())));
    lblRoomName->setText(QStringLiteral("%1（%2）").arg(Q(room.RoomName())).arg(room.RoomNumber()));
    // Tags are stripped from the notice, which the label then shows as plain text.
    lblRoomNotice->setText(Q(StripTags(room.Notice())));
    frameChat->SetUserID(user.UserNumber());
    frameChat->SetUserLevel(user.Level());
    frameChat->SetRoomID(room.RoomNumber());
    // The rights are read only after the session has entered with this user and room, since they
    // depend on both.
    session_->EnterRoom(user, room);
    const TRoomRights rights = session_->GetRights();
    frmControl->SetMicMenuMask(rights.MicMenuMask());
    frmControl->SetRoomConfigEnabled(rights.CanChangeSettings());
    // Panels come last, from the room's public mic count and flags.
    CreatePanels(room);
}

TFrameAV* TfrmChatMulti::MakePanel(const QString& name)
{
    // Parented to the window, not to pnlMedia, so a panel floats over the layout and can be moved
    // by the member.
    auto* panel = new TFrameAV(cfg_, *gifts_, media_.Playout(), media_.VideoThread(), this);
    panel->setObjectName(name);
    panel->OnGetUserRolePic = [this](TFrameAV*, uint32_t userId) {
        return Q(session_->Users().GetUserRolePic(static_cast<int32_t>(userId)));
    };
    WirePanel(panel);
    return panel;
}

void TfrmChatMulti::WirePanel(TFrameAV* panel)
{
    TRoomMics& mics = session_->Mics();
    // Connects a panel signal that carries only the sending panel to a TRoomMics handler, turning
    // the panel into its key through PanelOf when the signal fires, so a panel's current index or
    // user is used.
    const auto on = [this, panel, &mics](auto signal, void (TRoomMics::*handler)(const TMediaPanel&)) {
        connect(panel, signal, this, [this, &mics, handler](TFrameAV* from) { (mics.*handler)(PanelOf(from)); });
    };
    on(&TFrameAV::OnTurnOffAudio, &TRoomMics::OnTurnOffAudio);
    on(&TFrameAV::OnTurnOnAudio, &TRoomMics::OnTurnOnAudio);
    on(&TFrameAV::OnTurnOffAV, &TRoomMics::OnTurnOffAV);
    on(&TFrameAV::OnTurnOnAV, &TRoomMics::OnTurnOnAV);
    on(&TFrameAV::OnStartRecordRequest, &TRoomMics::OnStartRecordRequest);
    // For signals that also carry a user number: the number is dropped and the panel's own
    // identity used instead.
    const auto forUser = [this, panel](auto signal, auto handler) {
        connect(panel, signal, this, [handler](TFrameAV* from, uint32_t) { handler(from); });
    };
    forUser(&TFrameAV::OnClosePanel, [this, &mics](TFrameAV* from) { mics.OnClosePanel(PanelOf(from)); });
    forUser(&TFrameAV::OnChatWith, [this, &mics](TFrameAV* from) { mics.OnChatWith(PanelOf(from)); });
    forUser(&TFrameAV::OnGiveMenu, [this, &mics](TFrameAV* from) { mics.OnGiveMenu(PanelOf(from)); });
    forUser(&TFrameAV::OnUserInfo, [this, &mics](TFrameAV* from) { mics.OnUserInfo(PanelOf(from)); });
    // Holding the mic and adding time go by the panel's broadcaster, not by its key.
    forUser(&TFrameAV::OnHoldMic,
            [&mics](TFrameAV* from) { mics.HoldMic(static_cast<int32_t>(from->BroadcasterId())); });
    forUser(&TFrameAV::OnAddMicTime,
            [&mics](TFrameAV* from) { mics.AddMicTime(static_cast<int32_t>(from->BroadcasterId())); });
    connect(panel, &TFrameAV::OnCapture, this,
            [this](TFrameAV*, const QString& fileName) { TfrmShowCapture::Show(fileName, this); });
    connect(panel, &TFrameAV::OnRecordStopped, this,
            [this](TFrameAV*, const QString& fileName, uint32_t userId, const QString& nickName) {
                RecordStopped(fileName, userId, nickName);
            });
}

void TfrmChatMulti::RecordStopped(const QString& fileName, uint32_t userId, const QString& nickName)
{
    // The present user's nickname wins; the one the panel sent is used once the user has left the
    // room.
    const TRoomUser* user = session_->Users().PresentUser(static_cast<int32_t>(userId));
    TfrmShowRecordAV::Show(fileName, user ? Q(user->Nickname()) : nickName, static_cast<int32_t>(userId), this);
}

void TfrmChatMulti::WireFrameControl()
{
    TRoomMics& mics = session_->Mics();
    // The signals' arguments are dropped; TRoomMics only hears that the event happened.
    connect(frmControl, &TFrameControl::OnMicKind, this, [&mics](int kind) { mics.OnMicKind(kind); });
    connect(frmControl, &TFrameControl::OnMicSwitch, this, [&mics](bool) { mics.OnMicSwitch(); });
    connect(frmControl, &TFrameControl::OnMuteSwitch, this, [&mics](bool) { mics.OnMuteSwitch(); });
    connect(frmControl, &TFrameControl::OnMyPrivateMic, this, [&mics](QAction*) { mics.OnMyPrivateMic(); });
}

// A public key is a panel index and a private key a user number; nullptr when no such panel is
// open.
TFrameAV* TfrmChatMulti::Panel(const TMediaPanel& panel) const
{
    return panel.Kind == TMediaPanel::TKind::Public ? PublicPanel(panel.Key) : PrivatePanel(panel.Key);
}

TMediaPanel TfrmChatMulti::PanelOf(const TFrameAV* panel) const
{
    // A linear search: the third public panel gives Public(2).
    const auto at = std::find(panels_.begin(), panels_.end(), panel);
    if (at != panels_.end())
        return TMediaPanel::Public(static_cast<int>(at - panels_.begin()));
    for (const auto& [user, open] : privatePanels_)
        if (open == panel)
            return TMediaPanel::Private(user);
    // A panel being freed: its user's private panel, which the rules know is gone.
    return TMediaPanel::Private(static_cast<int32_t>(panel->BroadcasterId()));
}

void TfrmChatMulti::CreatePanels(const TRoomInfo& room)
{
    // A damaged record asks for no more panels than the mic flags describe.
    const int count = std::clamp<int>(room.PublicMicCount(), 0, kMaxPublicPanels);
    for (int i = 0; i < count; ++i) {
        TFrameAV* panel = MakePanel(QStringLiteral("AVRecv%1").arg(i));
        // Mode 0 for a mic the room marks open, mode 1 otherwise.
        panel->SetPanelMode(room.MicOpen(static_cast<size_t>(i)) ? 0 : 1);
        panel->show();
        panels_.push_back(panel);
    }
    // The row shows only when it holds a panel.
    pnlMedia->setVisible(count > 0);
    LayoutPanels();
}

void TfrmChatMulti::LayoutPanels()
{
    if (panels_.empty())
        return;
    // The row's rectangle in window coordinates, because the panels are children of the window,
    // not of the row.
    const QRect row(pnlMedia->mapTo(this, QPoint(0, 0)), pnlMedia->size());
    const int count = static_cast<int>(panels_.size());
    const TPanelSize size = RowPanelSize(count, row.width());
    // As high as its panels, so that shrunk ones leave no gap over the chat.
    pnlMedia->setFixedHeight(size.height);
    for (int i = 0; i < count; ++i) {
        // Panel i starts i panel widths and gaps right of the row's left edge; were the width 200
        // and the gap 4, panel 2 would start 408 to the right.
        const QRect home(row.left() + i * (size.width + kPanelGap), row.top(), size.width, size.height);
        // A panel the member moved stays where it is until the row itself moves.
        if (panels_[static_cast<size_t>(i)]->HomeRect() != home)
            panels_[static_cast<size_t>(i)]->SetBounds(home);
    }
}

bool TfrmChatMulti::eventFilter(QObject* watched, QEvent* event)
{
    // Any move, resize or show of the splitter, the chat side or the row re-places the panels;
    // every event still goes on to the base filter.
    if ((watched == pnlBody || watched == pnlChatSide || watched == pnlMedia) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        LayoutPanels();
    return QWidget::eventFilter(watched, event);
}

TFrameAV* TfrmChatMulti::PublicPanel(int index) const
{
    // An index outside the public panels gives nullptr.
    return index >= 0 && index < PanelCount() ? panels_[static_cast<size_t>(index)] : nullptr;
}

void TfrmChatMulti::CreatePrivatePanel(int32_t userNumber, int k)
{
    // One private panel per user: a second call for the same user keeps the open panel where it
    // is.
    if (PrivatePanel(userNumber))
        return;
    TFrameAV* panel = MakePanel(QStringLiteral("AVRecvPri_%1").arg(userNumber));
    panel->SetPanelMode(TFrameAV::kPrivateMicMode);
    panel->SetBounds(
        QRect(kPrivateLeft + kPrivateStep * k, kPrivateTop + kPrivateStep * k, kPanelSize.width, kPanelSize.height));
    panel->show();
    panel->raise();
    // Keyed by user number, which is the private key Panel and PanelOf use.
    privatePanels_[userNumber] = panel;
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
    // Erased before release, so PanelOf no longer finds it in the map and falls back to its
    // broadcaster.
    privatePanels_.erase(it);
    ReleasePanel(panel);
    // Later: the panel may be freed from one of its own events (its close button).
    panel->deleteLater();
}

void TfrmChatMulti::ReleasePanel(TFrameAV* panel)
{
    // The receiver is taken off the sender before the panel is cleared.
    sender_->RemoveMonitor(&panel->Receiver().Receiver());
    panel->ClearAV();
}

void TfrmChatMulti::StartOwnStream(uint32_t address, uint16_t port)
{
    // The device is set before starting, and audio then follows whether the control frame has the
    // mic closed.
    sender_->AudioSend().Sender().SetDevice(media_.MicrophoneName());
    sender_->Start(0, address, port, media_.CameraIndex(), cfg_.MediaValue);
    sender_->SetAudio(!frmControl->MicClosed());
}

// 0 when no panel is open under the key.
int32_t TfrmChatMulti::BroadcasterId(const TMediaPanel& panel) const
{
    TFrameAV* shown = Panel(panel);
    return shown ? static_cast<int32_t>(shown->BroadcasterId()) : 0;
}

bool TfrmChatMulti::ReceiverActive(const TMediaPanel& panel) const
{
    TFrameAV* shown = Panel(panel);
    return shown && shown->Receiver().Active();
}

// Does nothing when no panel is open under the key; the nickname is empty for a user no longer
// present.
void TfrmChatMulti::StartAV(const TMediaPanel& panel, int32_t user, bool own, uint32_t address, uint16_t port)
{
    TFrameAV* shown = Panel(panel);
    if (!shown)
        return;
    const TRoomUser* present = session_->Users().PresentUser(user);
    const std::string nick = present ? present->Nickname() : std::string();
    shown->StartAV(static_cast<uint32_t>(user), Q(nick), own, address, port, cfg_.MediaValue);
}

// This and the panel setters below forward to the panel under the key and do nothing when none is
// open.
void TfrmChatMulti::ClearAV(const TMediaPanel& panel)
{
    if (TFrameAV* shown = Panel(panel))
        shown->ClearAV();
}

void TfrmChatMulti::SetPanelMode(const TMediaPanel& panel, int mode)
{
    if (TFrameAV* shown = Panel(panel))
        shown->SetPanelMode(mode);
}

void TfrmChatMulti::SetAudioOn(const TMediaPanel& panel, bool on)
{
    if (TFrameAV* shown = Panel(panel))
        shown->SetAudioOn(on);
}

void TfrmChatMulti::SetAVOn(const TMediaPanel& panel, bool on)
{
    if (TFrameAV* shown = Panel(panel))
        shown->SetAVOn(on);
}

void TfrmChatMulti::SetMicTime(const TMediaPanel& panel, int32_t msLeft)
{
    if (TFrameAV* shown = Panel(panel))
        shown->SetMicTime(msLeft);
}

bool TfrmChatMulti::StartRecording(const TMediaPanel& panel)
{
    // False when no panel is open, else whatever the panel's recording start returns.
    TFrameAV* shown = Panel(panel);
    return shown && shown->StartRecording();
}

// The sender calls below forward straight to the shared sender.
void TfrmChatMulti::SenderStop()
{
    sender_->Stop();
}

void TfrmChatMulti::SenderStopAll()
{
    sender_->StopAll();
}

bool TfrmChatMulti::SenderRunning() const
{
    return sender_->Active();
}

void TfrmChatMulti::SenderSetAudio(bool on)
{
    sender_->SetAudio(on);
}

void TfrmChatMulti::SenderVideoEnabled(bool on)
{
    sender_->SetVideoEnabled(on);
}

// Makes the panel's receiver a monitor of the sender; no panel, no change.
void TfrmChatMulti::AddMonitor(const TMediaPanel& panel)
{
    if (TFrameAV* shown = Panel(panel))
        sender_->AddMonitor(&shown->Receiver().Receiver());
}

void TfrmChatMulti::RemoveMonitor(const TMediaPanel& panel)
{
    if (TFrameAV* shown = Panel(panel))
        sender_->RemoveMonitor(&shown->Receiver().Receiver());
}

// These mic state questions are answered by the control frame.
bool TfrmChatMulti::MicClosed() const
{
    return frmControl->MicClosed();
}

bool TfrmChatMulti::Muted() const
{
    return frmControl->Muted();
}

bool TfrmChatMulti::RecordAllowed() const
{
    return frmControl->RecordAllowed();
}

void TfrmChatMulti::SetMicMenuMask(uint8_t mask)
{
    frmControl->SetMicMenuMask(mask);
}

std::optional<TPaidMicCondition> TfrmChatMulti::AskPaidMicCondition()
{
    // Modal; a cancelled dialog gives no condition.
    TfrmFeeMicGift dialog(*gifts_, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TPaidMicCondition{dialog.GiftNumber(), dialog.Count()};
}

void TfrmChatMulti::Confirm(const std::string& caption, const std::string& text, std::function<void()> yes)
{
    // The callback runs only on a yes answer; a no is dropped.
    AskYesNo(this, QMessageBox::Question, Q(caption), Q(text), [yes = std::move(yes)](bool answer) {
        if (answer)
            yes();
    });
}

void TfrmChatMulti::AskConnection(int32_t requester, const std::string& nickname, std::function<void(bool)> answer)
{
    // The dialog's requester and nickname arguments are dropped; only the accept answer reaches
    // the caller.
    TfrmReqVideo::Show(
        requester, Q(nickname),
        [answer = std::move(answer)](int32_t, const QString&, bool accepted) { answer(accepted); }, this);
}

void TfrmChatMulti::ShowViewers(const std::vector<TMicViewer>& viewers, std::function<void(int32_t)> ban)
{
    // Not modal; the window parents it, and deleting a viewer there calls the given ban callback.
    auto* dialog = new TfrmPriMicMng(this);
    for (const TMicViewer& viewer : viewers)
        dialog->AddViewer(viewer.Number, Q(viewer.Nickname));
    dialog->OnDelete = std::move(ban);
    dialog->show();
}

void TfrmChatMulti::SetGiftReceiver(int32_t number, const std::string&)
{
    // The gift receiver is the user selected in the lists.
    session_->Users().uvUserSelectUser(number);
}

void TfrmChatMulti::ExitRoom(const std::string& reason)
{
    // Tells the owner this room is leaving, with its number and the reason; nothing happens when
    // no handler is set.
    if (OnExitRoom)
        OnExitRoom(this, RoomID(), Q(reason));
}

void TfrmChatMulti::Attention()
{
    // Nothing happens when no handler is set.
    if (OnAttention)
        OnAttention(this);
}

} // namespace vlk
