/*
 * Drives TLoginRules, the logic behind the login dialog, through a fake view that records each
 * call and returns canned answers. A TestDir supplies the folder the tests treat as the program
 * folder. Each test calls the handlers as the dialog would: create, show, key presses and number
 * changes, log-in, guest, cancel, delete record and register. It then checks what ends up in the
 * view, the configuration and on disk.
 */
#include "shell/LoginRules.h"

#include "base/Gbk.h"
#include "shell/LoginInfo.h"
#include "shell/TextCipher.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// Getters return the public fields and setters store them. ShowError and ConfirmWarning append
// their texts, answerOk decides the confirmation, registration is what RunRegistration hands back,
// and closedOk stays empty until CloseDialog.
class FakeView : public ILoginView {
public:
    std::string user, password;
    bool remember = false, guestVisible = true, focused = false, answerOk = true;
    std::optional<bool> closedOk;
    std::vector<std::string> list, errors, warnings;
    std::vector<std::pair<std::string, std::string>> started;
    std::optional<TRegistration> registration;

    std::string UserText() const override { return user; }
    void SetUserText(const std::string& t) override { user = t; }
    std::string PasswordText() const override { return password; }
    void SetPasswordText(const std::string& t) override { password = t; }
    bool RememberChecked() const override { return remember; }
    void SetRememberChecked(bool on) override { remember = on; }
    void SetUserList(const std::vector<std::string>& ids) override { list = ids; }
    void FocusUser() override { focused = true; }
    void SetGuestVisible(bool v) override { guestVisible = v; }
    void ShowError(const std::string& t) override { errors.push_back(t); }
    bool ConfirmWarning(const std::string& t) override
    {
        warnings.push_back(t);
        return answerOk;
    }
    std::optional<TRegistration> RunRegistration() override { return registration; }
    void StartProgram(const std::string& p, const std::string& a) override { started.emplace_back(p, a); }
    void CloseDialog(bool ok) override { closedOk = ok; }
};

// Members are built in declaration order, so dir exists before cfg, and rules binds to cfg and
// view once they exist.
struct LoginFixture : ::testing::Test {
    TestDir dir;
    TvlkChatCFG cfg;
    FakeView view;
    TLoginRules rules{cfg, view};

    void SetUp() override
    {
        cfg.LoadGlobal();
        cfg.LoadSavePwd();
    }
    // Stores the password and puts the number first in the recent list, so the last member
    // remembered comes first.
    void Remember(int32_t user, const std::string& password)
    {
        cfg.SaveUserPassword(user, password);
        SaveLoginID(dir.appPath(), std::to_string(user));
    }
};

} // namespace

// 300 then 200 gives the list 200, 300, and with SavePwd set, the first number's password fills
// the box.
TEST_F(LoginFixture, CreateFillsRecentNumbersAndTheFirstOnesPassword)
{
    Remember(300, "");
    Remember(200, "pw200");
    cfg.SavePwd = true;
    rules.FormCreate();
    EXPECT_EQ(view.list, (std::vector<std::string>{"200", "300"}));
    EXPECT_EQ(view.user, "200");
    EXPECT_EQ(view.password, "pw200");
    EXPECT_TRUE(view.remember);

    rules.edtUserIDChange("300"); // a number whose stored password is empty empties the box
    EXPECT_EQ(view.password, "");
    rules.edtUserIDChange("nope");
    EXPECT_EQ(view.password, "");
}

// Before ClientID is set the guest button shows and nothing starts. With ClientID 3 and an
// AutoUpdate file present, the button hides and AutoUpdate starts once with "/s".
TEST_F(LoginFixture, ShowHidesTheGuestButtonForAClientAndStartsTheUpdater)
{
    rules.FormShow();
    EXPECT_TRUE(view.guestVisible);
    EXPECT_TRUE(view.focused);
    EXPECT_TRUE(view.started.empty());

    cfg.ClientID = 3;
    dir.write("AutoUpdate", "#!/bin/sh\n");
    rules.FormShow();
    EXPECT_FALSE(view.guestVisible);
    ASSERT_EQ(view.started.size(), 1u);
    EXPECT_EQ(view.started[0], (std::pair<std::string, std::string>{dir.appPath() + "AutoUpdate", "/s"}));
}

// Digits and backspace (8) are accepted, while a letter, space, minus sign and a Chinese character
// are refused.
TEST_F(LoginFixture, NumberBoxTakesDigitsAndBackspaceOnly)
{
    Remember(42, "answer");
    for (char32_t key : {U'0', U'9', char32_t(8)})
        EXPECT_TRUE(rules.edtUserIDKeyPress("", key));
    for (char32_t key : {U'a', U' ', U'-', U'号'})
        EXPECT_FALSE(rules.edtUserIDKeyPress("", key));
    EXPECT_FALSE(rules.edtUserIDKeyPress("42", U'x'));
    EXPECT_EQ(view.password, "answer") << "every key refills the password from the text before it";
}

TEST_F(LoginFixture, LogInChecksItsInput)
{
    const struct {
        const char* user;
        const char* password;
        const char* error;
    } cases[] = {
        {"", "pw", kMsgEmptyLogin},          {"10001", "   ", kMsgEmptyLogin},
        {"abc", "pw", kMsgNumberNotNumeric}, {"99999999999", "pw", kMsgNumberNotNumeric},
        {"-5", "pw", kMsgNumberNegative},
    };
    // rules holds a reference to view, and assigning a fresh FakeView in place keeps that
    // reference valid while clearing the errors. 99999999999 is past the int32 range, and a
    // password of blanks counts as empty.
    for (const auto& c : cases) {
        view = FakeView{};
        view.user = c.user;
        view.password = c.password;
        rules.btnLoginClick();
        ASSERT_EQ(view.errors, (std::vector<std::string>{c.error})) << c.user;
        EXPECT_FALSE(view.closedOk) << c.user;
    }
    // A number that is not numeric also empties both boxes and puts focus on the number.
    view = FakeView{};
    view.user = "abc";
    view.password = "pw";
    rules.btnLoginClick();
    EXPECT_EQ(view.user, "");
    EXPECT_EQ(view.password, "");
    EXPECT_TRUE(view.focused);
}

// The number and password are trimmed, and the digest is the MD5 hex of the password's GBK bytes.
// The remember choice is saved so that a configuration loaded afresh sees it.
TEST_F(LoginFixture, LogInHandsOverNumberDigestAndRememberChoice)
{
    view.user = " 10001 ";
    view.password = " 密码 ";
    view.remember = true;
    rules.btnLoginClick();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.closedOk, true);
    EXPECT_EQ(rules.Identity().UserID, 10001);
    EXPECT_EQ(rules.Identity().PasswordDigest, Md5Hex(Utf8ToGbk("密码")));
    EXPECT_TRUE(cfg.RememberPassword);
    EXPECT_EQ(cfg.PlainPassword, "密码");
    EXPECT_TRUE(TvlkChatCFG{cfg}.SavePwd);
    TvlkChatCFG reread;
    reread.LoadGlobal();
    reread.LoadSavePwd();
    EXPECT_TRUE(reread.SavePwd);
    EXPECT_FALSE(dir.exists("10001")) << "the password is written only after the hall accepts it";

    view.user = "0";
    view.password = "x";
    rules.btnLoginClick();
    EXPECT_EQ(rules.Identity().UserID, 0);
    EXPECT_EQ(rules.Identity().PasswordDigest, Md5Hex("x")) << "number 0 with a password is not the guest";

    rules.btn_TouristUserClick();
    EXPECT_EQ(rules.Identity().UserID, 0);
    EXPECT_EQ(rules.Identity().PasswordDigest, "");

    // closedOk is cleared first, so the false comes from cancel.
    view.closedOk.reset();
    rules.btnCancelClick();
    EXPECT_EQ(view.closedOk, false);
}

// Remember creates the folder 777, and Font.ini is put in it too. Refusing the warning keeps
// everything; accepting removes the folder, the list and both boxes.
TEST_F(LoginFixture, DeletingTheOnlyRecordEmptiesEverything)
{
    Remember(777, "pw");
    dir.write("777/Font.ini", "x");
    rules.FormCreate();
    ASSERT_EQ(view.password, "pw");

    view.answerOk = false;
    rules.LabDelUserClick();
    EXPECT_TRUE(dir.exists("777"));
    EXPECT_EQ(view.warnings, (std::vector<std::string>{kMsgDeleteRecord}));

    view.answerOk = true;
    rules.LabDelUserClick();
    EXPECT_FALSE(dir.exists("777"));
    EXPECT_TRUE(ReadLoginIDs(dir.appPath()).empty());
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(view.user, "");
    EXPECT_EQ(view.password, "");
}

TEST_F(LoginFixture, DeletingOneOfSeveralSelectsTheFirstLeft)
{
    Remember(1, "one");
    Remember(2, "two");
    rules.FormCreate();
    view.user = "2";
    rules.LabDelUserClick();
    EXPECT_EQ(view.list, (std::vector<std::string>{"1"}));
    EXPECT_EQ(view.user, "1");
    EXPECT_EQ(view.password, "one");
    EXPECT_TRUE(dir.exists("1/Config.ini"));
}

TEST_F(LoginFixture, DeleteNeverLeavesThePerUserFolder)
{
    dir.write("keep.txt", "program file");
    dir.write("sub/keep.txt", "x");
    // Texts naming the program folder, a parent, the root or a blank must delete nothing.
    for (const char* text : {"..", "sub/..", "/", " "}) {
        view.user = text;
        rules.LabDelUserClick();
    }
    EXPECT_TRUE(dir.exists("keep.txt"));
    EXPECT_TRUE(dir.exists("sub/keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path()));

    view = FakeView{};
    rules.LabDelUserClick(); // an empty box asks nothing
    EXPECT_TRUE(view.warnings.empty());
}

// The first call gets no registration and fills nothing, and the second fills both boxes without
// closing.
TEST_F(LoginFixture, RegistrationFillsBothBoxes)
{
    rules.llbRegisterClick();
    EXPECT_EQ(view.user, "");
    view.registration = TRegistration{31415, "newpass"};
    rules.llbRegisterClick();
    EXPECT_EQ(view.user, "31415");
    EXPECT_EQ(view.password, "newpass");
    EXPECT_FALSE(view.closedOk) << "the member still presses the log-in button";
}
