// The recording's report: its texts with the member's nick name shown as it is, "播放" and the
// link opening the file and the album folder through the opener it is given, "关闭" and the
// window's close button freeing it, and a look at it in both skins (VLK_SCREENSHOT_DIR keeps the
// pictures).
#include "media/ui/frmShowRecordAV.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace vlk;

namespace {

// Like the snapshot scene, but no file is written: the report only shows and hands on the path.
struct RecordScene {
    test::TestDir dir;
    QWidget room;
    QString file;
    QList<QUrl> opened;
    QPointer<TfrmShowRecordAV> window;

    explicit RecordScene(const QString& nick = QStringLiteral("蓝调吉他"))
    {
        dir.copyFromBuild({"Skin", "Picture"});
        file = QString::fromStdString(dir.appPath()) + "相册/200932_90507.avi";
        room.setGeometry(100, 80, 900, 600);
        room.show();
        // 10002 appears in brackets after the nick name in the message, as the next test expects.
        window = TfrmShowRecordAV::Show(file, nick, 10002, &room, [this](const QUrl& url) {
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

class frmShowRecordAVTest : public QObject {
    Q_OBJECT

private slots:
    void textsAndPlace()
    {
        RecordScene s;
        QCOMPARE(s.window->windowTitle(), QString("录像"));
        QCOMPARE(s.window->size(), QSize(TfrmShowRecordAV::kClientWidth, TfrmShowRecordAV::kClientHeight));
        // The message is the nick, the number in brackets, then the fixed text.
        QCOMPARE(s.Child<QLabel>("lblMessage")->text(), QString("蓝调吉他(10002) 视频录制完成！"));
        QCOMPARE(s.Child<QLabel>("lblHint")->text(), QString("点击【播放】使用系统默认播放器播放"));
        QCOMPARE(s.Child<QLabel>("lblBrowse")->text(), QString("浏览录像目录"));
        QCOMPARE(s.Child<QPushButton>("btnPlay")->text(), QString("播放"));
        QCOMPARE(s.Child<QPushButton>("btnClose")->text(), QString("关闭"));
        QVERIFY(s.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!s.window->isModal());
        // Halved centres compare equal when they differ by one pixel within the same pair, e.g.
        // 550 and 551.
        QCOMPARE(s.window->frameGeometry().center().x() / 2, s.room.frameGeometry().center().x() / 2);
        QCOMPARE(s.window->frameGeometry().center().y() / 2, s.room.frameGeometry().center().y() / 2);
        const QRect inside(QPoint(0, 0), s.window->size());
        for (const char* name : {"lblMessage", "lblHint", "lblBrowse", "btnPlay", "btnClose"})
            QVERIFY2(inside.contains(s.Child<QWidget>(name)->geometry()), name);
        s.window->close();
    }

    void aNickNameIsShownAsItIs()
    {
        // One nick holds a "%2" that QString::arg would substitute and one holds HTML tags that
        // rich text would render; both must come out literally, so the label must be plain text.
        for (const QString& nick : {QStringLiteral("100%2满意"), QStringLiteral("<b>粗</b>")}) {
            RecordScene s(nick);
            QCOMPARE(s.Child<QLabel>("lblMessage")->text(), nick + "(10002) 视频录制完成！");
            QCOMPARE(s.Child<QLabel>("lblMessage")->textFormat(), Qt::PlainText);
            s.window->close();
        }
    }

    void playOpensTheFileAndTheLinkItsFolder()
    {
        RecordScene s;
        // Beside the text is no link; on it is.
        auto* link = s.Child<QLabel>("lblBrowse");
        // Clicking past the end of the link text records nothing; x = 5 lands on the text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 2, link->height() / 2));
        QVERIFY(s.opened.isEmpty());
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
        QTest::mouseClick(s.Child<QPushButton>("btnPlay"), Qt::LeftButton);
        // The order follows the clicks: the folder from the link first, then the recording itself
        // from Play.
        const QList<QUrl> expected{QUrl::fromLocalFile(QString::fromStdString(s.dir.appPath()) + "相册"),
                                   QUrl::fromLocalFile(s.file)};
        QCOMPARE(s.opened, expected);
        // Playing leaves the report up, to play again.
        QVERIFY(s.window->isVisible());
        s.window->close();
    }

    void everyWayOutFreesTheWindow()
    {
        // A fresh scene for each way out; QTRY_VERIFY2 waits until the QPointer turns null.
        for (const char* how : {"btnClose", "close", "Escape"}) {
            RecordScene s;
            if (QByteArray(how) == "btnClose")
                QTest::mouseClick(s.Child<QPushButton>("btnClose"), Qt::LeftButton);
            else if (QByteArray(how) == "close")
                QVERIFY(s.window->close());
            else
                QTest::keyClick(s.window, Qt::Key_Escape);
            QTRY_VERIFY2(s.window.isNull(), how);
            // None of the ways out opens anything.
            QVERIFY(s.opened.isEmpty());
        }
    }

    void looksFinishedInBothSkins()
    {
        // A long nick with a middle dot, to see how the message fits in each skin.
        RecordScene s(QStringLiteral("星光站长·小夜曲"));
        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TGlobalDM dm(cfg.AppPath);
        // Each skin in turn, with 50 ms for the restyle before the grab.
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            QTest::qWait(50);
            const QImage shot = s.window->grab().toImage();
            QCOMPARE(shot.size(), QSize(TfrmShowRecordAV::kClientWidth, TfrmShowRecordAV::kClientHeight));
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/frmShowRecordAV-%1.png").arg(skin)));
        }
        // Back to the first skin before the window closes.
        dm.SetSkinIndex(0);
        s.window->close();
    }
};

QTEST_MAIN(frmShowRecordAVTest)
#include "frmShowRecordAV_qtest.moc"
