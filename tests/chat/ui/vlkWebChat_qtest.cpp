// The chat view: lines of every kind reach the document with the style of their class, the line
// limit empties the view, emoticons become pictures and forbidden words X, and clicks on the
// lines' links raise the view's events.
#include "chat/Emotion.h"
#include "chat/ui/MovieCache.h"
#include "chat/ui/vlkWebChat.h"
#include "support/TestDir.h"

#include <QFile>
#include <QMenu>
#include <QMovie>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <filesystem>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// A face id from the copied emotion data; its picture is expected at Picture/Emotion/<id>.png.
const std::string kSmile = "B1FA4F3083A8C30051CAEE463A9D1A77";

void InstallData(const TestDir& dir)
{
    namespace fs = std::filesystem;
    dir.copyFromBuild({"CSS", "Picture"});
}

// Builds a message with a fixed time and font; the colour 0x0000FF is shown as #ff0000, so the
// view takes its low byte as red.
TChatMessage Chat(bool whisper, TChatUser from, TChatUser to, const std::string& html)
{
    TChatMessage m;
    m.sender = std::move(from);
    m.receiver = std::move(to);
    m.whisper = whisper;
    m.html = html;
    m.time = "9:05:03";
    m.font = {"宋体", 10, 0x0000FF, 1};
    return m;
}

// A 1 by 1 GIF of two frames, red then blue, 20 ms each, looping.
QByteArray TwoFrameGif()
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += QByteArray("\xff\x00\x00\x00\x00\xff", 6);
    gif += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (char index : {'\x00', '\x01'}) {
        gif += QByteArray("\x21\xf9\x04\x00\x02\x00\x00\x00", 8);
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW, minimum code size 2: clear, the pixel's index, end.
        gif += QByteArray("\x02\x02", 2);
        gif += char(0x04 | (index << 3) | (0x05 << 6));
        gif += char(0x05 >> 2);
        gif += '\x00';
    }
    gif += '\x3b';
    return gif;
}

// The members are destroyed in reverse order, so the view, which keeps a pointer to emotion, goes
// first, and dir and its files go last.
struct ViewScene {
    TestDir dir;
    std::unique_ptr<TEmotion> emotion;
    std::unique_ptr<TvlkWebChat> view;

    ViewScene()
    {
        InstallData(dir);
        emotion = std::make_unique<TEmotion>(dir.appPath());
        view = std::make_unique<TvlkWebChat>(emotion.get());
        // The sheet supplies the class backgrounds that the line-style checks compare against.
        view->SetCssFile(QString::fromStdString(dir.appPath() + "CSS/Style.css"));
        // 7 is the local member: links to user 7 raise nothing, and a message to 7 gets no link on
        // that name.
        view->UserID = 7;
        view->resize(500, 300);
    }
    QString Html() const { return view->document()->toHtml(); }
    QString Text() const { return view->document()->toPlainText(); }
    // An empty document still has one block, so it is counted as 0 lines; otherwise every block is
    // one line.
    int Lines() const { return view->document()->isEmpty() ? 0 : view->document()->blockCount(); }
};

} // namespace

class vlkWebChatTest : public QObject {
    Q_OBJECT
private slots:
    void everyKindOfLineIsShown()
    {
        ViewScene s;
        TvlkWebChat& v = *s.view;
        const TChatUser alice{1001, "Alice"}, bob{1002, "Bob"};
        const std::string seal = s.dir.appPath() + "Picture/Gift/heart_s.png";
        const TGiftText rose{"玫瑰", "朵", s.dir.appPath() + "Picture/Gift/rose_s.png", false, true};
        v.AddSystemMsg(3, "【系统提示】：", "", "您已被禁言");
        v.AddChatMsg(Chat(false, alice, {0, "大家"}, "大家好"));
        v.AddChatMsg(Chat(true, alice, bob, "悄悄话"));
        v.AddGiftMsg({alice, bob, false}, 3, rose, 1, 9);
        v.AddGiftTimedMsg({alice, bob, true}, 1, rose, 45000.5);
        v.AddGiftPictureMsg({alice, {7, "我"}, false}, 1, rose, 45000.5);
        v.AddGiftRoomMsg({alice, bob, false}, 2, rose, 45000.5, 12);
        v.AddAllGiftMsg("", {alice, bob, false}, 12, 5, rose, 45000.5);
        v.AddFireworksMsg(alice, false, 1, rose, 10);
        v.AddFireworksRoomMsg("", alice, false, "欢乐谷", 12, 1, rose, 45000.5);
        v.AddLuckMsg(alice, "", false, "幸运星", 10, 500);
        v.AddLuckLabaMsg("", alice, false, "幸运星", 10, 500, 12, 45000.5);
        v.AddLabaMsg("", "", "Alice(1001)", "喇叭", 0xFF, "回复", "UserInfo:1001");
        v.AddLabaGiftMsg("", "全站礼物");
        v.AddInterestMsg(alice, bob, 4001);
        v.AddOutRoomMsg(1002, "Bob");
        v.AddMicStateMsg(alice, alice, 1, 0);
        v.AddWeekStarMsg("周星驾到");
        v.AddKingInRoomMsg(1001, "Alice", seal);
        v.AddQueenInRoomMsg(1002, "Bob", seal);
        v.AddAtfdMsg(alice, bob, 100, "2012", 45000.5);
        v.AddAtfdDefenseMsg(alice, bob, "2012", 10, 110, 45000.5);
        v.AddAtfdTimeOutMsg("2012");
        v.AddSealAddMsg("Alice", 45000.5, seal, "Bob");
        v.AddSealDelMsg(true, "", 45000.5, seal, "Bob");
        // 25 Add calls above, one block each.
        QCOMPARE(s.Lines(), 25);
        const QString text = s.Text();
        // "您" is also contained in the first line's "您已被禁言", so that entry passes whatever the
        // other lines show.
        for (const char* words :
             {"您已被禁言", " 说: 大家好", " 悄悄说: 悄悄话", "★礼物★", "神秘人", "您", "★烟花★", "★幸运礼物★", "喇叭",
              "全站礼物", " 离开房间", "周星驾到", "城主", "城后", "★攻城★", "★印章★", "【12房间】"})
            QVERIFY2(text.contains(QString::fromUtf8(words)), words);
        // No trailing break leaves an empty row behind the loudspeaker line.
        QVERIFY(!text.contains(QChar::LineSeparator + QString("\n")));
    }

    void eachLineTakesItsClassStyle()
    {
        ViewScene s;
        s.view->AddChatMsg(Chat(false, {1001, "Alice"}, {0, "大家"}, "公聊"));
        s.view->AddChatMsg(Chat(true, {1001, "Alice"}, {1002, "Bob"}, "私聊"));
        s.view->AddSystemMsg(3, "【系统提示】：", "", "警告");
        const QTextBlock pub = s.view->document()->begin();
        const QTextBlock whisper = pub.next();
        const QTextBlock system = whisper.next();
        // A public line has no background of its own; whisper and system lines take the colours of
        // their classes.
        QCOMPARE(pub.blockFormat().background().style(), Qt::NoBrush);
        QCOMPARE(whisper.blockFormat().background().color(), QColor("#fff1f5"));
        QCOMPARE(system.blockFormat().background().color(), QColor("#fff0ee"));
        // The sender's font reaches the message.
        QVERIFY(s.Html().contains("color:#ff0000"));
        // After clearing, new lines still take the sheet.
        s.view->ClearAll();
        // ClearAll must keep the default style sheet, or the new whisper line below would lose its
        // colour.
        QVERIFY(!s.view->document()->defaultStyleSheet().isEmpty());
        s.view->AddChatMsg(Chat(true, {1001, "Alice"}, {1002, "Bob"}, "再来"));
        QCOMPARE(s.view->document()->begin().blockFormat().background().color(), QColor("#fff1f5"));
    }

    void theLineAfterTheLimitEmptiesTheView()
    {
        ViewScene s;
        // 200 lines fit; the 201st empties the view first and is then its only line.
        s.view->SetMaxRow(200);
        for (int i = 1; i <= 200; ++i)
            s.view->AddSystemMsg(2, "", "", "第" + std::to_string(i) + "行");
        QCOMPARE(s.Lines(), 200);
        s.view->AddSystemMsg(2, "", "", "第201行");
        QCOMPARE(s.Lines(), 1);
        QCOMPARE(s.Text(), QString("第201行"));
        // Clearing by hand starts the count again.
        for (int i = 0; i < 150; ++i)
            s.view->AddSystemMsg(2, "", "", "x");
        // ClearAll resets the count: if it stayed at 150, the 51st of the next 200 lines would
        // empty the view and fewer than 200 would remain.
        s.view->ClearAll();
        for (int i = 0; i < 200; ++i)
            s.view->AddSystemMsg(2, "", "", "y");
        QCOMPARE(s.Lines(), 200);
    }

    void messagesShowEmoticonsAndHideForbiddenWords()
    {
        ViewScene s;
        // Words are split on '|', and every character of a match becomes X, so "bad" becomes "XXX"
        // and "worse" becomes "XXXXX".
        s.view->SetFilter("bad|worse");
        s.view->AddChatMsg(
            Chat(false, {1001, "Alice"}, {0, "大家"}, "bad worse bad {" + kSmile + "} {" + kSmile.substr(1) + "}"));
        const QString text = s.Text();
        QVERIFY(text.contains("XXX XXXXX XXX"));
        QVERIFY(text.contains("{" + QString::fromStdString(kSmile.substr(1)) + "}"));
        QVERIFY(s.Html().contains(QString::fromStdString(s.dir.appPath() + "Picture/Emotion/" + kSmile + ".png")));
        // Chat lines can be turned off, other lines still show.
        s.view->DisReceChat = true;
        s.view->AddChatMsg(Chat(false, {1001, "Alice"}, {0, "大家"}, "不显示"));
        s.view->DisReceComeAndOut = true;
        s.view->AddOutRoomMsg(1001, "Alice");
        s.view->AddSystemMsg(1, "", "", "显示");
        // The first chat line and the system line remain; the turned-off chat line and the
        // out-of-room line were dropped.
        QCOMPARE(s.Lines(), 2);
    }

    void clicksOnLinksRaiseTheirEvents()
    {
        ViewScene s;
        TvlkWebChat& v = *s.view;
        QStringList events;
        // The nick is URL-decoded before it is passed on, so "Alice%20A" arrives as "Alice A".
        v.OnGetUserNick = [](int32_t user) { return user == 1001 ? std::string("Alice%20A") : std::string(); };
        v.OnSelectUser = [&](TvlkWebChat* sender, int32_t user, const std::string& nick) {
            QCOMPARE(sender, &v);
            events << QString("select %1 %2").arg(user).arg(QString::fromStdString(nick));
        };
        v.OperatePop = [&](int32_t user, QPoint) { events << QString("pop %1").arg(user); };
        v.OnClickInRoom = [&](int32_t room) { events << QString("room %1").arg(room); };
        v.OnReqVideo = [&](int32_t user) { events << QString("video %1").arg(user); };
        v.OnClickWelcome = [&](int32_t user) { events << QString("welcome %1").arg(user); };
        // Expected mapping, in order: UserInfo:1001 selects and pops; UserInfo:0 selects 大家
        // without a pop; the member's own 7, -1, abc, Pay:, PriMic:7 and about:blank raise
        // nothing; RoomID, PriMic and Welcome raise their own events; the unknown kind Other:1004
        // selects with an empty nick and pops.
        for (const char* href : {"link[UserInfo:1001]", "link[UserInfo:0]", "link[UserInfo:7]", "link[UserInfo:-1]",
                                 "link[RoomID:12]", "link[PriMic:1002]", "link[PriMic:7]", "link[Welcome:1003]",
                                 "link[Pay:]", "link[UserInfo:abc]", "about:blank", "link[Other:1004]"})
            v.ClickLink(href, {});
        QCOMPARE(events, (QStringList{"select 1001 Alice A", "pop 1001", "select 0 大家", "room 12", "video 1002",
                                      "welcome 1003", "select 1004 ", "pop 1004"}));
    }

    void aMouseClickOnANameIsTheLinksClick()
    {
        ViewScene s;
        TvlkWebChat& v = *s.view;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.AddChatMsg(Chat(false, {1001, "AliceAlice"}, {7, "我"}, "hi"));
        int32_t selected = -1;
        int clicks = 0;
        v.OnSelectUser = [&](TvlkWebChat*, int32_t user, const std::string&) {
            selected = user;
            ++clicks;
        };
        const QTextBlock line = v.document()->begin();
        // Three characters into the name puts the point well inside the link rather than on its
        // edge.
        const int at = line.text().indexOf("AliceAlice") + 3;
        QTextCursor cursor(v.document());
        cursor.setPosition(line.position() + at);
        const QPoint point = v.cursorRect(cursor).center();
        // Confirms the point is on the link before clicking, so a failure below is the click's and
        // not the position's.
        QCOMPARE(v.anchorAt(point), QString("link[UserInfo:1001]"));
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(selected, 1001);
        // One mouse click raises exactly one selection.
        QCOMPARE(clicks, 1);
        // The local member's own name raises nothing.
        selected = -1;
        cursor.setPosition(line.position() + line.text().indexOf("我(7)"));
        // Two pixels to the right places the point inside "我(7)", which has no link because 7 is
        // UserID.
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.cursorRect(cursor).center() + QPoint(2, 0));
        QCOMPARE(selected, -1);
        // The keyboard reaches the links too: Tab from the start selects the first, Enter opens it.
        v.moveCursor(QTextCursor::Start);
        v.setFocus();
        // From the start of the document Tab moves to the first link, the sender's name, and Enter
        // opens it.
        QTest::keyClick(&v, Qt::Key_Tab);
        QTest::keyClick(&v, Qt::Key_Return);
        QCOMPARE(selected, 1001);
        QCOMPARE(clicks, 2);
    }

    void animatedPicturesShareOneMovie()
    {
        ViewScene s;
        const QString file = QString::fromStdString(s.dir.appPath() + "Picture/Room/dance.gif");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(TwoFrameGif());
        }
        // A second view over the same TEmotion, so that both documents show the same picture file.
        TvlkWebChat other(s.emotion.get());
        const std::string line = "<img src=\"" + file.toStdString() + "\">";
        s.view->AddHTML(line, false);
        other.AddHTML(line, false);
        // The cache holds one movie per file path, shared by both views.
        QMovie* movie = TMovieCache::Instance().Movie(file);
        QVERIFY(movie);
        QCOMPARE(movie->state(), QMovie::Running);
        // Each frame lands in both documents under the picture's source.
        QTRY_COMPARE(s.view->document()
                         ->resource(QTextDocument::ImageResource, QUrl(file))
                         .value<QPixmap>()
                         .toImage()
                         .pixelColor(0, 0),
                     QColor(Qt::blue));
        QTRY_COMPARE(other.document()
                         ->resource(QTextDocument::ImageResource, QUrl(file))
                         .value<QPixmap>()
                         .toImage()
                         .pixelColor(0, 0),
                     QColor(Qt::red));
        // It runs only while a view shows it: the member clears one view, the other fills up.
        s.view->ClearAll();
        // The other view still shows the picture, so the movie keeps running.
        QCOMPARE(movie->state(), QMovie::Running);
        // With a limit of 1, the second line empties the view and removes the picture, so no view
        // shows it and the movie stops.
        other.SetMaxRow(1);
        other.AddHTML("<div>x</div>", false);
        QCOMPARE(movie->state(), QMovie::NotRunning);
    }

    void theContextMenuHasTheViewsCommands()
    {
        ViewScene s;
        QStringList captions;
        for (QAction* a : s.view->PopupMenu->actions())
            captions << (a->isSeparator() ? "-" : a->text());
        // '&' marks each caption's access letter.
        QCOMPARE(captions, (QStringList{"复制(&C)", "全选(&A)", "-", "清屏(&L)"}));
        s.view->AddSystemMsg(1, "", "", "x");
        // The last action is 清屏, and triggering it empties the view.
        s.view->PopupMenu->actions().last()->trigger();
        QCOMPARE(s.Lines(), 0);
    }
};

QTEST_MAIN(vlkWebChatTest)

#include "vlkWebChat_qtest.moc"
