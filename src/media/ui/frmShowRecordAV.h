#pragma once
// TfrmShowRecordAV ("录像"): tells that a recording of a member's picture ended, offers to play it
// with the desktop's player or to open its folder. It stays on top without blocking the room
// window and frees itself when closed.
#include "shell/ui/ShellHelpers.h"

#include <QDesktopServices>
#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;

namespace vlk {

class TfrmShowRecordAV : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 380;
    static constexpr int kClientHeight = 130;

    // nickName and userId: the member whose picture was recorded. open: how the file and its
    // folder are opened.
    TfrmShowRecordAV(const QString& fileName, const QString& nickName, int32_t userId, TOpenUrl open,
                     QWidget* parent = nullptr);

    // Shows the window centred over parent (the room window).
    static TfrmShowRecordAV* Show(const QString& fileName, const QString& nickName, int32_t userId, QWidget* parent,
                                  TOpenUrl open = &QDesktopServices::openUrl);

private:
    QLabel* lblMessage;
    QLabel* lblHint;
    QLabel* lblBrowse;
    QPushButton* btnPlay;
    QPushButton* btnClose;
};

} // namespace vlk
