#include "room/ui/frmChatMulti.h"

#include "base/DebugLog.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "room/ui/SubMenu.h"
#include "room/ui/UserView.h"
#include "shell/TextHelpers.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/vlkChatCFG.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vlk {

namespace {

constexpr int kUsersWidth = 250;

} // namespace

TfrmChatMulti::TfrmChatMulti(const TvlkChatCFG& cfg, TUserManageSources sources, const TEmotion* emotion,
                             QWidget* parent)
    : QWidget(parent), cfg_(cfg)
{
    frameChat = new TFrameChat(cfg, emotion, sources.Levels, this);
    session_ = std::make_unique<TRoomSession>(cfg.AppPath, static_cast<uint32_t>(cfg.ClientID), *frameChat,
                                              static_cast<IRoomHallLink&>(*this), std::move(sources));
    FormCreate();
}

TfrmChatMulti::~TfrmChatMulti()
{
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

    pnlUsers = new QWidget(this);
    pnlUsers->setObjectName("pnlUsers");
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
    // One layout keeps the lists at the right, the other at the left.
    pnlBody->insertWidget(0, cfg_.RoomLayout ? static_cast<QWidget*>(frameChat) : pnlUsers);
    pnlBody->insertWidget(1, cfg_.RoomLayout ? static_cast<QWidget*>(pnlUsers) : frameChat);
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
