/*
 * Shows a request to connect to the local member's video in a stay-on-top window that does not
 * block the room: a question icon, the message, and two buttons at fixed positions in a 442×92
 * client area. Show creates the window and centres it over the room window. Every way of closing
 * runs through finished into Answer, which hands the stored callback the requester, the nickname
 * and the choice at most once.
 */
#include "room/ui/frmReqVideo.h"

#include "shell/ui/ShellHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <utility>

namespace vlk {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;

} // namespace

TfrmReqVideo::TfrmReqVideo(int32_t requesterId, const QString& nickName, TAnswer answer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), requesterId_(requesterId), nickName_(nickName),
      answer_(std::move(answer))
{
    setObjectName("frmReqVideo");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle("提示");
    // The fixed size matters because every geometry below is worked out from kClientWidth and
    // kClientHeight.
    setFixedSize(kClientWidth, kClientHeight);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize, kIconSize));
    icon->setGeometry(kMargin, 12, kIconSize, kIconSize);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    // The nick name is the member's own text: shown as text, never as markup.
    lblMessage->setTextFormat(Qt::PlainText);
    // One call for both arguments, so that a "%2" in the nick name stays as it is.
    lblMessage->setText(QStringLiteral("%1(%2)请求连接你的视频").arg(nickName, QString::number(requesterId)));
    // The text starts to the right of the icon at 16 + 32 + 12 = 60 pixels and is 442 - 60 - 16 =
    // 366 pixels wide.
    const int textLeft = kMargin + kIconSize + 12;
    lblMessage->setGeometry(textLeft, 12, kClientWidth - textLeft - kMargin, kIconSize);

    btnOK = new QPushButton("确认", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");
    // The buttons sit 12 pixels above the bottom edge, with top 92 - 26 - 12 = 54. Cancel is at x
    // 442 - 16 - 80 = 346 and OK at 346 - 10 - 80 = 256.
    const int buttonTop = kClientHeight - kButtonHeight - 12;
    btnCancel->setGeometry(kClientWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    btnOK->setGeometry(btnCancel->x() - kButtonGap - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every way out (the buttons, Escape, the window's close button) ends here.
    connect(this, &QDialog::finished, this, [this](int result) { Answer(result == QDialog::Accepted); });
}

TfrmReqVideo* TfrmReqVideo::Show(int32_t requesterId, const QString& nickName, TAnswer answer, QWidget* parent)
{
    auto* request = new TfrmReqVideo(requesterId, nickName, std::move(answer), parent);
    if (parent)
        CentreOverOnShow(parent, request);
    request->show();
    // Raised so that a new request comes in front of the room window rather than behind it.
    request->raise();
    return request;
}

void TfrmReqVideo::Answer(bool accepted)
{
    // exchange empties answer_ before the call, so a later call finds nothing and does nothing.
    if (auto answer = std::exchange(answer_, nullptr))
        answer(requesterId_, nickName_, accepted);
}

} // namespace vlk
