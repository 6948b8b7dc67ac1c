/*
 * The frameless login dialog. It builds its widgets, sends their signals to rules_, which holds
 * the login logic, and offers small accessors (UserText, SetPasswordText, ShowError, StartProgram,
 * CloseDialog and more) through which rules_ reads and changes the dialog. Control positions come
 * from the skin layout in TGlobalDM and are applied at the first show. A background picture, when
 * it loads, fixes the dialog's size. With no frame, dragging the background moves the window.
 */
#include "shell/ui/frmLogin.h"

#include "shell/ui/GlobalDM.h"
#include "shell/ui/ShellHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

namespace vlk {
namespace {

// The design size holds until Picture/Login.png loads; after that the picture's size wins.
constexpr int kDesignWidth = 424;
constexpr int kDesignHeight = 299;
constexpr int kPasswordMax = 32;
const QString kCaption = QStringLiteral("登录");

} // namespace

TfrmLogin::TfrmLogin(TvlkChatCFG& cfg, const TGlobalDM& dm, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), dm_(dm), rules_(cfg, *this)
{
    setObjectName("frmLogin");
    setWindowTitle(kCaption);
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(kDesignWidth, kDesignHeight);

    img_bg = new QLabel(this);
    img_bg->setObjectName("img_bg");
    img_bg->setGeometry(0, 0, kDesignWidth, kDesignHeight);
    // The filter catches presses on the background so the frameless window can be dragged.
    img_bg->installEventFilter(this);

    lbl2 = new QLabel(QStringLiteral("号码：  "), this);
    lbl2->setObjectName("lbl2");
    lbl1 = new QLabel(QStringLiteral("密码：  "), this);
    lbl1->setObjectName("lbl1");

    edtUserID = new QComboBox(this);
    edtUserID->setObjectName("edtUserID");
    edtUserID->setEditable(true);
    // With NoInsert, typed numbers are never added to the list; the list changes only through
    // SetUserList.
    edtUserID->setInsertPolicy(QComboBox::NoInsert);
    // Keys arrive at the line edit, so the filter sits there to pass typed characters to
    // edtUserIDKeyPress.
    edtUserID->lineEdit()->installEventFilter(this);
    // Every change, typed or picked from the list, reaches the rules. SetUserText and SetUserList
    // block this signal, so changes made by code do not.
    connect(edtUserID, &QComboBox::editTextChanged, this,
            [this](const QString& text) { rules_.edtUserIDChange(text.toStdString()); });

    edtUserPwd = new QLineEdit(this);
    edtUserPwd->setObjectName("edtUserPwd");
    edtUserPwd->setEchoMode(QLineEdit::Password);
    edtUserPwd->setMaxLength(kPasswordMax);

    CBMemPwd = new QCheckBox(QStringLiteral("记住密码"), this);
    CBMemPwd->setObjectName("CBMemPwd");

    // The "#delete" and "#register" hrefs only make the labels links. Their handlers ignore the
    // link text.
    LabDelUser = MakeLink("LabDelUser", QStringLiteral("删除记录"), "#delete");
    connect(LabDelUser, &QLabel::linkActivated, this, [this] { rules_.LabDelUserClick(); });
    lblForgotPassword = MakeLink("lblForgotPassword", QStringLiteral("忘记密码?"), Q(cfg.ForgotPasswordURL));
    // This link opens the configured address in the browser through Qt itself, with no handler.
    lblForgotPassword->setOpenExternalLinks(true);
    llbRegister = MakeLink("llbRegister", QStringLiteral("申请号码"), "#register");
    connect(llbRegister, &QLabel::linkActivated, this, [this] { rules_.llbRegisterClick(); });

    btn_TouristUser = new QPushButton(QStringLiteral("游客登录"), this);
    btn_TouristUser->setObjectName("btn_TouristUser");
    btn_TouristUser->setAutoDefault(false);
    connect(btn_TouristUser, &QPushButton::clicked, this, [this] { rules_.btn_TouristUserClick(); });
    btnLogin = new QPushButton(kCaption, this);
    btnLogin->setObjectName("btnLogin");
    // Enter presses btnLogin. The other buttons have autoDefault off, so focus on them does not
    // take Enter over.
    btnLogin->setDefault(true);
    connect(btnLogin, &QPushButton::clicked, this, [this] { rules_.btnLoginClick(); });
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { rules_.btnCancelClick(); });

    FormCreate();
}

QLabel* TfrmLogin::MakeLink(const char* name, const QString& text, const QString& href)
{
    // Both the href and the text are HTML-escaped, so an address with quotes or '<' cannot break
    // the markup.
    auto* label = new QLabel(QString("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped()), this);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void TfrmLogin::FormCreate()
{
    rules_.FormCreate();
    const QString picture = dm_.Path_App() + "Picture/Login.png";
    QPixmap background;
    // Only a picture that loads changes the dialog; the dialog and the background label then take
    // its size.
    if (QFile::exists(picture) && background.load(picture) && !background.isNull()) {
        img_bg->setPixmap(background);
        img_bg->resize(background.size());
        setFixedSize(background.size());
    }
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent comes with every show, but the controls are placed and FormShow runs only the
    // first time.
    if (shown_)
        return;
    shown_ = true;
    PlaceControls();
    rules_.FormShow();
}

void TfrmLogin::PlaceControls()
{
    // Pairs each widget with its layout slot in Skin.ini.
    const std::pair<QWidget*, TLoginControl> controls[] = {{lbl2, TLoginControl::LabelId},
                                                           {lbl1, TLoginControl::LabelPwd},
                                                           {edtUserID, TLoginControl::EditId},
                                                           {edtUserPwd, TLoginControl::EditPwd},
                                                           {LabDelUser, TLoginControl::LabelDel},
                                                           {lblForgotPassword, TLoginControl::LabelForgotPwd},
                                                           {CBMemPwd, TLoginControl::CheckPwd},
                                                           {llbRegister, TLoginControl::LabelRegister},
                                                           {btn_TouristUser, TLoginControl::BtnTourist},
                                                           {btnLogin, TLoginControl::BtnLogin},
                                                           {btnCancel, TLoginControl::BtnCancel}};
    for (const auto& [widget, control] : controls)
        widget->setGeometry(dm_.LoginRect(control));
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == img_bg && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // startSystemMove hands the drag to the window system and needs the native window. The
        // press is consumed, so the label never sees it.
        if ((mouse->buttons() & Qt::LeftButton) && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    if (watched == edtUserID->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only keys that type a character go through the rule; shortcuts and dialog keys keep working.
        const bool typesCharacter = !text.isEmpty() && !(key->modifiers() & Qt::ControlModifier) &&
                                    (text.at(0).isPrint() || key->key() == Qt::Key_Backspace);
        if (typesCharacter) {
            const char32_t typed = key->key() == Qt::Key_Backspace ? 8 : text.toUcs4().value(0);
            // The rule sees the text before the key applies; false swallows the key, so it never
            // reaches the edit.
            if (!rules_.edtUserIDKeyPress(edtUserID->currentText().toStdString(), typed))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::string TfrmLogin::UserText() const
{
    return edtUserID->currentText().toStdString();
}

void TfrmLogin::SetUserText(const std::string& text)
{
    // The blocker keeps editTextChanged, and with it edtUserIDChange, from firing for text set by
    // code.
    const QSignalBlocker block(edtUserID);
    edtUserID->setEditText(Q(text));
}

std::string TfrmLogin::PasswordText() const
{
    return edtUserPwd->text().toStdString();
}
void TfrmLogin::SetPasswordText(const std::string& text)
{
    edtUserPwd->setText(Q(text));
}
bool TfrmLogin::RememberChecked() const
{
    return CBMemPwd->isChecked();
}
void TfrmLogin::SetRememberChecked(bool on)
{
    CBMemPwd->setChecked(on);
}

void TfrmLogin::SetUserList(const std::vector<std::string>& ids)
{
    const QSignalBlocker block(edtUserID);
    // clear() empties the edit text as well; saving and restoring it keeps what was typed.
    const QString text = edtUserID->currentText();
    edtUserID->clear();
    for (const auto& id : ids)
        edtUserID->addItem(Q(id));
    edtUserID->setEditText(text);
}

void TfrmLogin::FocusUser()
{
    edtUserID->setFocus();
}
void TfrmLogin::SetGuestVisible(bool visible)
{
    btn_TouristUser->setVisible(visible);
}

int TfrmLogin::ShowMessage(QMessageBox& box)
{
    CentreOverOnShow(this, &box);
    // exec() blocks until the box closes, unlike the self-freeing boxes of ShowNotice and
    // AskYesNo.
    return box.exec();
}

void TfrmLogin::ShowError(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, kCaption, Q(text), QMessageBox::Ok, this);
    ShowMessage(box);
}

bool TfrmLogin::ConfirmWarning(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, kCaption, Q(text), QMessageBox::Ok | QMessageBox::Cancel, this);
    return ShowMessage(box) == QMessageBox::Ok;
}

std::optional<TRegistration> TfrmLogin::RunRegistration()
{
    // Without an opener the result is empty.
    return RegistrationOpener ? RegistrationOpener(this) : std::nullopt;
}

void TfrmLogin::StartProgram(const std::string& path, const std::string& parameter)
{
    // The program starts detached, so it outlives this one. The parameter is passed as one single
    // argument.
    QProcess::startDetached(Q(path), {Q(parameter)});
}

void TfrmLogin::CloseDialog(bool ok)
{
    // done() ends the dialog's exec() loop with Accepted or Rejected.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace vlk
