#pragma once
// TfrmChatFont: the chat editor's font dialog: face, size (8 to 24 points), colour and the four
// styles, with a sample of the choice.
#include "chat/ChatLines.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vlk {

class TColorButton;

class TfrmChatFont : public QDialog {
    Q_OBJECT
public:
    TfrmChatFont(const TChatFont& font, QWidget* parent = nullptr);

    TChatFont Font() const;
    void SetFont(const TChatFont& font);

private:
    void ShowSample();
    void SetColour(uint32_t colour);

    QComboBox* cbbName;
    QComboBox* cbbSize;
    TColorButton* btnColor;
    QCheckBox* chkStyles[4];
    QLabel* lblSample;
};

} // namespace vlk
