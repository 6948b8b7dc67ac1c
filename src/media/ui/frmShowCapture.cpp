/*
 * Shows a saved snapshot next to a success message and a link to its folder, with a close button.
 * Everything is placed at fixed coordinates in a fixed-size window. Show builds the window and
 * displays it over the parent through the shared report-window helper.
 */
#include "media/ui/frmShowCapture.h"

#include "media/ui/AlbumReport.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace vlk {

namespace {

constexpr int kMargin = 12;
// The text column starts right of the picture: 12 + 160 + 16 = 188.
constexpr int kTextLeft = kMargin + TfrmShowCapture::kPictureWidth + 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

} // namespace

TfrmShowCapture::TfrmShowCapture(const QString& fileName, TOpenUrl open, QWidget* parent) : QDialog(parent)
{
    SetUpReportWindow(this, "frmShowCapture", QStringLiteral("拍照"), kClientWidth, kClientHeight);

    imgCapture = new QLabel(this);
    imgCapture->setObjectName("imgCapture");
    // One pixel around the picture for the skin's frame.
    imgCapture->setGeometry(kMargin - 1, kMargin - 1, kPictureWidth + 2, kPictureHeight + 2);
    imgCapture->setAlignment(Qt::AlignCenter);
    QPixmap picture(fileName);
    // A file that cannot be loaded leaves the frame empty; otherwise the picture is stretched to
    // 160 by 120 whatever its aspect ratio.
    if (!picture.isNull())
        imgCapture->setPixmap(
            picture.scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    // 330 - 188 - 12 = 130 pixels of text width.
    const int textWidth = kClientWidth - kTextLeft - kMargin;
    lblMessage = new QLabel(QStringLiteral("拍照成功！"), this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setGeometry(kTextLeft, kMargin + 8, textWidth, 22);
    lblBrowse = AddFolderLink(this, QStringLiteral("浏览照片目录"), fileName, std::move(open));
    lblBrowse->setGeometry(kTextLeft, kMargin + 40, textWidth, 22);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    // The button's bottom lines up with the picture's: y = 12 + 120 - 26 = 106, x = 330 - 12 - 80
    // = 238.
    btnOK->setGeometry(kClientWidth - kMargin - kButtonWidth, kMargin + kPictureHeight - kButtonHeight, kButtonWidth,
                       kButtonHeight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
}

TfrmShowCapture* TfrmShowCapture::Show(const QString& fileName, QWidget* parent, TOpenUrl open)
{
    auto* window = new TfrmShowCapture(fileName, std::move(open), parent);
    ShowReportWindow(window, parent);
    return window;
}

} // namespace vlk
