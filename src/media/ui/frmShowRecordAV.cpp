/*
 * Builds the notice for a finished recording: an information icon, the member's name and id, a
 * hint, and a link to the file's folder, all at fixed coordinates. Two buttons play the file
 * through the given opener or close the window. Show constructs it and displays it over the parent
 * through the shared report-window helper.
 */
#include "media/ui/frmShowRecordAV.h"

#include "media/ui/AlbumReport.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace vlk {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
// Text starts right of the icon: 16 + 32 + 12 = 60.
constexpr int kTextLeft = kMargin + kIconSize + 12;
constexpr int kLineHeight = 22;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;

} // namespace

TfrmShowRecordAV::TfrmShowRecordAV(const QString& fileName, const QString& nickName, int32_t userId, TOpenUrl open,
                                   QWidget* parent)
    : QDialog(parent)
{
    SetUpReportWindow(this, "frmShowRecordAV", QStringLiteral("录像"), kClientWidth, kClientHeight);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize));
    icon->setGeometry(kMargin, 12, kIconSize, kIconSize);

    // 380 - 60 - 16 = 304 pixels of text width.
    const int textWidth = kClientWidth - kTextLeft - kMargin;
    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    // The nick name is the member's own text: shown as text, never as markup.
    lblMessage->setTextFormat(Qt::PlainText);
    // One call for both arguments, so that a "%2" in the nick name stays as it is.
    lblMessage->setText(QStringLiteral("%1(%2) 视频录制完成！").arg(nickName, QString::number(userId)));
    // The three text lines sit at y = 10, 32 and 54, one kLineHeight apart.
    lblMessage->setGeometry(kTextLeft, 10, textWidth, kLineHeight);
    lblHint = new QLabel(QStringLiteral("点击【播放】使用系统默认播放器播放"), this);
    lblHint->setObjectName("lblHint");
    lblHint->setGeometry(kTextLeft, 10 + kLineHeight, textWidth, kLineHeight);
    // AddFolderLink receives a copy of open here, which must happen before open is moved into the
    // play button's lambda below.
    lblBrowse = AddFolderLink(this, QStringLiteral("浏览录像目录"), fileName, open);
    lblBrowse->setGeometry(kTextLeft, 10 + 2 * kLineHeight, textWidth, kLineHeight);

    btnPlay = new QPushButton(QStringLiteral("播放"), this);
    btnPlay->setObjectName("btnPlay");
    btnPlay->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName("btnClose");
    // 130 - 26 - 12 = 92; Close sits at x = 380 - 16 - 80 = 284 and Play 10 pixels to its left at
    // 194.
    const int buttonTop = kClientHeight - kButtonHeight - 12;
    btnClose->setGeometry(kClientWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    btnPlay->setGeometry(btnClose->x() - kButtonGap - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    connect(btnPlay, &QPushButton::clicked, this,
            [fileName, open = std::move(open)] { open(QUrl::fromLocalFile(fileName)); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TfrmShowRecordAV* TfrmShowRecordAV::Show(const QString& fileName, const QString& nickName, int32_t userId,
                                         QWidget* parent, TOpenUrl open)
{
    auto* window = new TfrmShowRecordAV(fileName, nickName, userId, std::move(open), parent);
    ShowReportWindow(window, parent);
    return window;
}

} // namespace vlk
