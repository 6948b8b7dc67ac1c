/*
 * Builds a room's chat frame: a vertical splitter with the public screen on top and the private
 * screen below it. The private panel also holds an edit panel made of a tool bar, the editor and a
 * send button. All widget pointers and room state (user, level, room, auto-reply text, chat
 * targets, shortcuts) live in TParts behind parts_. WireScreen forwards each screen's clicks and
 * lookups to the frame's On... callbacks, and outgoing chat, fun words and flowers leave through
 * OnSendChat and OnSendFunWord, addressed to the target chosen in cbbUser. The Add... methods
 * route incoming lines to one screen, filtered by the checks in the settings menu.
 */
#include "chat/ui/FrameChat.h"

#include "chat/ChatFontConfig.h"
#include "chat/ChatTargets.h"
#include "chat/FrameChatRules.h"
#include "chat/Shortcut.h"
#include "chat/UserEnter.h"
#include "chat/ui/frmChatFont.h"
#include "chat/ui/frmSelectEmotion.h"
#include "chat/ui/frmShortcut_Edit.h"
#include "chat/ui/vlkWebChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "shell/TextHelpers.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/ui/frmShowMessage.h"
#include "shell/vlkChatCFG.h"
#include "shell/vlkTypeCFG.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlk {

namespace {

// A menu caption shows "&" as it is.
QString MenuText(const std::string& text)
{
    // In Qt menu text a single & marks the next letter as a shortcut key, so "A&B" is turned into
    // "A&&B" to show the ampersand itself.
    return Q(text).replace("&", "&&");
}

constexpr char kSystemTitle[] = "【系统提示】：";
// The private panel holds the private screen and, at its bottom, the edit panel: the tool bar
// above the editor and the send button.
constexpr int kPrivateHeight = 210;
constexpr int kEditHeight = 70;
constexpr int kToolBarHeight = 24;
constexpr int kToolButton = 22;

} // namespace

// cfg is held by reference, so the configuration given to the constructor must outlive the frame;
// levels and emotion may be null, and the code here checks them before use.
class TFrameChat::TParts {
public:
    TParts(const TvlkChatCFG& cfg, const TEmotion* emotion, const TvlkTypeCFG* levels)
        : cfg(cfg), emotion(emotion), levels(levels), shortcut(cfg.AppPath), userId(cfg.CurrentUserID)
    {
    }

    const TvlkChatCFG& cfg;
    const TEmotion* emotion;
    const TvlkTypeCFG* levels;
    // The shortcut phrases are read from a file under AppPath; userId starts as the
    // configuration's current user until SetUserID changes it.
    TShortcut shortcut;
    TChatTargets targets;
    std::string autoReplyText;
    int32_t userId;
    // The level stays 0 until SetUserLevel is called; together with userId it chooses which font
    // file is used.
    uint8_t level = 0;
    int32_t roomId = 0;
    // The font file last loaded; SetUserID and SetUserLevel compare a freshly built path against
    // it to decide whether to reload.
    std::string fontPath;
    // 1: the floating buttons serve the public screen, 2: the private screen.
    int floatTag = 0;
    // Loaded by CreateFloatButtons in the order Clear_1, Scroll, Lock, and read by index with
    // value(), which yields an empty pixmap if the list is shorter.
    QList<QPixmap> floatPictures;

    QWidget* pnlPub = nullptr;
    QWidget* pnlPri = nullptr;
    QWidget* pnlEdit = nullptr;
    QWidget* toolbar = nullptr;
    QComboBox* cbbUser = nullptr;
    QCheckBox* chboxStealthily = nullptr;
    QToolButton* btnSend = nullptr;
    QToolButton* btnSet = nullptr;
    QToolButton* cbtnScroll = nullptr;
    QToolButton* cbtnClear = nullptr;
    QMenu* pmnSet = nullptr;
    QMenu* pmnAutoReply = nullptr;
    QMenu* pmnShortcut = nullptr;
    QMenu* pmnFunword = nullptr;
    QMenu* pmnFlower = nullptr;
    QAction* miRollPub = nullptr;
    QAction* miRollPri = nullptr;
    QAction* miMessageGive = nullptr;
    QAction* miAudioGive = nullptr;
    QAction* miMessageLaba = nullptr;
    QAction* miMessageInto = nullptr;
    QAction* miFlash = nullptr;
    QAction* miAutoReply = nullptr;
    QAction* miSetShortcut = nullptr;
};

TFrameChat::TFrameChat(const TvlkChatCFG& cfg, const TEmotion* emotion, const TvlkTypeCFG* levels, QWidget* parent)
    : QWidget(parent), parts_(std::make_unique<TParts>(cfg, emotion, levels))
{
    FormCreate();
}

TFrameChat::~TFrameChat() = default;

void TFrameChat::FormCreate()
{
    TParts& p = *parts_;
    setObjectName("FrameChat");
    setAttribute(Qt::WA_StyledBackground);
    // This size must be set before the splitter is built, because the splitter's initial sizes are
    // derived from height().
    resize(651, 535);

    p.pnlPub = new QWidget(this);
    p.pnlPub->setObjectName("pnlPub");
    pubScreen_ = new TvlkWebChat(p.emotion, p.pnlPub);
    pubScreen_->setObjectName("PubScreen");
    pubScreen_->SetMaxRow(200);
    auto* pubLayout = new QVBoxLayout(p.pnlPub);
    pubLayout->setContentsMargins(0, 0, 0, 0);
    pubLayout->addWidget(pubScreen_);

    p.pnlPri = new QWidget(this);
    p.pnlPri->setObjectName("pnlPri");
    priScreen_ = new TvlkWebChat(p.emotion, p.pnlPri);
    priScreen_->setObjectName("PriScreen");
    priScreen_->SetMaxRow(150);

    const QString css = Q(p.cfg.AppPath + "CSS/Style.css");
    for (TvlkWebChat* screen : {pubScreen_, priScreen_}) {
        screen->SetCssFile(css);
        // Both screens filter with the same ChatFilter from the configuration.
        screen->SetFilter(p.cfg.ChatFilter);
        screen->UserID = p.userId;
        WireScreen(screen);
    }
    if (p.levels) {
        // The background settings are stored without a "#". A colour is applied only when the name
        // parses, so an empty or malformed setting keeps the screen's default background.
        const QString pub = "#" + Q(p.levels->PubChatBackground), pri = "#" + Q(p.levels->PriChatBackground);
        if (QColor::isValidColorName(pub))
            pubScreen_->setBgcolor(pub);
        if (QColor::isValidColorName(pri))
            priScreen_->setBgcolor(pri);
    }

    p.pnlEdit = new QWidget(p.pnlPri);
    p.pnlEdit->setObjectName("pnlEdit");
    p.pnlEdit->setAttribute(Qt::WA_StyledBackground);
    p.pnlEdit->setFixedHeight(kEditHeight);
    editor_ = new TvlkWebEdit(p.emotion, p.pnlEdit);
    editor_->setObjectName("Editor");
    // Messages sent from the editor go to the target currently chosen in cbbUser, never as an
    // auto-reply; the callback always returns true.
    editor_->OnSendMsg = [this](const std::string& message, const TChatFont& font) {
        SendChat(font, Target(), message, false);
        return true;
    };

    // The menus must exist first: the send button takes pmnAutoReply straight away. The tool bar
    // must also be built before editLayout adds it.
    CreateMenus();
    CreateToolBar();

    p.btnSend = new QToolButton(p.pnlEdit);
    p.btnSend->setObjectName("btnSend");
    p.btnSend->setText("发送");
    p.btnSend->setToolTip("发送消息 (Enter)");
    p.btnSend->setFixedSize(80, 35);
    p.btnSend->setPopupMode(QToolButton::MenuButtonPopup);
    p.btnSend->setMenu(p.pmnAutoReply);
    connect(p.btnSend, &QToolButton::clicked, this, &TFrameChat::btnSendClick);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(6);
    inputRow->addWidget(editor_, 1);
    inputRow->addWidget(p.btnSend, 0, Qt::AlignVCenter);
    auto* editLayout = new QVBoxLayout(p.pnlEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(0);
    editLayout->addWidget(p.toolbar);
    editLayout->addLayout(inputRow, 1);

    auto* priLayout = new QVBoxLayout(p.pnlPri);
    priLayout->setContentsMargins(0, 0, 0, 0);
    priLayout->setSpacing(4);
    priLayout->addWidget(priScreen_, 1);
    priLayout->addWidget(p.pnlEdit);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splChat");
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    splitter->addWidget(p.pnlPub);
    splitter->addWidget(p.pnlPri);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Example: with the 535-pixel height and a 5-pixel handle, the public screen starts at 535 -
    // 210 - 5 = 320 pixels and the private panel at 210.
    splitter->setSizes({height() - kPrivateHeight - splitter->handleWidth(), kPrivateHeight});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The floating buttons need both screens in place. The shortcut menu needs pmnShortcut,
    // already holding its separator and setting item, and the font is loaded into an existing
    // editor.
    CreateFloatButtons();
    RebuildShortcutMenu();
    LoadFont();
}

void TFrameChat::WireScreen(TvlkWebChat* screen)
{
    // Returns the trimmed nick, or an empty string when there is no OnGetUser or the user is
    // unknown.
    screen->OnGetUserNick = [this](int32_t user) {
        const std::optional<TEnteringUser> record = OnGetUser ? OnGetUser(user) : std::nullopt;
        return record ? Trim(record->nick) : std::string();
    };
    screen->OnSelectUser = [this](TvlkWebChat*, int32_t user, const std::string& nick) {
        if (OnSelectUser)
            OnSelectUser(user, nick);
    };
    screen->OperatePop = [this](int32_t user, QPoint at) {
        if (OnOperatePop)
            OnOperatePop(user, at);
    };
    screen->OnClickInRoom = [this](int32_t room) {
        if (OnClickRoomLink)
            OnClickRoomLink(room);
    };
    screen->OnReqVideo = [this](int32_t user) {
        if (OnFrameReqVideo)
            OnFrameReqVideo(user);
    };
    // A welcome is sent only when the user is found and OnSendText is set; otherwise the click
    // does nothing.
    screen->OnClickWelcome = [this](int32_t user) {
        const std::optional<TEnteringUser> record = OnGetUser ? OnGetUser(user) : std::nullopt;
        if (record && OnSendText)
            OnSendText(WelcomeText(*record, parts_->levels, parts_->cfg.AppPath));
    };
    // The screen is captured so the floating buttons know which screen they serve and where to
    // sit.
    screen->OnMouseEnter = [this, screen] { ShowFloatButtons(screen); };
    screen->OnMouseLeave = [this] { HideFloatButtonsUnlessHovered(); };
}

void TFrameChat::CreateMenus()
{
    TParts& p = *parts_;
    p.pmnSet = new QMenu(this);
    p.pmnSet->setObjectName("pmnSet");
    auto check = [&p](const char* name, const char* caption) {
        QAction* item = p.pmnSet->addAction(caption);
        item->setObjectName(name);
        item->setCheckable(true);
        return item;
    };
    p.miRollPub = check("miRollPub", "禁止公屏滚动");
    p.miRollPri = check("miRollPri", "禁止私屏滚动");
    p.pmnSet->addSeparator()->setObjectName("N3");
    p.miMessageGive = check("miMessageGive", "屏蔽送礼消息");
    p.miAudioGive = check("miAudioGive", "屏蔽礼品音效");
    p.miMessageLaba = check("miMessageLaba", "屏蔽喇叭消息");
    p.miMessageInto = check("miMessageInto", "屏蔽进出消息");
    p.miFlash = check("miFlash", "屏蔽Flash");
    // A checked item means scrolling is forbidden, so AutoScroll takes the opposite value;
    // ShowScrollState then refreshes the floating scroll button.
    connect(p.miRollPub, &QAction::toggled, this, [this](bool on) {
        pubScreen_->AutoScroll = !on;
        ShowScrollState();
    });
    connect(p.miRollPri, &QAction::toggled, this, [this](bool on) {
        priScreen_->AutoScroll = !on;
        ShowScrollState();
    });
    // Entering and leaving are one kind of notice to the member.
    connect(p.miMessageInto, &QAction::toggled, this, [this](bool on) { pubScreen_->DisReceComeAndOut = on; });

    p.pmnAutoReply = new QMenu(this);
    p.pmnAutoReply->setObjectName("pmnAutoReply");
    p.miAutoReply = p.pmnAutoReply->addAction("开启自动回复");
    p.miAutoReply->setObjectName("miAutoReply");
    p.miAutoReply->setCheckable(true);
    p.pmnAutoReply->addSeparator();
    p.pmnAutoReply->addAction("设置回复内容", this, &TFrameChat::miAutoReplySetClick)->setObjectName("miAutoReplySet");

    p.pmnShortcut = new QMenu(this);
    p.pmnShortcut->setObjectName("pmnShortcut");
    // The separator and the setting item stay the menu's last two actions; RebuildShortcutMenu
    // inserts phrases before the separator and removes everything placed ahead of these two.
    p.pmnShortcut->addSeparator();
    p.miSetShortcut = p.pmnShortcut->addAction("快捷回复菜单设置", this, &TFrameChat::miSetShortcutClick);
    p.miSetShortcut->setObjectName("miSetShortcut");

    p.pmnFunword = new QMenu(this);
    p.pmnFunword->setObjectName("pmnFunword");
    for (int i = 0; i < static_cast<int>(kFunWordCaptions.size()); ++i)
        p.pmnFunword->addAction(kFunWordCaptions[i], this, [this, i] { SendFunWord(i); });
    p.pmnFlower = new QMenu(this);
    p.pmnFlower->setObjectName("pmnFlower");
    for (int i = 0; i < static_cast<int>(kFlowerCaptions.size()); ++i)
        p.pmnFlower->addAction(kFlowerCaptions[i], this, [this, i] { SendFlower(i); });
}

void TFrameChat::CreateToolBar()
{
    TParts& p = *parts_;
    p.toolbar = new QWidget(p.pnlEdit);
    p.toolbar->setObjectName("toolbar");
    p.toolbar->setAttribute(Qt::WA_StyledBackground);
    p.toolbar->setFixedHeight(kToolBarHeight);
    auto* row = new QHBoxLayout(p.toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);

    p.cbbUser = new QComboBox(p.toolbar);
    p.cbbUser->setObjectName("cbbUser");
    p.cbbUser->setFixedWidth(104);
    p.cbbUser->addItem(kEverybody);
    p.cbbUser->setToolTip("聊天对象");
    row->addWidget(p.cbbUser);
    p.chboxStealthily = new QCheckBox("悄悄", p.toolbar);
    p.chboxStealthily->setObjectName("chboxStealthily");
    p.chboxStealthily->setToolTip("悄悄话：只有对方能看到");
    row->addSpacing(4);
    row->addWidget(p.chboxStealthily);
    row->addSpacing(4);

    const QString folder = Q(p.cfg.AppPath + "Picture/Room/");
    QList<QPixmap> pictures;
    // Buttons without an action stay visible but disabled until their windows exist.
    auto button = [&](const char* name, const char* hint, const char* picture, std::function<void()> action) {
        auto* b = new QToolButton(p.toolbar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(kToolButton, kToolButton);
        b->setIconSize(QSize(20, 20));
        AddPngToList(pictures, folder + picture);
        b->setIcon(pictures.back());
        if (action)
            connect(b, &QToolButton::clicked, this, action);
        // A button with no action stays visible but disabled.
        b->setEnabled(action != nullptr);
        row->addWidget(b);
        return b;
    };
    button("btnFont", "设置字体", "Font.png", [this] { btnFontClick(); });
    button("btnEmotion", "选择表情", "Emotion.png",
           p.emotion ? std::function<void()>([this] { btnEmotionClick(); }) : nullptr);
    button("btnFunword", "趣语", "Funword.png", [this] { parts_->pmnFunword->popup(QCursor::pos()); });
    button("btnFlower", "献花", "Flower.png", [this] { parts_->pmnFlower->popup(QCursor::pos()); });
    // The room broadcast dialog and the level explanation come with the room information windows.
    button("btnRoomNotify", "房间广播", "RoomNotify.png", nullptr);
    button("btnExchange", "积分兑换", "Exchange.png", [this] {
        if (OnExchange)
            OnExchange();
    });
    button("btnClear", "清屏", "Clear.png", [this] { btnClearClick(); });
    p.btnSet = button("btnSet", "设置", "Set.png", [this] {
        // The settings menu drops from the button's bottom-left corner, mapped to global
        // coordinates.
        parts_->pmnSet->popup(parts_->btnSet->mapToGlobal(QPoint(0, parts_->btnSet->height())));
    });
    button("btnReadme", "等级说明", "Readme.png", nullptr);
    button("btnGame", "色子", "Game.png", [this] {
        if (OnGame)
            OnGame();
    });
    button("btnRecharge", "充值", "Recharge.png",
           [this] { OpenRecharge(parts_->cfg, parts_->userId, parts_->roomId); });

    auto* btnGiveList = new QToolButton(p.toolbar);
    btnGiveList->setObjectName("btnGiveList");
    btnGiveList->setText("礼物详情");
    btnGiveList->setToolTip("礼物详情");
    btnGiveList->setAutoRaise(true);
    btnGiveList->setFixedHeight(kToolButton);
    connect(btnGiveList, &QToolButton::clicked, this, [this] {
        if (OnShowGiveList)
            OnShowGiveList();
    });
    row->addWidget(btnGiveList);
    row->addStretch(1);
}

// The floating buttons are children of the frame rather than a screen and stay hidden until the
// mouse enters a screen. An event filter is installed so that leaving a button can hide them.
void TFrameChat::CreateFloatButtons()
{
    TParts& p = *parts_;
    const QString folder = Q(p.cfg.AppPath + "Picture/Room/");
    for (const char* file : {"Clear_1.png", "Scroll.png", "Lock.png"})
        AddPngToList(p.floatPictures, folder + file);
    auto floating = [&](const char* name, const QString& text, const QPixmap& picture) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(picture);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFixedSize(56, 22);
        b->hide();
        b->installEventFilter(this);
        return b;
    };
    p.cbtnScroll = floating("cbtnScroll", "滚屏", p.floatPictures.value(1));
    p.cbtnClear = floating("cbtnClear", "清屏", p.floatPictures.value(0));
    p.cbtnClear->setToolTip("清屏");
    connect(p.cbtnScroll, &QToolButton::clicked, this, &TFrameChat::cbtnScrollClick);
    connect(p.cbtnClear, &QToolButton::clicked, this, [this] {
        // floatTag is 0 until the buttons have been shown once, and then a click clears nothing.
        if (TvlkWebChat* screen = parts_->floatTag == 1 ? pubScreen_ : parts_->floatTag == 2 ? priScreen_ : nullptr)
            screen->ClearAll();
    });
}

void TFrameChat::ShowFloatButtons(TvlkWebChat* screen)
{
    TParts& p = *parts_;
    // Any screen other than the public one is treated as private.
    p.floatTag = screen == pubScreen_ ? 1 : 2;
    const QRect area(screen->mapTo(this, QPoint(0, 0)), screen->size());
    // Example: a screen at x 0 and 651 wide gives right() = 650, so left = 651 - 20 - 56 = 575,
    // leaving 20 pixels to the screen's right edge.
    const int left = area.right() + 1 - 20 - p.cbtnScroll->width();
    p.cbtnScroll->move(left, area.top() + 3);
    // bottom() + 1 is the first row below the scroll button, so the clear button sits 2 pixels
    // under it.
    p.cbtnClear->move(left, p.cbtnScroll->geometry().bottom() + 1 + 2);
    ShowScrollState();
    p.cbtnScroll->show();
    p.cbtnClear->show();
    // Raising them keeps the buttons above the screens they overlap.
    p.cbtnScroll->raise();
    p.cbtnClear->raise();
}

// The buttons lie over the screen, so moving onto them leaves the screen but keeps them shown.
void TFrameChat::HideFloatButtonsUnlessHovered()
{
    TParts& p = *parts_;
    TvlkWebChat* screen = p.floatTag == 1 ? pubScreen_ : priScreen_;
    // Both the screen rectangle and the cursor are in global coordinates. A cursor still inside
    // the screen, for example over a floating button, keeps the buttons shown.
    if (screen && QRect(screen->mapToGlobal(QPoint(0, 0)), screen->size()).contains(QCursor::pos()))
        return;
    p.cbtnScroll->hide();
    p.cbtnClear->hide();
}

bool TFrameChat::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving either floating button runs the same check; the event is still handed on to the base
    // class.
    if (event->type() == QEvent::Leave && (watched == parts_->cbtnScroll || watched == parts_->cbtnClear))
        HideFloatButtonsUnlessHovered();
    return QWidget::eventFilter(watched, event);
}

void TFrameChat::cbtnScrollClick()
{
    TParts& p = *parts_;
    TvlkWebChat* screen = p.floatTag == 1 ? pubScreen_ : p.floatTag == 2 ? priScreen_ : nullptr;
    if (!screen)
        return;
    screen->AutoScroll = !screen->AutoScroll;
    (screen == pubScreen_ ? p.miRollPub : p.miRollPri)->setChecked(!screen->AutoScroll);
    // Turning scrolling back on jumps straight to the newest line.
    if (screen->AutoScroll)
        screen->ScrollToEnd();
    ShowScrollState();
}

void TFrameChat::ShowScrollState()
{
    TParts& p = *parts_;
    // floatTag 0 is treated as the public screen here.
    const TvlkWebChat* screen = p.floatTag == 2 ? priScreen_ : pubScreen_;
    const bool on = screen->AutoScroll;
    // Picture 1 (Scroll) is shown while auto-scroll is on and picture 2 (Lock) while it is off.
    p.cbtnScroll->setIcon(p.floatPictures.value(on ? 1 : 2));
    p.cbtnScroll->setToolTip(on ? "停止自动滚屏" : "启用自动滚屏");
}

TvlkWebChat* TFrameChat::Screen(TChatScreen screen) const
{
    return screen == TChatScreen::Private ? priScreen_ : pubScreen_;
}

int32_t TFrameChat::Target() const
{
    // TChatTargets turns the combo row into a user number; row 0 is the kEverybody entry.
    return parts_->targets.Number(parts_->cbbUser->currentIndex());
}

void TFrameChat::SendChat(const TChatFont& font, int32_t to, const std::string& html, bool autoReply)
{
    // Empty HTML sends nothing and leaves the focus where it is.
    if (html.empty())
        return;
    if (OnSendChat)
        OnSendChat(to, WhisperFlag(parts_->chboxStealthily->isChecked(), to), html, font, autoReply);
    editor_->setFocus();
}

void TFrameChat::btnSendClick()
{
    // With text in the editor, SendMessage passes it through OnSendMsg and on to SendChat; with an
    // empty editor the shortcut menu pops up at the cursor instead.
    if (!editor_->ChatMsg().empty())
        editor_->SendMessage();
    else
        parts_->pmnShortcut->popup(QCursor::pos());
}

void TFrameChat::SendShortcut(int index)
{
    // Each phrase is escaped as HTML before sending, so a phrase is shown as plain text.
    SendChat(editor_->Font(), Target(), EscapeHtml(parts_->shortcut.Phrase(index)), false);
}

void TFrameChat::RebuildShortcutMenu()
{
    TParts& p = *parts_;
    const QList<QAction*> items = p.pmnShortcut->actions();
    // Everything except the last two actions is removed. Example: 3 phrases, separator and setting
    // item give 5 actions, and indexes 0 to 2 are deleted; items is a copy, so removing actions
    // does not disturb the loop.
    for (qsizetype i = 0; i + 2 < items.size(); ++i) {
        p.pmnShortcut->removeAction(items[i]);
        delete items[i];
    }
    // After the removal the separator is the first action, and new phrases are inserted before it
    // in their own order.
    QAction* separator = p.pmnShortcut->actions().value(0);
    for (int i = 0; i < p.shortcut.Count(); ++i) {
        auto* item = new QAction(MenuText(p.shortcut.MenuCaption(i)), p.pmnShortcut);
        connect(item, &QAction::triggered, this, [this, i] { SendShortcut(i); });
        p.pmnShortcut->insertAction(separator, item);
    }
}

void TFrameChat::miSetShortcutClick()
{
    auto* dialog = new TfrmShortcut_Edit(parts_->shortcut.FilePath(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The file is reloaded and the menu rebuilt however the dialog was closed.
    connect(dialog, &QDialog::finished, this, [this] {
        parts_->shortcut.Reload();
        RebuildShortcutMenu();
    });
    dialog->open();
}

void TFrameChat::miAutoReplySetClick()
{
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName("dlgAutoReply");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("自动回复");
    dialog->setLabelText("输入自动回复内容");
    dialog->setTextValue(Q(parts_->autoReplyText));
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this](const QString& text) { parts_->autoReplyText = AutoReplyText(text.toStdString()); });
    dialog->open();
}

void TFrameChat::SendFunWord(int index)
{
    if (OnSendFunWord)
        OnSendFunWord(Target(), FunWordNumber(index));
}

void TFrameChat::SendFlower(int index)
{
    const int32_t number = FlowerNumber(index);
    // A flower number of 0 means nothing is sent.
    if (number != 0 && OnSendFunWord)
        OnSendFunWord(Target(), number);
}

void TFrameChat::btnFontClick()
{
    auto* dialog = new TfrmChatFont(editor_->Font(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The font is saved even when the dialog is cancelled, in which case the unchanged font is
    // written back.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result == QDialog::Accepted)
            editor_->SetFont(dialog->Font());
        SaveFont();
    });
    dialog->open();
}

void TFrameChat::btnEmotionClick()
{
    if (!parts_->emotion)
        return;
    auto* picker = new TfrmSelectEmotion(*parts_->emotion, this);
    picker->OnSelectEmotion = [this](const TEmotionInfo& face) { editor_->InsertEmotion(face); };
    picker->ShowAt(QCursor::pos());
}

void TFrameChat::btnClearClick()
{
    pubScreen_->ClearAll();
    priScreen_->ClearAll();
}

void TFrameChat::LoadFont()
{
    TParts& p = *parts_;
    // The font file depends on AppPath, the user and the level.
    p.fontPath = ChatFontPath(p.cfg.AppPath, p.userId, p.level);
    editor_->SetFont(LoadChatFont(p.fontPath));
}

void TFrameChat::SaveFont()
{
    SaveChatFont(parts_->fontPath, editor_->Font());
}

void TFrameChat::SetUserID(int32_t user)
{
    parts_->userId = user;
    pubScreen_->UserID = user;
    priScreen_->UserID = user;
    // The font is reloaded only when the path changes, so a call that leaves the path the same
    // keeps the editor's current font.
    if (ChatFontPath(parts_->cfg.AppPath, user, parts_->level) != parts_->fontPath)
        LoadFont();
}

void TFrameChat::SetUserLevel(uint8_t level)
{
    parts_->level = level;
    if (ChatFontPath(parts_->cfg.AppPath, parts_->userId, level) != parts_->fontPath)
        LoadFont();
}

void TFrameChat::SetRoomID(int32_t room)
{
    parts_->roomId = room;
}

void TFrameChat::SelectTarget(int32_t user, const std::string& nick)
{
    TParts& p = *parts_;
    // targets and the combo are kept row for row. A returned row past the combo's end is a new
    // target, appended with the user number as its item data.
    const int row = p.targets.Select(user, nick);
    if (row >= p.cbbUser->count())
        p.cbbUser->addItem(Q(nick), user);
    p.cbbUser->setCurrentIndex(row);
}

void TFrameChat::RemoveTarget(int32_t user)
{
    TParts& p = *parts_;
    // Remove returns a negative row for an unknown user. If the removed row was selected, the
    // selection falls back to row 0, everybody.
    const int row = p.targets.Remove(user);
    if (row < 0)
        return;
    const bool selected = p.cbbUser->currentIndex() == row;
    p.cbbUser->removeItem(row);
    if (selected)
        p.cbbUser->setCurrentIndex(0);
}

void TFrameChat::AddSystem(int kind, TChatScreen screen, const std::string& text)
{
    Screen(screen)->AddSystemMsg(kind, kSystemTitle, {}, text);
}

void TFrameChat::AddSystemNoTitle(TChatScreen screen, const std::string& text)
{
    // Kind 4 lines carry no title.
    Screen(screen)->AddSystemMsg(4, {}, {}, text);
}

void TFrameChat::AddPrivateHTML(const std::string& html)
{
    priScreen_->AddHTML(html, true);
}

void TFrameChat::AddChatPrivate(const TChatMessage& message)
{
    priScreen_->AddChatMsg(message);
    TParts& p = *parts_;
    // ShouldAutoReply makes the decision; the reply goes to the sender and is marked as an
    // auto-reply.
    if (ShouldAutoReply(message, p.userId, p.miAutoReply->isChecked(), p.autoReplyText))
        SendChat(editor_->Font(), message.sender.number, EscapeHtml(p.autoReplyText), true);
}

void TFrameChat::AddChatPublic(const TChatMessage& message)
{
    pubScreen_->AddChatMsg(message);
}

void TFrameChat::AddUserEnter(const TEnteringUser& user)
{
    // Entering notices are added only while the hide check is clear.
    if (!parts_->miMessageInto->isChecked())
        pubScreen_->AddSystemMsg(2, kSystemTitle, {}, UserEnterMessage(user, parts_->levels, parts_->cfg.AppPath));
}

void TFrameChat::AddUserLeft(int32_t number, const std::string& nick)
{
    pubScreen_->AddOutRoomMsg(number, nick);
    // A user who leaves is also dropped from the chat targets.
    RemoveTarget(number);
}

void TFrameChat::ShowNotice(const std::string& caption, const std::string& text)
{
    TfrmShowMessage::Show(Q(caption), Q(text), {}, this);
}

void TFrameChat::AddFunWord(const TChatUser& sender, const TChatUser& receiver, int32_t number, bool isPrivate)
{
    (isPrivate ? priScreen_ : pubScreen_)->AddInterestMsg(sender, receiver, number);
}

void TFrameChat::AddDice(const std::string& prefixHtml, int32_t first, int32_t second)
{
    pubScreen_->AddHTML(DiceLine(prefixHtml, parts_->cfg.AppPath, first, second), true);
}

void TFrameChat::AddWeekStar(const std::string& html)
{
    pubScreen_->AddWeekStarMsg(html);
}

void TFrameChat::AddKingInRoom(int32_t number, const std::string& nick, const std::string& picture)
{
    pubScreen_->AddKingInRoomMsg(number, nick, picture);
}

void TFrameChat::AddQueenInRoom(int32_t number, const std::string& nick, const std::string& picture)
{
    pubScreen_->AddQueenInRoomMsg(number, nick, picture);
}

void TFrameChat::AddLabaText(const std::string& html)
{
    // The line scrolls the public screen only while that screen's AutoScroll is on.
    pubScreen_->AddHTML(LabaTextLine(html), pubScreen_->AutoScroll);
}

void TFrameChat::AddMicState(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState)
{
    (MicStateOnPrivateScreen(newState) ? priScreen_ : pubScreen_)->AddMicStateMsg(actor, target, newState, oldState);
}

TvlkWebChat* TFrameChat::GiftScreen(TChatScreen screen, bool giftList, int32_t receiver) const
{
    // GiftLineShown weighs the hide check, the kind of line, the receiver and this user; nullptr
    // means the line is dropped, and every caller checks for it.
    if (!GiftLineShown(parts_->miMessageGive->isChecked(), giftList, receiver, parts_->userId))
        return nullptr;
    return Screen(screen);
}

void TFrameChat::AddGiftList(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                             int32_t pictureCount, int32_t total)
{
    if (TvlkWebChat* view = GiftScreen(screen, true, parties.receiver.number))
        view->AddGiftMsg(parties, count, gift, pictureCount, total);
}

void TFrameChat::AddGiftTimed(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                              double time)
{
    if (TvlkWebChat* view = GiftScreen(screen, false, parties.receiver.number))
        view->AddGiftTimedMsg(parties, count, gift, time);
}

void TFrameChat::AddGiftPicture(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                                double time)
{
    if (TvlkWebChat* view = GiftScreen(screen, false, parties.receiver.number))
        view->AddGiftPictureMsg(parties, count, gift, time);
}

void TFrameChat::AddGiftRoom(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                             double time, int32_t room)
{
    if (TvlkWebChat* view = GiftScreen(screen, false, parties.receiver.number))
        view->AddGiftRoomMsg(parties, count, gift, time, room);
}

void TFrameChat::AddFireworks(TChatScreen screen, const TChatUser& sender, bool anonymous, int32_t count,
                              const TGiftText& gift, int32_t bonus)
{
    // Fireworks light up for the whole room: hidden with the gift lines, like the gift list.
    if (TvlkWebChat* view = GiftScreen(screen, true, 0))
        view->AddFireworksMsg(sender, anonymous, count, gift, bonus);
}

void TFrameChat::AddLuck(const TChatUser& winner, const std::string& winnerPicture, bool anonymous,
                         const std::string& giftName, int32_t multiple, int32_t coins)
{
    (winner.number == parts_->userId ? priScreen_ : pubScreen_)
        ->AddLuckMsg(winner, winnerPicture, anonymous, giftName, multiple, coins);
}

void TFrameChat::AddSealAdd(const std::string& actorNick, double time, const std::string& sealPicture,
                            const std::string& targetNick, bool isPrivate)
{
    (isPrivate ? priScreen_ : pubScreen_)->AddSealAddMsg(actorNick, time, sealPicture, targetNick);
}

void TFrameChat::AddSealDel(bool expired, const std::string& actorNick, double time, const std::string& sealPicture,
                            const std::string& targetNick, bool isPrivate)
{
    (isPrivate ? priScreen_ : pubScreen_)->AddSealDelMsg(expired, actorNick, time, sealPicture, targetNick);
}

void TFrameChat::AddAtfd(const TChatUser& attacker, const TChatUser& receiver, int32_t troops, double time)
{
    priScreen_->AddAtfdMsg(attacker, receiver, troops, parts_->cfg.SiteName, time);
}

void TFrameChat::AddAtfdDefense(const TChatUser& first, const TChatUser& second, int32_t troopsSent,
                                int32_t totalTroops, double time)
{
    priScreen_->AddAtfdDefenseMsg(first, second, parts_->cfg.SiteName, troopsSent, totalTroops, time);
}

void TFrameChat::AddAtfdTimeOut()
{
    priScreen_->AddAtfdTimeOutMsg(parts_->cfg.SiteName);
}

bool TFrameChat::GiftSoundAllowed() const
{
    // The three Allowed queries are the opposite of their hide checks in the settings menu.
    return !parts_->miAudioGive->isChecked();
}

bool TFrameChat::FlashAllowed() const
{
    return !parts_->miFlash->isChecked();
}

bool TFrameChat::LabaAllowed() const
{
    return !parts_->miMessageLaba->isChecked();
}

void TFrameChat::SetFocus()
{
    editor_->setFocus();
}

} // namespace vlk
