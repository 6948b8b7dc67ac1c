// The user list widget: rows as the users model hands them over, clicks, selection, and the seal
// that is drawn only until it runs out.
#include "room/ui/UserView.h"
#include "support/TestDir.h"
#include "support/ui/WidgetPixels.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// Builds a row user with only the number at offset 0 and a nickname; the tests here rely on no
// other field of the record.
TRoomUser User(int32_t number, const char* nickname)
{
    TRoomUser user;
    user.setI32(0, number);
    user.SetNickname(nickname);
    return user;
}

} // namespace

class UserViewTest : public QObject {
    Q_OBJECT
private slots:
    void clicksReportTheRowsUser()
    {
        const TRoomUser a = User(10001, "小明"), b = User(10002, "小红");
        TUserView view;
        view.resize(250, 200);
        view.show();
        view.InsertRow(0, a);
        view.InsertRow(1, b);
        QStringList events;
        view.OnSelectUser = [&](int32_t n) { events << QString("select %1").arg(n); };
        view.OnOperateUser = [&](int32_t n, QPoint) { events << QString("operate %1").arg(n); };
        // 34 + 17 is the second row's top plus half a row, taking the test's assumption that a row
        // is 34 pixels high.
        const QPoint second(40, 34 + 17);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(40, 10));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(40, 10)); // with a key: nothing
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, 150));                 // below the rows
        // Only the plain left click and the right click report: the left click on row 1 gives
        // 10002 through OnSelectUser and the right click on row 0 gives 10001 through
        // OnOperateUser, while the Control click and the click under the rows add nothing.
        QCOMPARE(events, (QStringList{"select 10002", "operate 10001"}));
        // The right click moved the selection from row 1 to row 0.
        QCOMPARE(view.SelectedRow(), 0);

        // Rows come and go around the selection.
        view.RemoveRow(0);
        // Removing the selected row leaves no selection rather than passing it to a neighbour.
        QCOMPARE(view.SelectedRow(), -1);
        // SelectRow takes a user number, not a row index: 10002 is now at row 0.
        view.SelectRow(10002);
        QCOMPARE(view.SelectedRow(), 0);
        view.InsertRow(0, a);
        // Inserting above the selection moves the selection down with its user, from 0 to 1.
        QCOMPARE(view.SelectedRow(), 1);
        view.MoveRow(1, 0);
        QCOMPARE(view.RowUser(0)->UserNumber(), 10002);
        // MoveRow(1, 0) brings 10002 back to the top, and the selection follows it to row 0.
        QCOMPARE(view.SelectedRow(), 0);
    }

    // The server names the level and role pictures; a name that leaves the list folder draws none.
    void levelAndRolePicturesComeOnlyFromTheListFolder()
    {
        TestDir dir;
        const QString folder = QString::fromStdString(dir.appPath()) + "Picture/User/";
        QVERIFY(QDir().mkpath(folder));
        // The green picture is in the list folder, and the red one is in the app path, two folders
        // above it.
        QVERIFY(vlk::test::SaveColourPicture(folder + "lv.bmp", Qt::green));
        QVERIFY(vlk::test::SaveColourPicture(QString::fromStdString(dir.appPath()) + "evil.bmp", Qt::red));
        const struct {
            const char* level;
            const char* role;
            bool green;
        } cases[] = {
            {"lv", "", true},
            {" lv ", "", true},
            {"../../evil", "", false},
            {"", "../../evil", false},
        };
        // The names "lv" and " lv " both reach lv.bmp in the folder given to SetPathRes, so the
        // name is trimmed and gets .bmp added; "../../evil" as either the level or the role would
        // lead to the red picture and must draw nothing.
        for (const auto& c : cases) {
            TRoomUser user = User(10001, "小明");
            user.SetLevelPicture(c.level);
            user.SetRolePicture(c.role);
            user.SetRoomRole(5);
            // A fresh view for each case, so a picture drawn in one case cannot show in the next.
            TUserView view;
            view.resize(250, 100);
            view.SetPathRes(folder);
            view.InsertRow(0, user);
            const QByteArray names = QByteArray(c.level) + " / " + c.role;
            QVERIFY2(vlk::test::ShowsColour(*view.viewport(), Qt::green) == c.green, names);
            QVERIFY2(!vlk::test::ShowsColour(*view.viewport(), Qt::red), names);
        }
    }

    void aSealIsDrawnUntilItRunsOut()
    {
        TestDir dir;
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString seal = QString::fromStdString(dir.appPath()) + "seal.png";
        QVERIFY(red.save(seal));

        TRoomUser user = User(10001, "小明");
        user.setI32(139, 3);
        user.setDatetime(143, 46000.5);
        TUserView view;
        view.resize(250, 100);
        view.OnSeal = [&](int32_t number) { return number == 3 ? seal : QString(); };
        view.InsertRow(0, user);
        // The test expects the 16-pixel seal to be drawn from x 90 on the first row, so x 98, y 17
        // is its centre.
        const QPoint sealCentre(90 + 8, 17);
        // The seal runs out at 46000.5: with the clock at 46000.4 it is drawn, and at 46000.6 it
        // is not; grab repaints the same view with each clock.
        for (const auto& [now, drawn] : {std::pair{46000.4, true}, {46000.6, false}}) {
            // The init-capture copies the structured binding into the lambda.
            view.DateTimeNow = [now = now] { return now; };
            const QImage shot = view.viewport()->grab().toImage();
            QCOMPARE(shot.pixelColor(sealCentre) == QColor(Qt::red), drawn);
        }
    }
};

QTEST_MAIN(UserViewTest)

#include "UserView_qtest.moc"
