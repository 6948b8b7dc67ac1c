// The hall window against a real vlkserver: the page it loads (and tries again while it fails), the
// links the page follows and those in a room, room tabs and the keyboard, the room password dialog,
// notices and the close rules.
#include "base/ui/QtClock.h"
#include "chat/ui/FrameChat.h"
#include "chat/ui/vlkWebEdit.h"
#include "hall/ui/TabsBar.h"
#include "hall/ui/frmLogout.h"
#include "hall/ui/frmRoomHall.h"
#include "media/MediaStation.h"
#include "room/ui/frmChatMulti.h"
#include "shell/TextCipher.h"
#include "shell/ui/GlobalDM.h"
#include "shell/ui/frmShowMessage.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"
#include "support/ui/WidgetPixels.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineView>
#include <QtTest>

#include <arpa/inet.h>

#include <memory>

using namespace vlk;
using namespace vlk::test;

namespace {

// A loopback address of its own: the server listens on it, the free HTTP port is looked for on it,
// and init makes it the hall's single server address.
const std::string kAddress = "127.0.0.32";

// Builds the server's JSON. Both accounts have the MD5 of "123456". Account 10001 has a room limit
// of 3, which the room-limit test reaches. The nickname of 10002 holds an img tag, used by
// theNicknameShowsAsText. Room 502 has the password "8888".
std::string Config(uint16_t httpPort)
{
    return R"({"listen": ")" + kAddress + R"(", "httpPort": )" + std::to_string(httpPort) + R"(,
      "accounts": [{"number": 10001, "passwordMd5": ")" +
           Md5Hex("123456") + R"(", "nickname": "小明", "roomLimit": 3},
                   {"number": 10002, "passwordMd5": ")" +
           Md5Hex("123456") + R"(", "nickname": "<img src=r.png>"}],
      "rooms": [{"number": 501, "name": "音乐大厅", "line": 1, "notice": "欢迎"},
                {"number": 502, "name": "K歌之王", "line": 2, "password": "8888"},
                {"number": 503, "name": "夜色温柔", "line": 3},
                {"number": 504, "name": "星光大道", "line": 1},
                {"number": 505, "name": "老歌新唱", "line": 2}]})";
}

QStringList Captions(const TTabsBar& bar)
{
    // Collects the captions in tab order, so that a whole tab bar compares as one list.
    QStringList captions;
    for (int i = 0; i < bar.TabCount(); ++i)
        captions << bar.Tabs(i)->Caption();
    return captions;
}

// The top-level widget of that class that is visible, if any.
template <class W>
W* Visible(const char* objectName = nullptr)
{
    // The first match in topLevelWidgets order is returned. A null objectName matches any name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w);
            found && found->isVisible() && (!objectName || found->objectName() == objectName))
            return found;
    return nullptr;
}

} // namespace

// initTestCase starts one server and one media station for the whole run. init gives each test a
// fresh config, data module and hall logged in as 10001, and cleanup closes every other window and
// destroys the hall.
class frmRoomHallTest : public QObject {
    Q_OBJECT

    QtClock clock_;
    // Made first in initTestCase and kept until the object goes, so every later object is made
    // under it.
    std::unique_ptr<ClockScope> scope_;
    std::unique_ptr<TestDir> dir_;
    uint16_t httpPort_ = 0;
    std::unique_ptr<TServerProcess> server_;
    std::unique_ptr<TvlkChatCFG> cfg_;
    std::unique_ptr<TGlobalDM> dm_;
    std::unique_ptr<TMediaStation> media_;
    std::unique_ptr<TfrmRoomHall> hall_;
    // Counts calls of StartProgramAgain. The handler is set in init and in theNicknameShowsAsText,
    // and closingTheHallAsksTheLogoutDialog zeroes it for each case.
    int restarts_ = 0;

    // Follows a link the way the page's own script would.
    void Navigate(const QString& link)
    {
        // The link goes into a single-quoted JavaScript string as it stands, so the links passed
        // here carry no quote.
        hall_->HallView()->page()->runJavaScript(QString("location.href = '%1';").arg(link));
    }
    TTabsBar& Tabs() { return *hall_->TabsBar(); }

private slots:
    void initTestCase()
    {
        scope_ = std::make_unique<ClockScope>(clock_);
        dir_ = std::make_unique<TestDir>();
        // The same port is kept in httpPort_ so that a restarted server comes back where the hall
        // page already points.
        httpPort_ = FreeTcpPort(kAddress);
        server_ = std::make_unique<TServerProcess>(dir_->appPath() + "vlkserver.json", Config(httpPort_), kAddress,
                                                   httpPort_);
        // Every test needs the server, so the run stops here if it did not come up.
        QVERIFY(server_->Ready());
        media_ = std::make_unique<TMediaStation>(dir_->appPath());
    }

    void init()
    {
        cfg_ = std::make_unique<TvlkChatCFG>();
        cfg_->LoadGlobal();
        // inet_addr gives the address in network byte order. ServerCount 1 makes it the only
        // server tried.
        cfg_->ServerAddresses = {inet_addr(kAddress.c_str())};
        cfg_->ServerCount = 1;
        dm_ = std::make_unique<TGlobalDM>(cfg_->AppPath);
        // A new hall per test logs in again as 10001 with the password whose MD5 is in Config.
        hall_ = std::make_unique<TfrmRoomHall>(*cfg_, *dm_, TSessionIdentity{10001, Md5Hex("123456")}, *media_);
        hall_->StartProgramAgain = [this] { ++restarts_; };
        hall_->show();
        // Logged in once the page from the server has loaded and the status panel has gone.
        QTRY_VERIFY_WITH_TIMEOUT(hall_->HallView()->url().toString().contains("hall.html?UserID=10001"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!hall_->findChild<QLabel*>("PnlLogin")->isVisible(), 30000);
        // The title is the site name from the config, a space, then the nickname and the number in
        // parentheses.
        QCOMPARE(hall_->windowTitle(), QString::fromStdString(cfg_->SiteName) + " 小明(10001)");
        QCOMPARE(hall_->findChild<QLabel*>("lblNick")->text(), QString("昵称：小明"));
        QVERIFY(hall_->Catalogues());
        QCOMPARE(Captions(Tabs()), QStringList{"聊天大厅"});
        QTest::qWait(THallSession::kEnterThrottle); // the hall takes no room link in its first 2 s
    }

    void cleanup()
    {
        // Dialogs, notices and logout windows left open would be found by Visible in the next
        // test, so every other visible top-level window is closed first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != hall_.get() && w->isVisible())
                w->close();
        hall_.reset();
        // Lets the events queued by closing and destroying run before the next init.
        QTest::qWait(50);
    }

    void roomLinkOpensATabAndTheCloseButtonClosesOnlyThatRoom()
    {
        // The prefix is upper case here and lower case in the other tests: both open a room. The
        // ",0" follows the room number.
        Navigate("VLKROOMID:501,0");
        QTRY_COMPARE_WITH_TIMEOUT(Captions(Tabs()), (QStringList{"聊天大厅", "音乐大厅"}), 10000);
        QCOMPARE(Tabs().ActiveTabIndex(), 1);
        auto* room = hall_->RoomWindow(501);
        QVERIFY(room);
        QCOMPARE(room->windowTitle(), QString("(501)小明"));
        // Room tabs show image 1 and the hall tab image 0.
        QCOMPARE(Tabs().Tabs(1)->ImageIndex(), 1);
        QCOMPARE(Tabs().Tabs(0)->ImageIndex(), 0);

        // With a room tab active, the close button closes only that room. No logout dialog comes
        // and the hall stays.
        hall_->findChild<QPushButton*>("btnClose")->click();
        // Checked without waiting: the tab is gone as soon as click returns.
        QCOMPARE(Captions(Tabs()), QStringList{"聊天大厅"});
        QVERIFY(hall_->isVisible());
        QVERIFY(!Visible<TfrmLogout>());
    }

    void passwordRoomAsksForThePassword()
    {
        // Room 502 is the one Config gives the password "8888".
        Navigate("vlkroomid:502,0");
        QTRY_VERIFY_WITH_TIMEOUT(Visible<QInputDialog>("DlgPwd"), 10000);
        auto* dialog = Visible<QInputDialog>("DlgPwd");
        QCOMPARE(dialog->windowTitle(), QString("进入房间"));
        QCOMPARE(dialog->labelText(), QString("请输入房间密码："));
        dialog->setTextValue("8888");
        dialog->accept();
        QTRY_COMPARE_WITH_TIMEOUT(Captions(Tabs()), (QStringList{"聊天大厅", "K歌之王"}), 10000);
    }

    void linksThatEnterNothing()
    {
        // No comma, a room 0, a web game of another member: nothing happens and the page stays,
        // with no error over it.
        const QUrl page = hall_->HallView()->url();
        for (const char* link : {"vlkroomid:501", "vlkroomid:0,3", "webgame:GuessNumber|10002|1|2"})
            Navigate(link);
        // Nothing is expected to happen, so there is no condition to poll: a fixed wait gives the
        // links time to do harm if they would.
        QTest::qWait(1500);
        QCOMPARE(Captions(Tabs()), QStringList{"聊天大厅"});
        QCOMPARE(hall_->HallView()->url(), page);
        QVERIFY(!hall_->findChild<QWidget*>("pnlPageError")->isVisible());
        QVERIFY(!Visible<TfrmShowMessage>());
    }

    void attentionAndExitRoom()
    {
        Navigate("vlkroomid:501,0");
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 2, 10000);
        // The hall page's links are throttled as in init, so the second link waits the same time
        // or it would be ignored.
        QTest::qWait(THallSession::kEnterThrottle);
        Navigate("vlkroomid:503,0");
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 3, 10000);

        hall_->Attention(hall_->RoomWindow(503)); // the active room: no change
        QCOMPARE(Tabs().Tabs(2)->State(), int(tsActive));
        // Room 501 is not the active tab (503 is), so Attention marks it.
        hall_->Attention(hall_->RoomWindow(501));
        QCOMPARE(Tabs().Tabs(1)->State(), int(tsAttention));
        Tabs().SetActiveTabIndex(1);
        // Activating the tab clears its attention state.
        QCOMPARE(Tabs().Tabs(1)->State(), int(tsActive));

        // ExitRoom removes the room's tab and shows a notice titled "退出房间" whose text joins the
        // room number and the given reason.
        hall_->ExitRoom(hall_->RoomWindow(501), 501, "房间已关闭");
        QCOMPARE(Captions(Tabs()), (QStringList{"聊天大厅", "夜色温柔"}));
        QCOMPARE(Tabs().ActiveTabIndex(), 1); // the next tab takes the removed active one's place
        auto* notice = Visible<TfrmShowMessage>();
        QVERIFY(notice);
        QCOMPARE(notice->windowTitle(), QString("退出房间"));
        QVERIFY(notice->findChild<QLabel*>("lblText")->text() == "退出501房间：房间已关闭");

        // Closes every room tab. The hall tab stays.
        hall_->CloseRoomTabs();
        QCOMPARE(Captions(Tabs()), QStringList{"聊天大厅"});
    }

    void roomLinksInARoomGoToOtherRoomsAndAskAtTheLimit()
    {
        Navigate("vlkroomid:501,0");
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 2, 10000);
        // A link in a room's chat: no 2 s pause as for the hall page's links.
        const auto click = [this](int32_t in, int32_t to) { hall_->RoomWindow(in)->FrameChat()->OnClickRoomLink(to); };
        click(501, 501); // the room itself: nothing new
        click(501, 503);
        QTRY_COMPARE_WITH_TIMEOUT(Captions(Tabs()), (QStringList{"聊天大厅", "音乐大厅", "夜色温柔"}), 10000);
        click(503, 504);
        // Room 504 is the third room open, which reaches the limit of 3 that Config gives account
        // 10001.
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 4, 10000);
        click(504, 501); // a room already open comes to the front
        // Tab 1 is room 501.
        QCOMPARE(Tabs().ActiveTabIndex(), 1);
        QVERIFY(!Visible<TfrmShowMessage>());

        // At the room limit (3) the member may leave the room he is in for the new one.
        Tabs().SetActiveTabIndex(3);
        // No keeps all four tabs. Yes leaves the active room 504 at once, and 505's tab then
        // arrives later, which gives the final captions without "星光大道".
        for (const bool yes : {false, true}) {
            click(504, 505);
            QTRY_VERIFY_WITH_TIMEOUT(Visible<QMessageBox>("bsSkinMessage2"), 5000);
            auto* box = Visible<QMessageBox>("bsSkinMessage2");
            QCOMPARE(box->windowTitle(), QString("进入房间"));
            QCOMPARE(box->text(), QString("您不能进入更多房间，是否退出当前房间？"));
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            // Read without waiting: leaving is done when the button's click returns, and the new
            // room's tab has not come yet.
            QCOMPARE(Tabs().TabCount(), 4 - int(yes));
        }
        QTRY_COMPARE_WITH_TIMEOUT(Captions(Tabs()), (QStringList{"聊天大厅", "音乐大厅", "夜色温柔", "老歌新唱"}),
                                  10000);
        QVERIFY(!Visible<TfrmShowMessage>());
    }

    void theRoomOnShowHasTheKeyboard()
    {
        hall_->activateWindow();
        // Keyboard focus follows the active window, so focusWidget is only compared once the hall
        // is the active window.
        QVERIFY(QTest::qWaitForWindowActive(hall_.get()));
        const auto input = [this](int32_t room) -> QWidget* { return hall_->RoomWindow(room)->FrameChat()->Editor(); };
        Navigate("vlkroomid:501,0");
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 2, 10000);
        // The room's editor must receive focus when its tab is shown, so typed keys go into it.
        QTRY_COMPARE(QApplication::focusWidget(), input(501));
        QTest::keyClicks(QApplication::focusWidget(), "hello");
        QCOMPARE(hall_->RoomWindow(501)->FrameChat()->Editor()->toPlainText(), QString("hello"));

        hall_->RoomWindow(501)->FrameChat()->OnClickRoomLink(503);
        QTRY_COMPARE_WITH_TIMEOUT(Tabs().TabCount(), 3, 10000);
        QCOMPARE(QApplication::focusWidget(), input(503));

        const auto clickTab = [this](int index) {
            // Clicks the centre of the tab's rectangle, so the switch goes through the tab bar's
            // mouse handling and not through SetActiveTabIndex.
            QTest::mouseClick(&Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs().Tabs(index)->Rect().center());
        };
        clickTab(0);
        // On the hall tab, neither room's editor keeps the focus.
        QVERIFY(QApplication::focusWidget() != input(501) && QApplication::focusWidget() != input(503));
        clickTab(1);
        QCOMPARE(QApplication::focusWidget(), input(501));
        hall_->findChild<QPushButton*>("btnClose")->click(); // closes room 501; 503 takes its place
        QCOMPARE(QApplication::focusWidget(), input(503));
    }

    // On a busy machine the blank page the window starts with may finish after the log-in asked for
    // the hall page, and the browser drops that request: the window asks again.
    void aBlankPageThatFinishesLateGivesWayToTheHallPage()
    {
        const QUrl page = hall_->HallView()->url();
        auto* status = hall_->findChild<QLabel*>("PnlLogin");
        // The status panel is shown again, as during log-in, so the test can see it hide once the
        // hall page has loaded.
        status->show();
        hall_->HallView()->setUrl(QUrl("about:blank"));
        // The hall asks for its page again, and the view ends on the page noted before.
        QTRY_COMPARE_WITH_TIMEOUT(hall_->HallView()->url(), page, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!status->isVisible(), 10000);
    }

    void aHallPageThatFailsShowsAnErrorAndRetries()
    {
        // A 300 ms interval lets three or more tries fall within the 10 s wait below.
        hall_->SetPageRetryInterval(300);
        const QUrl page = hall_->HallView()->url();
        auto* status = hall_->findChild<QLabel*>("PnlLogin");
        auto* error = hall_->findChild<QWidget*>("pnlPageError");
        auto* retry = hall_->findChild<QPushButton*>("btnPageRetry");
        QVERIFY(error && retry);
        QVERIFY(!error->isVisible());
        // Each try starts a load, so the number of loadStarted signals counts the tries.
        QSignalSpy tries(hall_->HallView(), &QWebEngineView::loadStarted);

        // The page server is gone while the hall opens its page, as after the log-in.
        QCOMPARE(server_->Stop(), 0);
        status->setText("正在初始化大厅页面");
        status->show();
        hall_->HallView()->setUrl(page);
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
        QVERIFY(!status->isVisible());
        QVERIFY(retry->isVisible());
        QCOMPARE(retry->text(), QString("重试"));
        // The error panel covers the whole view, so the failed page does not show through.
        QVERIFY(error->geometry().contains(hall_->HallView()->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(tries.count() >= 3, 10000); // tried again by itself
        QVERIFY(error->isVisible());

        // Once the server is back, the next try loads the page and the trying stops.
        server_ = std::make_unique<TServerProcess>(dir_->appPath() + "vlkserver.json", Config(httpPort_), kAddress,
                                                   httpPort_);
        QVERIFY(server_->Ready());
        QTRY_VERIFY_WITH_TIMEOUT(!error->isVisible(), 10000);
        QCOMPARE(hall_->HallView()->url(), page);
        // With the 300 ms interval, about three tries would come in the next second if the trying
        // had not stopped.
        tries.clear();
        QTest::qWait(1000);
        QCOMPARE(tries.count(), 0);

        // The retry button does not wait for the next try.
        hall_->SetPageRetryInterval(3600 * 1000);
        // A fresh free port on the loopback address, so the load fails.
        hall_->HallView()->setUrl(
            QUrl(QString("http://%1:%2/hall.html").arg(kAddress.c_str()).arg(FreeTcpPort(kAddress))));
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
        retry->click();
        QTRY_VERIFY_WITH_TIMEOUT(!error->isVisible(), 10000);
        // The retry loads the hall page, not the URL that failed.
        QCOMPARE(hall_->HallView()->url(), page);
    }

    void closingTheHallAsksTheLogoutDialog()
    {
        // Cancel keeps the hall open with no restart. Change ID closes the hall, emits closed and
        // asks for one restart.
        const struct {
            const char* button;
            bool closed;
            int restarts;
        } cases[] = {
            {"btnCancel", false, 0},
            {"btnChangeID", true, 1},
        };
        for (const auto& c : cases) {
            restarts_ = 0;
            bool closedSignal = false;
            connect(hall_.get(), &TfrmRoomHall::closed, this, [&] { closedSignal = true; });
            // The close button's click returns only after the logout dialog has been answered, so
            // the answer is queued beforehand on a timer that fires while the dialog is up.
            QTimer::singleShot(300, [&] {
                auto* logout = Visible<TfrmLogout>();
                QVERIFY(logout);
                logout->findChild<QPushButton*>(c.button)->click();
            });
            hall_->findChild<QPushButton*>("btnClose")->click();
            QCOMPARE(closedSignal, c.closed);
            QCOMPARE(hall_->isVisible(), !c.closed);
            QCOMPARE(restarts_, c.restarts);
            // The hall is destroyed once it has closed. Change ID is the last case, so no later
            // case uses it.
            if (c.closed)
                hall_.reset();
        }
    }

    void layoutButtonFlipsTheSetting()
    {
        const bool before = cfg_->RoomLayout;
        // Each click flips RoomLayout in the shared config. Two clicks restore it.
        hall_->findChild<QPushButton*>("btnLayout")->click();
        QCOMPARE(cfg_->RoomLayout, !before);
        hall_->findChild<QPushButton*>("btnLayout")->click();
        QCOMPARE(cfg_->RoomLayout, before);
    }

    // A picture named without a folder is looked for in the working folder.
    void theNicknameShowsAsText()
    {
        // A red picture named r.png sits in the working folder. If the nickname's img tag were
        // rendered as HTML, red would show in the label.
        QVERIFY(SaveColourPicture(QString::fromStdString(dir_->appPath()) + "r.png", Qt::red));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir_->appPath())));
        // The old hall goes first, and the new one logs in as 10002, whose nickname holds the tag.
        hall_.reset();
        hall_ = std::make_unique<TfrmRoomHall>(*cfg_, *dm_, TSessionIdentity{10002, Md5Hex("123456")}, *media_);
        hall_->StartProgramAgain = [this] { ++restarts_; };
        hall_->show();
        auto* nick = hall_->findChild<QLabel*>("lblNick");
        // The nickname shows with the tag as literal text.
        QTRY_COMPARE_WITH_TIMEOUT(nick->text(), QString("昵称：<img src=r.png>"), 30000);
        QVERIFY(!ShowsColour(*nick, Qt::red));
        // The working folder is restored so later tests look for files where they did before.
        QDir::setCurrent(previous);
    }
};

class ShowMessageTest : public QObject {
    Q_OBJECT
private slots:
    void countsDownAndPressesItself()
    {
        int closed = 0;
        // The QPointer turns null once the notice is deleted, which is how the test sees it
        // closed.
        QPointer<TfrmShowMessage> notice = TfrmShowMessage::Show(
            "登录", "服务器连接超时！", [&] { ++closed; }, nullptr);
        auto* ok = notice->findChild<QPushButton*>("btnOK");
        // The OK button shows a countdown from 5.
        QCOMPARE(ok->text(), QString("确认(5)"));
        // One step of the countdown comes within 1.5 s.
        QTRY_COMPARE_WITH_TIMEOUT(ok->text(), QString("确认(4)"), 1500);
        // About 5 s later the button presses itself, the notice goes, and the callback has run
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!notice, 6000);
        QCOMPARE(closed, 1);

        notice = TfrmShowMessage::Show(
            "登录", "x", [&] { ++closed; }, nullptr);
        // Pressing OK before the countdown ends closes the notice and runs the callback once more,
        // making 2.
        notice->findChild<QPushButton*>("btnOK")->click();
        QTRY_VERIFY(!notice);
        QCOMPARE(closed, 2);
    }

    // A room server's refusal text, for one, goes to a notice as it came.
    void serverTextsShowAsText()
    {
        TestDir dir;
        QVERIFY(SaveColourPicture(QString::fromStdString(dir.appPath()) + "r.png", Qt::red));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.appPath())));
        // An empty callback: the notice is closed by the test itself below.
        QPointer<TfrmShowMessage> notice = TfrmShowMessage::Show("进入房间", "<img src=\"r.png\">房间已满", {},
                                                                 nullptr);
        auto* text = notice->findChild<QLabel*>("lblText");
        QCOMPARE(text->text(), QString("<img src=\"r.png\">房间已满"));
        // If the label rendered the tag as HTML, the red picture in the working folder would show.
        QVERIFY(!ShowsColour(*text, Qt::red));
        notice->close();
        QDir::setCurrent(previous);
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine needs this attribute set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    frmRoomHallTest hall;
    ShowMessageTest notice;
    // The exit codes are joined with | and not ||, so both classes run and a failure in either
    // gives a non-zero result.
    return QTest::qExec(&hall, argc, argv) | QTest::qExec(&notice, argc, argv);
}

#include "frmRoomHall_qtest.moc"
