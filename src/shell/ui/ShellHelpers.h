#pragma once
// The shell helpers that need the GUI: text conversion, picture lists, placing message boxes, yes/no
// questions, opening web addresses.
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <functional>
#include <string>

class QToolButton;
class QUrl;
class QWidget;

namespace vlk {

class TvlkChatCFG;

// The widgets' UTF-8 text as a QString.
inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Appends one picture: the file's when it exists and loads, an empty one otherwise, so indexes
// into the list stay stable whatever files are missing.
void AddPngToList(QList<QPixmap>& list, const QString& file);

// A strip of square pictures, cut left to right; with a mask, the colour of the top-left pixel
// becomes transparent. Empty when the file is missing or unreadable.
QList<QPixmap> CutStrip(const QString& file, int size, bool masked);

// Shows the file's picture on the button; a missing or unreadable file leaves the one it had.
void SetButtonPicture(QToolButton* button, const QString& file);

// Places box centred over owner each time it is shown, when its size is final.
void CentreOverOnShow(QWidget* owner, QWidget* box);

// Asks a yes/no question over owner without waiting for the answer: answer gets true for "是" and
// false for "否" or a box closed any other way, once. The box frees itself.
void AskYesNo(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
              std::function<void(bool yes)> answer);

// Tells the member something over owner without waiting: a box titled "提示" with one button,
// which frees itself.
void ShowNotice(QWidget* owner, QMessageBox::Icon icon, const QString& text);
// Opens an address with the desktop's handler (QDesktopServices::openUrl); windows take one so
// that tests can see what would open without starting programs.
using TOpenUrl = std::function<bool(const QUrl& url)>;

// Opens the recharge page for a user in a room with the desktop's web browser.
bool OpenRecharge(const TvlkChatCFG& cfg, int32_t userId, int32_t roomId);

} // namespace vlk
