// The yes/no question that does not wait (the price of a paid private mic, leaving a room): its
// caption and text, each way out answering once, the box freeing itself, and a look at it in both
// skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "shell/ui/GlobalDM.h"
#include "shell/ui/ShellHelpers.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <filesystem>

using namespace vlk;

namespace {

// The question text, compared exactly with the text of the box.
const QString kPrice = QStringLiteral("查看该用户私麦,需要向其赠送[3]个[玫瑰]");

QMessageBox* OpenBox(QWidget& owner, QList<bool>& answers)
{
    // AskYesNo returns at once, and the callback appends each answer to answers, so answers must
    // outlive the box.
    AskYesNo(&owner, QMessageBox::Question, QStringLiteral("查看密麦"), kPrice,
             [&answers](bool yes) { answers << yes; });
    // The box is found afterwards as a child of owner by its object name. qFatal ends the whole
    // run if there is none.
    auto* box = owner.findChild<QMessageBox*>("bsSkinMessage2");
    if (!box)
        qFatal("no question box");
    return box;
}

} // namespace

class ShellHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void askYesNoAnswersOnceEachWay()
    {
        const struct {
            const char* how;
            bool yes;
        } cases[] = {{"yes", true}, {"no", false}, {"Escape", false}, {"close", false}};
        for (const auto& c : cases) {
            QWidget room;
            room.resize(800, 600);
            room.show();
            QList<bool> answers;
            // The QPointer becomes null when the box deletes itself, and QTRY_VERIFY2 waits for
            // that.
            QPointer<QMessageBox> box = OpenBox(room, answers);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QCOMPARE(box->windowTitle(), QString("查看密麦"));
            QCOMPARE(box->text(), kPrice);
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QString("是"));
            QCOMPARE(box->button(QMessageBox::No)->text(), QString("否"));
            QVERIFY(answers.isEmpty()); // the caller does not wait
            const QByteArray how(c.how);
            if (how == "yes")
                box->button(QMessageBox::Yes)->click();
            else if (how == "no")
                box->button(QMessageBox::No)->click();
            else if (how == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
            QTRY_VERIFY2(box.isNull(), c.how);
            QCOMPARE(answers, QList<bool>{c.yes});
        }
    }

    // Switches every skin while the box is open and grabs a picture of it each time. The pictures
    // are saved only when VLK_SCREENSHOT_DIR is set; otherwise the test only exercises restyling
    // an open box.
    void looksFinishedInBothSkins()
    {
        test::TestDir dir;
        namespace fs = std::filesystem;
        dir.copyFromBuild({"Skin", "Picture"});
        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TGlobalDM dm(cfg.AppPath);
        QWidget room;
        room.resize(800, 600);
        room.show();
        QList<bool> answers;
        QMessageBox* box = OpenBox(room, answers);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            // The short wait lets the event loop apply the new style sheet before the grab.
            QTest::qWait(50);
            const QImage shot = box->grab().toImage();
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/AskYesNo-%1.png").arg(skin)));
        }
        dm.SetSkinIndex(0);
        box->close();
    }
};

QTEST_MAIN(ShellHelpersTest)
#include "ShellHelpers_qtest.moc"
