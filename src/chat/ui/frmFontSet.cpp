/*
 * Edits a room welcome style through four controls. Show loads a TFontSetStyle into the controls,
 * and Current reads them back into one. SetStyleText and StyleText wrap these two with Parse and
 * Text. Preview only hands the current style string to OnPreview, and Default first reloads a
 * default-constructed style and then previews it.
 */
#include "chat/ui/frmFontSet.h"

#include "chat/ui/ColorButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlk {

TfrmFontSet::TfrmFontSet(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmFontSet");
    setWindowTitle("字体设置");

    cbbFace = new QComboBox(this);
    cbbFace->setObjectName("cbbFace");
    // The offered faces, shapes and sizes all come from TFontSetStyle's tables.
    for (const char* face : TFontSetStyle::kFaces)
        cbbFace->addItem(face);
    cbbShape = new QComboBox(this);
    cbbShape->setObjectName("cbbShape");
    for (const char* shape : TFontSetStyle::kShapeCaptions)
        cbbShape->addItem(shape);
    cbbSize = new QComboBox(this);
    cbbSize->setObjectName("cbbSize");
    // The size is kept as item data, so Show can find it with findData and Current can read it
    // with currentData.
    for (int size : TFontSetStyle::kSizes)
        cbbSize->addItem(QString::number(size), size);
    btnColor = new TColorButton(this);

    auto* form = new QFormLayout;
    form->addRow("字体：", cbbFace);
    form->addRow("字形：", cbbShape);
    form->addRow("大小：", cbbSize);
    form->addRow("颜色：", btnColor);

    auto* buttons = new QHBoxLayout;
    // One row per button: object name, caption and click action. The creation loop below goes
    // through them in this order.
    const struct {
        const char* name;
        const char* text;
        std::function<void()> click;
    } kButtons[] = {{"btnPreview", "预览", [this] { btnPreviewClick(); }},
                    {"btnDefault", "默认", [this] { btnDefaultClick(); }},
                    {"btnOK", "确定", [this] { accept(); }},
                    {"btnCancel", "取消", [this] { reject(); }}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.name);
        // With auto-default off, pressing Enter does not trigger whichever button has focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.click);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog opens on the default style until SetStyleText loads another.
    Show(TFontSetStyle());
}

void TfrmFontSet::SetStyleText(const std::string& text)
{
    Show(TFontSetStyle::Parse(text));
}

std::string TfrmFontSet::StyleText() const
{
    return Current().Text();
}

void TfrmFontSet::SetColour(uint32_t colour)
{
    btnColor->SetColour(colour);
}

void TfrmFontSet::Show(const TFontSetStyle& style)
{
    const int face = cbbFace->findText(QString::fromStdString(style.face));
    // A face that is not in kFaces is added at the end, so the style's face can still be selected
    // and returned.
    if (face < 0)
        cbbFace->addItem(QString::fromStdString(style.face));
    cbbFace->setCurrentText(QString::fromStdString(style.face));
    // The shape is stored as the combo index, so it follows the order of kShapeCaptions.
    cbbShape->setCurrentIndex(style.shape);
    // A size that is not in kSizes finds -1, which leaves no size selected.
    cbbSize->setCurrentIndex(cbbSize->findData(style.size));
    SetColour(style.colour);
}

TFontSetStyle TfrmFontSet::Current() const
{
    TFontSetStyle style;
    style.face = cbbFace->currentText().toStdString();
    style.shape = cbbShape->currentIndex();
    style.size = cbbSize->currentData().toInt();
    style.colour = btnColor->Colour();
    return style;
}

void TfrmFontSet::btnPreviewClick()
{
    // Without an OnPreview handler, previewing does nothing.
    if (OnPreview)
        OnPreview(StyleText());
}

void TfrmFontSet::btnDefaultClick()
{
    // Resets every control to the default style, then previews it so the owner shows it at once.
    Show(TFontSetStyle());
    btnPreviewClick();
}

} // namespace vlk
