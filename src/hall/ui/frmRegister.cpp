/*
 * Builds a fixed-size registration dialog with a mandatory group (nickname, password twice, sex,
 * age, head picture) and an optional details group. The registration work goes to a session
 * object, which is constructed with the configuration and the dialog itself. The session starts on
 * the first show not caused by the window system. Every such show empties the fields and rebuilds
 * the head-picture menu from a strip image. Register copies every field into a TRegistrationFields
 * for the session. The dialog offers ShowError, ShowInformation, SetRegisterEnabled and CloseOk
 * for reporting back, and each exit through done closes the session first.
 */
#include "hall/ui/frmRegister.h"

#include "shell/ui/GlobalDM.h"
#include "shell/ui/ShellHelpers.h"

#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vlk {
namespace {

// The fixed client size; the layouts share it out among the groups.
constexpr int kClientWidth = 340;
constexpr int kClientHeight = 320;
// Head pictures are squares of this many pixels, cut from the strip image and set five to a row in
// the picker.
constexpr int kHeadSize = 32;
constexpr int kHeadColumns = 5;
// Most characters the note keeps; LimitNote cuts anything longer.
constexpr int kNoteMax = 250;
const QString kCaption = QStringLiteral("用户注册");

std::string S(const QString& text)
{
    // toStdString encodes the text as UTF-8.
    return text.toStdString();
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Labels are right-aligned so that they sit against their fields.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The line edit refuses characters beyond maxLength as they are typed.
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TfrmRegister::TfrmRegister(const TvlkChatCFG& cfg, const TGlobalDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), session_(cfg, *this)
{
    // session_ is constructed before any widget exists, and Start runs only at the first show.
    setObjectName("frmRegister");
    setWindowTitle(kCaption);
    // A fixed size: the layouts can shrink or share space but never grow the dialog.
    setFixedSize(kClientWidth, kClientHeight);

    // Mandatory fields: their labels carry a leading "* ".
    grp_Basic = new QGroupBox(QStringLiteral("基本资料(必填)"), this);
    grp_Basic->setObjectName("grp_Basic");
    edt_NickName = MakeEdit(grp_Basic, "edt_NickName", 30);
    edt_Pwd = MakeEdit(grp_Basic, "edt_Pwd", 32);
    edt_Pwd->setEchoMode(QLineEdit::Password);
    edt_Pwds = MakeEdit(grp_Basic, "edt_Pwds", 32);
    edt_Pwds->setEchoMode(QLineEdit::Password);
    cbb_Sex = new QComboBox(grp_Basic);
    cbb_Sex->setObjectName("cbb_Sex");
    cbb_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    edt_Age = new QSpinBox(grp_Basic);
    edt_Age->setObjectName("edt_Age");
    // Age is limited to 18 through 99 and starts at 18.
    edt_Age->setRange(18, 99);
    edt_Age->setValue(18);
    btn_Head = new QToolButton(grp_Basic);
    btn_Head->setObjectName("btn_Head");
    btn_Head->setAutoRaise(true); // flat
    btn_Head->setIconSize(QSize(kHeadSize, kHeadSize));
    // Six pixels larger than the icon, leaving room for the button's frame.
    btn_Head->setFixedSize(kHeadSize + 6, kHeadSize + 6);
    btn_Head->setToolTip(QStringLiteral("选择头像"));
    bsknmgsmn1 = new QMenu(this);
    bsknmgsmn1->setObjectName("bsknmgsmn1");
    // The picker opens at the mouse pointer rather than below the button.
    connect(btn_Head, &QToolButton::clicked, this, [this] { bsknmgsmn1->popup(QCursor::pos()); });

    auto* basic = new QGridLayout(grp_Basic);
    basic->setContentsMargins(8, 4, 8, 6);
    basic->setHorizontalSpacing(6);
    basic->setVerticalSpacing(4);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_NickName", QStringLiteral("* 昵称：")), 0, 0);
    basic->addWidget(edt_NickName, 0, 1);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_Sex", QStringLiteral("* 性别：")), 0, 2);
    basic->addWidget(cbb_Sex, 0, 3);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_Pwd", QStringLiteral("* 密码：")), 1, 0);
    basic->addWidget(edt_Pwd, 1, 1);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_Age", QStringLiteral("* 年龄：")), 1, 2);
    basic->addWidget(edt_Age, 1, 3);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_Pwds", QStringLiteral("* 确认密码：")), 2, 0);
    basic->addWidget(edt_Pwds, 2, 1);
    basic->addWidget(MakeLabel(grp_Basic, "lbl_Head", QStringLiteral("* 头像：")), 2, 2);
    basic->addWidget(btn_Head, 2, 3, Qt::AlignLeft | Qt::AlignVCenter);
    // Field columns share spare width 3 to 2; the label columns get none.
    basic->setColumnStretch(1, 3);
    basic->setColumnStretch(3, 2);

    grp_Detail = new QGroupBox(QStringLiteral("详细资料(选填)"), this);
    grp_Detail->setObjectName("grp_Detail");
    edt_Country = MakeEdit(grp_Detail, "edt_Country", 50);
    edt_Province = MakeEdit(grp_Detail, "edt_Province", 50);
    edt_Phone = MakeEdit(grp_Detail, "edt_Phone", 30);
    edt_Mobile = MakeEdit(grp_Detail, "edt_Mobile", 30);
    edt_QQ = MakeEdit(grp_Detail, "edt_QQ", 30);
    // Longer addresses can be typed; the record holds the first 30 characters.
    edt_Email = MakeEdit(grp_Detail, "edt_Email", 50);
    mmo_Note = new QPlainTextEdit(grp_Detail);
    mmo_Note->setObjectName("mmo_Note");
    // Tab moves the focus on instead of typing a tab character into the note.
    mmo_Note->setTabChangesFocus(true);
    connect(mmo_Note, &QPlainTextEdit::textChanged, this, [this] { LimitNote(); });

    auto* detail = new QGridLayout(grp_Detail);
    detail->setContentsMargins(8, 4, 8, 6);
    detail->setHorizontalSpacing(6);
    detail->setVerticalSpacing(4);
    // Each entry puts its label at the given column and its field in the next one.
    const struct {
        const char* name;
        QString text;
        QWidget* field;
        int row, column;
    } details[] = {
        {"lbl_Country", QStringLiteral("国家："), edt_Country, 0, 0},
        {"lbl_Province", QStringLiteral("省份："), edt_Province, 0, 2},
        {"lbl_Phone", QStringLiteral("电话："), edt_Phone, 1, 0},
        {"lbl_Mobile", QStringLiteral("手机："), edt_Mobile, 1, 2},
        {"lbl_QQ", QStringLiteral("QQ："), edt_QQ, 2, 0},
        {"lbl_Email", QStringLiteral("邮箱："), edt_Email, 2, 2},
    };
    for (const auto& d : details) {
        detail->addWidget(MakeLabel(grp_Detail, d.name, d.text), d.row, d.column);
        detail->addWidget(d.field, d.row, d.column + 1);
    }
    auto* noteLabel = MakeLabel(grp_Detail, "lbl_Note", QStringLiteral("备注："));
    noteLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    detail->addWidget(noteLabel, 3, 0);
    // The note spans columns 1 to 3, and row stretch 3 gives it the group's spare height.
    detail->addWidget(mmo_Note, 3, 1, 1, 3);
    detail->setColumnStretch(1, 1);
    detail->setColumnStretch(3, 1);
    detail->setRowStretch(3, 1);

    btn_Register = new QPushButton(QStringLiteral("注册"), this);
    btn_Register->setObjectName("btn_Register");
    // Enter presses Register; Cancel has autoDefault off, so focusing it does not take over Enter.
    btn_Register->setDefault(true);
    connect(btn_Register, &QPushButton::clicked, this, [this] { btn_RegisterClick(); });
    btn_Cancel = new QPushButton(QStringLiteral("取消"), this);
    btn_Cancel->setObjectName("btn_Cancel");
    btn_Cancel->setAutoDefault(false);
    // Cancel goes through done, so the session is closed as well.
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_Register);
    buttons->addWidget(btn_Cancel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->setSpacing(6);
    outer->addWidget(grp_Basic);
    // The detail group takes the height the basic group and the buttons leave.
    outer->addWidget(grp_Detail, 1);
    outer->addLayout(buttons);
}

void TfrmRegister::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system's own show events (a restore from the task bar) must not empty the form.
    if (event->spontaneous())
        return;
    if (!started_) {
        started_ = true;
        // The session is started once per dialog, however often it is shown.
        session_.Start();
    }
    FormShow();
}

void TfrmRegister::FormShow()
{
    for (QLineEdit* edit :
         {edt_NickName, edt_Pwd, edt_Pwds, edt_Country, edt_Province, edt_Phone, edt_Mobile, edt_QQ, edt_Email})
        edit->clear();
    mmo_Note->clear();

    // Rebuilt on every show, so that showing the dialog again does not repeat the pictures.
    il_head.clear();
    bsknmgsmn1->clear();
    // Example: a strip 100 pixels wide gives tiles at x = 0, 32 and 64, and the 4 pixels left over
    // are dropped.
    const QString strip = dm_.Path_App() + "Picture/User/UserHead_32.bmp";
    QImage pictures;
    if (QFile::exists(strip) && pictures.load(strip)) {
        for (int x = 0; x + kHeadSize <= pictures.width(); x += kHeadSize)
            il_head.append(QPixmap::fromImage(pictures.copy(x, 0, kHeadSize, kHeadSize)));
    }
    // The pictures sit in a grid of flat buttons at their own size, like an image menu.
    if (!il_head.isEmpty()) {
        // The grid has no parent until setDefaultWidget hands it to the action, and the action
        // belongs to the menu, so clearing the menu on the next show frees the whole grid.
        auto* grid = new QWidget;
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(2);
        for (int i = 0; i < il_head.size(); ++i) {
            auto* item = new QToolButton(grid);
            item->setObjectName(QString("head%1").arg(i));
            item->setAutoRaise(true);
            item->setIconSize(QSize(kHeadSize, kHeadSize));
            item->setIcon(QIcon(il_head[i]));
            // The menu is closed before the choice is applied, so it does not stay open after a
            // pick.
            connect(item, &QToolButton::clicked, this, [this, i] {
                bsknmgsmn1->close();
                bsknmgsmn1ItemClick(i);
            });
            // Five to a row: picture 7 goes to row 1, column 2.
            layout->addWidget(item, i / kHeadColumns, i % kHeadColumns);
        }
        auto* items = new QWidgetAction(bsknmgsmn1);
        items->setDefaultWidget(grid);
        bsknmgsmn1->addAction(items);
    }
    // With no pictures the button is disabled and headIndex_ stays 0.
    btn_Head->setEnabled(!il_head.isEmpty());
    headIndex_ = 0;
    // The first picture is selected in advance, so the button shows an icon from the start.
    if (!il_head.isEmpty())
        bsknmgsmn1ItemClick(0);
}

void TfrmRegister::bsknmgsmn1ItemClick(int index)
{
    headIndex_ = index;
    // value() gives a null pixmap for an index outside the list, which leaves the button without
    // an icon.
    btn_Head->setIcon(QIcon(il_head.value(index)));
}

void TfrmRegister::LimitNote()
{
    const QString text = mmo_Note->toPlainText();
    // size() counts UTF-16 code units, so the limit is in those units.
    if (text.size() <= kNoteMax)
        return;
    // Typing or pasting beyond the limit keeps the first characters, like a line edit's maximum.
    mmo_Note->setPlainText(text.left(kNoteMax));
    // setPlainText raises textChanged again, but the text now fits, so the nested call returns at
    // once. The cursor is then moved to the end for typing to go on.
    mmo_Note->moveCursor(QTextCursor::End);
}

void TfrmRegister::btn_RegisterClick()
{
    // No checks are made here; the fields go to the session as typed, with Sex as the combo index
    // and HeadPicture as the picture index.
    TRegistrationFields fields;
    fields.Nickname = S(edt_NickName->text());
    fields.Password = S(edt_Pwd->text());
    fields.Confirmation = S(edt_Pwds->text());
    fields.HeadPicture = headIndex_;
    fields.Sex = cbb_Sex->currentIndex();
    fields.Age = edt_Age->value();
    fields.Country = S(edt_Country->text());
    fields.Province = S(edt_Province->text());
    fields.Telephone = S(edt_Phone->text());
    fields.Mobile = S(edt_Mobile->text());
    fields.Email = S(edt_Email->text());
    fields.QQ = S(edt_QQ->text());
    fields.Note = S(mmo_Note->toPlainText());
    session_.btn_RegisterClick(fields);
}

TRegistration TfrmRegister::Registration() const
{
    // Reads the password field when called; after exec returns, the fields still hold what was
    // typed.
    return {session_.NewUserID(), S(edt_Pwd->text())};
}

void TfrmRegister::done(int result)
{
    // The Cancel button, CloseOk and reject all reach this override, so the session is closed
    // before the dialog ends.
    session_.Close();
    QDialog::done(result);
}

void TfrmRegister::ShowError(const std::string& text)
{
    // A modal box centred over the dialog; exec blocks until it is dismissed.
    QMessageBox box(QMessageBox::Critical, kCaption, Q(text), QMessageBox::Ok, this);
    CentreOverOnShow(this, &box);
    box.exec();
}

void TfrmRegister::ShowInformation(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, kCaption, Q(text), QMessageBox::Ok, this);
    CentreOverOnShow(this, &box);
    box.exec();
}

void TfrmRegister::SetRegisterEnabled(bool enabled)
{
    btn_Register->setEnabled(enabled);
}
void TfrmRegister::CloseOk()
{
    done(QDialog::Accepted);
}

std::optional<TRegistration> RunRegistrationDialog(const TvlkChatCFG& cfg, const TGlobalDM& dm, QWidget* parent)
{
    // The dialog lives on the stack, so the registration is read before it is destroyed; any
    // result other than Accepted gives nullopt.
    TfrmRegister form(cfg, dm, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Registration();
}

} // namespace vlk
