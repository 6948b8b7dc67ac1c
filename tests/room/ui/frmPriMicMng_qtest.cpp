// The viewers of the own private mic: the rows, "删除" taking the last selected row and handing on
// the number before its first space, nothing without a selection, the window freeing itself when
// closed, and a look at it in both skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "room/ui/frmPriMicMng.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace vlk;

namespace {

// A shown host widget with the form as its child; the QPointer lets tests see the form delete
// itself, and deleted collects the numbers that OnDelete hands on.
struct ViewerScene {
    QWidget room;
    QPointer<TfrmPriMicMng> form;
    QList<int32_t> deleted;

    ViewerScene()
    {
        room.resize(900, 600);
        room.show();
        form = new TfrmPriMicMng(&room);
        form->OnDelete = [this](int32_t number) { deleted << number; };
        form->AddViewer(10002, QStringLiteral("蓝调吉他"));
        // A nickname with spaces, to show that the number ends at the first space.
        form->AddViewer(10003, QStringLiteral("夜 来 香"));
        form->AddViewer(10004, QStringLiteral("小夜曲"));
        form->show();
    }
    // Looks the list up by object name on each call.
    QListWidget* List() const { return form->findChild<QListWidget*>("LsbPriMicMng"); }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << List()->item(i)->text();
        return rows;
    }
    // Clears the selection, then selects the given indexes in order, so the last index given is
    // the last selected.
    void Select(std::initializer_list<int> rows) const
    {
        List()->clearSelection();
        for (int row : rows)
            List()->item(row)->setSelected(true);
    }
    void Delete() const { QTest::mouseClick(form->findChild<QPushButton*>("btnDelete"), Qt::LeftButton); }
};

} // namespace

class frmPriMicMngTest : public QObject {
    Q_OBJECT

private slots:
    void captionAndRows()
    {
        ViewerScene s;
        QCOMPARE(s.form->windowTitle(), QString("私麦管理"));
        QCOMPARE(s.form->findChild<QPushButton*>("btnDelete")->text(), QString("删除"));
        // Each row is the number, a space and the nickname.
        QCOMPARE(s.Rows(), (QStringList{"10002 蓝调吉他", "10003 夜 来 香", "10004 小夜曲"}));
        QVERIFY(!s.form->isModal());
    }

    void deleteTakesTheLastSelectedRow()
    {
        const struct {
            std::initializer_list<int> selected;
            int32_t number;
            QStringList left;
        } cases[] = {
            {{0, 2}, 10004, {"10002 蓝调吉他", "10003 夜 来 香"}},
            {{1}, 10003, {"10002 蓝调吉他", "10004 小夜曲"}},
            // The number ends at the first space, whatever the nick name holds.
            {{0, 1}, 10003, {"10002 蓝调吉他", "10004 小夜曲"}},
        };
        // For {0, 1}, the last selected row is "10003 夜 来 香", which gives 10003 despite the spaces
        // in the nick name.
        for (const auto& c : cases) {
            ViewerScene s;
            s.Select(c.selected);
            s.Delete();
            // Each delete hands on exactly one number and removes only that row.
            QCOMPARE(s.deleted, QList<int32_t>{c.number});
            QCOMPARE(s.Rows(), c.left);
        }
    }

    void deleteWithoutSelectionDoesNothing()
    {
        ViewerScene s;
        s.List()->clearSelection();
        s.Delete();
        QVERIFY(s.deleted.isEmpty());
        QCOMPARE(s.Rows().size(), 3);
        // Every row deleted in turn, then nothing more.
        for (int i = 0; i < 3; ++i) {
            s.Select({0});
            s.Delete();
        }
        QCOMPARE(s.deleted, (QList<int32_t>{10002, 10003, 10004}));
        s.Delete();
        QCOMPARE(s.deleted.size(), 3);
    }

    void freesItselfWhenClosed()
    {
        ViewerScene s;
        // close succeeds, and the form is deleted later, which QTRY_VERIFY waits for through the
        // QPointer.
        QVERIFY(s.form->close());
        QTRY_VERIFY(s.form.isNull());
    }

    void looksFinishedInBothSkins()
    {
        test::TestDir dir;
        namespace fs = std::filesystem;
        // Skins and pictures are copied before LoadGlobal, so TGlobalDM finds the skins under
        // AppPath.
        dir.copyFromBuild({"Skin", "Picture"});
        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TGlobalDM dm(cfg.AppPath);
        ViewerScene s;
        // Row 1 is selected, so the pictures show a selection.
        s.Select({1});
        QVERIFY(QTest::qWaitForWindowExposed(s.form));
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            QTest::qWait(50);
            const QImage shot = s.form->grab().toImage();
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/frmPriMicMng-%1.png").arg(skin)));
        }
        // Skin 0 is restored for the tests that follow.
        dm.SetSkinIndex(0);
    }
};

QTEST_MAIN(frmPriMicMngTest)
#include "frmPriMicMng_qtest.moc"
