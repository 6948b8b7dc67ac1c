// Recording another member's picture through a real vlkserver: two members in this process, each
// with a hall window and test devices of its own. One sings on the public mic; the other records
// the panel that shows her, which her client allows or refuses by its "录像设置" item. A recording
// ends with the record button or when she leaves the mic, and either way leaves a complete file in
// the album that players open, with the picture and the sound as they were shown.
#include "base/ui/QtClock.h"
#include "media/AlbumFile.h"
#include "media/ui/frmShowRecordAV.h"
#include "media/video/VideoHeader.h"
#include "media/video/vlkAVSend.h"
#include "room/ui/support/RoomMember.h"
#include "support/FfProbe.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

using namespace vlk;
using namespace vlk::test;

namespace {

const std::string kAddress = "127.0.0.67";
// A sings, B records her.
constexpr int32_t kA = 10002, kB = 10001;
const QString kARef = "小红(10002)";

std::string Config(uint16_t httpPort)
{
    const std::string digest = Md5Hex("123456");
    const auto account = [&](int32_t number, const char* nick) {
        return R"({"number": )" + std::to_string(number) + R"(, "passwordMd5": ")" + digest + R"(", "nickname": ")" +
               nick + R"("})";
    };
    return R"({"listen": ")" + kAddress + R"(", "httpPort": )" + std::to_string(httpPort) + R"(,
      "accounts": [)" +
           account(kA, "小红") + ", " + account(kB, "小明") + R"(],
      "rooms": [{"number": 501, "name": "音乐大厅", "line": 1, "publicMics": 1}]})";
}

// Whether the button shows the picture file, drawn as the button draws it.
bool ShowsPicture(const QToolButton* button, const QString& file)
{
    const QSize size = button->iconSize();
    return button->icon().pixmap(size).toImage() == QIcon(QPixmap(file)).pixmap(size).toImage();
}

void SaveScreenshot(QWidget* window, const char* name)
{
    const QImage shot = window->grab().toImage();
    QVERIFY(!shot.isNull());
    if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
        QVERIFY(shot.save(QString::fromLocal8Bit(out) + "/RecordConsent-" + name + ".png"));
}

} // namespace

class RecordConsentTest : public QObject {
    Q_OBJECT

    QtClock clock_;
    std::unique_ptr<ClockScope> scope_;
    std::unique_ptr<TestDir> dir_;
    std::unique_ptr<TServerProcess> server_;
    std::unique_ptr<Member> a_, b_;

    QToolButton* RecordButton() const { return b_->Panel()->findChild<QToolButton*>("imgRecord"); }
    QString Picture(const char* file) const { return QString::fromStdString(dir_->appPath()) + "Picture/AV/" + file; }
    // A picks an item of the control frame's "录像设置".
    void APicks(const char* item) const { a_->Room()->FrameControl()->findChild<QAction*>(item)->trigger(); }
    int BPrivateLines(const QString& line) const { return static_cast<int>(b_->Private().count(line)); }

    std::set<std::filesystem::path> Recordings() const
    {
        std::set<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path() / kAlbumFolder, ec))
            if (entry.path().extension() == ".avi")
                files.insert(entry.path());
        return files;
    }

    // The recording B's report window names: what A was seen and heard doing for `seconds`.
    void CheckRecording(const std::filesystem::path& file, double seconds)
    {
        const TProbe probe = FfProbe(file.string());
        QVERIFY2(probe.ok, probe.error.c_str());
        const TProbeStream* video = probe.Stream("video");
        QVERIFY(video);
        QCOMPARE(video->codecName, std::string("mpeg4"));
        QCOMPARE(video->frameRate, 10.0);
        const TVideoSize size = ModeSize(a_->Room()->Sender().VideoMode());
        QCOMPARE(video->width, size.width);
        QCOMPARE(video->height, size.height);
        // Frames the writer had to drop leave slots empty; most are there.
        QVERIFY2(video->frames >= static_cast<long long>(seconds * 10 / 2), std::to_string(video->frames).c_str());
        const TProbeStream* audio = probe.Stream("audio");
        QVERIFY(audio);
        QCOMPARE(audio->sampleRate, 16000);
        QCOMPARE(audio->channels, 1);
        QVERIFY2(
            std::abs(probe.duration - seconds) < 0.5,
            (std::to_string(probe.duration) + " s in the file, " + std::to_string(seconds) + " s recorded").c_str());
        qInfo("%.2f s recorded: %.2f s in the file, %lld frames", seconds, probe.duration, video->frames);
        std::string complaints;
        QVERIFY2(PlaysThrough(file.string(), complaints), complaints.c_str());
        // The sound is what B heard from the panel: A's tone, not B's own microphone.
        const std::vector<int16_t> sound = DecodedSound(file.string(), kMemberRate);
        QVERIFY(sound.size() >= kMemberRate);
        const size_t middle = sound.size() / 2 - kMemberRate / 4;
        const TToneFit a = FitTone(sound, middle, kMemberRate / 2, 440, kMemberRate);
        const TToneFit b = FitTone(sound, middle, kMemberRate / 2, 880, kMemberRate);
        qInfo("sound: 440 Hz at %.0f, 880 Hz at %.0f", a.amplitude, b.amplitude);
        QVERIFY(a.amplitude > 4000);
        QVERIFY(b.amplitude < 500);
    }

    // B's report of the recording that ended: names A and closes.
    void TakeReport(const char* screenshot)
    {
        TfrmShowRecordAV* report = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((report = b_->Room()->findChild<TfrmShowRecordAV*>()) != nullptr, 5000);
        QCOMPARE(report->findChild<QLabel*>("lblMessage")->text(), kARef + " 视频录制完成！");
        QVERIFY(report->isVisible());
        SaveScreenshot(report, screenshot);
        report->close();
        QTRY_VERIFY(!b_->Room()->findChild<TfrmShowRecordAV*>());
    }

    // B clicks the record button of the panel that shows A; A allows: B records from then on.
    void BStartsRecording()
    {
        const QString request = "你请求录制用户 " + kARef + " 的视频，请等待应答！";
        const QString consent = "用户" + kARef + "同意你的录像请求，视频已经开始录制！";
        const int requests = BPrivateLines(request);
        const int consents = BPrivateLines(consent);
        RecordButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(BPrivateLines(request), requests + 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(BPrivateLines(consent), consents + 1, 5000);
        QVERIFY(b_->Panel()->Receiver().Recording());
        QCOMPARE(RecordButton()->toolTip(), QString("停止录像"));
        QVERIFY(ShowsPicture(RecordButton(), Picture("Record_0.png")));
    }

    void CheckNotRecording()
    {
        QVERIFY(!b_->Panel()->Receiver().Recording());
        QCOMPARE(RecordButton()->toolTip(), QString("视频录像"));
        QVERIFY(ShowsPicture(RecordButton(), Picture("Record_1.png")));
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
        a_ = std::make_unique<Member>(kA, kAddress, (home / "a.wav").string(), (home / "a-heard.wav").string());
        b_ = std::make_unique<Member>(kB, kAddress, (home / "b.wav").string(), (home / "b-heard.wav").string());
        for (Member* m : {a_.get(), b_.get()})
            QTRY_VERIFY_WITH_TIMEOUT(m->PageLoaded(), 30000);
        QTest::qWait(THallSession::kEnterThrottle);
        for (Member* m : {a_.get(), b_.get()}) {
            m->Enter(501);
            QTRY_VERIFY_WITH_TIMEOUT(m->Room(), 10000);
            QTest::qWait(THallSession::kEnterThrottle);
        }
        for (Member* m : {a_.get(), b_.get()})
            QTRY_COMPARE_WITH_TIMEOUT(m->Room()->Session().Users().Count(), 2, 10000);

        a_->Room()->FrameControl()->SetMicClosed(false);
        a_->AskMic(1);
        QTRY_COMPARE_WITH_TIMEOUT(b_->ShownOn(b_->Panel()), uint32_t(kA), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ShowsPattern(b_->Panel()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(b_->HeardTone(440).amplitude > 2000, 10000);
    }

    void aConsentedRecordingHoldsWhatBSawAndHeard()
    {
        // Nobody is recorded unless they said so.
        QVERIFY(!a_->Room()->FrameControl()->RecordAllowed());
        APicks("miRecordEnabled");
        QVERIFY(a_->Room()->FrameControl()->RecordAllowed());
        CheckNotRecording();

        BStartsRecording();
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(1500);
        // With the mouse over the panel, whose tool bar shows the button that stops the recording.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(b_->Panel(), &enter);
        SaveScreenshot(b_->Room(), "recording");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b_->Panel(), &leave);
        QTest::qWait(1500);
        RecordButton()->click();
        const double seconds = static_cast<double>(recorded.elapsed()) / 1000;
        CheckNotRecording();
        TakeReport("report");

        const std::set<std::filesystem::path> files = Recordings();
        QCOMPARE(files.size(), size_t(1));
        CheckRecording(*files.begin(), seconds);
    }

    void aRefusedRequestChangesNothing()
    {
        APicks("miRecordDisabled");
        QVERIFY(!a_->Room()->FrameControl()->RecordAllowed());
        const std::set<std::filesystem::path> before = Recordings();
        RecordButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(BPrivateLines("用户 " + kARef + " 拒绝你的录制视频请求！"), 1, 5000);
        CheckNotRecording();
        // Long enough for a recording's first frame.
        QTest::qWait(300);
        QCOMPARE(Recordings(), before);
        QVERIFY(!b_->Room()->findChild<TfrmShowRecordAV*>());
    }

    void leavingTheMicFinishesTheRecording()
    {
        APicks("miRecordEnabled");
        const std::set<std::filesystem::path> before = Recordings();
        BStartsRecording();
        QElapsedTimer recorded;
        recorded.start();
        QTest::qWait(2000);
        a_->AskMic(0);
        QTRY_COMPARE_WITH_TIMEOUT(b_->ShownOn(b_->Panel()), 0u, 5000);
        const double seconds = static_cast<double>(recorded.elapsed()) / 1000;
        CheckNotRecording();
        TakeReport("report-left");

        std::set<std::filesystem::path> added;
        const std::set<std::filesystem::path> after = Recordings();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(added, added.begin()));
        QCOMPARE(added.size(), size_t(1));
        CheckRecording(*added.begin(), seconds);
    }

    void cleanupTestCase()
    {
        b_.reset();
        a_.reset();
    }
};

QTEST_MAIN(RecordConsentTest)

#include "RecordConsent_qtest.moc"
