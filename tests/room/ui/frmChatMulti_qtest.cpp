// The room window offscreen on the test devices: the header's name and notice show as text; the
// public panels follow the room record's panel count and mic flags, stand in a row over the chat in
// both layouts with the control frame beside them, and the control frame takes the member's rights;
// private panels float at their offsets and go again; the own stream from the test camera shows in
// a panel, and a window closed while it runs stops it. A look at the window in both skins
// (VLK_SCREENSHOT_DIR keeps the pictures).
#include "base/ui/QtClock.h"
#include "chat/ui/FrameChat.h"
#include "media/MediaStation.h"
#include "media/transport/support/LoopbackMediaServer.h"
#include "media/ui/FrameAV.h"
#include "media/ui/FrameControl.h"
#include "media/ui/frmShowCapture.h"
#include "media/ui/frmShowRecordAV.h"
#include "media/ui/vlkAVRecv.h"
#include "media/video/vlkAVSend.h"
#include "room/SessionMessagesIn.h"
#include "room/ui/frmChatMulti.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/WidgetPixels.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

using namespace vlk;
using vlk::test::SaveColourPicture;
using vlk::test::ShowsColour;

namespace {

// The local member's number, used both as the window's own user and as the sender shown on the own
// panels.
constexpr int32_t kMe = 10001;

// The rights that go into the local user's level record; by default there is no mic menu and no
// settings change.
struct TRights {
    uint8_t micMenuMask = 0;
    bool changeSettings = false;
};

// Serialises a local user record of TLocalUserInfo::kSize bytes with kMe, a nickname and the given
// level rights, in the form that EnterRoom takes.
std::string LocalUserRecord(TRights rights = {})
{
    TLocalUserInfo user;
    user.SetUserNumber(kMe);
    user.SetNickname("星光站长·小夜曲");
    TRoomRights level;
    level.SetMicMenuMask(rights.micMenuMask);
    level.SetCanChangeSettings(rights.changeSettings);
    user.SetLevelRights(level);
    return user.raw(0, TLocalUserInfo::kSize);
}

// Room 501's record, with the name at offset 4 and the notice at offset 96, plus the public mic
// count and the mic flags that the panel tests vary.
std::string RoomRecord(int16_t panels, int32_t micFlags)
{
    TRoomInfo room;
    room.setI32(0, 501);
    room.setText(4, 50, "音乐大厅");
    room.setText(96, 250, "欢迎来到音乐大厅，今晚八点K歌擂台赛！");
    room.SetPublicMicCount(panels);
    room.SetMicFlags(micFlags);
    return room.raw(0, room.size());
}

// The child's rectangle in window coordinates, so frames nested deeper can be compared with the
// panels, whose geometry is already relative to the window.
QRect InWindow(const QWidget* window, const QWidget* child)
{
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// Two of the test pattern's colour bars, which the panel's default picture does not have.
bool ShowsTestPattern(QWidget& picture)
{
    return ShowsColour(picture, QColor(0, 255, 0)) && ShowsColour(picture, QColor(255, 0, 255));
}

} // namespace

class frmChatMultiTest : public QObject {
    Q_OBJECT

    QtClock clock_;
    // Declared after clock_, so the scope is built after the clock it refers to and destroyed
    // before it.
    ClockScope scope_{clock_};
    std::unique_ptr<test::TestDir> home_;
    TvlkChatCFG cfg_;
    std::unique_ptr<TMediaStation> media_;

    // Builds a room window from the fixture's config and media station, sizes it, and enters room
    // 501 before showing it; the caller owns the window, and each loop step destroys its own.
    std::unique_ptr<TfrmChatMulti> Enter(int16_t panels, int32_t micFlags, QSize size = {1000, 700},
                                         TRights rights = {})
    {
        auto window = std::make_unique<TfrmChatMulti>(cfg_, TUserManageSources{cfg_.AppPath}, nullptr, *media_);
        window->resize(size);
        window->EnterRoom(LocalUserRecord(rights), RoomRecord(panels, micFlags));
        window->show();
        return window;
    }
    // The member on a mic of the window: in the users list, with the own camera in the panel.
    void StartOwnPanel(TfrmChatMulti& window, TFrameAV& panel, test::MediaServer& server)
    {
        TUserEntered entered;
        TRoomUser me;
        me.SetUserNumber(kMe);
        me.SetNickname("星光站长·小夜曲");
        me.SetLevelPicture("室主");
        entered.SetUser(me);
        // The member becomes known to the session's users before the stream starts, so reports can
        // name it by number.
        window.Session().Users().UserEntered(entered);
        window.StartOwnStream(test::kLoopback, server.Port());
        panel.StartAV(kMe, QString::fromStdString(me.Nickname()), true, test::kLoopback, server.Port(),
                      cfg_.MediaValue);
        // The panel's receiver monitors the window's sender; the later tests wait on that
        // receiver's picture counters.
        window.Sender().AddMonitor(&panel.Receiver().Receiver());
    }

private slots:
    void initTestCase()
    {
        home_ = std::make_unique<test::TestDir>();
        namespace fs = std::filesystem;
        // Pictures, skins and style sheets from the build are copied into the test home that the
        // config loads from.
        home_->copyFromBuild({"Picture", "Skin", "CSS"});
        // No sound card and no camera here: a speaker file, a microphone that refuses (its file is
        // missing) and the test pattern.
        qputenv("VLKCHAT_AUDIO_OUT", QByteArray::fromStdString((home_->path() / "speaker.wav").string()));
        // Points at a file that is never written, so the microphone cannot open.
        qputenv("VLKCHAT_AUDIO_IN", QByteArray::fromStdString((home_->path() / "no-microphone.wav").string()));
        qputenv("VLKCHAT_CAMERA", "test");
        // LoadGlobal runs after the environment is set, and the media station is built from its
        // AppPath; cleanupTestCase undoes these steps in reverse.
        cfg_.LoadGlobal();
        media_ = std::make_unique<TMediaStation>(cfg_.AppPath);
    }

    void cleanupTestCase()
    {
        // The media station goes before the environment and the home it was built on.
        media_.reset();
        for (const char* name : {"VLKCHAT_AUDIO_OUT", "VLKCHAT_AUDIO_IN", "VLKCHAT_CAMERA"})
            qunsetenv(name);
        home_.reset();
    }

    // Each test starts from RoomLayout true; the layout test and the skins test change it on each
    // pass.
    void init() { cfg_.RoomLayout = true; }

    void nameAndNoticeShowAsText()
    {
        QVERIFY(SaveColourPicture(QString::fromStdString(cfg_.AppPath) + "r.png", Qt::red));
        // A picture named without a folder is looked for in the working folder.
        const QString previous = QDir::currentPath();
        // The working folder becomes the app path, so a bare "r.png" would be found there; the
        // previous folder is restored at the end.
        QVERIFY(QDir::setCurrent(QString::fromStdString(cfg_.AppPath)));
        TRoomInfo room;
        room.setI32(0, 501);
        room.setText(4, 50, "<img src=\"r.png\">大厅");
        room.setText(96, 250, "<img src=\"r.png\">公告");
        TfrmChatMulti window(cfg_, {}, nullptr, *media_);
        window.resize(800, 600);
        window.show();
        window.EnterRoom(TLocalUserInfo().raw(0, TLocalUserInfo::kSize), room.raw(0, room.size()));

        auto* name = window.findChild<QLabel*>("lblRoomName");
        auto* notice = window.findChild<QLabel*>("lblRoomNotice");
        QVERIFY(!ShowsColour(*name, Qt::red));
        QVERIFY(!ShowsColour(*notice, Qt::red));
        // The name keeps its markup as plain text, with the room number added in full-width
        // brackets, while the notice drops the tag and keeps only its text.
        QCOMPARE(name->text(), QString("<img src=\"r.png\">大厅（501）"));
        QCOMPARE(notice->text(), QString("公告"));
        QDir::setCurrent(previous);
    }

    void publicPanelsFollowThePanelCountAndTheMicFlags()
    {
        const struct {
            int16_t count;
            int32_t micFlags;
            std::vector<int> modes;
        } cases[] = {
            // Bit 2i set: mic i is open (mode 0); clear: closed (mode 1). Bit 2i + 1 is not the mode.
            {3, 0b01'00'01, {0, 1, 0}},
            {2, 0b00'10, {1, 1}},
            {0, 0b01'01'01, {}},
            {-3, -1, {}},
            // A damaged count: no more panels than the mic flags describe.
            {1000, -1, std::vector<int>(TfrmChatMulti::kMaxPublicPanels, 0)},
        };
        // Count 3 with 0b010001: bits 0 and 4 are set, so mics 0 and 2 are open (mode 0) and mic 1
        // is closed (mode 1). Count 2 with 0b0010 has only bit 1, which is no mode bit, so both
        // mics are closed. A zero or negative count gives no panels, and 1000 is capped at
        // kMaxPublicPanels.
        for (const auto& c : cases) {
            const auto window = Enter(c.count, c.micFlags);
            QCOMPARE(window->PanelCount(), static_cast<int>(c.modes.size()));
            QCOMPARE(window->findChildren<TFrameAV*>().size(), c.modes.size());
            // pnlMedia is visible only when there is at least one panel.
            QCOMPARE(window->findChild<QWidget*>("pnlMedia")->isVisible(), !c.modes.empty());
            for (int i = 0; i < window->PanelCount(); ++i) {
                TFrameAV* panel = window->PublicPanel(i);
                // Panels are named AVRecv0, AVRecv1 and so on in order, sit directly on the
                // window, and start with no broadcaster.
                QCOMPARE(panel->objectName(), QString("AVRecv%1").arg(i));
                QCOMPARE(panel->parentWidget(), window.get());
                QVERIFY(panel->isVisible());
                QCOMPARE(panel->PanelMode(), c.modes[static_cast<size_t>(i)]);
                QCOMPARE(panel->BroadcasterId(), 0u);
            }
            // Indexes outside 0 to PanelCount - 1 give null.
            QVERIFY(!window->PublicPanel(window->PanelCount()));
            QVERIFY(!window->PublicPanel(-1));
        }
    }

    void controlFrameTakesTheRights()
    {
        // The control frame's mic mask equals the level's mask, and miRoom is enabled only with
        // changeSettings, whatever the mask.
        const TRights cases[] = {{0x06, true}, {0x7F, false}, {0x00, false}};
        for (const TRights& c : cases) {
            const auto window = Enter(1, 1, {1000, 700}, c);
            TFrameControl* control = window->FrameControl();
            QCOMPARE(control->objectName(), QString("frmControl"));
            QCOMPARE(control->MicMenuMask(), c.micMenuMask);
            QCOMPARE(control->findChild<QAction*>("miRoom")->isEnabled(), c.changeSettings);
        }
    }

    void panelsStandInARowOverTheChatInBothLayouts()
    {
        const struct {
            bool listsRight;
            int16_t count;
            QSize size;
        } cases[] = {
            {true, 3, {1000, 700}},
            {false, 3, {1000, 700}},
            // Too many for the chat's width at their full size: they shrink to fit.
            {true, 5, {800, 600}},
            {false, 5, {800, 600}},
        };
        for (const auto& c : cases) {
            // The window is entered in the opposite layout and flipped afterwards, so the checks
            // cover ApplyLayout's relayout and not just the first layout.
            cfg_.RoomLayout = !c.listsRight;
            const auto window = Enter(c.count, -1, c.size);
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // Flipped after entering, as the hall's layout button does.
            cfg_.RoomLayout = c.listsRight;
            window->ApplyLayout();
            // Lets the relayout's events run before any geometry is read.
            QApplication::processEvents();

            const QRect chat = InWindow(window.get(), window->FrameChat());
            const QRect control = InWindow(window.get(), window->FrameControl());
            QRect previous;
            for (int i = 0; i < window->PanelCount(); ++i) {
                const QRect panel = window->PublicPanel(i)->geometry();
                QVERIFY2(window->rect().contains(panel), qPrintable(QString("panel %1 inside").arg(i)));
                // Each panel sits above the chat with a gap under 16 pixels, within the chat's
                // width, level with the control frame's top and clear of it.
                QVERIFY(panel.bottom() < chat.top());
                QVERIFY2(chat.top() - panel.bottom() < 16, "no gap over the chat");
                QVERIFY(panel.left() >= chat.left() && panel.right() <= chat.right());
                QCOMPARE(panel.top(), control.top());
                QVERIFY(!panel.intersects(control));
                // Only the three-panel cases pin the full size of 222 by 201; with five panels at
                // 800 wide the size is compared with itself, so only order and placement are
                // checked.
                if (i == 0)
                    QCOMPARE(panel.size(), c.count == 3 ? QSize(222, 201) : panel.size());
                else
                    QVERIFY(panel.left() > previous.right());
                // HomeRect records the geometry the layout gave the panel.
                QCOMPARE(window->PublicPanel(i)->HomeRect(), panel);
                previous = panel;
            }
            // With listsRight the control frame is right of the chat, and otherwise it is left of
            // it.
            QVERIFY(c.listsRight ? control.left() > chat.right() : control.right() < chat.left());
        }
    }

    void privatePanelsFloatAtTheirOffsetsAndGo()
    {
        const auto window = Enter(1, 1);
        // Offset 0 places a panel at (100, 6) and offset 1 at (120, 26), 20 pixels right and down
        // for each step.
        window->CreatePrivatePanel(10002, 0);
        window->CreatePrivatePanel(10003, 1);
        TFrameAV* first = window->PrivatePanel(10002);
        TFrameAV* second = window->PrivatePanel(10003);
        // Creating a panel again for 10002 with another offset returns the existing panel, and it
        // stays at offset 0's point.
        window->CreatePrivatePanel(10002, 5);
        QCOMPARE(window->PrivatePanel(10002), first);
        for (const auto& [panel, user, at] :
             {std::tuple{first, 10002, QPoint(100, 6)}, {second, 10003, QPoint(120, 26)}}) {
            QCOMPARE(panel->objectName(), QString("AVRecvPri_%1").arg(user));
            QCOMPARE(panel->parentWidget(), window.get());
            QCOMPARE(panel->geometry(), QRect(at, QSize(222, 201)));
            QCOMPARE(panel->PanelMode(), TFrameAV::kPrivateMicMode);
            QCOMPARE(window->PrivatePanel(user), panel);
        }
        // The QPointer turns null only once the widget is destroyed, which QTRY_VERIFY waits for,
        // so the deletion may be deferred.
        const QPointer<TFrameAV> gone(first);
        window->FreePrivatePanel(10002);
        // A second free of the same number leaves the other panel in place.
        window->FreePrivatePanel(10002);
        QVERIFY(!window->PrivatePanel(10002));
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(window->PrivatePanel(10003), second);
    }

    void ownStreamFromTheTestCameraShowsInAPanel()
    {
        test::MediaServer server;
        // AVSet.ini is written before the window is entered.
        home_->write("AVSet.ini", "[AVSet]\nVideoDrvIndex=0\n");
        const auto window = Enter(2, 0b01'01);
        TFrameAV* panel = window->PublicPanel(1);
        auto* picture = panel->findChild<TvlkAVRecv*>("vlkvrcv1");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Before the stream, the panel shows its default picture, which lacks the pattern's bars.
        QVERIFY(!ShowsTestPattern(*picture));

        StartOwnPanel(*window, *panel, server);
        QVERIFY(window->Sender().Active());
        // The microphone starts closed, and this one refuses besides: the camera sends all the same.
        QVERIFY(!window->Sender().AudioOn());
        // Pictures arriving through the monitor and video counted at the loopback server show that
        // frames both go out and come back.
        QTRY_VERIFY(panel->Receiver().Receiver().Counters().pictures > 3);
        QTRY_VERIFY(server.Count(media::kVideoChannel) > 0);
        QVERIFY(!panel->findChild<QLabel*>("imgHead")->pixmap().isNull());
        QTRY_VERIFY(ShowsTestPattern(*picture));
    }

    void snapshotsAndRecordingsOfTheOwnPanelAreReportedOverTheWindow()
    {
        test::MediaServer server;
        const auto window = Enter(2, 0b01'01);
        TFrameAV* panel = window->PublicPanel(0);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        StartOwnPanel(*window, *panel, server);
        QTRY_VERIFY(panel->Receiver().Receiver().Counters().pictures > 0);

        // The snapshot opens a TfrmShowCapture child holding the picture and saves exactly one
        // .bmp in the 相册 folder under the app path.
        panel->findChild<QToolButton*>("imgCapture")->click();
        QPointer<TfrmShowCapture> capture = window->findChild<TfrmShowCapture*>();
        QVERIFY(capture);
        QVERIFY(QTest::qWaitForWindowExposed(capture));
        QVERIFY(!capture->findChild<QLabel*>("imgCapture")->pixmap().isNull());
        QCOMPARE(QDir(QString::fromStdString(cfg_.AppPath) + "相册").entryList({"*.bmp"}).size(), 1);
        capture->close();
        QTRY_VERIFY(capture.isNull());

        // The own panel records at once, without asking anyone. The report names the member as
        // the room knows them, or as the panel did once they left the room; clearing the panel
        // ends its recording like the button.
        auto* imgRecord = panel->findChild<QToolButton*>("imgRecord");
        const QString album = QString::fromStdString(cfg_.AppPath) + "相册";
        const QString named = QStringLiteral("星光站长·小夜曲(10001) 视频录制完成！");
        const QString asShown = QStringLiteral("面板上的名字(10001) 视频录制完成！");
        // The first pass keeps the member known and stops with the button; the second renames the
        // panel, removes the member from the users and stops with ClearAV, so the report uses the
        // panel's name.
        for (const QString& expected : {named, asShown}) {
            if (expected == asShown) {
                panel->SetNick(QStringLiteral("面板上的名字"));
                window->Session().Users().RemoveUser(kMe);
            }
            imgRecord->click();
            QCOMPARE(imgRecord->toolTip(), QStringLiteral("停止录像"));
            // No report exists while recording; it appears only when the recording stops.
            QVERIFY(!window->findChild<TfrmShowRecordAV*>());
            // 600 ms of recording, which must give each file more than 10,000 bytes.
            QTest::qWait(600);
            if (expected == named)
                imgRecord->click();
            else
                panel->ClearAV();
            QCOMPARE(imgRecord->toolTip(), QStringLiteral("视频录像"));
            QPointer<TfrmShowRecordAV> record = window->findChild<TfrmShowRecordAV*>();
            QVERIFY(record);
            QVERIFY(QTest::qWaitForWindowExposed(record));
            QCOMPARE(record->findChild<QLabel*>("lblMessage")->text(), expected);
            record->close();
            QTRY_VERIFY(record.isNull());
        }
        const QStringList files = QDir(album).entryList({"*.avi"});
        QCOMPARE(files.size(), 2);
        for (const QString& file : files)
            QVERIFY2(QFileInfo(album + "/" + file).size() > 10'000, qPrintable(file));
    }

    void closingTheWindowStopsTheOwnStream()
    {
        test::MediaServer server;
        auto window = Enter(1, 1);
        TFrameAV* own = window->PublicPanel(0);
        StartOwnPanel(*window, *own, server);
        // A private panel for the own number also monitors the sender, so both panels must stop
        // when the window goes.
        window->CreatePrivatePanel(kMe, 0);
        TFrameAV* privatePanel = window->PrivatePanel(kMe);
        privatePanel->StartAV(kMe, "小夜曲", true, test::kLoopback, server.Port(), cfg_.MediaValue);
        window->Sender().AddMonitor(&privatePanel->Receiver().Receiver());
        QTRY_VERIFY(server.Count(media::kVideoChannel) > 0);
        QTRY_VERIFY(privatePanel->Receiver().Receiver().Counters().pictures > 0);

        window.reset();
        // The first 200 ms let packets already in flight arrive; after that the count must stay
        // the same for 600 ms.
        QTest::qWait(200);
        const size_t sent = server.Count(media::kVideoChannel);
        QTest::qWait(600);
        QCOMPARE(server.Count(media::kVideoChannel), sent);
        // The program's media threads go on for the other rooms.
        QVERIFY(media_->VideoThread().Running());
    }

    void theWindowLooksFinishedInBothSkins()
    {
        test::MediaServer server;
        TGlobalDM dm(cfg_.AppPath);
        for (const bool listsRight : {true, false}) {
            cfg_.RoomLayout = listsRight;
            // Three panels with mics 0 and 2 open; the own stream in panel 0 and a mic time of
            // 185000 fill the pictures.
            const auto window = Enter(3, 0b01'00'01, {1024, 692});
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            TFrameAV* panel = window->PublicPanel(0);
            StartOwnPanel(*window, *panel, server);
            panel->SetMicTime(185000);
            QTRY_VERIFY(panel->Receiver().Receiver().Counters().pictures > 3);
            // Each skin in TGlobalDM's list is applied and the window grabbed after 150 ms; the
            // size check shows the skin did not resize it.
            for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
                dm.SetSkinIndex(skin);
                QTest::qWait(150);
                const QImage shot = window->grab().toImage();
                QCOMPARE(shot.size(), QSize(1024, 692));
                if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                    QVERIFY(shot.save(QString::fromLocal8Bit(out) +
                                      QString("/frmChatMulti-%1-%2.png").arg(listsRight ? "right" : "left").arg(skin)));
            }
            // Skin 0 is restored before the next pass and the next test.
            dm.SetSkinIndex(0);
        }
    }
};

QTEST_MAIN(frmChatMultiTest)

#include "frmChatMulti_qtest.moc"
