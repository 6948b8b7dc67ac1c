// The private mic's connection request: its texts and size, every way out answering once and
// freeing the window, the room window left usable while it is up, no answer when the room goes
// first, and a look at it in both skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "room/ui/frmReqVideo.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace vlk;

namespace {

struct TAnswer {
    int32_t requester = 0;
    QString nick;
    bool accepted = false;
};

struct RequestScene {
    QWidget room;
    QList<TAnswer> answers;
    QPointer<TfrmReqVideo> request;

    RequestScene()
    {
        room.resize(900, 600);
        room.show();
    }
    void Open(const QString& nick = QStringLiteral("蓝调吉他"))
    {
        request = TfrmReqVideo::Show(
            10002, nick,
            [this](int32_t id, const QString& n, bool ok) {
                answers.append({id, n, ok});
            },
            &room);
        QVERIFY(QTest::qWaitForWindowExposed(request));
    }
    template <typename T>
    T* Child(const char* name) const
    {
        return test::Control<T>(*request, name);
    }
};

} // namespace

class frmReqVideoTest : public QObject {
    Q_OBJECT

private slots:
    // The window is checked for its title, its size, the texts of its label and buttons, staying
    // on top, not being modal, and its message fitting inside it.
    void textsSizeAndPlace()
    {
        RequestScene s;
        s.Open();
        QCOMPARE(s.request->windowTitle(), QString("提示"));
        // The first comparison ties the size to the class constants and the next pins those
        // constants to 442×92, so changing either one fails the test.
        QCOMPARE(s.request->size(), QSize(TfrmReqVideo::kClientWidth, TfrmReqVideo::kClientHeight));
        QCOMPARE(s.request->size(), QSize(442, 92));
        QCOMPARE(s.Child<QLabel>("lblMessage")->text(), QString("蓝调吉他(10002)请求连接你的视频"));
        QCOMPARE(s.Child<QPushButton>("btnOK")->text(), QString("确认"));
        QCOMPARE(s.Child<QPushButton>("btnCancel")->text(), QString("取消"));
        QVERIFY(s.request->windowFlags() & Qt::WindowStaysOnTopHint);
        // It never blocks the room window.
        QVERIFY(!s.request->isModal());
        // No modal widget exists anywhere in the application while the request is up, so nothing
        // else blocks the room window either.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The label's geometry is in the window's own coordinates, so lying inside the rectangle
        // from the origin to the window size means it is not clipped.
        const QRect inside = s.Child<QLabel>("lblMessage")->geometry();
        QVERIFY(QRect(QPoint(0, 0), s.request->size()).contains(inside));
        s.request->close();
    }

    // One nick has a percent sign followed by a digit and the other has markup; the label must
    // show both exactly as given, in plain-text format, so the tags are not rendered.
    void aNickNameIsShownAsItIs()
    {
        const QString nicks[] = {QStringLiteral("100%2满意"), QStringLiteral("<b>粗</b>")};
        for (const QString& nick : nicks) {
            RequestScene s;
            s.Open(nick);
            QCOMPARE(s.Child<QLabel>("lblMessage")->text(), nick + "(10002)请求连接你的视频");
            QCOMPARE(s.Child<QLabel>("lblMessage")->textFormat(), Qt::PlainText);
            s.request->close();
        }
    }

    // OK accepts, while Cancel, Escape and the window's close decline. Each case gets a fresh
    // scene, so no answer carries over from one case to the next.
    void everyWayOutAnswersOnceAndFreesTheWindow()
    {
        const struct {
            const char* how;
            bool accepted;
        } cases[] = {{"btnOK", true}, {"btnCancel", false}, {"Escape", false}, {"close", false}};
        for (const auto& c : cases) {
            RequestScene s;
            s.Open();
            // For the two button cases, the case name is also the button's object name.
            const QByteArray how(c.how);
            if (how == "Escape")
                QTest::keyClick(s.request, Qt::Key_Escape);
            else if (how == "close")
                QVERIFY(s.request->close()); // the window's own close button
            else
                QTest::mouseClick(s.Child<QPushButton>(c.how), Qt::LeftButton);
            // The window may be freed only after the event loop turns, so QTRY polls until the
            // QPointer goes null, and a failure names the case.
            QTRY_VERIFY2(s.request.isNull(), c.how);
            // Exactly one answer: a click that also closes the window must not answer twice.
            QCOMPARE(s.answers.size(), 1);
            QCOMPARE(s.answers[0].requester, 10002);
            QCOMPARE(s.answers[0].nick, QString("蓝调吉他"));
            QCOMPARE(s.answers[0].accepted, c.accepted);
        }
    }

    // Deleting the parent deletes the request with it through Qt's parent–child ownership. So the
    // pointer is null straight after reset, with no event-loop turn, and the callback never runs.
    // The lambda captures answers by reference, which outlives both windows.
    void theRoomGoingFirstAnswersNothing()
    {
        QList<bool> answers;
        auto room = std::make_unique<QWidget>();
        room->show();
        QPointer<TfrmReqVideo> request = TfrmReqVideo::Show(
            10002, "蓝调吉他", [&](int32_t, const QString&, bool ok) { answers << ok; }, room.get());
        room.reset();
        QVERIFY(request.isNull());
        QVERIFY(answers.isEmpty());
    }

    // Skin and Picture are copied from the build into the test folder before the configuration and
    // global data are loaded from its program path. Each skin is applied, given 50 ms, and
    // grabbed, and every skin must keep the window at 442×92. Pictures are saved only when
    // VLK_SCREENSHOT_DIR is set and not empty.
    void looksFinishedInBothSkins()
    {
        test::TestDir dir;
        namespace fs = std::filesystem;
        dir.copyFromBuild({"Skin", "Picture"});
        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TGlobalDM dm(cfg.AppPath);
        RequestScene s;
        s.Open(QStringLiteral("星光站长·小夜曲"));
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            QTest::qWait(50);
            const QImage shot = s.request->grab().toImage();
            QCOMPARE(shot.size(), QSize(442, 92));
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/frmReqVideo-%1.png").arg(skin)));
        }
        // Returns to the first skin before the window closes.
        dm.SetSkinIndex(0);
        s.request->close();
    }
};

// QTEST_MAIN supplies main with an application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(frmReqVideoTest)
#include "frmReqVideo_qtest.moc"
