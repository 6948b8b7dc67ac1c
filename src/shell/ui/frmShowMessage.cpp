/*
 * A non-modal notice whose OK button counts down and then clicks itself. The constructor starts a
 * one-second timer. Tick lowers secondsLeft_ and relabels the button through UpdateButton until
 * the count reaches zero, then clicks OK. The click closes the window, and closeEvent stops the
 * timer and calls onClose once.
 */
#include "shell/ui/frmShowMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace vlk {

TfrmShowMessage::TfrmShowMessage(const QString& title, const QString& text, std::function<void()> onClose,
                                 QWidget* parent)
    : QDialog(parent), onClose_(std::move(onClose))
{
    setObjectName("frmShowMessage");
    // Closing deletes the dialog, so the pointer Show returns is usable only until the notice
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setModal(false);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    lblText = new QLabel(this);
    lblText->setObjectName("lblText");
    // Plain text shows any markup in the message literally instead of rendering it.
    lblText->setTextFormat(Qt::PlainText); // notices carry the servers' texts
    lblText->setText(text);
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(240);
    lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon);
    row->addWidget(lblText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(row);
    layout->addLayout(buttons);

    // The button gets the full count before the first tick: with kSeconds of 5 it reads 5, then 4
    // down to 1, and the fifth tick clicks it.
    UpdateButton();
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TfrmShowMessage::Tick);
    timer_.start();
}

void TfrmShowMessage::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    timer_.stop();
    // exchange empties onClose_ before the call, so a second closeEvent cannot run the callback
    // again.
    if (auto onClose = std::exchange(onClose_, nullptr))
        onClose();
}

TfrmShowMessage* TfrmShowMessage::Show(const QString& title, const QString& text, std::function<void()> onClose,
                                       QWidget* parent)
{
    auto* notice = new TfrmShowMessage(title, text, std::move(onClose), parent);
    // The notice is sized first so that rect() reflects the laid-out text when it is centred
    // below.
    notice->adjustSize();
    const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : notice->screen()->availableGeometry();
    notice->move(over.center() - notice->rect().center());
    notice->show();
    return notice;
}

void TfrmShowMessage::Tick()
{
    if (--secondsLeft_ <= 0) {
        timer_.stop();
        btnOK->click();
        return;
    }
    UpdateButton();
}

void TfrmShowMessage::UpdateButton()
{
    btnOK->setText(QStringLiteral("确认(%1)").arg(secondsLeft_));
}

} // namespace vlk
