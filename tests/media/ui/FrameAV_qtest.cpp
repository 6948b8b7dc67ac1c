// The audio/video panel: its switches with their pictures and hints, the events it raises, the
// caption's mic time, sizing from the border with the 11:9 rule, moving by the caption, the home
// rectangle, the own panel that runs no downlink, the hover tool bar, the figures of the received
// stream in the tooltip and the "连接状况" window, and a look at the panel in both skins
// (VLK_SCREENSHOT_DIR keeps the pictures).
#include "base/ui/QtClock.h"
#include "gifts/CatalogueFile.h"
#include "gifts/Gift.h"
#include "media/StreamFigures.h"
#include "media/audio/AudioPlayout.h"
#include "media/devices/WaveFilePlayback.h"
#include "media/support/PatternFrame.h"
#include "media/support/TonePackets.h"
#include "media/transport/MediaPacket.h"
#include "media/transport/ReleaseThread.h"
#include "media/ui/FrameAV.h"
#include "media/ui/frmStreamFigures.h"
#include "media/ui/vlkAVRecv.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>

#include <filesystem>
#include <thread>

using namespace vlk;

namespace {

// Makes a catalogue record numbered number and named from it. The scene writes records 7 and 3 in
// that order, which the short-gift cases rely on.
TGiftRecord Gift(int32_t number)
{
    TGiftRecord r;
    r.SetNumber(number);
    r.SetName("礼物" + std::to_string(number));
    return r;
}

// Renders the button's icon at 16 x 16 in ARGB32, the format Picture converts the file to, so the
// two compare pixel for pixel.
QImage Icon(const QToolButton* button)
{
    return button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Sends what the mouse would, at a point of the widget.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // The global position is derived from the widget point, so handlers that read either
    // coordinate see the same place.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag is a left press at from, a single move by the offset, and a release there. Handlers see
// only one move step.
void Drag(QWidget* widget, QPoint from, QPoint by)
{
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(widget, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

// Builds a room with one audio/video panel whose home rectangle is (300, 200, 222, 201). The gift
// catalogue is written before TGift reads it. The video thread is started before the panel that
// uses it is created.
struct PanelScene {
    test::TestDir dir;
    TvlkChatCFG cfg;
    std::unique_ptr<TGift> gift;
    std::unique_ptr<TWaveFilePlayback> device;
    std::unique_ptr<TAudioPlayout> playout;
    TReleaseThread videoThread;
    QWidget room;
    TFrameAV* panel = nullptr;

    PanelScene()
    {
        namespace fs = std::filesystem;
        // The Picture and Skin folders come from the build, so the panel and Picture find their
        // files under the application path.
        dir.copyFromBuild({"Picture", "Skin"});
        cfg.LoadGlobal();
        WriteRecords(dir.appPath() + TGift::kFileName, std::vector{Gift(7), Gift(3)});
        gift = std::make_unique<TGift>(cfg.AppPath);
        device = std::make_unique<TWaveFilePlayback>((dir.path() / "out.wav").string());
        playout = std::make_unique<TAudioPlayout>(*device, "");
        videoThread.Start();
        room.resize(1000, 800);
        // The panel is a child of the room, so it moves with it.
        panel = new TFrameAV(cfg, *gift, *playout, videoThread, &room);
        panel->setObjectName("AVRecv0");
        // SetBounds makes this rectangle both the panel's geometry and its home. At 222 x 201, it
        // lays out a 220 x 180 picture at (1, 20).
        panel->SetBounds(QRect(300, 200, 222, 201));
        room.show();
    }
    ~PanelScene()
    {
        // The panel is deleted before videoThread.Stop, so it is gone before the thread it was
        // given stops. The room is destroyed later and finds no child left to delete.
        delete panel;
        videoThread.Stop();
    }
    template <typename T>
    T* Child(const char* name) const
    {
        return panel->findChild<T*>(name);
    }
    QImage Picture(const char* file) const
    {
        return QImage(QString::fromStdString(cfg.AppPath) + "Picture/AV/" + file)
            .convertToFormat(QImage::Format_ARGB32);
    }
    QString Path(const char* relative) const { return QString::fromStdString(cfg.AppPath) + relative; }
    void StartOwn(const char* nick = "小夜曲")
    {
        // The own panel runs no downlink, so nothing is ever sent to port 9.
        panel->StartAV(10001, QString::fromUtf8(nick), true, inet_addr("127.0.0.1"), 9, 0);
    }
};

} // namespace

class FrameAVTest : public QObject {
    Q_OBJECT

private slots:
    // Each switch flips its state, its picture and its hint, and raises one event carrying the
    // panel. A failed picture load keeps the previous icon.
    void switchesShowTheirPicturesAndHintsAndRaiseTheirEvents()
    {
        PanelScene s;
        auto* imgAudio = s.Child<QToolButton>("imgAudio");
        auto* imgVideo = s.Child<QToolButton>("imgVideo");
        auto* imgClose = s.Child<QToolButton>("imgClose");
        QCOMPARE(imgAudio->toolTip(), QString("关闭声音"));
        QCOMPARE(Icon(imgAudio), s.Picture("Audio_1.png"));
        QCOMPARE(imgVideo->toolTip(), QString("关闭音视频"));
        QCOMPARE(Icon(imgVideo), s.Picture("Video_1.png"));
        QCOMPARE(s.Child<QToolButton>("imgCapture")->toolTip(), QString("拍照"));
        QCOMPARE(Icon(s.Child<QToolButton>("imgCapture")), s.Picture("Capture.png"));
        QCOMPARE(Icon(s.Child<QToolButton>("imgRecord")), s.Picture("Record_1.png"));

        QSignalSpy audioOff(s.panel, &TFrameAV::OnTurnOffAudio), audioOn(s.panel, &TFrameAV::OnTurnOnAudio);
        QSignalSpy avOff(s.panel, &TFrameAV::OnTurnOffAV), avOn(s.panel, &TFrameAV::OnTurnOnAV);
        imgAudio->click();
        QVERIFY(!s.panel->AudioOn());
        QCOMPARE(imgAudio->toolTip(), QString("打开声音"));
        QCOMPARE(Icon(imgAudio), s.Picture("Audio_0.png"));
        QCOMPARE(audioOff.size(), 1);
        QCOMPARE(audioOff[0][0].value<TFrameAV*>(), s.panel);
        imgAudio->click();
        QVERIFY(s.panel->AudioOn());
        QCOMPARE(audioOn.size(), 1);

        imgVideo->click();
        QVERIFY(!s.panel->AVOn());
        QCOMPARE(imgVideo->toolTip(), QString("打开音视频"));
        QCOMPARE(Icon(imgVideo), s.Picture("Video_0.png"));
        QCOMPARE(avOff.size(), 1);
        imgVideo->click();
        QCOMPARE(Icon(imgVideo), s.Picture("Video_1.png"));
        QCOMPARE(avOn.size(), 1);
        QCOMPARE(audioOff.size() + audioOn.size(), 2);

        QCOMPARE(imgClose->toolTip(), QString("返回"));
        QCOMPARE(Icon(imgClose), s.Picture("Return.png"));
        // The private-mic mode turns the return button into a close button with its own picture
        // and hint.
        s.panel->SetPanelMode(TFrameAV::kPrivateMicMode);
        QCOMPARE(imgClose->toolTip(), QString("关闭"));
        QCOMPARE(Icon(imgClose), s.Picture("Close.png"));

        // A missing picture leaves the one shown; the hint still changes.
        QFile::remove(s.Path("Picture/AV/Audio_0.png"));
        s.panel->SetAudioOn(false);
        QCOMPARE(imgAudio->toolTip(), QString("打开声音"));
        QCOMPARE(Icon(imgAudio), s.Picture("Audio_1.png"));
    }

    // The own panel asks for the role picture with its user and trims the nick. It draws camera
    // frames and registers nowhere. ClearAV then empties every field and stops the receiver.
    void ownPanelStartsWithoutADownlinkAndClears()
    {
        PanelScene s;
        // A media server that would hear a downlink's registration.
        QUdpSocket server;
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        const uint16_t port = server.localPort();
        uint32_t asked = 0;
        s.panel->OnGetUserRolePic = [&](TFrameAV* panel, uint32_t user) {
            asked = panel == s.panel ? user : 0;
            return s.Path(user == 10001 ? "Picture/User/室主.bmp" : "Picture/User/missing.bmp");
        };
        // The mic time is set before StartAV. ClearAV later brings it back to 0 and empties its
        // label.
        s.panel->SetMicTime(185000);
        s.panel->StartAV(10001, QStringLiteral("  小夜曲 "), true, inet_addr("127.0.0.1"), port, 0);
        QCOMPARE(asked, 10001u);
        QCOMPARE(s.panel->BroadcasterId(), 10001u);
        QCOMPARE(s.panel->Nick(), QString("小夜曲"));
        QCOMPARE(s.Child<QLabel>("lblNick")->text(), QString("小夜曲"));
        QVERIFY(!s.Child<QLabel>("imgHead")->pixmap().isNull());

        // The camera's thread draws the own picture.
        const std::vector<uint8_t> frame = test::PatternFrame(320, 240, 3);
        // ShowFrame is called from a thread other than the GUI thread, as a camera would call it.
        // The picture counter is polled because the frame is drawn later.
        std::thread camera([&] { s.panel->Receiver().Receiver().ShowFrame(frame.data(), frame.size()); });
        camera.join();
        QTRY_COMPARE(s.panel->Receiver().Receiver().Counters().pictures, uint64_t{1});
        QTest::qWait(300);
        // The 300 ms wait gives a stray registration time to arrive before the check.
        QVERIFY2(!server.hasPendingDatagrams(), "the own panel registers with no media server");

        s.panel->ClearAV();
        QCOMPARE(s.panel->BroadcasterId(), 0u);
        QCOMPARE(s.panel->Nick(), QString());
        QCOMPARE(s.Child<QLabel>("lblNick")->text(), QString());
        QVERIFY(s.Child<QLabel>("imgHead")->pixmap().isNull());
        QCOMPARE(s.Child<QLabel>("lblMicTime")->text(), QString());
        QCOMPARE(s.panel->MicTimeSeconds(), 0);
        QVERIFY(!s.panel->Receiver().Active());

        // Another member's mic: the downlink registers at once; a missing role picture leaves none.
        s.panel->StartAV(10002, QStringLiteral("蓝调吉他"), false, inet_addr("127.0.0.1"), port, 0);
        QTRY_VERIFY(server.hasPendingDatagrams());
        QVERIFY(s.Child<QLabel>("imgHead")->pixmap().isNull());
        s.panel->ClearAV();
    }

    void captionMenuAndToolBarRaiseTheirEvents()
    {
        PanelScene s;
        QSignalSpy give(s.panel, &TFrameAV::OnGiveGift);
        QSignalSpy quick(s.panel, &TFrameAV::OnOpenQuickGiftWindow);
        auto* btnGive = s.Child<QToolButton>("btnGive");
        // Before StartAV, there is no broadcaster: these buttons raise nothing and the menu stays
        // hidden.
        btnGive->click();
        s.Child<QToolButton>("btnShortGift")->click();
        s.Child<QToolButton>("btnPop")->click();
        QCOMPARE(give.size(), 0);
        QCOMPARE(quick.size(), 0);
        QVERIFY(!s.Child<QMenu>("pmMic")->isVisible());

        s.StartOwn();
        const struct {
            int32_t id, count, giftId, sentCount;
        } gifts[] = {{42, 9, 7, 1}, {3, 9, 3, 9}};
        for (const auto& g : gifts) {
            s.cfg.ShortGiftID = g.id;
            s.cfg.ShortGiftCount = g.count;
            btnGive->click();
            QCOMPARE(give.size(), 1);
            // Argument 1 is the broadcaster, 2 the count and 3 the gift.
            QCOMPARE(give[0][1].toUInt(), 10001u);
            QCOMPARE(give[0][2].toInt(), g.sentCount);
            QCOMPARE(give[0][3].toInt(), g.giftId);
            give.clear();
        }
        s.Child<QToolButton>("btnShortGift")->click();
        QCOMPARE(quick.size(), 1);
        s.Child<QToolButton>("btnPop")->click();
        QTRY_VERIFY(s.Child<QMenu>("pmMic")->isVisible());
        s.Child<QMenu>("pmMic")->hide();

        // Each menu item raises its own event with the panel and the broadcaster's ID.
        const struct {
            const char* item;
            const char* text;
            void (TFrameAV::*event)(TFrameAV*, uint32_t);
        } items[] = {
            {"miChat", "与她(他)聊天", &TFrameAV::OnChatWith},     {"miGive", "赠送礼物", &TFrameAV::OnGiveMenu},
            {"miInfo", "查看资料", &TFrameAV::OnUserInfo},         {"miHold", "抱她(他)下麦", &TFrameAV::OnHoldMic},
            {"miAddMicTime", "增加麦时", &TFrameAV::OnAddMicTime},
        };
        for (const auto& i : items) {
            QSignalSpy spy(s.panel, i.event);
            auto* action = s.panel->findChild<QAction*>(i.item);
            QCOMPARE(action->text(), QString::fromUtf8(i.text));
            action->trigger();
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy[0][1].toUInt(), 10001u);
        }
        // The menu holds eight actions: five items, separators at positions 3 and 6, and the
        // connection window item.
        QCOMPARE(s.Child<QMenu>("pmMic")->actions().size(), 8);
        QVERIFY(s.Child<QMenu>("pmMic")->actions()[3]->isSeparator());
        QVERIFY(s.Child<QMenu>("pmMic")->actions()[6]->isSeparator());
        QCOMPARE(s.panel->findChild<QAction*>("miFigures")->text(), QString("连接状况"));

        QSignalSpy record(s.panel, &TFrameAV::OnStartRecordRequest);
        s.Child<QToolButton>("imgRecord")->click();
        QCOMPARE(record.size(), 1);

        // A mic-slot panel returns home; a private-mic panel clears and says whom it showed.
        QSignalSpy closed(s.panel, &TFrameAV::OnClosePanel);
        // In the mic-slot mode, close returns the panel to its home rectangle, keeps the
        // broadcaster and raises nothing. In the private-mic mode, close raises OnClosePanel with
        // the broadcaster and clears the panel.
        s.panel->setGeometry(10, 10, 398, 345);
        s.Child<QToolButton>("imgClose")->click();
        QCOMPARE(s.panel->geometry(), QRect(300, 200, 222, 201));
        QCOMPARE(closed.size(), 0);
        QCOMPARE(s.panel->BroadcasterId(), 10001u);
        s.panel->SetPanelMode(TFrameAV::kPrivateMicMode);
        s.Child<QToolButton>("imgClose")->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][1].toUInt(), 10001u);
        QCOMPARE(s.panel->BroadcasterId(), 0u);
        QCOMPARE(s.panel->Nick(), QString());
    }

    // A snapshot is taken only while a stream's picture is shown. It is saved as a BMP under the
    // album folder and reported through OnCapture.
    void snapshotOnlyWhileAStreamIsShown()
    {
        PanelScene s;
        QSignalSpy captured(s.panel, &TFrameAV::OnCapture);
        auto* imgCapture = s.Child<QToolButton>("imgCapture");
        // An empty panel shows its default image: nothing to take, not even the folder.
        imgCapture->click();
        QCOMPARE(captured.size(), 0);
        QVERIFY(!s.dir.exists("相册"));

        s.StartOwn();
        const std::vector<uint8_t> frame = test::PatternFrame(320, 240, 5);
        std::thread camera([&] { s.panel->Receiver().Receiver().ShowFrame(frame.data(), frame.size()); });
        camera.join();
        QTRY_COMPARE(s.panel->Receiver().Receiver().Counters().pictures, uint64_t{1});
        imgCapture->click();
        QCOMPARE(captured.size(), 1);
        QCOMPARE(captured[0][0].value<TFrameAV*>(), s.panel);
        const QString file = captured[0][1].toString();
        // The name is the year, then month and day without leading zeros, an underscore, the hour
        // in one or two digits, and four digits for minutes and seconds.
        QVERIFY2(QRegularExpression(
                     QRegularExpression::anchoredPattern(QRegularExpression::escape(s.Path("相册/")) +
                                                         "20\\d{2}[1-9]\\d?[1-9]\\d?_\\d{1,2}\\d{4}\\.bmp"))
                     .match(file)
                     .hasMatch(),
                 qPrintable(file));
        const QImage snapshot(file, "BMP");
        // The snapshot is the size of the whole picture widget, not of the frame's 320 x 240.
        QCOMPARE(snapshot.size(), s.panel->Receiver().size());
        const QImage shown = s.panel->Receiver().grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture without the meter in its top left corner.
        QCOMPARE(snapshot.convertToFormat(QImage::Format_RGB32).copy(0, 40, 220, 140), shown.copy(0, 40, 220, 140));

        // Switched off, the panel shows its default image again.
        s.panel->SetAVOn(false);
        imgCapture->click();
        QCOMPARE(captured.size(), 1);
        s.panel->ClearAV();
        imgCapture->click();
        QCOMPARE(captured.size(), 1);
    }

    // Mic time is shown as minutes:seconds without padding, and times under a second show nothing.
    // For example, 185000 ms is 185 s, so "3:5"; 59999 ms is 59 s, so "0:59". With no time shown,
    // the label's gap after the nick grows from 20 to 25. Any mode other than 0 hides the time.
    void micTimeLabelAndTheNickBeforeIt()
    {
        PanelScene s;
        s.StartOwn();
        auto* time = s.Child<QLabel>("lblMicTime");
        auto* nick = s.Child<QLabel>("lblNick");
        const struct {
            int32_t ms;
            const char* text;
            int gap;
        } cases[] = {{185000, "3:5", 20}, {59999, "0:59", 20}, {999, "", 25}, {-1, "", 25}};
        for (const auto& c : cases) {
            s.panel->SetMicTime(c.ms);
            QCOMPARE(time->text(), QString(c.text));
            QCOMPARE(time->x() - (nick->x() + nick->width()), c.gap);
        }
        s.panel->SetMicTime(185000);
        s.panel->SetPanelMode(1);
        QCOMPARE(time->text(), QString());
    }

    // The picture keeps an 11:9 ratio in whole units. The panel adds 2 pixels of width and 21 of
    // height around it. Dragging to 400 x 300 leaves 398 x 279 for the picture. That is 36 units
    // across and 31 down; the larger unit, 36, gives 396 x 324 and a panel of 398 x 345.
    void sizingFromTheBorderKeepsElevenToNine()
    {
        PanelScene s;
        auto* picture = s.Child<TvlkAVRecv>("vlkvrcv1");
        QCOMPARE(picture->geometry(), QRect(1, 20, 220, 180));
        // The bottom-right corner dragged to 400 x 300.
        Drag(s.panel, QPoint(220, 199), QPoint(178, 99));
        QCOMPARE(s.panel->geometry(), QRect(300, 200, 398, 345));
        QCOMPARE(picture->size(), QSize(396, 324));
        QCOMPARE(s.panel->HomeRect(), QRect(300, 200, 222, 201));

        // Smaller than the room laid out: back to the base size; the corner opposite the one
        // held stays where it was.
        Drag(s.panel, QPoint(2, 2), QPoint(300, 300));
        QCOMPARE(s.panel->geometry(), QRect(300 + 398 - 222, 200 + 345 - 201, 222, 201));
        // One edge: the larger unit of width and height decides both.
        Drag(s.panel, QPoint(2, 100), QPoint(-178, 0));
        QCOMPARE(s.panel->geometry(), QRect(300 + 398 - 222 + 222 - 398, 200 + 345 - 201, 398, 345));
        // Through the picture, which reaches the panel's bottom edge.
        s.panel->setGeometry(300, 200, 222, 201);
        // A drag far past the screen stops at a 640 x 480 picture, which is a 642 x 501 panel.
        Drag(picture, QPoint(100, picture->height() - 2), QPoint(0, 5000));
        QCOMPARE(s.panel->size(), QSize(642, 501));
        QCOMPARE(picture->size(), QSize(640, 480));

        // The room lays the panel out larger: that becomes its least size.
        s.panel->SetBounds(QRect(0, 0, 442, 381));
        // A larger layout from the room becomes the least size: 440 x 360 is 40 units, and the
        // panel cannot be dragged below 442 x 381.
        QCOMPARE(s.panel->BaseSize(), (TPanelSize{440, 360}));
        Drag(s.panel, QPoint(441, 380), QPoint(-200, -200));
        QCOMPARE(s.panel->size(), QSize(442, 381));
    }

    // Points within the border's few pixels show resize cursors, including points on the picture
    // that lie at the panel's edge. Only the picture's inside shows an arrow. A left drag on the
    // caption label or the picture moves the panel by the drag.
    void cursorAndMovingByCaptionOrPicture()
    {
        PanelScene s;
        auto* picture = s.Child<TvlkAVRecv>("vlkvrcv1");
        const struct {
            QWidget* widget;
            QPoint at;
            Qt::CursorShape shape;
        } cases[] = {
            {s.panel, QPoint(0, 100), Qt::SizeHorCursor},     {s.panel, QPoint(221, 100), Qt::SizeHorCursor},
            {s.panel, QPoint(100, 200), Qt::SizeVerCursor},   {s.panel, QPoint(0, 0), Qt::SizeFDiagCursor},
            {s.panel, QPoint(221, 0), Qt::SizeBDiagCursor},   {picture, QPoint(110, 90), Qt::ArrowCursor},
            {picture, QPoint(219, 179), Qt::SizeFDiagCursor}, {picture, QPoint(1, 90), Qt::SizeHorCursor},
        };
        for (const auto& c : cases) {
            Mouse(c.widget, QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
            QCOMPARE(c.widget->cursor().shape(), c.shape);
        }

        Drag(s.Child<QLabel>("lblNick"), QPoint(3, 3), QPoint(30, 40));
        QCOMPARE(s.panel->geometry(), QRect(330, 240, 222, 201));
        Drag(picture, QPoint(110, 90), QPoint(-100, -50));
        QCOMPARE(s.panel->geometry(), QRect(230, 190, 222, 201));
        // Another button held as well: nothing moves.
        Mouse(picture, QEvent::MouseButtonPress, QPoint(110, 90), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        Mouse(picture, QEvent::MouseMove, QPoint(150, 90), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(s.panel->pos(), QPoint(230, 190));
    }

    // Entering shows the tool bar over the bottom 20 pixels of the picture, and leaving hides it
    // again.
    void toolBarShowsWhileTheMouseIsOver()
    {
        PanelScene s;
        auto* tool = s.Child<QWidget>("pnlTool");
        QVERIFY(!tool->isVisible());
        QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), s.panel->mapToGlobal(QPointF(100, 100)));
        QApplication::sendEvent(s.panel, &enter);
        QVERIFY(tool->isVisible());
        QCOMPARE(tool->geometry(), QRect(1, 180, 220, 20));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(s.panel, &leave);
        QVERIFY(!tool->isVisible());
    }

    // The remote panel reports the receiver's counters as text in three places: its tooltip, its
    // StreamFigures and the connection window. The server never answers, so the only sound is the
    // packet fed directly to OnAVPack. The tooltip refreshes itself within about a second.
    void theReceivedStreamTellsItsFiguresWhileShown()
    {
        PanelScene s;
        TGlobalDM dm(s.cfg.AppPath); // the skin, for the picture kept
        QVERIFY(s.playout->Start());
        // The room window coming up active would take any tooltip away.
        QVERIFY(QTest::qWaitForWindowActive(&s.room));
        QUdpSocket server; // hears the downlink and never answers
        QVERIFY(server.bind(QHostAddress::LocalHost, 0));
        s.panel->StartAV(10002, QStringLiteral("蓝调吉他"), false, inet_addr("127.0.0.1"), server.localPort(), 0);
        TAVReceiver& receiver = s.panel->Receiver().Receiver();
        const auto figures = [&] { return QString::fromStdString(StreamFiguresText(receiver.Counters())); };
        QCOMPARE(s.panel->StreamFigures(), figures());
        // With nothing played yet, both playout delays read as none so far.
        QVERIFY(figures().endsWith("播放延迟：视频 尚无，声音 尚无"));

        auto* picture = s.Child<TvlkAVRecv>("vlkvrcv1");
        const auto hover = [picture] {
            QHelpEvent event(QEvent::ToolTip, QPoint(60, 50), picture->mapToGlobal(QPoint(60, 50)));
            QApplication::sendEvent(picture, &event);
        };
        hover();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), figures());

        // Sound arrives and is played a cache delay later: the tooltip follows within a second.
        const std::vector<uint8_t> sound = test::TonePackets(800, 8000, 1, 3000)[0];
        receiver.OnAVPack(media::kAudioChannel, sound.data(), sound.size());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.Counters().audio.played, uint64_t{1}, 5000);
        QVERIFY(!figures().endsWith("声音 尚无"));
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), figures(), 2500);

        // The menu's window shows the same, with the broadcaster in its caption.
        QMenu* menu = s.Child<QMenu>("pmMic");
        // The menu's aboutToShow is what enables or disables the connection item, so it is raised
        // before the item is checked.
        emit menu->aboutToShow();
        auto* miFigures = s.panel->findChild<QAction*>("miFigures");
        QVERIFY(miFigures->isEnabled());
        miFigures->trigger();
        // A QPointer follows the window, so its closing by ClearAV shows up as null.
        QPointer<TfrmStreamFigures> window = s.panel->findChild<TfrmStreamFigures*>("frmStreamFigures");
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QString("连接状况 - 蓝调吉他"));
        auto* lblFigures = window->findChild<QLabel*>("lblFigures");
        QCOMPARE(lblFigures->text(), figures());
        hover();
        QTRY_VERIFY(QToolTip::isVisible());
        KeepFiguresShot(s, picture);

        // Switched off, the panel receives nothing to tell about.
        s.panel->SetAVOn(false);
        QCOMPARE(s.panel->StreamFigures(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2500);
        QTRY_COMPARE_WITH_TIMEOUT(lblFigures->text(), QString("音视频已关闭，没有接收中的数据。"), 2500);
        emit menu->aboutToShow();
        QVERIFY(!miFigures->isEnabled());
        s.panel->SetAVOn(true);
        QVERIFY(!s.panel->StreamFigures().isEmpty());

        // The broadcaster goes: so does the window.
        s.panel->ClearAV();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(s.panel->StreamFigures(), QString());
    }

    // The own panel receives nothing, so it has no figures, no tooltip and a disabled connection
    // item.
    void theOwnPanelTellsNoFigures()
    {
        PanelScene s;
        QVERIFY(QTest::qWaitForWindowActive(&s.room));
        s.StartOwn();
        QCOMPARE(s.panel->StreamFigures(), QString());
        auto* picture = s.Child<TvlkAVRecv>("vlkvrcv1");
        QHelpEvent hover(QEvent::ToolTip, QPoint(60, 50), picture->mapToGlobal(QPoint(60, 50)));
        QApplication::sendEvent(picture, &hover);
        QTest::qWait(100);
        QVERIFY(!QToolTip::isVisible());
        emit s.Child<QMenu>("pmMic")->aboutToShow();
        QVERIFY(!s.panel->findChild<QAction*>("miFigures")->isEnabled());
    }

    // Each skin is applied in turn to a full panel with the nick, mic time, head picture, frame
    // and tool bar shown. The caption is drawn by the skin, so its pixel differs from the
    // picture's. Shots are saved only when VLK_SCREENSHOT_DIR is set.
    void thePanelLooksFinishedInBothSkins()
    {
        PanelScene s;
        TGlobalDM dm(s.cfg.AppPath);
        QVERIFY(QTest::qWaitForWindowExposed(&s.room));
        s.panel->OnGetUserRolePic = [&](TFrameAV*, uint32_t) { return s.Path("Picture/User/室主.bmp"); };
        s.panel->SetBounds(QRect(0, 0, 282, 250));
        s.StartOwn("星光站长·小夜曲");
        s.panel->SetMicTime(185000);
        const std::vector<uint8_t> frame = test::PatternFrame(320, 240, 5);
        std::thread camera([&] { s.panel->Receiver().Receiver().ShowFrame(frame.data(), frame.size()); });
        camera.join();
        QTRY_COMPARE(s.panel->Receiver().Receiver().Counters().pictures, uint64_t{1});
        QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), s.panel->mapToGlobal(QPointF(100, 100)));
        QApplication::sendEvent(s.panel, &enter);
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            QTest::qWait(50);
            const QImage shot = s.panel->grab().toImage();
            QCOMPARE(shot.size(), QSize(282, 250));
            // The caption is the skin's, not the picture's.
            QVERIFY(shot.pixelColor(100, 10) != shot.pixelColor(100, 100));
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/FrameAV-%1.png").arg(skin)));
        }
        s.panel->ClearAV();
        // Skin 0 is applied again at the end, so the application is left in the first skin.
        dm.SetSkinIndex(0);
    }

private:
    // The panel with its figures tooltip and, beside it, the figures window.
    static void KeepFiguresShot(PanelScene& s, QWidget* picture)
    {
        // Nothing is composed unless VLK_SCREENSHOT_DIR is set.
        const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR");
        if (out.isEmpty())
            return;
        QWidget* tip = nullptr;
        // The visible tooltip is found among the top-level widgets by its class name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        auto* window = s.panel->findChild<TfrmStreamFigures*>("frmStreamFigures");
        QVERIFY(tip && window);
        const QImage panel = s.panel->grab().toImage();
        const QImage tipShot = tip->grab().toImage();
        const QImage windowShot = window->grab().toImage();
        // The tip is placed 4 pixels right of and 20 below the point that was hovered, in panel
        // coordinates.
        const QPoint tipAt = picture->mapTo(s.panel, QPoint(60, 50)) + QPoint(4, 20);
        // The shot is wide enough for the panel or the tip, whichever reaches further, plus a
        // 12-pixel gap and the window at the right edge.
        const int width = std::max(panel.width(), tipAt.x() + tipShot.width()) + 12 + windowShot.width();
        const int height = std::max({panel.height(), tipAt.y() + tipShot.height(), windowShot.height()});
        QImage shot(width, height, QImage::Format_RGB32);
        shot.fill(QColor("#d9dee5"));
        QPainter painter(&shot);
        painter.drawImage(0, 0, panel);
        painter.drawImage(tipAt, tipShot);
        painter.drawImage(width - windowShot.width(), 0, windowShot);
        painter.end();
        QVERIFY(shot.save(QString::fromLocal8Bit(out) + "/FrameAV-figures.png"));
    }

    // The scope installs the Qt clock for every test in this object. It is declared after the
    // clock, so it is built after the clock and destroyed before it.
    QtClock clock_;
    ClockScope scope_{clock_};
};

QTEST_MAIN(FrameAVTest)
#include "FrameAV_qtest.moc"
