// The room window's header: the room's name and notice, which the room's owner writes, show as
// text and never as markup.
#include "base/ui/QtClock.h"
#include "room/ui/frmChatMulti.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/WidgetPixels.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

using namespace vlk;
using vlk::test::SaveColourPicture;
using vlk::test::ShowsColour;
using vlk::test::TestDir;

class frmChatMultiTest : public QObject {
    Q_OBJECT
private slots:
    void nameAndNoticeShowAsText()
    {
        QtClock clock;
        ClockScope scope(clock);
        TestDir dir;
        QVERIFY(SaveColourPicture(QString::fromStdString(dir.appPath()) + "r.png", Qt::red));
        // A picture named without a folder is looked for in the working folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.appPath())));

        TvlkChatCFG cfg;
        cfg.LoadGlobal();
        TRoomInfo room;
        room.setI32(0, 501);
        room.setText(4, 50, "<img src=\"r.png\">大厅");
        room.setText(96, 250, "<img src=\"r.png\">公告");
        TfrmChatMulti window(cfg, {}, nullptr);
        window.resize(800, 600);
        window.show();
        window.EnterRoom(TLocalUserInfo().raw(0, TLocalUserInfo::kSize), room.raw(0, room.size()));

        auto* name = window.findChild<QLabel*>("lblRoomName");
        auto* notice = window.findChild<QLabel*>("lblRoomNotice");
        QVERIFY(!ShowsColour(*name, Qt::red));
        QVERIFY(!ShowsColour(*notice, Qt::red));
        QCOMPARE(name->text(), QString("<img src=\"r.png\">大厅（501）"));
        QCOMPARE(notice->text(), QString("公告"));
        QDir::setCurrent(previous);
    }
};

QTEST_MAIN(frmChatMultiTest)

#include "frmChatMulti_qtest.moc"
