#pragma once
// TfrmFontSet ("字体设置"): the style of the room welcome text: face, shape, size and colour, with
// a preview through the owner and a default.
#include "chat/FontSetStyle.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QPushButton;

namespace vlk {

class TColorButton;

class TfrmFontSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFontSet(QWidget* parent = nullptr);

    // Shows the choices a style string holds.
    void SetStyleText(const std::string& text);
    // The style string of the current choices.
    std::string StyleText() const;
    void SetColour(uint32_t colour);

    std::function<void(const std::string& style)> OnPreview;

    void btnPreviewClick();
    void btnDefaultClick();

private:
    void Show(const TFontSetStyle& style);
    TFontSetStyle Current() const;

    QComboBox* cbbFace;
    QComboBox* cbbShape;
    QComboBox* cbbSize;
    TColorButton* btnColor;
};

} // namespace vlk
