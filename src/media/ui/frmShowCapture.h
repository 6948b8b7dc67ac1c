#pragma once
// TfrmShowCapture ("拍照"): tells that a snapshot was saved, shows it small and offers its folder.
// It stays on top without blocking the room window and frees itself when closed.
#include "shell/ui/ShellHelpers.h"

#include <QDesktopServices>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace vlk {

class TfrmShowCapture : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 330;
    static constexpr int kClientHeight = 144;
    static constexpr int kPictureWidth = 160;
    static constexpr int kPictureHeight = 120;

    // open: how the folder is opened.
    TfrmShowCapture(const QString& fileName, TOpenUrl open, QWidget* parent = nullptr);

    // Shows the window centred over parent (the room window).
    static TfrmShowCapture* Show(const QString& fileName, QWidget* parent, TOpenUrl open = &QDesktopServices::openUrl);

private:
    QLabel* imgCapture;
    QLabel* lblMessage;
    QLabel* lblBrowse;
    QPushButton* btnOK;
};

} // namespace vlk
