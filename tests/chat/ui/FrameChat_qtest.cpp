// The chat frame: whom a message goes to, the target list, the automatic reply, fun words and
// flowers, the saved font, the quick phrases and their dialog, the entered line with its welcome
// link, the viewing options, the floating buttons, the dice, the welcome-style dialog, and a look at
// the whole frame with lines of every kind.
#include "chat/Emotion.h"
#include "chat/ui/EmotionGridView.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/frmChatFont.h"
#include "chat/ui/frmFontSet.h"
#include "chat/ui/frmSelectEmotion.h"
#include "chat/ui/frmShortcut_Edit.h"
#include "chat/ui/vlkWebChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "shell/UserLevels.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "shell/vlkTypeCFG.h"
#include "support/TestDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QInputDialog>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// One call of OnSendChat. The HTML is kept as a QString so QCOMPARE can print it on failure.
struct Sent {
    int32_t to;
    bool whisper;
    QString html;
    bool autoReply;
};

// Members are destroyed in reverse order, so frame goes before levels and emotion, whose raw
// pointers it holds.
struct FrameScene {
    TestDir dir;
    TvlkChatCFG cfg;
    std::unique_ptr<TEmotion> emotion;
    std::unique_ptr<TvlkTypeCFG> levels;
    std::unique_ptr<TFrameChat> frame;
    std::vector<Sent> sent;
    std::vector<std::pair<int32_t, int32_t>> funWords;

    explicit FrameScene(const std::string& shortcuts = {})
    {
        namespace fs = std::filesystem;
        // Copies the build's CSS, Picture and Skin folders and UserLevel.ini into the temporary
        // folder, so the frame reads real templates and pictures.
        dir.copyFromBuild({"CSS", "Picture", "Skin"});
        fs::copy(fs::path(VLK_BIN_DIR) / "UserLevel.ini", dir.path() / "UserLevel.ini");
        // The phrases are written before the frame is made, so the menu the frame builds already
        // lists them.
        if (!shortcuts.empty())
            dir.write("Shortcut.dat", shortcuts);
        cfg.LoadGlobal();
        // The member is number 7. Lines addressed to 7 count as the member's, and the saved font
        // goes to folder "7".
        cfg.CurrentUserID = 7;
        emotion = std::make_unique<TEmotion>(cfg.AppPath);
        levels = std::make_unique<TvlkTypeCFG>(cfg.AppPath);
        Create();
    }
    // Builds a frame on the same config and files, replacing and destroying any earlier one. The
    // callbacks capture this, so a FrameScene must stay where it was made.
    void Create()
    {
        frame = std::make_unique<TFrameChat>(cfg, emotion.get(), levels.get());
        frame->SetUserID(7);
        frame->OnSendChat = [this](int32_t to, bool whisper, const std::string& html, const TChatFont&,
                                   bool autoReply) {
            sent.push_back({to, whisper, QString::fromStdString(html), autoReply});
        };
        // Records each fun word or flower as a (target, number) pair.
        frame->OnSendFunWord = [this](int32_t to, int32_t number) { funWords.emplace_back(to, number); };
    }
    template <typename T>
    T* Child(const char* name) const
    {
        return frame->findChild<T*>(name);
    }
    // Inserts text at the editor's cursor as typing would.
    void Type(const char* text) const { frame->Editor()->insertPlainText(QString::fromUtf8(text)); }
};

// Builds a chat line with a fixed time and font. It is a whisper unless told otherwise and is not
// an automatic reply.
TChatMessage Line(TChatUser from, TChatUser to, const char* html, bool whisper = true, bool autoReply = false)
{
    TChatMessage m;
    m.sender = std::move(from);
    m.receiver = std::move(to);
    m.whisper = whisper;
    m.autoReply = autoReply;
    m.html = html;
    m.time = "21:30:05";
    m.font = {"宋体", 10, 0x8B0000, 0};
    return m;
}

// A level-15 member with the VIP title and picture name and no room role.
TEnteringUser Member(int32_t number, const char* nick)
{
    TEnteringUser user;
    user.number = number;
    user.nick = nick;
    user.level = 15;
    user.levelTitle = "VIP会员";
    user.levelPicture = "VIP会员";
    return user;
}

// Finds an action of the named menu by its objectName, or returns nullptr. The menu itself must
// exist.
QAction* Item(const FrameScene& s, const char* menu, const char* name)
{
    for (QAction* a : s.frame->findChild<QMenu*>(menu)->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Answers the input dialog the frame or the phrase dialog has open.
void Answer(QWidget* owner, const char* name, const QString& text)
{
    QInputDialog* dialog = nullptr;
    // QTRY_VERIFY keeps processing events until the named dialog exists, because it may open only
    // after the click that asks for it has returned.
    QTRY_VERIFY((dialog = owner->findChild<QInputDialog*>(name)) != nullptr);
    dialog->setTextValue(text);
    dialog->accept();
}

} // namespace

class FrameChatTest : public QObject {
    Q_OBJECT
private slots:
    void whisperToEverybodyIsSentInPublic()
    {
        FrameScene s;
        s.Child<QCheckBox>("chboxStealthily")->setChecked(true);
        s.Type("大家好");
        // The first line goes to the everybody entry, so the checked whisper box is ignored.
        s.frame->btnSendClick();
        s.frame->SelectTarget(1001, "Alice");
        s.Type("悄悄话");
        // Return sends just as the button does, now to Alice and as a whisper.
        QTest::keyClick(s.frame->Editor(), Qt::Key_Return);
        QCOMPARE(s.sent.size(), size_t(2));
        QCOMPARE(s.sent[0].to, 0);
        QVERIFY(!s.sent[0].whisper);
        QCOMPARE(s.sent[0].html, QString("大家好"));
        QCOMPARE(s.sent[1].to, 1001);
        QVERIFY(s.sent[1].whisper);
        // The editor is emptied after each send.
        QVERIFY(s.frame->Editor()->document()->isEmpty());
    }

    void aListedUserIsSelectedNotAddedAgain()
    {
        FrameScene s;
        auto* users = s.Child<QComboBox>("cbbUser");
        s.frame->SelectTarget(1001, "Alice");
        s.frame->SelectTarget(1002, "Bob");
        s.frame->SelectTarget(1001, "Alice");
        // The combo holds the everybody entry, Alice and Bob.
        QCOMPARE(users->count(), 3);
        QCOMPARE(users->currentText(), QString("Alice"));
        QCOMPARE(s.frame->Target(), 1001);
        s.frame->SelectTarget(0, "大家");
        QCOMPARE(s.frame->Target(), 0);
        s.frame->SelectTarget(1001, "Alice");
        s.frame->RemoveTarget(1001);
        QCOMPARE(users->count(), 2);
        // Removing the selected target moves the selection back to everybody, and Bob moves up to
        // row 1.
        QCOMPARE(s.frame->Target(), 0);
        QCOMPARE(users->itemText(1), QString("Bob"));
    }

    void autoReplyAnswersOnceAndNeverAnAutoReply()
    {
        FrameScene s;
        s.frame->miAutoReplySetClick();
        // The answer is given with tags, and the reply sent below arrives without them.
        Answer(s.frame.get(), "dlgAutoReply", "<b>我不在</b>，稍后回复");
        QAction* on = Item(s, "pmnAutoReply", "miAutoReply");
        QVERIFY(on);
        s.frame->AddChatPrivate(Line({1001, "Alice"}, {7, "我"}, "在吗"));
        QVERIFY(s.sent.empty()); // still off
        on->setChecked(true);
        s.frame->AddChatPrivate(Line({1001, "Alice"}, {7, "我"}, "在吗"));
        s.frame->AddChatPrivate(Line({1002, "Bob"}, {7, "我"}, "自动回复", true, true));
        // Only Alice's line qualifies: Bob's line is an automatic reply, and the last line is not
        // addressed to the member.
        s.frame->AddChatPrivate(Line({1002, "Bob"}, {1003, "Carol"}, "不是给我的"));
        QCOMPARE(s.sent.size(), size_t(1));
        QCOMPARE(s.sent[0].to, 1001);
        QCOMPARE(s.sent[0].html, QString("我不在，稍后回复"));
        QVERIFY(s.sent[0].autoReply);
        // The four received lines make four blocks, so sending the reply adds no line to the
        // private screen here.
        QCOMPARE(s.frame->PrivateScreen()->document()->blockCount(), 4);
    }

    void funWordsAndFlowersSendTheirNumbers()
    {
        FrameScene s;
        s.frame->SelectTarget(1001, "Alice");
        const QList<QAction*> words = s.frame->findChild<QMenu*>("pmnFunword")->actions();
        // The menu holds the 24 fun words, each sent with the number FunWordNumber gives for its
        // index.
        QCOMPARE(words.size(), 24);
        QCOMPARE(words[0]->text(), QString("关照"));
        QCOMPARE(words[23]->text(), QString("冰雕"));
        words[0]->trigger();
        words[23]->trigger();
        const QList<QAction*> flowers = s.frame->findChild<QMenu*>("pmnFlower")->actions();
        QCOMPARE(flowers.size(), 4);
        flowers[3]->trigger();
        QCOMPARE(s.funWords.size(), size_t(3));
        // Index 0 is sent as 4001 and index 23 as 4024, both to the selected target.
        QCOMPARE(s.funWords[0], std::make_pair(1001, 4001));
        QCOMPARE(s.funWords[1], std::make_pair(1001, 4024));
        QCOMPARE(s.funWords[2].first, 1001);
        QVERIFY(s.funWords[2].second > 4000);
    }

    void theFontIsSavedInTheMembersFileAndLoadedAgain()
    {
        FrameScene s;
        // A member with no saved font starts with 宋体 at size 12.
        QCOMPARE(QString::fromStdString(s.frame->Editor()->Font().name), QString("宋体"));
        QCOMPARE(s.frame->Editor()->Font().size, 12);
        s.frame->btnFontClick();
        TfrmChatFont* dialog = nullptr;
        QTRY_VERIFY((dialog = s.frame->findChild<TfrmChatFont*>()) != nullptr);
        TChatFont chosen = dialog->Font();
        QCOMPARE(QString::fromStdString(chosen.name), QString("宋体")); // kept, installed or not
        chosen.size = 18;
        chosen.colour = 0x00A000;
        // The Config.ini check below shows styleBits 2 saved as FontStyles=fsItalic.
        chosen.styleBits = 2;
        dialog->SetFont(chosen);
        dialog->accept();
        QCOMPARE(s.frame->Editor()->Font().size, 18);
        // The font goes to the member's own folder, named by number 7.
        const std::string file = s.dir.read("7/Config.ini");
        QVERIFY(file.find("FontSize=18") != std::string::npos);
        QVERIFY(file.find("FontStyles=fsItalic,") != std::string::npos);

        // A fresh frame reads size and colour back from 7/Config.ini.
        s.Create();
        QCOMPARE(s.frame->Editor()->Font().size, 18);
        QCOMPARE(s.frame->Editor()->Font().colour, 0x00A000u);
        // A guest's font lives in folder "0".
        s.frame->SetUserLevel(kGuestLevel);
        // Switching to a guest loads the guest's font, still the default 12 here.
        QCOMPARE(s.frame->Editor()->Font().size, 12);
        s.frame->btnFontClick();
        QTRY_VERIFY((dialog = s.frame->findChild<TfrmChatFont*>()) != nullptr);
        dialog->reject();
        // After the guest opens and cancels the dialog, the guest's file exists.
        QVERIFY(s.dir.exists("0/Config.ini"));
    }

    void quickPhrasesSendTheWholePhrase()
    {
        const std::string longPhrase = "这是一句非常长的快捷回复内容，超过了菜单的宽度";
        FrameScene s("你好\r\n" + longPhrase + "\r\n");
        QMenu* menu = s.frame->findChild<QMenu*>("pmnShortcut");
        QList<QAction*> items = menu->actions();
        // The menu lists two phrases, a separator and the settings item.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QString("你好"));
        // The long phrase's caption is cut with "...", but triggering it sends the whole phrase.
        QVERIFY(items[1]->text().endsWith("..."));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), QString("快捷回复菜单设置"));
        items[1]->trigger();
        QCOMPARE(s.sent.size(), size_t(1));
        QCOMPARE(s.sent[0].html, QString::fromStdString(longPhrase));

        // An empty editor opens the quick phrases instead of sending.
        s.Type("   ");
        s.frame->btnSendClick();
        QCOMPARE(s.sent.size(), size_t(1));
        QTRY_VERIFY(menu->isVisible());
        // The menu is hidden so that it does not stay open over the steps below.
        menu->hide();

        // Editing: delete the first phrase, add one, save; the menu follows the file.
        s.frame->miSetShortcutClick();
        TfrmShortcut_Edit* dialog = nullptr;
        QTRY_VERIFY((dialog = s.frame->findChild<TfrmShortcut_Edit*>()) != nullptr);
        QTreeWidget* rows = dialog->Rows();
        rows->setCurrentItem(rows->topLevelItem(0));
        dialog->btnDeleteClick();
        // The first column shows 1-based row numbers, so the remaining row is renumbered 1.
        QCOMPARE(rows->topLevelItem(0)->text(0), QString("1"));
        dialog->btnAddClick();
        // The answer is trimmed to "新的一句 <b>" before it becomes row 2.
        Answer(dialog, "dlgPhrase", "  新的一句 <b>  ");
        QCOMPARE(rows->topLevelItemCount(), 2);
        QCOMPARE(rows->topLevelItem(1)->text(0), QString("2"));
        dialog->btnSaveClick();
        // Save closes the dialog, and the frame rebuilds the menu from the saved file.
        QTRY_VERIFY(s.frame->findChild<TfrmShortcut_Edit*>() == nullptr);
        items = menu->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[1]->text(), QString("新的一句 <b>"));
        items[1]->trigger();
        // The caption shows the phrase as text, while sending escapes it to &lt;b&gt;.
        QCOMPARE(s.sent.back().html, QString("新的一句 &lt;b&gt;"));
    }

    void enteredLineAndItsWelcomeLink()
    {
        FrameScene s;
        const TEnteringUser alice = Member(1001, "Alice");
        // The frame looks up the clicked user through OnGetUser. Number 1002 is unknown, so its
        // link sends nothing.
        s.frame->OnGetUser = [&](int32_t user) { return user == 1001 ? std::optional(alice) : std::nullopt; };
        QStringList texts;
        s.frame->OnSendText = [&](const std::string& text) { texts << QString::fromStdString(text); };
        s.frame->AddUserEnter(alice);
        const QString shown = s.frame->PublicScreen()->document()->toPlainText();
        // The text comes from the copied UserLevel.ini template for VIP会员, followed by the 欢迎
        // link.
        QVERIFY(shown.contains("尊贵的VIP会员 Alice(1001) 驾到，欢迎光临！ 欢迎"));
        s.frame->PublicScreen()->ClickLink("link[Welcome:1001]", {});
        s.frame->PublicScreen()->ClickLink("link[Welcome:1002]", {});
        QCOMPARE(texts, QStringList{"尊贵的VIP会员 Alice(1001) 驾到，欢迎光临！"});

        // Entering and leaving can be hidden.
        Item(s, "pmnSet", "miMessageInto")->setChecked(true);
        s.frame->AddUserEnter(alice);
        s.frame->AddUserLeft(1001, "Alice");
        // With entering and leaving hidden, neither call adds a line, and the first entered line
        // stays the only block.
        QCOMPARE(s.frame->PublicScreen()->document()->blockCount(), 1);
    }

    void viewingOptionsAnswerTheRoom()
    {
        FrameScene s;
        QStringList captions;
        QMenu* menu = s.frame->findChild<QMenu*>("pmnSet");
        for (QAction* a : menu->actions())
            captions << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(captions, (QStringList{"禁止公屏滚动", "禁止私屏滚动", "-", "屏蔽送礼消息", "屏蔽礼品音效",
                                        "屏蔽喇叭消息", "屏蔽进出消息", "屏蔽Flash"}));
        // All three are allowed while nothing is checked.
        QVERIFY(s.frame->GiftSoundAllowed() && s.frame->FlashAllowed() && s.frame->LabaAllowed());
        for (QAction* a : menu->actions())
            a->setChecked(true);
        // Checking every option turns off gift sounds, Flash, laba messages and autoscroll on both
        // screens.
        QVERIFY(!s.frame->GiftSoundAllowed() && !s.frame->FlashAllowed() && !s.frame->LabaAllowed());
        QVERIFY(!s.frame->PublicScreen()->AutoScroll);
        QVERIFY(!s.frame->PrivateScreen()->AutoScroll);
    }

    void hiddenGiftLinesStillShowGiftsToTheMember()
    {
        FrameScene s;
        const TGiftText rose{"玫瑰", "朵", "", false, true};
        const TChatUser alice{1001, "Alice"}, bob{1002, "Bob"}, me{7, "我"};
        Item(s, "pmnSet", "miMessageGive")->setChecked(true);
        // Of the three public gifts, only the timed gift of 2 addressed to the member shows. The
        // gift to Bob and the listed gift are hidden, and so are the private fireworks.
        s.frame->AddGiftTimed(TChatScreen::Public, {alice, bob, false}, 1, rose, 45000.5);
        s.frame->AddGiftTimed(TChatScreen::Public, {alice, me, false}, 2, rose, 45000.5);
        s.frame->AddGiftList(TChatScreen::Public, {alice, me, false}, 3, rose, 1, 3);
        s.frame->AddFireworks(TChatScreen::Private, alice, false, 1, rose, 0);
        QCOMPARE(s.frame->PublicScreen()->document()->toPlainText(),
                 QString("★礼物★：Alice(1001) 给 您 送 2朵 玫瑰(12:00:00)"));
        QVERIFY(s.frame->PrivateScreen()->document()->isEmpty());
        Item(s, "pmnSet", "miMessageGive")->setChecked(false);
        // With gift lines shown again, the fireworks appear on the private screen.
        s.frame->AddFireworks(TChatScreen::Private, alice, false, 1, rose, 0);
        QVERIFY(s.frame->PrivateScreen()->document()->toPlainText().startsWith("★烟花★："));
        // Mic states: a private mic on the private screen.
        s.frame->AddMicState(alice, alice, 2, 0);
        // Mic state 2 goes to the private screen, adding a second block after the fireworks.
        QCOMPARE(s.frame->PrivateScreen()->document()->blockCount(), 2);
    }

    void floatingButtonsServeTheHoveredScreen()
    {
        FrameScene s;
        TFrameChat& f = *s.frame;
        // The frame must be shown and exposed for the enter event to reveal the floating buttons.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* scroll = s.Child<QToolButton>("cbtnScroll");
        auto* clear = s.Child<QToolButton>("cbtnClear");
        TvlkWebChat* screen = f.PrivateScreen();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), screen->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(screen, &enter);
        QVERIFY(scroll->isVisible() && clear->isVisible());
        const QRect area(screen->mapTo(&f, QPoint(0, 0)), screen->size());
        // The scroll button sits 3 pixels below the hovered screen's top and 20 pixels inside its
        // right edge.
        QCOMPARE(scroll->geometry().top(), area.top() + 3);
        QCOMPARE(scroll->geometry().right(), area.right() - 20);
        // QRect::bottom() is the last row inside the button, so +1 is the next row and the extra 2
        // is the gap above the clear button.
        QCOMPARE(clear->geometry().top(), scroll->geometry().bottom() + 1 + 2);
        QCOMPARE(scroll->toolTip(), QString("停止自动滚屏"));

        scroll->click();
        // The click stops autoscroll, checks the matching menu item and flips the tooltip.
        QVERIFY(!screen->AutoScroll);
        QVERIFY(Item(s, "pmnSet", "miRollPri")->isChecked());
        QCOMPARE(scroll->toolTip(), QString("启用自动滚屏"));
        f.AddSystem(2, TChatScreen::Private, "x");
        clear->click();
        // Clear empties the hovered screen.
        QVERIFY(screen->document()->isEmpty());
    }

    void welcomeStyleDialogPreviewsAndDefaults()
    {
        TfrmFontSet dialog;
        QStringList previews;
        dialog.OnPreview = [&](const std::string& style) { previews << QString::fromStdString(style); };
        // The style text is returned exactly as set, and the same holds below for a font name that
        // may not be installed.
        dialog.SetStyleText("font:italic 14pt 隶书;color:#00ff00");
        QCOMPARE(QString::fromStdString(dialog.StyleText()), QString("font:italic 14pt 隶书;color:#00ff00"));
        dialog.btnPreviewClick();
        dialog.btnDefaultClick();
        // Preview sends the current style; Default sends the default style and shows it.
        QCOMPARE(previews, (QStringList{"font:italic 14pt 隶书;color:#00ff00", "font:normal 9pt 宋体;color:#0000ff"}));
        dialog.SetStyleText("font:bold 9pt 某种字体;color:#123456");
        QCOMPARE(QString::fromStdString(dialog.StyleText()), QString("font:bold 9pt 某种字体;color:#123456"));
    }

    void diceShowTheirFaces()
    {
        FrameScene s;
        s.frame->AddDice("<b>Alice 掷出了</b>", 3, 9);
        const QString html = s.frame->PublicScreen()->document()->toHtml();
        QVERIFY(html.contains("Picture/Room/Dice3.png"));
        // Only the face of 3 appears, because 9 is outside 1..6 as in DiceLine.
        QVERIFY(!html.contains("Dice9"));
    }

    // Renders the frame with lines of every kind; VLK_SCREENSHOT_DIR keeps the picture to look at.
    void theFrameLooksFinished()
    {
        FrameScene s;
        TGlobalDM dm(s.cfg.AppPath);
        TFrameChat& f = *s.frame;
        // This size is checked against the grabbed picture below.
        f.resize(651, 535);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.SetRoomID(12);
        f.PublicScreen()->AutoScroll = false; // the picture shows the first lines
        // The braced ids of two faces from the first emotion group are placed into message text.
        const std::string smile = "{" + s.emotion->Groups()[0].Faces[0].id + "}";
        const std::string love = "{" + s.emotion->Groups()[0].Faces[5].id + "}";
        f.AddSystem(1, TChatScreen::Public, "欢迎来到【星光音乐厅】，请文明聊天，遵守房间秩序！");
        TEnteringUser owner = Member(1000, "星光站长");
        owner.roomRole = 10;
        owner.roleTitle = "室主";
        owner.rolePicture = "室主";
        f.AddUserEnter(owner);
        f.AddUserEnter(Member(1001, "小夜曲"));
        f.AddChatPublic(Line({1001, "小夜曲"}, {0, "大家"}, "大家晚上好～今晚谁来唱第一首？", false));
        TChatMessage songLine = Line({1002, "蓝调吉他"}, {1001, "小夜曲"}, "", false);
        songLine.html = "我来我来！" + smile + " 一首《月亮代表我的心》";
        songLine.font = {"宋体", 11, 0x2E7D32, 1};
        f.AddChatPublic(songLine);
        f.PublicScreen()->AddGiftTimedMsg({{1002, "蓝调吉他"}, {1001, "小夜曲"}, false}, 9,
                                          {"玫瑰", "朵", "", false, true}, 45000.88);
        f.PublicScreen()->AddMicStateMsg({1001, "小夜曲"}, {1001, "小夜曲"}, 1, 6);
        f.AddFunWord({1003, "快乐风"}, {1002, "蓝调吉他"}, 4003, false);
        f.AddDice("<b>快乐风</b> 掷出了：", 4, 6);
        f.AddUserLeft(1004, "路过的风");
        f.AddLabaText("★游戏★：恭喜 快乐风(1003) 在色子游戏中赢得 500 金币！");
        f.AddSystem(3, TChatScreen::Private, "您已被禁言，不能发送聊天消息！");
        f.AddChatPrivate(Line({1002, "蓝调吉他"}, {7, "我"}, ("悄悄告诉你，今晚有惊喜" + love).c_str()));
        f.AddChatPrivate(Line({7, "我"}, {1002, "蓝调吉他"}, "好呀，等你的歌～"));
        f.SelectTarget(1002, "蓝调吉他");
        f.Editor()->insertPlainText("这首歌真好听");
        f.Editor()->InsertEmotion(s.emotion->Groups()[0].Faces[1]);
        // The short wait lets pending layout and painting finish before the grab.
        QTest::qWait(50);
        const QImage shot = f.grab().toImage();
        QCOMPARE(shot.size(), QSize(651, 535));
        f.btnEmotionClick();
        TfrmSelectEmotion* picker = nullptr;
        QTRY_VERIFY((picker = f.findChild<TfrmSelectEmotion*>()) != nullptr);
        // Hovering over the grid opens the preview, and QTRY_VERIFY waits for it to be visible.
        QTest::mouseMove(picker->Grid(), QPoint(45, 15));
        QTRY_VERIFY(picker->Grid()->Preview()->isVisible());
        const QImage pickerShot = picker->grab().toImage();
        picker->close();
        f.btnFontClick();
        TfrmChatFont* font = nullptr;
        QTRY_VERIFY((font = f.findChild<TfrmChatFont*>()) != nullptr);
        const QImage fontShot = font->grab().toImage();
        font->reject();
        f.miSetShortcutClick();
        TfrmShortcut_Edit* phrases = nullptr;
        QTRY_VERIFY((phrases = f.findChild<TfrmShortcut_Edit*>()) != nullptr);
        const QImage phrasesShot = phrases->grab().toImage();
        phrases->reject();
        TfrmFontSet welcome;
        welcome.SetStyleText("font:bold 12pt 黑体;color:#c2255c");
        welcome.show();
        const QImage welcomeShot = welcome.grab().toImage();
        // Pictures are saved only when VLK_SCREENSHOT_DIR is set; otherwise only the size and each
        // dialog's opening are checked.
        if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty()) {
            const QString dir = QString::fromLocal8Bit(out);
            QVERIFY(shot.save(dir + "/FrameChat.png"));
            QVERIFY(pickerShot.save(dir + "/frmSelectEmotion.png"));
            QVERIFY(fontShot.save(dir + "/frmChatFont.png"));
            QVERIFY(phrasesShot.save(dir + "/frmShortcut_Edit.png"));
            QVERIFY(welcomeShot.save(dir + "/frmFontSet.png"));
        }
    }
};

// QTEST_MAIN supplies main with a QApplication for the widgets. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(FrameChatTest)

#include "FrameChat_qtest.moc"
