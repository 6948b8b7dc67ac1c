/*
 * Keeps one colour and paints it as the button's background through a style sheet. A click opens a
 * colour dialog seeded with that colour without blocking. When a colour is chosen, the button is
 * repainted first and OnColourChosen is called after that.
 */
#include "chat/ui/ColorButton.h"

#include "shell/TextHelpers.h"

#include <QColorDialog>

namespace vlk {

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName("btnColor");
    setFixedSize(64, 22);
    SetColour(0);
    connect(this, &QPushButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(QColor(QString::fromStdString(ColorToWeb(colour_))), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) {
            SetColour(WebToColor(c.name().toStdString()));
            if (OnColourChosen)
                OnColourChosen(colour_);
        });
        dialog->open();
    });
}

void TColorButton::SetColour(uint32_t colour)
{
    // Only the low 24 bits are kept, so any high byte from the caller reaches neither Colour(),
    // the style sheet nor OnColourChosen.
    colour_ = colour & 0xFFFFFF;
    setStyleSheet(QString("QPushButton { background-color: %1; border: 1px solid #8a99ab; }")
                      .arg(QString::fromStdString(ColorToWeb(colour_))));
}

} // namespace vlk
