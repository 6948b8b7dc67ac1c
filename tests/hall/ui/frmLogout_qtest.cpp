// The logout dialog: its three answers, where the advertisement and the buttons go for pictures of
// every width, where it appears over the hall, and the mouse on the picture.
#include "hall/ui/frmLogout.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

using namespace vlk;
using vlk::test::TestDir;
using Result = TfrmLogout::Result;

namespace {

// Gives the scene's program directory the Skin and Picture folders from the build, so the dialog
// finds its pictures as it would when installed.
void InstallSkin(const TestDir& dir)
{
    namespace fs = std::filesystem;
    dir.copyFromBuild({"Skin", "Picture"});
}

// Each test case builds its own scene, so a replaced advertisement or a written skin sheet never
// reaches the next case.
struct LogoutScene {
    TestDir dir;
    TvlkChatCFG cfg;
    std::unique_ptr<TGlobalDM> dm;

    // The pictures are copied in before the configuration is loaded, so LoadGlobal sees a filled
    // program directory.
    LogoutScene()
    {
        InstallSkin(dir);
        cfg.LoadGlobal();
    }
    // Replaces the advertisement with a plain picture of that size; an empty size removes it.
    void UseAdvertisement(QSize size) const
    {
        // The old picture is removed first, so after an empty size, or a failed save, no earlier
        // advertisement is left behind.
        const QString file = QString::fromStdString(cfg.AppPath) + "Picture/AD/Logout.png";
        QFile::remove(file);
        if (size.isEmpty())
            return;
        // A solid colour is enough because the tests look only at the label's geometry and at
        // whether it holds a pixmap.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        // Inside a helper, a failing QVERIFY returns from this function only. The test is marked
        // failed, but the caller carries on.
        QVERIFY(picture.save(file));
    }
    std::unique_ptr<TfrmLogout> Create()
    {
        // Each call builds a new data module over the program path. A skin written between two
        // Create calls is therefore read by the second form.
        dm = std::make_unique<TGlobalDM>(cfg.AppPath);
        return std::make_unique<TfrmLogout>(cfg, *dm);
    }
};

// Runs the dialog modally over owner; act gets it once it is up.
Result RunOver(TfrmLogout& form, QWidget& owner, const std::function<void(TfrmLogout&)>& act)
{
    // The zero-delay timer fires only once an event loop runs, which is inside ShowModalOver's
    // modal loop. So act always sees the dialog already up.
    QTimer::singleShot(0, &form, [&form, act] { act(form); });
    return form.ShowModalOver(&owner);
}

} // namespace

// Notes the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were asked for. Each test clears the list or starts with a new
    // catcher.
    QList<QUrl> opened;
public slots:
    // Registered through QDesktopServices::setUrlHandler by the name "open", so it must stay a
    // slot taking a const QUrl&.
    void open(const QUrl& url) { opened << url; }
};

// Every slot builds its own scene and windows, and no state passes between test functions.
class frmLogoutTest : public QObject {
    Q_OBJECT

private slots:
    void eachWayOutGivesItsResult()
    {
        LogoutScene scene;
        QWidget hall;
        hall.resize(800, 600);
        hall.show();
        const struct {
            const char* button; // nullptr: the Escape key
            Result result;
        } cases[] = {
            {"btnClose", Result::Exit},
            {"btnCancel", Result::Cancel},
            {"btnChangeID", Result::ChangeNumber},
            {nullptr, Result::Cancel},
        };
        // A new form per case, because a dialog that has returned a result is not reused.
        for (const auto& c : cases) {
            auto form = scene.Create();
            const Result result = RunOver(*form, hall, [&c](TfrmLogout& f) {
                // A null button name stands for Escape, which goes through the dialog's reject
                // path and must give Cancel, like the Cancel button.
                if (c.button)
                    QTest::mouseClick(test::Control<QPushButton>(f, c.button), Qt::LeftButton);
                else
                    QTest::keyClick(&f, Qt::Key_Escape);
            });
            // Compared as ints so that a failure prints the two numbers.
            QCOMPARE(int(result), int(c.result));
        }
        // Besides the mapping, the enumerators' numeric values are pinned at 1, 2 and 4.
        QCOMPARE(int(Result::Exit), 1);
        QCOMPARE(int(Result::Cancel), 2);
        QCOMPARE(int(Result::ChangeNumber), 4);
    }

    void buttonsKeepTheirCaptionsUnlessTheSkinDrawsThem()
    {
        LogoutScene scene;
        // Each button's object name, its shipped caption, and the skinName value that the
        // stylesheet selector below matches.
        const struct {
            const char* name;
            const char* caption;
            const char* skinName;
        } buttons[] = {
            {"btnChangeID", "切换帐号", "logoutchangeid"},
            {"btnClose", "退出大厅", "logoutexit"},
            {"btnCancel", "取消", "logoutcancel"},
        };
        auto shipped = scene.Create();
        // With the shipped skin, the dialog stays above other windows.
        QVERIFY(shipped->windowFlags() & Qt::WindowStaysOnTopHint);
        for (const auto& b : buttons) {
            auto* button = test::Control<QPushButton>(*shipped, b.name);
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            // All three buttons are 105 by 70, the same size the layout test expects.
            QCOMPARE(button->size(), QSize(105, 70));
        }

        // One rule per button, selecting it by its skinName property and giving it a border image.
        QString sheet;
        for (const auto& b : buttons)
            sheet += QString("QPushButton[skinName=\"%1\"] { border-image: url(app:Picture/Skin/%1.png); }\n")
                         .arg(b.skinName);
        // Skin.ini with SkinIndex 0 and a Pictures entry makes the next Create load this sheet. A
        // button drawn by a skin picture must then show no text.
        scene.dir.write("Skin/Skin.ini", "[Set]\nSkinIndex=0\n[Skins]\nPictures=Pictures.qss\n");
        scene.dir.write("Skin/Pictures.qss", sheet.toStdString());
        auto skinned = scene.Create();
        for (const auto& b : buttons)
            QVERIFY2(test::Control<QPushButton>(*skinned, b.name)->text().isEmpty(), b.name);
    }

    void theAdvertisementDecidesWidthAndHeight()
    {
        // Height is always picture height plus 90, for example 100 becomes 190 and 160 becomes
        // 250. Pictures up to 350 wide keep the dialog 400 wide and are centred in the left 350,
        // so a 200-wide picture sits at (350-200)/2 = 75. A picture 351 wide gives 375, while 380
        // and 600 give their own width.
        const struct {
            const char* name;
            QSize picture; // empty: no picture; invalid: the shipped one
            QSize dialog;
            QRect ad;
            int closeLeft, cancelLeft;
        } cases[] = {
            {"no picture", QSize(0, 0), QSize(400, 90), QRect(175, 0, 0, 0), 148, 275},
            {"narrow", QSize(200, 100), QSize(400, 190), QRect(75, 0, 200, 100), 148, 275},
            {"narrowest kept", QSize(350, 120), QSize(400, 210), QRect(0, 0, 350, 120), 148, 275},
            {"just wide", QSize(351, 120), QSize(375, 210), QRect(12, 0, 351, 120), 135, 250},
            {"shipped", QSize(), QSize(380, 250), QRect(0, 0, 380, 160), 137, 255},
            {"wide", QSize(600, 200), QSize(600, 290), QRect(0, 0, 600, 200), 247, 475},
        };
        for (const auto& c : cases) {
            LogoutScene scene;
            if (c.picture.isValid())
                scene.UseAdvertisement(c.picture);
            auto form = scene.Create();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            const QString name = c.name;
            QVERIFY2(form->size() == c.dialog, qPrintable(name));
            auto* ad = test::Control<QLabel>(*form, "imgAD");
            QVERIFY2(ad->geometry() == c.ad, qPrintable(name));
            // A pixmap is present exactly when the expected rectangle has area. In the no-picture
            // case the label is an empty 0 by 0 rectangle without a pixmap.
            QVERIFY2(ad->pixmap().isNull() == c.ad.isEmpty(), qPrintable(name));
            // pnl2 always covers the whole dialog.
            QVERIFY2(test::Control<QFrame>(*form, "pnl2")->geometry() == QRect(QPoint(0, 0), c.dialog),
                     qPrintable(name));

            // previous starts as a null QRect, which intersects nothing, so the first button
            // passes the overlap check.
            QRect previous;
            // ChangeID always sits at 20, and Cancel at width minus 125: 400 gives 275, and 600
            // gives 475. Close lies between them.
            const int left[] = {20, c.closeLeft, c.cancelLeft};
            const char* const names[] = {"btnChangeID", "btnClose", "btnCancel"};
            for (int i = 0; i < 3; ++i) {
                const QRect button = test::Control<QPushButton>(*form, names[i])->geometry();
                // Every button's top is 80 above the dialog's bottom, so a 190-high dialog puts
                // the buttons at y 110.
                QVERIFY2(button == QRect(left[i], c.dialog.height() - 80, 105, 70), qPrintable(name + " " + names[i]));
                QVERIFY2(!button.intersects(previous) && QRect(QPoint(0, 0), c.dialog).contains(button),
                         qPrintable(name + " " + names[i]));
                previous = button;
            }
        }
    }

    void appearsCentredOverTheHallButOnTheScreen()
    {
        LogoutScene scene;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // For the far-right case, the dialog's top-left is clamped so that 30 pixels of it stay on
        // the virtual desktop horizontally and 50 on the primary screen vertically.
        const QPoint clampedRight(desktop.left() + desktop.width() - 30, screen.top() + screen.height() - 50);
        const struct {
            const char* name;
            QPoint hall; // the hall window's outer top-left corner
            bool centred;
            QPoint expected; // when not centred
        } cases[] = {
            {"over the screen", QPoint(60, 50), true, {}},
            {"beyond the bottom right", screen.bottomRight() - QPoint(100, 60), false, clampedRight},
            {"beyond the top left", QPoint(-500, -400), false, QPoint(desktop.left(), screen.top())},
        };
        for (const auto& c : cases) {
            QWidget hall;
            hall.resize(600, 400);
            hall.move(c.hall);
            hall.show();
            QVERIFY(QTest::qWaitForWindowExposed(&hall));
            // Confirms the hall really sits where it was asked to be before the dialog's placement
            // is judged against it.
            QVERIFY2(hall.frameGeometry().topLeft() == c.hall, c.name);
            auto form = scene.Create();
            QRect shown;
            RunOver(*form, hall, [&shown](TfrmLogout& f) {
                shown = f.frameGeometry();
                // reject ends the modal loop, so RunOver returns and the frame geometry taken just
                // before is the one checked.
                f.reject();
            });
            // The shipped advertisement gives 380 by 250, as in the size table.
            QVERIFY2(shown.size() == QSize(380, 250), c.name); // the shipped picture's dialog
            if (c.centred) {
                // One pixel of slack absorbs the rounding when an odd difference is halved.
                QVERIFY2(std::abs(shown.center().x() - hall.frameGeometry().center().x()) <= 1, c.name);
                QVERIFY2(std::abs(shown.center().y() - hall.frameGeometry().center().y()) <= 1, c.name);
            } else {
                QVERIFY2(shown.topLeft() == c.expected,
                         qPrintable(QString("%1: %2,%3").arg(c.name).arg(shown.x()).arg(shown.y())));
            }
        }
    }

    void clickingThePictureOpensTheAdvertisedPage()
    {
        UrlCatcher catcher;
        // Sending http through the catcher records each request instead of launching a browser.
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        const struct {
            const char* adv;
            QString opened; // empty: nothing opens
        } cases[] = {
            {"http://www.vlkchat.com/ad?from=logout", "http://www.vlkchat.com/ad?from=logout"},
            {"www.vlkchat.com/ad", "http://www.vlkchat.com/ad"},
            {"", ""},
        };
        for (const auto& c : cases) {
            catcher.opened.clear();
            LogoutScene scene;
            scene.cfg.LogoutAdv = c.adv;
            auto form = scene.Create();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QTest::mouseClick(test::Control<QLabel>(*form, "imgAD"), Qt::LeftButton);
            if (c.opened.isEmpty()) {
                QVERIFY2(catcher.opened.isEmpty(), c.adv);
            } else {
                QCOMPARE(catcher.opened.size(), 1);
                QCOMPARE(catcher.opened[0].toString(), c.opened);
            }
            // Clicking the picture never closes the dialog.
            QVERIFY(form->isVisible());
        }
        // Removed so that later tests get the desktop's default http handling.
        QDesktopServices::unsetUrlHandler("http");
    }

    void draggingThePictureOrThePanelMovesTheDialog()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        LogoutScene scene;
        // An address is set so a click on the picture would open something. The final check then
        // shows that neither drag counted as a click.
        scene.cfg.LogoutAdv = "http://www.vlkchat.com/ad";
        auto form = scene.Create();
        // Moved to a known place before showing, so each drag's result can be compared with a
        // fixed start.
        form->move(100, 80);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* ad = test::Control<QLabel>(*form, "imgAD");
        auto* panel = test::Control<QFrame>(*form, "pnl2");
        const struct {
            QWidget* handle;
            QPoint at;
        } cases[] = {
            {ad, QPoint(50, 50)}, {panel, QPoint(131, form->height() - 40)}, // between two buttons
        };
        for (const auto& c : cases) {
            const QPoint before = form->pos();
            QTest::mousePress(c.handle, Qt::LeftButton, {}, c.at);
            QTest::mouseMove(c.handle, c.at + QPoint(40, 25));
            QTest::mouseRelease(c.handle, Qt::LeftButton, {}, c.at + QPoint(40, 25));
            // Press, move and release 40, 25 further on must move the window by exactly that
            // offset.
            QCOMPARE(form->pos(), before + QPoint(40, 25));
        }
        QVERIFY2(catcher.opened.isEmpty(), "a drag is not a click");
        QDesktopServices::unsetUrlHandler("http");
    }
};

QTEST_MAIN(frmLogoutTest)
#include "frmLogout_qtest.moc"
