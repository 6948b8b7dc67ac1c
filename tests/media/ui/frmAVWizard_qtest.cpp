// The camera and sound set-up tool offscreen, on the test pattern and WAV devices: the lists with
// the saved choices preselected, the preview moving, the level meter following a WAV microphone,
// the chime written into the WAV speaker, and saving that writes the choices and keeps the rest of
// AVSet.ini. VLK_SCREENSHOT_DIR keeps a picture of the window to look at.
#include "base/Gbk.h"
#include "media/audio/Chime.h"
#include "media/audio/PeakMeter.h"
#include "media/audio/WaveFile.h"
#include "media/devices/TestPatternCamera.h"
#include "media/ui/PreviewPicture.h"
#include "media/ui/frmAVWizard.h"
#include "shell/IniFile.h"
#include "shell/ui/GlobalDM.h"
#include "support/TestDir.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace vlk {

namespace {

// Three seconds of silence, a second of a loud tone, then silence: the meter has to rise and fall.
std::vector<uint8_t> MicrophoneFile()
{
    std::vector<int16_t> samples(16000 * 6, 0);
    for (size_t i = 16000; i < 32000; ++i)
        samples[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 440 * double(i) / 16000)));
    return MakeWave(samples, kDeviceSampleRate, 1);
}

TWaveData ReadWave(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    TWaveData wave;
    std::string error;
    ParseWave(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), wave, error);
    return wave;
}

QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class frmAVWizardTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir_ = std::make_unique<test::TestDir>();
        // The program's skin, as the tool shows it.
        std::filesystem::copy(std::filesystem::path(VLK_BIN_DIR) / "Skin", dir_->path() / "Skin",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(VLK_BIN_DIR) / "Picture", dir_->path() / "Picture",
                              std::filesystem::copy_options::recursive);
        const std::vector<uint8_t> mic = MicrophoneFile();
        dir_->write("mic.wav", std::string_view(reinterpret_cast<const char*>(mic.data()), mic.size()));
        micPath_ = (dir_->path() / "mic.wav").string();
        speakerPath_ = (dir_->path() / "speaker.wav").string();
        qputenv("VLKCHAT_CAMERA", "test");
        qputenv("VLKCHAT_AUDIO_IN", QByteArray::fromStdString(micPath_));
        qputenv("VLKCHAT_AUDIO_OUT", QByteArray::fromStdString(speakerPath_));
        dm_ = std::make_unique<TGlobalDM>(dir_->appPath());
    }

    void cleanup()
    {
        dm_.reset();
        qunsetenv("VLKCHAT_CAMERA");
        qunsetenv("VLKCHAT_AUDIO_IN");
        qunsetenv("VLKCHAT_AUDIO_OUT");
        dir_.reset();
    }

    void listsPreviewMeterAndSave()
    {
        dir_->write("AVSet.ini", Utf8ToGbk("[AVSet]\nVideoDrvIndex=0\nAudioOutput=" + speakerPath_ +
                                           "\nFrameRate=15\n[备注]\n说明=保留\n"));
        TfrmAVWizard wizard(dir_->appPath());
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));

        auto* camera = wizard.findChild<QComboBox*>("cmbCamera");
        auto* microphone = wizard.findChild<QComboBox*>("cmbMicrophone");
        auto* speaker = wizard.findChild<QComboBox*>("cmbSpeaker");
        QVERIFY(camera && microphone && speaker);
        QCOMPARE(camera->count(), 1);
        QCOMPARE(camera->currentText(), QStringLiteral("测试图像（不是摄像头）"));
        QVERIFY(wizard.findChild<QLabel*>("lblCameraNote")->text().contains(QStringLiteral("测试图像")));
        QCOMPARE(microphone->count(), 2);
        QCOMPARE(microphone->currentIndex(), 0); // nothing saved: the default device
        QCOMPARE(speaker->count(), 2);
        QCOMPARE(speaker->currentIndex(), 1); // the saved speaker, by its name

        // The preview moves: pictures keep coming and two paints a while apart differ.
        auto* preview = wizard.findChild<TPreviewPicture*>("imgPreview");
        QTRY_VERIFY(preview->Pictures() >= 3);
        const QImage first = Grab(preview);
        QTest::qWait(300);
        const QImage later = Grab(preview);
        QCOMPARE(first.size(), QSize(320, 240));
        QVERIFY2(first != later, "the picture moves");

        // The meter stays down over the silence and rises with the tone.
        auto* level = wizard.findChild<QProgressBar*>("pbLevel");
        QCOMPARE(level->value(), int(TPeakMeter::kFloorDb));
        QTRY_VERIFY_WITH_TIMEOUT(level->value() > -10, 6000);
        QVERIFY(std::abs(level->value() - PeakDbfs(16000)) < 2);
        if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty()) {
            // The colour bars, not the pattern's white flash.
            QTRY_VERIFY(
                !IsFlashPicture(Grab(preview).convertToFormat(QImage::Format_BGR888).mirrored().constBits(), 320, 240));
            QVERIFY(Grab(&wizard).save(QString::fromLocal8Bit(out) + "/AVWizard.png"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(level->value() < -30, 3000);

        // The chime goes into the chosen speaker, whole.
        auto* play = wizard.findChild<QPushButton*>("btnPlay");
        play->click();
        QVERIFY(!play->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 5000);
        const std::vector<int16_t> chime = MakeChime();
        const TWaveData written = ReadWave(speakerPath_);
        QVERIFY(written.samples.size() >= chime.size());
        QVERIFY(std::equal(chime.begin(), chime.end(), written.samples.begin()));

        microphone->setCurrentIndex(1);
        speaker->setCurrentIndex(0);
        QVERIFY(wizard.Save());
        const TIniFile ini(dir_->appPath() + "AVSet.ini");
        QCOMPARE(ini.ReadInteger("AVSet", "VideoDrvIndex", -1), 0);
        QCOMPARE(ini.ReadString("AVSet", "AudioInput"), micPath_);
        QCOMPARE(ini.ReadString("AVSet", "AudioOutput"), std::string());
        QCOMPARE(ini.ReadString("AVSet", "FrameRate"), std::string("15"));
        QCOMPARE(ini.ReadString("备注", "说明"), std::string("保留"));
    }

    void refusingDevicesAreSaidUnderTheirLists()
    {
        qputenv("VLKCHAT_AUDIO_IN", QByteArray::fromStdString((dir_->path() / "no-such-mic.wav").string()));
        qputenv("VLKCHAT_AUDIO_OUT", QByteArray::fromStdString((dir_->path() / "no-folder" / "out.wav").string()));
        dir_->write("AVSet.ini", "[AVSet]\nVideoDrvIndex=3\nAudioInput=USB Mic\n");
        TfrmAVWizard wizard(dir_->appPath());
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QCOMPARE(wizard.findChild<QComboBox*>("cmbCamera")->currentIndex(), 0); // the saved camera is gone
        auto* micNote = wizard.findChild<QLabel*>("lblMicrophoneNote");
        QVERIFY2(micNote->isVisible() && micNote->text().contains(QStringLiteral("麦克风打不开")),
                 qPrintable(micNote->text()));
        wizard.findChild<QPushButton*>("btnPlay")->click();
        auto* speakerNote = wizard.findChild<QLabel*>("lblSpeakerNote");
        QVERIFY2(speakerNote->isVisible() && speakerNote->text().contains(QStringLiteral("扬声器打不开")),
                 qPrintable(speakerNote->text()));
        QVERIFY(wizard.findChild<QPushButton*>("btnPlay")->isEnabled());
    }

private:
    std::unique_ptr<test::TestDir> dir_;
    std::unique_ptr<TGlobalDM> dm_;
    std::string micPath_;
    std::string speakerPath_;
};

} // namespace vlk

QTEST_MAIN(vlk::frmAVWizardTest)
#include "frmAVWizard_qtest.moc"
