#pragma once
// What the windows that report a snapshot or a recording share: a top-most window that does not
// block the room window and frees itself when closed, shown centred over the room window, and a
// link that opens the album folder holding the file.
#include "shell/ui/ShellHelpers.h"

#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace vlk {

void SetUpReportWindow(QDialog* window, const char* name, const QString& title, int width, int height);
// The window centred over parent (the room window; none: where the system puts it), on top.
void ShowReportWindow(QDialog* window, QWidget* parent);
// A link that opens the folder of fileName with open.
QLabel* AddFolderLink(QDialog* window, const QString& text, const QString& fileName, TOpenUrl open);

} // namespace vlk
