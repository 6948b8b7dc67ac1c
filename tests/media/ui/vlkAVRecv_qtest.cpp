// The panel's picture widget offscreen: the default image or the background while nothing is
// shown, the own camera scaled into the panel with the band meter over it, and pictures that come
// faster than the GUI paints replacing each other rather than queueing. VLK_SCREENSHOT_DIR keeps
// the pictures to look at.
#include "base/ui/QtClock.h"
#include "media/audio/AudioPlayout.h"
#include "media/audio/BandMeter.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/PatternFrame.h"
#include "media/transport/ReleaseThread.h"
#include "media/ui/vlkAVRecv.h"
#include "support/FfProbe.h"
#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace vlk {

using test::PatternFrame;

namespace {

// The frame's picture as Qt sees it (top-down).
QImage PictureOf(const std::vector<uint8_t>& frame)
{
    // The frame is a video header followed by bottom-up BGR rows of width * 3 bytes; mirrored()
    // turns it top-down and returns a new image, so the result no longer refers to frame's bytes.
    const TVideoHeader h = ReadVideoHeader(frame.data());
    return QImage(frame.data() + video::kHeaderSize, h.width, h.height, h.width * 3, QImage::Format_BGR888)
        .mirrored()
        .convertToFormat(QImage::Format_RGB32);
}

// Average absolute difference per colour channel, from 0 for equal images to 255 for black against
// white; b must be at least as large as a.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// Saves only when VLK_SCREENSHOT_DIR is set; a failed QVERIFY here returns from this helper, not
// from the calling test.
void KeepScreenshot(const QImage& image, const char* name)
{
    if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
        QVERIFY(image.save(QString::fromLocal8Bit(out) + "/" + name));
}

} // namespace

class vlkAVRecvTest : public QObject {
    Q_OBJECT

private slots:
    // Per test: a playback device writing into the temporary folder, a playout over it, the video
    // release thread started before the panel that uses it, and a shown 220 x 180 panel.
    void init()
    {
        QVERIFY(dir_.isValid());
        device_ = std::make_unique<TWaveFilePlayback>(dir_.filePath("out.wav").toStdString());
        playout_ = std::make_unique<TAudioPlayout>(*device_, "");
        videoThread_.Start();
        panel_ = std::make_unique<TvlkAVRecv>(*playout_, videoThread_);
        panel_->resize(220, 180);
        panel_->show();
    }

    // Torn down in reverse: the panel goes before the thread and the playout it refers to, and the
    // thread stops before the playout goes.
    void cleanup()
    {
        panel_.reset();
        videoThread_.Stop();
        playout_.reset();
    }

    void idlePanelShowsTheDefaultImageOrItsBackground()
    {
        const QString file = QStringLiteral(VLK_BIN_DIR "/Picture/AV/VideoBack.bmp");
        panel_->SetDefaultImage(file);
        const QImage shown = panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
        // The image is exactly the panel's size, so an idle panel must show it pixel for pixel,
        // hence the difference of 0.
        QCOMPARE(expected.size(), QSize(220, 180));
        QCOMPARE(MeanDifference(shown, expected), 0.0);
        KeepScreenshot(shown, "vlkAVRecv-idle.png");
        // A shrunk panel shows the whole image.
        panel_->resize(110, 90);
        const QImage small = panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Allowing 8 out of 255 covers differences between the panel's scaling and Qt's smooth
        // scaling.
        QVERIFY(MeanDifference(small, expected.scaled(110, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) < 8);
        panel_->resize(220, 180);

        // A file that cannot be loaded leaves the palette's window colour, checked at both
        // opposite corners.
        panel_->SetDefaultImage(dir_.filePath("missing.bmp"));
        const QImage plain = panel_->grab().toImage();
        const QColor background = panel_->palette().window().color();
        QCOMPARE(plain.pixelColor(0, 0), background);
        QCOMPARE(plain.pixelColor(219, 179), background);
    }

    void ownCameraIsScaledIntoThePanelWithTheMeterOverIt()
    {
        panel_->Start(10001, true, 0, 0, 0);
        const std::vector<uint8_t> frame = PatternFrame(320, 240, 7);
        // The camera's thread draws, not the GUI's.
        std::thread camera([&] { panel_->Receiver().ShowFrame(frame.data(), frame.size()); });
        // ShowFrame returns once the picture is handed over; painting waits for the GUI thread,
        // hence the QTRY below.
        camera.join();
        // A loud 1 kHz tone in the own microphone moves the meter.
        std::vector<int16_t> tone(TBandAnalyser::kWindowSamples * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * 1000 * double(i) / 16000)));
        panel_->Receiver().Analyser().Feed(tone);
        QTRY_VERIFY(panel_->Receiver().Counters().pictures == 1);

        const QImage shown = panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        KeepScreenshot(shown, "vlkAVRecv-camera.png");
        // Bilinear scaling of 320 x 240 into 220 x 180: close to Qt's own smooth scaling, away from
        // the meter in the top left corner.
        const QImage reference = PictureOf(frame).scaled(220, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Only rows 40 to 179 are compared, leaving out the top band where the meter is drawn; 8
        // out of 255 allows for differences between scalings.
        QVERIFY2(MeanDifference(shown.copy(0, 40, 220, 140), reference.copy(0, 40, 220, 140)) < 8,
                 "the picture is the camera's, scaled to the panel");

        // Bar positions are recomputed from the bands and the panel's bar width and gap, so the
        // test knows where the first bar is drawn.
        const TMeterBars meter = MeterBars(panel_->Receiver().AudioRecv().Analyser().Bands(), panel_->BandWidth(),
                                           panel_->BandGap());
        QVERIFY(meter.count > 0);
        const TMeterBar& bar = meter.bars[0];
        // One pixel in from the bar's left edge, at its lowest and highest rows: the bars shade
        // from green at the foot to red or orange at the head.
        const QColor bottom = shown.pixelColor(bar.left + 1, bar.top + bar.height - 1);
        const QColor top = shown.pixelColor(bar.left + 1, bar.top);
        QVERIFY2(bottom.green() > 100 && bottom.red() < 80 && bottom.blue() < 40, "green at the foot of a bar");
        QVERIFY2(top.red() > 200 && top.blue() < 40, "red or orange at its head");

        panel_->Stop();
        // After Stop the centre of the panel goes back to the background colour.
        QTRY_VERIFY(panel_->grab().toImage().pixelColor(110, 90) == panel_->palette().window().color());
    }

    void snapshotIsTheShownPictureAsABitmapOfThePanelSize()
    {
        panel_->Start(10001, true, 0, 0, 0);
        panel_->resize(176, 144);
        const std::vector<uint8_t> frame = PatternFrame(320, 240, 4);
        std::thread camera([&] { panel_->Receiver().ShowFrame(frame.data(), frame.size()); });
        camera.join();
        QTRY_VERIFY(panel_->Receiver().Counters().pictures == 1);

        const QString file = dir_.filePath("snapshot.bmp");
        QVERIFY(panel_->SaveSnapshot(file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A BMP file starts with the bytes "BM".
        QCOMPARE(written.read(2), QByteArray("BM"));
        const QImage snapshot = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(snapshot.size(), QSize(176, 144));
        KeepScreenshot(snapshot, "vlkAVRecv-snapshot.png");
        // The whole picture, the meter's corner too: the snapshot has no meter.
        const QImage reference = PictureOf(frame).scaled(176, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The whole image is compared, the top left corner included, since the snapshot is saved
        // without the meter.
        QVERIFY2(MeanDifference(snapshot, reference) < 8, "the snapshot shows the camera's picture");

        // Saving into a missing folder fails and returns false.
        QVERIFY(!panel_->SaveSnapshot(dir_.filePath("missing/snapshot.bmp")));
    }

    void picturesFasterThanPaintsReplaceEachOther()
    {
        panel_->Start(10001, true, 0, 0, 0);
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t i = 0; i < 10; ++i)
            frames.push_back(PatternFrame(320, 240, i));
        // The GUI thread is busy while the camera hands over ten pictures.
        std::thread camera([&] {
            for (const auto& f : frames) {
                panel_->Receiver().ShowFrame(f.data(), f.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // The GUI thread sleeps 300 ms, well past the roughly 100 ms the camera needs for ten
        // pictures at 10 ms apart, so no paint runs between them; each picture after the first
        // replaces the one waiting, up to 9 replacements, and the check allows 8.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        camera.join();
        const TAVCounters counters = panel_->Receiver().Counters();
        QCOMPARE(counters.pictures, uint64_t{10});
        QVERIFY(counters.picturesReplaced >= 8);
        // The next paint shows the newest.
        const QImage shown = panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage newest =
            PictureOf(frames.back()).scaled(220, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage older = PictureOf(frames[8]).scaled(220, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The shown picture must be nearer the newest frame than frame 8, the one before it.
        QVERIFY(MeanDifference(shown, newest) < MeanDifference(shown, older));
    }

    void recordingTellsTheMemberWhenItCannotStartOrIsCutShort()
    {
        panel_->Start(10001, true, 0, 0, 0);
        QSignalSpy stopped(panel_.get(), &TvlkAVRecv::OnStopRecord);
        const QString file = dir_.filePath("recording.avi");
        // Nothing shown yet: nothing to record, nothing to say.
        QVERIFY(!panel_->StartRecord(file));
        QVERIFY(!Notice());

        const std::vector<uint8_t> first = PatternFrame(320, 240, 0);
        panel_->Receiver().ShowFrame(first.data(), first.size());
        // A recording in a missing folder cannot be created, and the member is told.
        QVERIFY(!panel_->StartRecord(dir_.filePath("missing/recording.avi")));
        QTRY_VERIFY(Notice());
        QCOMPARE(Notice()->text(), QStringLiteral("创建文件失败!"));
        Notice()->close();
        // Waits until the notice is gone so Notice() cannot find it again later.
        QTRY_VERIFY(!Notice());
        QVERIFY(!panel_->Recording());

        QVERIFY(panel_->StartRecord(file));
        QVERIFY(panel_->Recording());
        {
            // The disk fills while the camera goes on.
            test::FileSizeLimit full(120000);
            std::atomic<bool> stop{false};
            std::thread camera([&] {
                // Up to 299 pictures about 33 ms apart, roughly ten seconds, matching the 10000 ms
                // wait; stop ends it early once the recording has stopped.
                for (uint32_t counter = 1; !stop && counter < 300; ++counter) {
                    const std::vector<uint8_t> frame = PatternFrame(320, 240, counter);
                    panel_->Receiver().ShowFrame(frame.data(), frame.size());
                    std::this_thread::sleep_for(std::chrono::milliseconds(33));
                }
            });
            QTRY_VERIFY_WITH_TIMEOUT(stopped.count() == 1, 10000);
            stop = true;
            camera.join();
        }
        // The stop signal's second argument is the recording's file name.
        QCOMPARE(stopped.at(0).at(1).toString(), file);
        QVERIFY(!panel_->Recording());
        QVERIFY(Notice());
        QCOMPARE(Notice()->text(), QStringLiteral("磁盘空间不足，录像已停止！"));
        std::string complaints;
        // The recording cut short must still play through; on failure the helper's complaints are
        // printed.
        QVERIFY2(test::PlaysThrough(file.toStdString(), complaints), complaints.c_str());
        Notice()->close();
    }

private:
    // The notice shown to the member, if any.
    static QMessageBox* Notice()
    {
        // The first visible message box among the top-level windows, or null.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                return box;
        return nullptr;
    }

    QtClock clock_;
    // scope_ is initialised from clock_, so it must stay declared after it: members are built in
    // declaration order and torn down in reverse.
    ClockScope scope_{clock_};
    QTemporaryDir dir_;
    std::unique_ptr<TWaveFilePlayback> device_;
    std::unique_ptr<TAudioPlayout> playout_;
    // Declared before panel_, so even without cleanup the panel is destroyed before the thread it
    // uses.
    TReleaseThread videoThread_;
    std::unique_ptr<TvlkAVRecv> panel_;
};

} // namespace vlk

QTEST_MAIN(vlk::vlkAVRecvTest)
#include "vlkAVRecv_qtest.moc"
