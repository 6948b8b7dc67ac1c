// The snapshot's report: its texts, the snapshot shown small, the link opening the album folder
// through the opener it is given, "确定" and the window's close button freeing it, its place over
// the room window, and a look at it in both skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "media/ui/frmShowCapture.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace vlk;

namespace {

// A snapshot as the panel writes one: four coloured quarters at the panel's size.
QString WriteSnapshot(const test::TestDir& dir)
{
    // The snapshot is 220 x 180 in four 110 x 90 quarters of distinct colours, so after it is
    // shrunk each quarter can be checked at one known point.
    QImage picture(220, 180, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 110, 90, Qt::red);
    painter.fillRect(110, 0, 110, 90, Qt::green);
    painter.fillRect(0, 90, 110, 90, Qt::blue);
    painter.fillRect(110, 90, 110, 90, Qt::yellow);
    painter.end();
    // The file goes into the album folder under the app path, the same folder the link is later
    // expected to open; mkpath comes first because saving into a missing folder fails.
    const QString file = QString::fromStdString(dir.appPath()) + "相册/200932_90507.bmp";
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QVERIFY cannot be used in a function that returns a QString, so a failed write aborts the
    // whole run instead.
    if (!picture.save(file, "BMP"))
        qFatal("cannot write the snapshot");
    return file;
}

// Each test builds one scene; the QPointer turns null once the report window is deleted, which is
// how the tests see that a way out freed it.
struct CaptureScene {
    test::TestDir dir;
    QWidget room;
    QString file;
    // The URLs the report asked its opener to open, in order; nothing is launched, and the opener
    // reports success by returning true.
    QList<QUrl> opened;
    QPointer<TfrmShowCapture> window;

    // Copies the skin and picture folders, writes the snapshot, shows a room window at a fixed
    // place, then opens the report over it.
    CaptureScene()
    {
        dir.copyFromBuild({"Skin", "Picture"});
        file = WriteSnapshot(dir);
        room.setGeometry(100, 80, 900, 600);
        room.show();
        // The opener holds this, so the scene must stay where it was built for as long as the
        // window can call it.
        window = TfrmShowCapture::Show(file, &room, [this](const QUrl& url) {
            opened << url;
            return true;
        });
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window did not show");
    }
    template <typename T>
    T* Child(const char* name) const
    {
        return test::Control<T>(*window, name);
    }
};

} // namespace

class frmShowCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void textsPictureAndPlace()
    {
        CaptureScene s;
        QCOMPARE(s.window->windowTitle(), QString("拍照"));
        QCOMPARE(s.window->size(), QSize(TfrmShowCapture::kClientWidth, TfrmShowCapture::kClientHeight));
        QCOMPARE(s.Child<QLabel>("lblMessage")->text(), QString("拍照成功！"));
        QCOMPARE(s.Child<QLabel>("lblBrowse")->text(), QString("浏览照片目录"));
        QCOMPARE(s.Child<QPushButton>("btnOK")->text(), QString("确定"));
        QVERIFY(s.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!s.window->isModal());
        // Centred over the room window.
        QCOMPARE(s.window->frameGeometry().center().x() / 2, s.room.frameGeometry().center().x() / 2);
        QCOMPARE(s.window->frameGeometry().center().y() / 2, s.room.frameGeometry().center().y() / 2);

        auto* picture = s.Child<QLabel>("imgCapture");
        // The label is two pixels larger each way than the 160 x 120 picture it holds.
        QCOMPARE(picture->size(), QSize(162, 122));
        const QImage shown = picture->pixmap().toImage();
        // 220 x 180 shrunk to 160 x 120 makes each quarter 80 x 60, so the points below sit 20
        // pixels inside each corner's quarter.
        QCOMPARE(shown.size(), QSize(160, 120));
        QCOMPARE(shown.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(140, 20), QColor(Qt::green));
        QCOMPARE(shown.pixelColor(20, 100), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(140, 100), QColor(Qt::yellow));
        // geometry() is relative to the window, so this checks that each control lies wholly
        // inside the client area.
        const QRect inside(QPoint(0, 0), s.window->size());
        for (const char* name : {"imgCapture", "lblMessage", "lblBrowse", "btnOK"})
            QVERIFY2(inside.contains(s.Child<QWidget>(name)->geometry()), name);
        s.window->close();
    }

    void theLinkOpensTheAlbumFolder()
    {
        CaptureScene s;
        // Beside the text is no link; on it is.
        auto* link = s.Child<QLabel>("lblBrowse");
        // x = width - 2 lands past the end of the link text, so no URL may be recorded; x = 5
        // lands on the text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 2, link->height() / 2));
        QVERIFY(s.opened.isEmpty());
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
        QCOMPARE(s.opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(s.dir.appPath()) + "相册")});
        QVERIFY(s.window->isVisible());
        s.window->close();
    }

    void everyWayOutFreesTheWindow()
    {
        // A fresh scene for each way out; QTRY_VERIFY2 keeps the event loop running, so a deletion
        // that happens after the close returns still counts.
        for (const char* how : {"btnOK", "close", "Escape"}) {
            CaptureScene s;
            if (QByteArray(how) == "btnOK")
                QTest::mouseClick(s.Child<QPushButton>("btnOK"), Qt::LeftButton);
            else if (QByteArray(how) == "close")
                QVERIFY(s.window->close());
            else
                QTest::keyClick(s.window, Qt::Key_Escape);
            QTRY_VERIFY2(s.window.isNull(), how);
            QVERIFY(s.opened.isEmpty());
        }
    }

    // No room window and no file on disk: the report still opens, with an empty picture instead of
    // failing.
    void aMissingFileShowsAnEmptyPicture()
    {
        test::TestDir dir;
        QPointer<TfrmShowCapture> window = TfrmShowCapture::Show(QString::fromStdString(dir.appPath()) +
                                                                     "相册/gone.bmp",
                                                                 nullptr, [](const QUrl&) { return true; });
        QVERIFY(window->findChild<QLabel*>("imgCapture")->pixmap().isNull());
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void looksFinishedInBothSkins()
    {
        CaptureScene s;
        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TGlobalDM dm(cfg.AppPath);
        // Each skin in turn; the 50 ms wait lets the restyle reach the window before it is
        // grabbed.
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            QTest::qWait(50);
            const QImage shot = s.window->grab().toImage();
            QCOMPARE(shot.size(), QSize(TfrmShowCapture::kClientWidth, TfrmShowCapture::kClientHeight));
            // The skin's frame leaves the whole picture room.
            const QSize room = s.window->findChild<QLabel*>("imgCapture")->contentsRect().size();
            // contentsRect leaves out the label's frame, so a skin with a thicker border must
            // still leave 160 x 120 for the picture.
            QVERIFY(room.width() >= 160 && room.height() >= 120);
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/frmShowCapture-%1.png").arg(skin)));
        }
        // Back to the first skin before the scene is torn down.
        dm.SetSkinIndex(0);
        s.window->close();
    }
};

QTEST_MAIN(frmShowCaptureTest)
#include "frmShowCapture_qtest.moc"
