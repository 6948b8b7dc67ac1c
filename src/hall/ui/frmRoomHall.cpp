/*
 * Builds the frameless main window: a caption strip (logo, tab bar, six buttons, nickname) over a
 * content area where the hall web page and every room window are stacked at full size. The
 * THallSession created at the end of FormCreate drives the window through the private IHallView
 * methods, while hall links on the page go through FollowLink back into the session. The hall page
 * is added as tab 0 on the first show, and the room lookups search only from index 1. Load results
 * pass through DocumentComplete and PageLoading, which swap the status label for an error panel
 * with a timed retry. Closing goes through closeEvent, which closes the active room first unless
 * Restart or CloseHall has set closing_.
 */
#include "hall/ui/frmRoomHall.h"

#include "base/DebugLog.h"
#include "hall/HallLinks.h"
#include "hall/ui/HallWebPage.h"
#include "hall/ui/TabsBar.h"
#include "hall/ui/frmLogout.h"
#include "room/ui/frmChatMulti.h"
#include "shell/ui/GlobalDM.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/ui/frmShowMessage.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <QWindow>

namespace vlk {

namespace {

// Caption of the first tab, the one showEvent creates for the hall page.
constexpr char kHallTab[] = "聊天大厅";
// Indexes into the picture list BuildCaption gives the tab bar, in the order it adds Hall.png and
// Room.png.
constexpr int kHallImage = 0;
constexpr int kRoomImage = 1;
// Gap between the rightmost caption button and the strip's right edge; ChangeSkinData starts its
// right-to-left placement from it.
constexpr int kButtonRightGap = 5;

} // namespace

// Of the identity only the user id and password digest are kept, in user_. Both launchers are
// assigned before FormCreate, because FormCreate ends by starting the session, which can reach
// Restart or a game link through them.
TfrmRoomHall::TfrmRoomHall(TvlkChatCFG& cfg, TGlobalDM& dm, const TSessionIdentity& identity, TMediaStation& media,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), cfg_(cfg), dm_(dm), media_(media), typeCfg_(cfg.AppPath)
{
    user_.SetUserID(identity.UserID);
    user_.SetPasswordDigest(identity.PasswordDigest);
    // No arguments are passed, so LoginFromArguments in the new copy finds nothing and it opens
    // the log-in dialog.
    StartProgramAgain = [] { QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    StartGameCenter = [this] {
        // A missing program fails silently, as the shell would.
        QProcess::startDetached(Q(cfg_.AppPath) + "GameCenter", {});
    };
    FormCreate();
}

TfrmRoomHall::~TfrmRoomHall()
{
    // Room windows go before the session they would talk through.
    tbsbr1->CloseAll();
    session_.reset();
}

// The order matters: lblNick and the caption buttons exist only after BuildCaption, ChangeSkinData
// and LayoutContent need every widget below, and the session comes last so that any IHallView call
// it makes finds the whole window built.
void TfrmRoomHall::FormCreate()
{
    setObjectName("frmRoomHall");
    setAttribute(Qt::WA_StyledBackground);
    resize(1024, 738);
    BuildCaption();
    lblNick->setText("昵称：");
    FillSkinMenu();

    content_ = new QWidget(this);
    content_->setObjectName("pnlContent");
    bsSkinPanel1 = new QWidget(content_);
    bsSkinPanel1->setObjectName("bsSkinPanel1");
    wbHall = new QWebEngineView(bsSkinPanel1);
    wbHall->setObjectName("wbHall");
    // The page is parented to the view, so it is deleted with it; OnNavigate's result tells the
    // page whether the address was a hall link.
    page_ = new THallWebPage(wbHall);
    page_->OnNavigate = [this](const QString& address) { return FollowLink(address); };
    wbHall->setPage(page_);
    bsSkinPanel1->setFocusProxy(wbHall);
    // loadFinished handles the blank start page and a successful load, while loadingChanged
    // carries the error status and code that PageLoading needs.
    connect(wbHall, &QWebEngineView::loadFinished, this, &TfrmRoomHall::DocumentComplete);
    connect(page_, &QWebEnginePage::loadingChanged, this, &TfrmRoomHall::PageLoading);

    pnlPageError = new QWidget(bsSkinPanel1);
    pnlPageError->setObjectName("pnlPageError");
    pnlPageError->setAutoFillBackground(true);
    auto* lblPageError = new QLabel("大厅页面加载失败，稍后将自动重试。", pnlPageError);
    lblPageError->setObjectName("lblPageError");
    auto* btnPageRetry = new QPushButton("重试", pnlPageError);
    btnPageRetry->setObjectName("btnPageRetry");
    btnPageRetry->setCursor(Qt::PointingHandCursor);
    auto* errorLayout = new QVBoxLayout(pnlPageError);
    errorLayout->setSpacing(12);
    errorLayout->addStretch();
    errorLayout->addWidget(lblPageError, 0, Qt::AlignHCenter);
    errorLayout->addWidget(btnPageRetry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    pnlPageError->hide();
    // Started only by PageLoading on a failure and stopped when a load succeeds; the button calls
    // the same RetryPage without waiting.
    tmrPageRetry = new QTimer(this);
    tmrPageRetry->setInterval(kPageRetryMs);
    connect(tmrPageRetry, &QTimer::timeout, this, &TfrmRoomHall::RetryPage);
    connect(btnPageRetry, &QPushButton::clicked, this, &TfrmRoomHall::RetryPage);

    // A child of the window rather than of content_, so it floats over whichever page is shown;
    // LayoutContent centres it over the content area.
    PnlLogin = new QLabel("准备初始化大厅", this);
    PnlLogin->setObjectName("PnlLogin");
    PnlLogin->setAlignment(Qt::AlignCenter);
    PnlLogin->setFrameShape(QFrame::Box);
    PnlLogin->resize(185, 41);

    closing_ = false;
    setWindowTitle(Q(cfg_.SiteName));
    setWindowIconText(Q(cfg_.SiteName));

    const QColor window = palette().color(QPalette::Window);
    page_->setBackgroundColor(window);
    // The first load is a blank page; DocumentComplete recognises its finish and reissues the hall
    // page if one was already asked for.
    wbHall->setUrl(QUrl("about:blank"));

    ChangeSkinData();
    LayoutContent();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // IHallView is a private base, so the cast is only possible here inside the class; the session
    // holds the window only through that interface.
    session_ = std::make_unique<THallSession>(cfg_, user_, static_cast<IHallView&>(*this));
    session_->Start();
}

void TfrmRoomHall::BuildCaption()
{
    pnlCaption = new QWidget(this);
    pnlCaption->setObjectName("pnlCaption");
    pnlCaption->setAttribute(Qt::WA_StyledBackground);
    pnlCaption->installEventFilter(this);

    const QString pictures = Q(cfg_.AppPath) + "Picture/";
    imgLogo = new QLabel(pnlCaption);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setGeometry(0, 0, 215, kCaptionHeight);
    // A missing picture just leaves the label empty; the same holds for the caption background
    // and, through AddPngToList, the tab images.
    if (QFile::exists(pictures + "Logo.png"))
        imgLogo->setPixmap(QPixmap(pictures + "Logo.png"));
    imgLogo->installEventFilter(this);

    imgCaptionbg = new QLabel(pnlCaption);
    imgCaptionbg->setObjectName("imgCaptionbg");
    imgCaptionbg->resize(500, kCaptionHeight);
    if (QFile::exists(pictures + "Hall/CaptionBG.png")) {
        const QPixmap picture(pictures + "Hall/CaptionBG.png");
        imgCaptionbg->setPixmap(picture);
        imgCaptionbg->resize(picture.size());
    }
    // A first position only: ChangeSkinData moves it to end where btnSkin starts.
    imgCaptionbg->move(width() - imgCaptionbg->width() - 150, 0);
    imgCaptionbg->installEventFilter(this);

    tbsbr1 = new TTabsBar(pnlCaption);
    tbsbr1->setObjectName("tbsbr1");
    tbsbr1->setGeometry(215, 22, 640, 24);
    tbsbr1->SetTabPosition(TTabPosition::tpBottom);
    tbsbr1->SetTabWidth(100);
    tbsbr1->SetInterval(3);
    tbsbr1->SetBGTransparent(true);
    QList<QPixmap> images;
    AddPngToList(images, pictures + "Hall/Hall.png");
    AddPngToList(images, pictures + "Hall/Room.png");
    tbsbr1->SetImages(images);
    tbsbr1->installEventFilter(this);

    // Each entry binds a member pointer by reference, so the loop below assigns the members
    // themselves; the order here sets nothing on screen, ChangeSkinData's list does.
    const struct {
        QPushButton*& button;
        const char* name;
        const char* hint;
    } buttons[] = {
        {btnClose, "btnClose", "关闭"},         {btnMax, "btnMax", "最大化"},     {btnMin, "btnMin", "最小化"},
        {btnCollect, "btnCollect", "收藏房间"}, {btnSkin, "btnSkin", "更换皮肤"}, {btnLayout, "btnLayout", "切换布局"},
    };
    for (const auto& b : buttons) {
        b.button = new QPushButton(pnlCaption);
        b.button->setObjectName(b.name);
        b.button->setToolTip(b.hint);
        b.button->setFocusPolicy(Qt::NoFocus);
        b.button->setCursor(Qt::PointingHandCursor);
        // All buttons share one size, which lets ChangeSkinData step left by kButtonWidth.
        b.button->resize(kButtonWidth, kButtonHeight);
    }
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnMax, &QPushButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(btnMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(btnSkin, &QPushButton::clicked, this, [this] { pmnSkin->popup(QCursor::pos()); });
    connect(btnLayout, &QPushButton::clicked, this, &TfrmRoomHall::LayoutClick);
    connect(btnCollect, &QPushButton::clicked, this, &TfrmRoomHall::CollectClick);

    lblNick = new QLabel(pnlCaption);
    lblNick->setObjectName("lblNick");
    lblNick->setTextFormat(Qt::PlainText); // the nickname is the member's own text
    lblNick->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// One checkable action per name from dm_.SkinList(), with its index stored as data and captured by
// the handler; the action group keeps one checked, and the current SkinIndex starts checked. An
// empty list gives an empty menu.
void TfrmRoomHall::FillSkinMenu()
{
    pmnSkin = new QMenu(this);
    pmnSkin->setObjectName("pmnSkin");
    auto* group = new QActionGroup(pmnSkin);
    const QStringList skins = dm_.SkinList();
    for (int i = 0; i < skins.size(); ++i) {
        QAction* item = pmnSkin->addAction(skins.at(i).trimmed());
        item->setCheckable(true);
        item->setData(i);
        item->setChecked(i == dm_.SkinIndex());
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] {
            dm_.SetSkinIndex(i);
            ChangeSkinData();
        });
    }
}

// Places the six buttons from the right edge leftwards. With a width of 1024, right starts at
// 1019: btnClose goes to x 944, btnMax 869, btnMin 794, btnCollect 719, btnSkin 644 and btnLayout
// 569. The background then ends at 644, and lblNick starts at 569, y 27, 445 wide and 17 high.
// Because this depends on the width, resizeEvent calls it too.
void TfrmRoomHall::ChangeSkinData()
{
    // The skin's pictures carry the buttons' texts; the hints still name them.
    QPushButton* const fromRight[] = {btnClose, btnMax, btnMin, btnCollect, btnSkin, btnLayout};
    int right = pnlCaption->width() - kButtonRightGap;
    for (QPushButton* button : fromRight) {
        button->setText({});
        button->move(right - kButtonWidth, 0);
        right -= kButtonWidth;
    }
    imgCaptionbg->move(btnSkin->x() - imgCaptionbg->width(), 0);
    lblNick->setGeometry(btnLayout->x(), kButtonHeight + 2, pnlCaption->width() - btnLayout->x() - 10,
                         kCaptionHeight - kButtonHeight - 4);
    page_->setBackgroundColor(palette().color(QPalette::Window));
}

// Every direct child of content_ (the hall panel and each room window) gets the full content
// rectangle, so they lie stacked. The view and the error panel are sized after that, from the hall
// panel's new rectangle. At 1024 by 738, PnlLogin lands at (419, 371).
void TfrmRoomHall::LayoutContent()
{
    pnlCaption->setGeometry(0, 0, width(), kCaptionHeight);
    content_->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
    for (QWidget* page : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        page->setGeometry(content_->rect());
    wbHall->setGeometry(bsSkinPanel1->rect());
    pnlPageError->setGeometry(bsSkinPanel1->rect());
    PnlLogin->move((width() - PnlLogin->width()) / 2, kCaptionHeight + (content_->height() - PnlLogin->height()) / 2);
}

void TfrmRoomHall::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutContent();
    ChangeSkinData();
}

// std::exchange returns the earlier value, so only the first show adds the hall tab; a restore
// after minimising returns early. PnlLogin is raised again so the status stays above the hall
// panel.
void TfrmRoomHall::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(shown_, true))
        return;
    tbsbr1->AddTab(kHallTab, bsSkinPanel1)->SetImageIndex(kHallImage);
    PnlLogin->raise();
}

// Only moves with the left button held, over one of the four caption widgets, start a drag, and
// startSystemMove hands it to the window system. The handle is checked because a window not yet
// shown has none. Every event is then passed on unchanged.
bool TfrmRoomHall::eventFilter(QObject* watched, QEvent* event)
{
    // The strip stands in for the missing title bar: dragging it moves the window.
    if (event->type() == QEvent::MouseMove &&
        (watched == pnlCaption || watched == imgLogo || watched == imgCaptionbg || watched == tbsbr1) &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && windowHandle())
        windowHandle()->startSystemMove();
    return QWidget::eventFilter(watched, event);
}

// Addresses that ParseHallLink rejects return false and are left to the page. session_ exists from
// FormCreate until the destructor.
bool TfrmRoomHall::FollowLink(const QString& address)
{
    const auto link = ParseHallLink(address.toStdString());
    if (!link)
        return false;
    DebugLog().info("hall link {}", address.toStdString());
    FollowHallLink(*link, *session_, user_.UserID(), StartGameCenter);
    return true;
}

void TfrmRoomHall::DocumentComplete(bool ok)
{
    if (wbHall->url().toString() == "about:blank") {
        // On a busy machine the blank page of the start may finish after the log-in asked for the
        // hall page, and the browser then drops that request: ask again.
        if (!hallPage_.isEmpty())
            wbHall->setUrl(hallPage_);
        return;
    }
    // A failed load is handled by PageLoading, which has the error details.
    if (!ok)
        return;
    page_->runJavaScript("if (document.body) document.body.style.borderStyle = 'none';");
    DebugLog().info("hall page loaded: {}", wbHall->url().toString().toStdString());
    // Reached only for a real page that loaded, so the status label can go.
    HideStatus();
}

void TfrmRoomHall::SetPageRetryInterval(int ms)
{
    tmrPageRetry->setInterval(ms);
}

// A failed page would leave the browser's own error page under the status panel; the member sees
// a short error with a retry button instead, and the page is tried again until it loads.
void TfrmRoomHall::PageLoading(const QWebEngineLoadingInfo& info)
{
    // Until NavigateHall names the hall page only the blank start page loads, and its results are
    // ignored.
    if (hallPage_.isEmpty())
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage()) {
        tmrPageRetry->stop();
        pnlPageError->hide();
        return;
    }
    // Start and stop notices change nothing; only a failure goes on.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    DebugLog().warn("hall page {} failed: {} ({})", info.url().toString().toStdString(),
                    info.errorString().toStdString(), info.errorCode());
    // The status label sits above the content, so it is hidden for the error panel to be seen.
    HideStatus();
    pnlPageError->show();
    pnlPageError->raise();
    // A running timer is left alone, so repeated failures do not push the next try later; it
    // repeats every kPageRetryMs until a load succeeds.
    if (!tmrPageRetry->isActive())
        tmrPageRetry->start();
}

void TfrmRoomHall::RetryPage()
{
    DebugLog().info("trying the hall page again");
    wbHall->setUrl(hallPage_);
}

// The setting always flips, but open rooms apply it at once only while a room tab is active.
void TfrmRoomHall::LayoutClick()
{
    cfg_.SetRoomLayout(!cfg_.RoomLayout);
    if (tbsbr1->ActiveTabIndex() > 0)
        for (TfrmChatMulti* room : RoomWindows())
            room->ApplyLayout();
}

// Does nothing on the hall tab or on a tab whose page is not a room window.
void TfrmRoomHall::CollectClick()
{
    if (tbsbr1->ActiveTabIndex() > 0)
        if (auto* room = qobject_cast<TfrmChatMulti*>(tbsbr1->Tabs(tbsbr1->ActiveTabIndex())->Control()))
            room->AddToFavourites();
}

// Index 0 is the hall; tabs whose control is not a room window are skipped.
std::vector<TfrmChatMulti*> TfrmRoomHall::RoomWindows() const
{
    std::vector<TfrmChatMulti*> rooms;
    for (int i = 1; i < tbsbr1->TabCount(); ++i)
        if (auto* room = qobject_cast<TfrmChatMulti*>(tbsbr1->Tabs(i)->Control()))
            rooms.push_back(room);
    return rooms;
}

void TfrmRoomHall::closeEvent(QCloseEvent* event)
{
    // A restart or a lost session closes the hall whatever tab is active; otherwise the close
    // button closes the active room first.
    if (!closing_ && tbsbr1->ActiveTabIndex() > 0) {
        tbsbr1->RemoveTabAt(tbsbr1->ActiveTabIndex());
        event->ignore();
        return;
    }
    if (!closing_) {
        // The log-out dialog is modal: Cancel keeps the window open, and ChangeNumber starts a new
        // copy before this one closes.
        TfrmLogout logout(cfg_, dm_);
        const TfrmLogout::Result result = logout.ShowModalOver(this);
        if (result == TfrmLogout::Result::Cancel) {
            event->ignore();
            return;
        }
        if (result == TfrmLogout::Result::ChangeNumber)
            StartProgramAgain();
    }
    // Rooms close before the session closes; main connects closed to quitting the application,
    // queued.
    tbsbr1->CloseAll();
    event->accept();
    session_->Close();
    emit closed();
}

TfrmChatMulti* TfrmRoomHall::RoomWindow(int32_t roomId) const
{
    const int index = RoomTabIndex(roomId);
    return index < 0 ? nullptr : qobject_cast<TfrmChatMulti*>(tbsbr1->Tabs(index)->Control());
}

// A linear search from index 1 that returns the first tab whose room has this id, or -1.
int TfrmRoomHall::RoomTabIndex(int32_t roomId) const
{
    for (int i = 1; i < tbsbr1->TabCount(); ++i)
        if (auto* room = qobject_cast<TfrmChatMulti*>(tbsbr1->Tabs(i)->Control()); room && room->RoomID() == roomId)
            return i;
    return -1;
}

void TfrmRoomHall::Attention(QWidget* room)
{
    // The task-bar alert is raised only when none of the application's windows is active; the tab
    // is marked either way.
    if (!QApplication::activeWindow())
        QApplication::alert(this);
    tbsbr1->MarkTab(room);
}

void TfrmRoomHall::ExitRoom(QWidget* room, int32_t roomId, const QString& reason)
{
    tbsbr1->RemoveTab(room);
    ShowNotice("退出房间", QStringLiteral("退出%1房间：%2").arg(roomId).arg(reason).toStdString(), {});
}

void TfrmRoomHall::CloseRoomTabs()
{
    // Always removes index 1, since the tabs after it shift down; the hall tab at 0 stays.
    while (tbsbr1->TabCount() > 1)
        tbsbr1->RemoveTabAt(1);
}

void TfrmRoomHall::ShowStatus(const std::string& text)
{
    PnlLogin->setText(Q(text));
    PnlLogin->show();
    PnlLogin->raise();
}

void TfrmRoomHall::HideStatus()
{
    PnlLogin->hide();
}

void TfrmRoomHall::ShowNotice(const std::string& title, const std::string& text, std::function<void()> onClose)
{
    DebugLog().info("notice {}: {}", title, text);
    TfrmShowMessage::Show(Q(title), Q(text), std::move(onClose), this);
}

void TfrmRoomHall::Ask(const std::string& title, const std::string& text, std::function<void(bool yes)> answer)
{
    AskYesNo(this, QMessageBox::Warning, Q(title), Q(text), std::move(answer));
}

// The dialog deletes itself when closed, and open() returns at once. textValueSelected is emitted
// only on acceptance, so a cancelled dialog never calls confirmed.
void TfrmRoomHall::AskRoomPassword(std::function<void(const std::string& password)> confirmed)
{
    DebugLog().info("asking for the room password");
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName("DlgPwd");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("进入房间");
    dialog->setLabelText("请输入房间密码：");
    dialog->setTextEchoMode(QLineEdit::Password);
    CentreOverOnShow(this, dialog);
    connect(dialog, &QInputDialog::textValueSelected, this,
            [confirmed = std::move(confirmed)](const QString& text) { confirmed(text.toStdString()); });
    dialog->open();
}

void TfrmRoomHall::SetCaptions(const std::string& window, const std::string& application, const std::string& nickname)
{
    setWindowTitle(Q(window));
    // The task bar's text, as the application title would be.
    setWindowIconText(Q(application));
    lblNick->setText(Q(nickname));
}

void TfrmRoomHall::NavigateHall(const std::string& url)
{
    DebugLog().info("opening the hall page {}", url);
    // Kept so that DocumentComplete and RetryPage can ask for it again.
    hallPage_ = QUrl(Q(url));
    wbHall->setUrl(hallPage_);
}

bool TfrmRoomHall::HasRoomTab(int32_t roomId)
{
    return RoomTabIndex(roomId) >= 0;
}

void TfrmRoomHall::ActivateRoomTab(int32_t roomId)
{
    if (const int index = RoomTabIndex(roomId); index >= 0)
        tbsbr1->SetActiveTabIndex(index);
}

int TfrmRoomHall::RoomTabCount()
{
    // Before the first show there is no tab at all, and the subtraction would give -1.
    return std::max(tbsbr1->TabCount() - 1, 0);
}

void TfrmRoomHall::CloseActiveRoomTab()
{
    if (tbsbr1->ActiveTabIndex() > 0)
        tbsbr1->RemoveTabAt(tbsbr1->ActiveTabIndex());
}

void TfrmRoomHall::CloseAllRoomTabs()
{
    CloseRoomTabs();
}

// The room reads its sources through pointers into catalogues_, typeCfg_ and the session's star
// lists. Before LoadCatalogues the gifts, seals and emoticons stay null. The crown is set before
// EnterRoom, and the tab caption is read after it, once the room has its name. roomOpened lets
// main take its screenshot.
void TfrmRoomHall::OpenRoom(const std::string& localUserInfo, const std::string& roomInfo)
{
    TUserManageSources sources;
    sources.AppPath = cfg_.AppPath;
    if (catalogues_) {
        sources.Gifts = &catalogues_->Gifts;
        sources.Seals = &catalogues_->Seals;
    }
    sources.Levels = &typeCfg_;
    sources.WeekStars = &session_->WeekStars();
    sources.MonthStars = &session_->MonthStars();
    auto* room = new TfrmChatMulti(cfg_, sources, catalogues_ ? &catalogues_->Emotions : nullptr, media_, content_);
    room->OnExitRoom = [this](TfrmChatMulti* window, int32_t roomId, const QString& reason) {
        ExitRoom(window, roomId, reason);
    };
    room->OnAttention = [this](TfrmChatMulti* window) { Attention(window); };
    room->OnGoToRoom = [this](int32_t roomId) { session_->GoToRoom(roomId); };
    room->Session().SetCrown(session_->Crown());
    room->EnterRoom(localUserInfo, roomInfo);
    room->setGeometry(content_->rect());
    room->show();
    const QString caption = Q(room->Session().Room().RoomName());
    tbsbr1->AddTab(caption, room, true)->SetImageIndex(kRoomImage);
    DebugLog().info("room tab opened: {} ({})", caption.toStdString(), room->RoomID());
    emit roomOpened(room->RoomID());
}

// The arguments are not read: the current crown is taken from the session and copied into every
// open room.
void TfrmRoomHall::TellRoomsKingQueen(uint8_t, int32_t, double)
{
    const TCrown crown = session_->Crown();
    for (TfrmChatMulti* room : RoomWindows())
        room->Session().SetCrown(crown);
}

bool TfrmRoomHall::CameraPresent()
{
    // Device nodes are not regular files, so QDir::System is needed for any /dev/video entry to be
    // listed.
    return !QDir("/dev").entryList({"video*"}, QDir::System).isEmpty();
}

void TfrmRoomHall::LoadCatalogues()
{
    // Replaces any catalogues loaded earlier; rooms opened after this get them.
    catalogues_ = std::make_unique<TCatalogues>(cfg_.AppPath);
    DebugLog().info("catalogues: {} gifts, {} seals, {} emoticon groups", catalogues_->Gifts.GiftCount(),
                    catalogues_->Seals.SealCount(), catalogues_->Emotions.Groups().size());
}

void TfrmRoomHall::Restart()
{
    // closing_ makes closeEvent skip both the room-first close and the log-out dialog.
    closing_ = true;
    close();
    StartProgramAgain();
}

void TfrmRoomHall::CloseHall()
{
    closing_ = true;
    close();
}

} // namespace vlk
