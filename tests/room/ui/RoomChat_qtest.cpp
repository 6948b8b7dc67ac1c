// Three members chat in one room of a real vlkserver, each through a hall window of its own in this
// process: a public line with an emoticon and a font reaches the others' public screens, a whisper
// reaches only its receiver, a muted member is refused, and a name link selects its user.
#include "base/ui/QtClock.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "hall/ui/frmRoomHall.h"
#include "media/MediaStation.h"
#include "room/ui/UserView.h"
#include "room/ui/frmChatMulti.h"
#include "shell/IniFile.h"
#include "shell/TextCipher.h"
#include "shell/ui/GlobalDM.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"

#include <QCheckBox>
#include <QTextBlock>
#include <QWebEngineView>
#include <QtTest>

#include <arpa/inet.h>

#include <filesystem>
#include <memory>

using namespace vlk;
using namespace vlk::test;

namespace {

const std::string kAddress = "127.0.0.36";
const char kSmile[] = "B1FA4F3083A8C30051CAEE463A9D1A77";

std::string Config(uint16_t httpPort)
{
    const std::string digest = Md5Hex("123456");
    return R"({"listen": ")" + kAddress + R"(", "httpPort": )" + std::to_string(httpPort) + R"(,
      "accounts": [{"number": 10001, "passwordMd5": ")" +
           digest + R"(", "nickname": "小明"},
                   {"number": 10002, "passwordMd5": ")" +
           digest + R"(", "nickname": "小红"},
                   {"number": 10003, "passwordMd5": ")" +
           digest + R"(", "nickname": "阿强"}],
      "rooms": [{"number": 501, "name": "音乐大厅", "line": 1, "chatInterval": 0, "muted": [10003]}]})";
}

// One member's hall window, logged in, with room 501 entered.
struct Member {
    TvlkChatCFG cfg;
    std::unique_ptr<TGlobalDM> dm;
    std::unique_ptr<TMediaStation> media;
    std::unique_ptr<TfrmRoomHall> hall;

    explicit Member(int32_t number)
    {
        cfg.LoadGlobal();
        cfg.ServerAddresses = {inet_addr(kAddress.c_str())};
        cfg.ServerCount = 1;
        dm = std::make_unique<TGlobalDM>(cfg.AppPath);
        media = std::make_unique<TMediaStation>(cfg.AppPath);
        hall = std::make_unique<TfrmRoomHall>(cfg, *dm, TSessionIdentity{number, Md5Hex("123456")}, *media);
        hall->show();
    }
    bool PageLoaded() const { return hall->HallView()->url().toString().contains("hall.html"); }
    void Enter() { hall->HallView()->page()->runJavaScript("location.href = 'vlkroomid:501,0';"); }
    TfrmChatMulti* Room() const { return hall->RoomWindow(501); }
    TFrameChat& Frame() const { return *Room()->FrameChat(); }
    QString Public() const { return Frame().PublicScreen()->toHtml(); }
    QString Private() const { return Frame().PrivateScreen()->toHtml(); }
    QString PrivateText() const { return Frame().PrivateScreen()->toPlainText(); }
    void Say(const QString& text, const char* emoticon = nullptr)
    {
        TvlkWebEdit* editor = Frame().Editor();
        editor->setFocus();
        editor->insertPlainText(text);
        if (emoticon)
            editor->InsertEmotion(hall->Catalogues()->Emotions.FindEmotion(emoticon));
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

} // namespace

class RoomChatTest : public QObject {
    Q_OBJECT

    QtClock clock_;
    std::unique_ptr<ClockScope> scope_;
    std::unique_ptr<TestDir> dir_;
    std::unique_ptr<TServerProcess> server_;

private slots:
    void initTestCase()
    {
        scope_ = std::make_unique<ClockScope>(clock_);
        dir_ = std::make_unique<TestDir>();
        // The emoticons and the style sheet of the default program directory.
        dir_->copyFromBuild({"Picture", "CSS"});
        const uint16_t httpPort = FreeTcpPort(kAddress);
        server_ = std::make_unique<TServerProcess>(dir_->appPath() + "vlkserver.json", Config(httpPort), kAddress,
                                                   httpPort);
        QVERIFY(server_->Ready());
    }

    void membersChatInPublicInPrivateAndUnderMute()
    {
        // 小明 writes in his own font, kept in his folder.
        std::filesystem::create_directories(dir_->path() / "10001");
        TIniFile font(dir_->appPath() + "10001/Config.ini");
        font.WriteString("FONTCONFIG", "FontName", "黑体");
        font.WriteString("FONTCONFIG", "FontSize", "14");
        font.WriteString("FONTCONFIG", "FontColor", "255");
        font.WriteString("FONTCONFIG", "FontStyles", "fsBold,");

        Member ming(10001), hong(10002), qiang(10003);
        for (Member* m : {&ming, &hong, &qiang})
            QTRY_VERIFY_WITH_TIMEOUT(m->PageLoaded(), 30000);
        QTest::qWait(THallSession::kEnterThrottle);
        for (Member* m : {&ming, &hong, &qiang}) {
            m->Enter();
            QTRY_VERIFY_WITH_TIMEOUT(m->Room(), 10000);
        }
        for (Member* m : {&ming, &hong, &qiang})
            QTRY_COMPARE_WITH_TIMEOUT(m->Room()->Session().Users().Count(), 3, 10000);

        // A public line with an emoticon and a font.
        ming.Say("大家好", kSmile);
        for (Member* m : {&hong, &qiang}) {
            QTRY_VERIFY_WITH_TIMEOUT(m->Public().contains(kSmile), 10000);
            const QString html = m->Public();
            QVERIFY2(html.contains("link[UserInfo:10001]"), qPrintable(html));
            QVERIFY2(html.contains("大家好"), qPrintable(html));
            QVERIFY2(html.contains("#ff0000"), qPrintable(html));
            QVERIFY2(html.contains("黑体"), qPrintable(html));
            QVERIFY2(m->Frame().PublicScreen()->toPlainText().contains("小明(10001) 对 大家 说: 大家好"),
                     qPrintable(m->Frame().PublicScreen()->toPlainText()));
        }
        QVERIFY(ming.Private().contains("大家好")); // the sender sees the line at once, privately

        // A whisper to 小红 reaches her only.
        ming.Frame().SelectTarget(10002, "小红");
        ming.Frame().findChild<QCheckBox*>("chboxStealthily")->setChecked(true);
        ming.Say("只告诉你");
        QTRY_VERIFY_WITH_TIMEOUT(hong.PrivateText().contains("只告诉你"), 10000);
        QVERIFY(hong.PrivateText().contains("小明(10001) 对 小红(10002) 悄悄说: 只告诉你"));
        QTest::qWait(500);
        QVERIFY(!qiang.Public().contains("只告诉你"));
        QVERIFY(!qiang.Private().contains("只告诉你"));
        QVERIFY(!hong.Public().contains("只告诉你"));

        // The muted member is refused at once and nothing reaches the others.
        qiang.Say("我被禁言了吗");
        QTRY_VERIFY_WITH_TIMEOUT(qiang.PrivateText().contains("您已被禁言，不能发送聊天消息！"), 5000);
        QTest::qWait(500);
        QVERIFY(!ming.Public().contains("我被禁言了吗"));

        // A click on 小明's name in 小红's public screen selects him.
        TvlkWebChat* screen = hong.Frame().PublicScreen();
        const QTextCursor name = screen->document()->find("小明(10001)");
        QVERIFY(!name.isNull());
        QTextCursor inside(screen->document());
        inside.setPosition(name.selectionStart() + 1);
        const QPoint at = screen->cursorRect(inside).center();
        QTest::mouseClick(screen->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(hong.Frame().Target(), 10001, 5000);
        TUserView* list = hong.Room()->UserView(TUserListKind::Users);
        QCOMPARE(list->SelectedRow(), hong.Room()->Session().Users().RowOf(*list, 10001));
    }
};

QTEST_MAIN(RoomChatTest)

#include "RoomChat_qtest.moc"
