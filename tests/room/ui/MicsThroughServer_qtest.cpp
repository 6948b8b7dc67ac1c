// Three members in the rooms of a real vlkserver, each through a hall window of its own in this
// process with devices of its own: the test camera, a microphone that plays a tone of its own pitch
// and a loudspeaker that writes a WAV. They take the public mic and are seen and heard in the
// others' panels, queue for it and move up, open a private mic that needs the owner's consent, are
// refused where their rights end, and run out of mic time.
#include "base/ui/QtClock.h"
#include "media/video/vlkAVSend.h"
#include "room/ui/frmReqVideo.h"
#include "room/ui/support/RoomMember.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace vlk;
using namespace vlk::test;

namespace {

const std::string kAddress = "127.0.0.62";
constexpr int32_t kA = 10001, kB = 10002, kC = 10003;
// The room where a public mic is held for a few seconds only.
constexpr int32_t kTimedRoom = 502;
constexpr int kMicSeconds = 6;

std::string Config(uint16_t httpPort)
{
    const std::string digest = Md5Hex("123456");
    const auto account = [&](int32_t number, const char* nick) {
        return R"({"number": )" + std::to_string(number) + R"(, "passwordMd5": ")" + digest + R"(", "nickname": ")" +
               nick + R"("})";
    };
    // 小红 administers the room: she may watch a private mic that needs its owner's consent, which a
    // plain member like 阿强 may not.
    return R"({"listen": ")" + kAddress + R"(", "httpPort": )" + std::to_string(httpPort) + R"(,
      "accounts": [)" +
           account(kA, "小明") + ", " + account(kB, "小红") + ", " + account(kC, "阿强") + R"(],
      "rooms": [{"number": 501, "name": "音乐大厅", "line": 1, "publicMics": 1, "admins": [10002]},
                {"number": 502, "name": "K歌之王", "line": 2, "publicMics": 1, "freeMicSeconds": )" +
           std::to_string(kMicSeconds) + "}]}";
}

} // namespace

class MicsThroughServerTest : public QObject {
    Q_OBJECT

    QtClock clock_;
    std::unique_ptr<ClockScope> scope_;
    std::unique_ptr<TestDir> dir_;
    std::unique_ptr<TServerProcess> server_;
    std::unique_ptr<Member> a_, b_, c_;

    void EnterAll(int32_t room)
    {
        for (Member* m : {a_.get(), b_.get(), c_.get()}) {
            m->Enter(room);
            QTRY_VERIFY_WITH_TIMEOUT(m->Room(room), 10000);
            QTest::qWait(THallSession::kEnterThrottle);
        }
        for (Member* m : {a_.get(), b_.get(), c_.get()})
            QTRY_COMPARE_WITH_TIMEOUT(m->Room(room)->Session().Users().Count(), 3, 10000);
    }

private slots:
    void initTestCase()
    {
        scope_ = std::make_unique<ClockScope>(clock_);
        dir_ = std::make_unique<TestDir>();
        dir_->copyFromBuild({"Picture", "CSS", "Skin"});
        const uint16_t httpPort = FreeTcpPort(kAddress);
        server_ = std::make_unique<TServerProcess>(dir_->appPath() + "vlkserver.json", Config(httpPort), kAddress,
                                                   httpPort);
        QVERIFY(server_->Ready());
        const auto home = dir_->path();
        WriteTone(home / "a.wav", 440);
        WriteTone(home / "b.wav", 880);
        WriteTone(home / "c.wav", 1320);
        a_ = std::make_unique<Member>(kA, kAddress, (home / "a.wav").string(), (home / "a-heard.wav").string());
        b_ = std::make_unique<Member>(kB, kAddress, (home / "b.wav").string(), (home / "b-heard.wav").string());
        c_ = std::make_unique<Member>(kC, kAddress, (home / "c.wav").string(), (home / "c-heard.wav").string());
        for (Member* m : {a_.get(), b_.get(), c_.get()})
            QTRY_VERIFY_WITH_TIMEOUT(m->PageLoaded(), 30000);
        QTest::qWait(THallSession::kEnterThrottle);
        EnterAll(501);
        // A sings with the microphone open.
        a_->Room()->FrameControl()->SetMicClosed(false);
    }

    void aMemberOnThePublicMicIsSeenAndHeardAndLeavesClearPanels()
    {
        a_->AskMic(1);
        QTRY_COMPARE_WITH_TIMEOUT(a_->ShownOn(a_->Panel()), uint32_t(kA), 10000);
        QCOMPARE(a_->Mics().MyPanelIndex(), 0);
        for (Member* m : {b_.get(), c_.get()}) {
            QTRY_COMPARE_WITH_TIMEOUT(m->ShownOn(m->Panel()), uint32_t(kA), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(ShowsPattern(m->Panel()), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(m->Panel()->Receiver().Receiver().Counters().audio.played > 20, 15000);
            // The tone of A's microphone, not B's or C's own.
            QTRY_VERIFY_WITH_TIMEOUT(m->HeardTone(440).amplitude > 2000, 10000);
            QVERIFY(m->HeardTone(880).amplitude < 500);
        }

        a_->AskMic(0);
        for (Member* m : {a_.get(), b_.get(), c_.get()}) {
            QTRY_COMPARE_WITH_TIMEOUT(m->ShownOn(m->Panel()), 0u, 10000);
            QVERIFY(!m->Panel()->Receiver().Active());
        }
        QVERIFY(!a_->Room()->Sender().Active());
        QTRY_VERIFY_WITH_TIMEOUT(b_->Public().contains("小明(10001) 下麦成功"), 10000);
    }

    void aQueuedMemberMovesUpWhenTheMicFrees()
    {
        b_->AskMic(1);
        for (Member* m : {a_.get(), b_.get(), c_.get()})
            QTRY_COMPARE_WITH_TIMEOUT(m->ShownOn(m->Panel()), uint32_t(kB), 10000);
        a_->AskMic(1);
        for (Member* m : {a_.get(), b_.get(), c_.get()})
            QTRY_COMPARE_WITH_TIMEOUT(m->Queued(), 1, 10000);
        QCOMPARE(a_->Room()->Session().LocalUser().MicState(), uint8_t(6));

        b_->AskMic(0);
        for (Member* m : {a_.get(), b_.get(), c_.get()}) {
            QTRY_COMPARE_WITH_TIMEOUT(m->ShownOn(m->Panel()), uint32_t(kA), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(m->Queued(), 0, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ShowsPattern(c_->Panel()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(a_->Room()->Sender().Active(), 10000);
        a_->AskMic(0);
        for (Member* m : {a_.get(), b_.get(), c_.get()})
            QTRY_COMPARE_WITH_TIMEOUT(m->ShownOn(m->Panel()), 0u, 10000);
    }

    void aConfirmedPrivateMicShowsItsOwnerToTheAcceptedViewerAlone()
    {
        a_->AskMic(4);
        QTRY_COMPARE_WITH_TIMEOUT(a_->Room()->Session().LocalUser().MicState(), uint8_t(4), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(a_->Room()->PrivatePanel(kA), 10000);

        // A plain member may not ask for a mic that needs its owner's consent.
        QTRY_VERIFY_WITH_TIMEOUT(c_->Room()->Session().Users().PresentUser(kA)->MicState() == 4, 10000);
        c_->Mics().ConnectPrivateMic(kA);
        QTRY_VERIFY(c_->Private().contains("您是注册用户，不能连接需确认可连接的麦！"));

        b_->Mics().ConnectPrivateMic(kA);
        QTRY_VERIFY(b_->Private().contains("请求单连操作成功，等待连接中。。。"));
        TfrmReqVideo* ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ask = a_->Room()->findChild<TfrmReqVideo*>()) != nullptr, 10000);
        const QList<QLabel*> lines = ask->findChildren<QLabel*>();
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const QLabel* line) { return line->text() == "小红(10002)请求连接你的视频"; }));
        for (QPushButton* button : ask->findChildren<QPushButton*>())
            if (button->text() == "确认")
                button->click();
        QTRY_VERIFY_WITH_TIMEOUT(b_->Room()->PrivatePanel(kA), 10000);
        TFrameAV* watched = b_->Room()->PrivatePanel(kA);
        QCOMPARE(watched->objectName(), QString("AVRecvPri_%1").arg(kA));
        QTRY_VERIFY_WITH_TIMEOUT(ShowsPattern(watched), 15000);
        QVERIFY(b_->Private().contains("单连视频成功！"));
        QVERIFY(!c_->Room()->PrivatePanel(kA));
        QCOMPARE(a_->Mics().Viewers().size(), size_t(1));

        a_->AskMic(0);
        QTRY_VERIFY_WITH_TIMEOUT(!b_->Room()->PrivatePanel(kA), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!a_->Room()->PrivatePanel(kA), 10000);
    }

    void theMicTimeCountsDownAndRunsOut()
    {
        EnterAll(kTimedRoom);
        c_->AskMic(1, kTimedRoom);
        TFrameAV* seen = b_->Panel(kTimedRoom);
        QTRY_COMPARE_WITH_TIMEOUT(b_->ShownOn(seen), uint32_t(kC), 10000);
        auto* micTime = seen->findChild<QLabel*>("lblMicTime");
        QTRY_VERIFY_WITH_TIMEOUT(!micTime->text().isEmpty(), 5000);
        const QString first = micTime->text();
        QTRY_VERIFY_WITH_TIMEOUT(micTime->text() != first, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(ShowsPattern(seen), 15000);

        // The room window in both skins while the time counts down.
        TfrmChatMulti* window = b_->Room(kTimedRoom);
        for (int skin = 0; skin < b_->dm->SkinList().size(); ++skin) {
            b_->dm->SetSkinIndex(skin);
            // Between two of the pattern's flashes.
            QTRY_VERIFY(ShowsPattern(seen));
            const QImage shot = window->grab().toImage();
            QVERIFY(!shot.isNull());
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/MicsThroughServer-%1.png").arg(skin)));
        }
        b_->dm->SetSkinIndex(0);

        QTRY_VERIFY_WITH_TIMEOUT(b_->Public(kTimedRoom).contains("阿强(10003) 因上麦时间到下麦"),
                                 (kMicSeconds + 5) * 1000);
        QTRY_VERIFY(c_->Public(kTimedRoom).contains("你 因上麦时间到下麦"));
        QTRY_COMPARE_WITH_TIMEOUT(b_->ShownOn(seen), 0u, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!c_->Room(kTimedRoom)->Sender().Active(), 5000);
    }

    void cleanupTestCase()
    {
        c_.reset();
        b_.reset();
        a_.reset();
    }
};

QTEST_MAIN(MicsThroughServerTest)

#include "MicsThroughServer_qtest.moc"
