// The control frame on a sound card in memory: the microphone and speaker switches with their
// pictures and hints, the volume sliders on the card's lines, the mic menu with its tags and mask,
// the management menu, the camera set-up tool, the input menu, the layout on resize, and a look at
// the frame in both skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "base/ui/QtClock.h"
#include "media/devices/AudioSet.h"
#include "media/devices/support/FakeSoundCard.h"
#include "media/ui/AudioInputSet.h"
#include "media/ui/FrameControl.h"
#include "shell/ui/GlobalDM.h"
#include "support/TestDir.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

using namespace vlk;

namespace {

// Renders the button's icon at 16x16 and converts it to ARGB32, so it can be compared pixel for
// pixel with a PNG loaded by ControlScene::Picture in the same format.
QImage Icon(const QToolButton* button)
{
    return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Builds one frame over fake capture devices and a fake mixer card, inside a scratch application
// directory. Members are destroyed in reverse order, so frame goes first, before the volumes, card
// and devices it was built from.
struct ControlScene {
    test::TestDir dir;
    test::FakeCaptureDevices devices;
    test::FakeMixerControl card;
    std::unique_ptr<TAudioSet> volumes;
    std::unique_ptr<TFrameControl> frame;

    ControlScene()
    {
        namespace fs = std::filesystem;
        // Pictures and skins are copied into the scratch directory so a test can delete one of
        // them without touching the build tree.
        dir.copyFromBuild({"Picture", "Skin"});
        devices.devices = {{"HDA Intel PCH: ALC892 Analog (hw:0,0)", true}};
        // Master runs 0..100, Capture 0..31, and the Mic switch starts on. The frame's input menu
        // later lists this switch by its name.
        card.elements = {test::PlaybackVolume("Master", 0, 100), test::CaptureVolume("Capture", 0, 31),
                         test::CaptureSwitch("Mic", true)};
        // Master at 50 of 100 and Capture at its full 31 give the slider values that
        // slidersShowAndSetTheSpeakerAndMicrophoneLines checks.
        card.elements[0].playbackValue = 50;
        card.elements[1].captureValue = 31;
        volumes = std::make_unique<TAudioSet>(card);
        frame = std::make_unique<TFrameControl>(devices, card, *volumes, dir.appPath());
        frame->show();
    }
    // Looks a child up by object name. A wrong name gives nullptr, and the test then crashes
    // instead of failing cleanly.
    template <typename T>
    T* Child(const char* name) const
    {
        return frame->findChild<T*>(name);
    }
    QImage Picture(const char* file) const
    {
        return QImage(QString::fromStdString(dir.appPath()) + "Picture/Room/" + file)
            .convertToFormat(QImage::Format_ARGB32);
    }
};

// Collects the object names of the shown, non-separator actions in menu order, so a comparison
// also checks their order.
QStringList Visible(const QMenu* menu)
{
    QStringList names;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            names << action->objectName();
    return names;
}

} // namespace

class FrameControlTest : public QObject {
    Q_OBJECT

private slots:
    void switchesShowTheirPicturesAndHintsAndRaiseTheirEvents()
    {
        ControlScene s;
        auto* imgMic = s.Child<QToolButton>("imgMic");
        auto* imgVol = s.Child<QToolButton>("imgVol");
        QVERIFY(s.frame->MicClosed());
        QVERIFY(!s.frame->Muted());
        QCOMPARE(imgMic->toolTip(), QString("打开麦克风"));
        QCOMPARE(Icon(imgMic), s.Picture("Mic_Close.png"));
        QCOMPARE(imgVol->toolTip(), QString("设置静音"));
        QCOMPARE(Icon(imgVol), s.Picture("Vol_Open.png"));

        // Each switch signal carries the new state: the mic signal carries whether the mic is now
        // closed, the mute signal whether the speaker is now muted.
        QSignalSpy mic(s.frame.get(), &TFrameControl::OnMicSwitch), mute(s.frame.get(), &TFrameControl::OnMuteSwitch);
        imgMic->click();
        QVERIFY(!s.frame->MicClosed());
        QCOMPARE(imgMic->toolTip(), QString("关闭麦克风"));
        QCOMPARE(Icon(imgMic), s.Picture("Mic_Open.png"));
        QCOMPARE(mic.size(), 1);
        QCOMPARE(mic[0][0].toBool(), false);
        imgVol->click();
        QVERIFY(s.frame->Muted());
        QCOMPARE(imgVol->toolTip(), QString("取消静音"));
        QCOMPARE(Icon(imgVol), s.Picture("Vol_Close.png"));
        QCOMPARE(mute.size(), 1);
        QCOMPARE(mute[0][0].toBool(), true);

        // A missing picture leaves the one shown.
        QFile::remove(QString::fromStdString(s.dir.appPath()) + "Picture/Room/Mic_Close.png");
        // With Mic_Close.png gone, the click still toggles the state, tooltip and signal back to
        // closed, but the icon stays on the open picture.
        imgMic->click();
        QCOMPARE(imgMic->toolTip(), QString("打开麦克风"));
        QCOMPARE(Icon(imgMic), s.Picture("Mic_Open.png"));
        QCOMPARE(mic[1][0].toBool(), true);

        // The three plain buttons each carry a fixed text and a picture from Picture/Room.
        for (const auto& [name, text, picture] :
             {std::tuple{"btnVideo", "视频", "Video.png"}, std::tuple{"btnAudio", "音频", "Audio.png"},
              std::tuple{"btnManage", "管理", "Manage.png"}}) {
            QCOMPARE(s.Child<QToolButton>(name)->text(), QString::fromUtf8(text));
            QCOMPARE(Icon(s.Child<QToolButton>(name)), s.Picture(picture));
        }
    }

    void slidersShowAndSetTheSpeakerAndMicrophoneLines()
    {
        // ClockScope installs the Qt clock for this test, so the waits below are real elapsed time
        // between slider moves.
        QtClock clock;
        ClockScope scope(clock);
        ControlScene s;
        auto* sldVol = s.Child<QSlider>("sldVol");
        auto* sldMic = s.Child<QSlider>("sldMic");
        // Sliders work on 0..65535. Master 50 of 100 gives 50/100*65535 = 32767.5, shown as 32768.
        // Capture 31 of 31 gives the full 65535.
        QCOMPARE(sldVol->maximum(), 65535);
        QCOMPARE(sldVol->value(), 32768);
        QCOMPARE(sldMic->value(), 65535);
        QTest::qWait(40);
        // Moving a slider writes straight back to the card line: 65535 maps to Master's top value
        // 100, and 0 maps to Capture's 0.
        sldVol->setValue(65535);
        QCOMPARE(s.card.Find({"Master", 0})->playbackValue, 100L);
        QTest::qWait(40);
        sldMic->setValue(0);
        QCOMPARE(s.card.Find({"Capture", 0})->captureValue, 0L);
    }

    void micMenuSendsTagsAndFollowsTheMask()
    {
        ControlScene s;
        auto* menu = s.Child<QMenu>("pmnMic");
        QCOMPARE(s.Child<QToolButton>("btnMic")->menu(), menu);
        const struct {
            const char* name;
            const char* text;
            int tag;
        } items[] = {
            {"miSetterMic", "排麦", 6},
            {"miPubMic", "公麦", 1},
            {"miPriMic", "私麦(所有人可连接)", 2},
            {"miFriMic", "私麦(仅好友可连接)", 3},
            {"miCheMic", "私麦(需确认可连接)", 4},
            {"miChaMic", "私麦(收费私麦)", 5},
            {"miOutMic", "放麦", 0},
        };
        // Each triggered item emits OnMicKind with its tag; takeLast pops that one emission so
        // every check sees only the latest.
        QSignalSpy kind(s.frame.get(), &TFrameControl::OnMicKind);
        for (const auto& i : items) {
            auto* action = s.frame->findChild<QAction*>(i.name);
            QCOMPARE(action->text(), QString::fromUtf8(i.text));
            QVERIFY2(!action->icon().isNull(), i.name);
            action->trigger();
            QCOMPARE(kind.takeLast()[0].toInt(), i.tag);
        }
        // Index 6 is the separator: the six mic kinds come first, and miOutMic follows after the
        // separator.
        QVERIFY(menu->actions()[6]->isSeparator());

        // Bit n of the mask shows the item with tag n, and miOutMic (tag 0) is always shown. For
        // example, 0x48 sets bits 3 and 6, showing miFriMic and miSetterMic. 0x7E sets bits 1 to
        // 6, showing every item.
        const struct {
            uint8_t mask;
            QStringList shown;
        } masks[] = {
            {0x06, {"miPubMic", "miPriMic", "miOutMic"}},
            {0x00, {"miOutMic"}},
            {0x7E, {"miSetterMic", "miPubMic", "miPriMic", "miFriMic", "miCheMic", "miChaMic", "miOutMic"}},
            {0x48, {"miSetterMic", "miFriMic", "miOutMic"}},
        };
        for (const auto& m : masks) {
            s.frame->SetMicMenuMask(m.mask);
            QCOMPARE(Visible(menu), m.shown);
        }
    }

    void managementMenu()
    {
        ControlScene s;
        auto* menu = s.Child<QMenu>("pmnManage");
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        // The empty text is the separator between the room items and the recording item.
        QCOMPARE(texts, (QStringList{"我的私麦", "房间配置", "", "录像设置"}));
        auto* miRoom = s.frame->findChild<QAction*>("miRoom");
        // Room configuration starts disabled and is turned on only through SetRoomConfigEnabled.
        QVERIFY(!miRoom->isEnabled());
        s.frame->SetRoomConfigEnabled(true);
        QVERIFY(miRoom->isEnabled());
        QSignalSpy room(s.frame.get(), &TFrameControl::OnRoomConfig),
            mine(s.frame.get(), &TFrameControl::OnMyPrivateMic);
        miRoom->trigger();
        QCOMPARE(room.size(), 1);
        auto* miMyPriMic = s.frame->findChild<QAction*>("miMyPriMic");
        miMyPriMic->trigger();
        QCOMPARE(mine.size(), 1);
        // OnMyPrivateMic passes the triggered action itself, not a tag.
        QCOMPARE(mine[0][0].value<QAction*>(), miMyPriMic);

        auto* allowed = s.frame->findChild<QAction*>("miRecordEnabled");
        auto* refused = s.frame->findChild<QAction*>("miRecordDisabled");
        QCOMPARE(allowed->text(), QString("允许录像"));
        QCOMPARE(refused->text(), QString("禁止录像"));
        // The two recording actions act as an exclusive pair: refused is checked at start, and
        // triggering one unchecks the other. RecordAllowed follows the checked one.
        QVERIFY(refused->isChecked());
        QVERIFY(!s.frame->RecordAllowed());
        allowed->trigger();
        QVERIFY(s.frame->RecordAllowed());
        QVERIFY(!refused->isChecked());
        refused->trigger();
        QVERIFY(!s.frame->RecordAllowed());

        s.Child<QToolButton>("btnManage")->click();
        // The menu opens asynchronously, so QTRY_VERIFY polls until it shows. Hiding it afterwards
        // keeps a popup from outliving the frame.
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    void videoButtonStartsTheSetUpToolWhenItIsThere()
    {
        ControlScene s;
        auto* btnVideo = s.Child<QToolButton>("btnVideo");
        // With no AVWizard present, the click must do nothing harmful.
        btnVideo->click();
        s.dir.write("AVWizard", "#!/bin/sh\necho started > started.txt\n");
        // The script needs the execute bit to be started. started.txt is written by a relative
        // path, and the check looks in the scratch directory, so the tool must run there.
        std::filesystem::permissions(s.dir.path() / "AVWizard", std::filesystem::perms::owner_all);
        QVERIFY(!s.dir.exists("started.txt"));
        btnVideo->click();
        QTRY_VERIFY(s.dir.exists("started.txt"));
    }

    void audioButtonOpensTheInputMenu()
    {
        ControlScene s;
        auto* inputs = s.frame->findChild<TAudioInputSet*>();
        QCOMPARE(inputs->AudioDriveIndex(), 0);
        QCOMPARE(inputs->actions().size(), 1);
        QCOMPARE(inputs->actions()[0]->text(), QString("Mic"));
        s.Child<QToolButton>("btnAudio")->click();
        QTRY_VERIFY(inputs->isVisible());
        inputs->hide();
    }

    void resizeStretchesTheSlidersAndKeepsTheButtonsPlaced()
    {
        ControlScene s;
        // Layout rules are checked at the default width and a wider one. QRect::right() is
        // x+width-1, hence the +1. At width 222, both sliders end at 217 and btnManage ends at
        // 214.
        for (int width : {222, 400}) {
            s.frame->resize(width, 65);
            for (const char* slider : {"sldVol", "sldMic"})
                QCOMPARE(s.Child<QSlider>(slider)->geometry().right() + 1, width - 5);
            QCOMPARE(s.Child<QToolButton>("btnManage")->geometry().right() + 1, width - 8);
            const QRect audio = s.Child<QToolButton>("btnAudio")->geometry();
            // btnAudio stays centred on the frame to within one pixel, allowing for integer
            // halving.
            QVERIFY(std::abs(audio.center().x() - width / 2) <= 1);
        }
    }

    void theFrameLooksFinishedInBothSkins()
    {
        ControlScene s;
        TGlobalDM dm(s.dir.appPath());
        // grab needs a painted window, so the test waits for the frame to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            // The pause gives the skin change time to repaint before the grab.
            QTest::qWait(50);
            const QImage shot = s.frame->grab().toImage();
            // 222x65 is the frame's size as built, since this test does not resize it.
            QCOMPARE(shot.size(), QSize(222, 65));
            // Pictures are saved only when VLK_SCREENSHOT_DIR is set. The mic menu is popped just
            // below the mic button area and saved as well.
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty()) {
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/FrameControl-%1.png").arg(skin)));
                auto* menu = s.Child<QMenu>("pmnMic");
                menu->popup(s.frame->mapToGlobal(QPoint(4, 40)));
                QVERIFY(QTest::qWaitForWindowExposed(menu));
                QVERIFY(
                    menu->grab().save(QString::fromLocal8Bit(out) + QString("/FrameControl-MicMenu-%1.png").arg(skin)));
                menu->hide();
            }
        }
        // Leaves the first skin selected when the test ends.
        dm.SetSkinIndex(0);
    }
};

// The moc include is needed because FrameControlTest declares Q_OBJECT inside a .cpp file.
QTEST_MAIN(FrameControlTest)
#include "FrameControl_qtest.moc"
