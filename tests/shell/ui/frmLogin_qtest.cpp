// The login dialog driven as a member would: keys, clicks, message boxes, over the shipped skin.
#include "shell/LoginInfo.h"
#include "shell/TextCipher.h"
#include "shell/ui/GlobalDM.h"
#include "shell/ui/frmLogin.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// The shipped skin and pictures in a fresh program directory.
void InstallSkin(const TestDir& dir)
{
    namespace fs = std::filesystem;
    dir.copyFromBuild({"Skin", "Picture"});
}

// A program directory (with the shipped skin unless told otherwise) and the dialog over it.
struct LoginScene {
    // Member order matters. dir is built first, so LoadGlobal in the constructor reads the test
    // folder. Members are destroyed in reverse order, so form goes before the dm it was built
    // over, and dir goes last.
    TestDir dir;
    TvlkChatCFG cfg;
    std::unique_ptr<TGlobalDM> dm;
    std::unique_ptr<TfrmLogin> form;

    // Loading cfg here lets a test call cfg methods such as SaveUserPassword before Create.
    explicit LoginScene(bool withSkin = true)
    {
        if (withSkin)
            InstallSkin(dir);
        cfg.LoadGlobal();
    }
    // Reads the settings again (a test may have written some) and creates the dialog.
    TfrmLogin& Create()
    {
        cfg.LoadGlobal();
        cfg.LoadSavePwd();
        dm = std::make_unique<TGlobalDM>(cfg.AppPath);
        form = std::make_unique<TfrmLogin>(cfg, *dm);
        return *form;
    }
    // Creates the dialog on first use and reports whether its window was exposed within QTest's
    // wait.
    bool Show()
    {
        if (!form)
            Create();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
};

// What AnswerNextMessage saw: the box text, its frame geometry, and whether any box came at all.
struct Seen {
    QString text;
    QRect geometry;
    bool shown = false;
};

// Answers the next modal message box with the given button and records what it said.
void AnswerNextMessage(Seen& seen, QMessageBox::StandardButton button)
{
    // A zero-delay timer runs once the modal box's own event loop is running, because the call
    // that opens the box blocks until the box closes. seen is captured by reference and must
    // outlive that moment.
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = {box->text(), box->frameGeometry(), true};
        box->button(button)->click();
    });
}

} // namespace

class frmLoginTest : public QObject {
    Q_OBJECT
private:
private slots:
    // The dialog takes every control rectangle from LoginRect, is a frameless 424 by 299 window,
    // limits the password to 32 characters and shows the forgot-password address from cfg.
    void laysOutFromTheSkinOverTheBackground()
    {
        LoginScene scene;
        QVERIFY(scene.Show());
        TfrmLogin& form = *scene.form;
        QCOMPARE(form.size(), QSize(424, 299));
        QCOMPARE(form.windowTitle(), QStringLiteral("登录"));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(test::Control<QPushButton>(form, "btnLogin")->geometry(),
                 scene.dm->LoginRect(TLoginControl::BtnLogin));
        QCOMPARE(test::Control<QComboBox>(form, "edtUserID")->geometry(), scene.dm->LoginRect(TLoginControl::EditId));
        QCOMPARE(test::Control<QLabel>(form, "lblForgotPassword")->geometry(),
                 scene.dm->LoginRect(TLoginControl::LabelForgotPwd));
        QVERIFY(!test::Control<QLabel>(form, "img_bg")->pixmap().isNull());
        QVERIFY(test::Control<QPushButton>(form, "btn_TouristUser")->isVisible());
        QVERIFY(test::Control<QPushButton>(form, "btnLogin")->isDefault());
        QCOMPARE(test::Control<QLineEdit>(form, "edtUserPwd")->maxLength(), 32);
        QVERIFY(test::Control<QLabel>(form, "lblForgotPassword")
                    ->text()
                    .contains(QString::fromStdString(scene.cfg.ForgotPasswordURL)));
        QVERIFY(!qApp->styleSheet().isEmpty());
    }

    void survivesAMissingOrBrokenPictureAndSkin()
    {
        // Without skin files, and then with an unreadable background picture and a Skin.ini that
        // names a missing style sheet and an index of 7, the dialog keeps its size and shows no
        // background picture.
        for (const bool broken : {false, true}) {
            LoginScene scene(false);
            if (broken) {
                scene.dir.write("Picture/Login.png", "not a picture");
                scene.dir.write("Skin/Skin.ini", "[Set]\nSkinIndex=7\n[Skins]\nGone=missing.qss\n");
            }
            QVERIFY(scene.Show());
            QCOMPARE(scene.form->size(), QSize(424, 299));
            QVERIFY(test::Control<QLabel>(*scene.form, "img_bg")->pixmap().isNull());
        }
    }

    void numberBoxIgnoresLettersAndAPastedWordIsRefused()
    {
        LoginScene scene;
        QVERIFY(scene.Show());
        TfrmLogin& form = *scene.form;
        auto* user = test::Control<QComboBox>(form, "edtUserID");
        auto* password = test::Control<QLineEdit>(form, "edtUserPwd");

        // Typing passes digits only, so "12ab3" becomes "123".
        QTest::keyClicks(user->lineEdit(), "12ab3");
        QCOMPARE(user->currentText(), QString("123"));
        QTest::keyClick(user->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(user->currentText(), QString("12"));

        user->lineEdit()->selectAll();
        // insert bypasses the key filter, so the login check itself must refuse "abc". It shows a
        // message, clears both boxes and leaves the dialog unaccepted.
        user->lineEdit()->insert("abc"); // what a paste does
        QTest::keyClicks(password, "pw");
        Seen seen;
        AnswerNextMessage(seen, QMessageBox::Ok);
        QTest::mouseClick(test::Control<QPushButton>(form, "btnLogin"), Qt::LeftButton);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QStringLiteral("登录号码为数字！"));
        QCOMPARE(user->currentText(), QString());
        QCOMPARE(password->text(), QString());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Centred over the dialog (to the pixel lost by halving).
        QVERIFY(std::abs(seen.geometry.center().x() - form.geometry().center().x()) <= 1);
        QVERIFY(std::abs(seen.geometry.center().y() - form.geometry().center().y()) <= 1);
    }

    void logsInWithTheDigestAndRemembersTheChoice()
    {
        LoginScene scene;
        // Two remembered ids are saved, 10002 and then 10001. The later one comes first in the
        // list, and only 10002 has a stored password, so the password box starts empty.
        scene.cfg.SaveUserPassword(10002, "stored");
        SaveLoginID(scene.cfg.AppPath, "10002");
        SaveLoginID(scene.cfg.AppPath, "10001");
        TfrmLogin& form = scene.Create();
        auto* user = test::Control<QComboBox>(form, "edtUserID");
        auto* password = test::Control<QLineEdit>(form, "edtUserPwd");
        QCOMPARE(user->count(), 2);
        QCOMPARE(user->currentText(), QString("10001"));
        QCOMPARE(password->text(), QString());

        user->setCurrentIndex(1); // picking a remembered number fills its password
        QCOMPARE(password->text(), QString("stored"));

        QVERIFY(scene.Show());
        test::Control<QCheckBox>(form, "CBMemPwd")->setChecked(true);
        // Return triggers the default login button. The identity carries Md5Hex of the password,
        // and the ticked box sets both RememberPassword and SavePwd in cfg.
        QTest::keyClick(password, Qt::Key_Return); // the default button
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Identity().UserID, 10002);
        QCOMPARE(QString::fromStdString(form.Identity().PasswordDigest), QString::fromStdString(Md5Hex("stored")));
        QVERIFY(scene.cfg.RememberPassword);
        QVERIFY(scene.cfg.SavePwd);
    }

    void guestButtonFollowsTheClientIdAndLogsInAsZero()
    {
        for (const bool client : {false, true}) {
            LoginScene scene;
            // A ClientID in site.ini hides the guest button. Without one, the button accepts the
            // dialog as user 0 with an empty digest.
            if (client)
                scene.dir.write("site.ini", "[SET]\nClientID=5\n");
            QVERIFY(scene.Show());
            auto* guest = test::Control<QPushButton>(*scene.form, "btn_TouristUser");
            QCOMPARE(guest->isVisible(), !client);
            if (!client) {
                QTest::mouseClick(guest, Qt::LeftButton);
                QCOMPARE(scene.form->result(), int(QDialog::Accepted));
                QCOMPARE(scene.form->Identity().UserID, 0);
                QVERIFY(scene.form->Identity().PasswordDigest.empty());
            }
        }
    }

    void deleteRecordAsksFirst()
    {
        LoginScene scene;
        scene.cfg.SaveUserPassword(321, "pw");
        SaveLoginID(scene.cfg.AppPath, "321");
        QVERIFY(scene.Show());
        TfrmLogin& form = *scene.form;
        auto* del = test::Control<QLabel>(form, "LabDelUser");

        Seen seen;
        // Emitting linkActivated stands in for a click on the link. Because the box is modal, the
        // emit returns only after it is answered, so Cancel must leave the "321" folder in place.
        AnswerNextMessage(seen, QMessageBox::Cancel);
        emit del->linkActivated("#delete");
        QCOMPARE(seen.text, QStringLiteral("此操作将删除该帐号的所有信息"));
        QVERIFY(scene.dir.exists("321"));

        AnswerNextMessage(seen, QMessageBox::Ok);
        // OK removes the user's folder and empties the id list and both boxes.
        emit del->linkActivated("#delete");
        QVERIFY(!scene.dir.exists("321"));
        QCOMPARE(test::Control<QComboBox>(form, "edtUserID")->count(), 0);
        QCOMPARE(test::Control<QComboBox>(form, "edtUserID")->currentText(), QString());
        QCOMPARE(test::Control<QLineEdit>(form, "edtUserPwd")->text(), QString());
    }
};

QTEST_MAIN(frmLoginTest)
#include "frmLogin_qtest.moc"
