#pragma once
// TColorButton: a button filled with a platform colour (0x00BBGGRR); a click opens the colour
// dialog, and a chosen colour fills the button and is reported.
#include <QPushButton>

#include <cstdint>
#include <functional>

namespace vlk {

class TColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);

    uint32_t Colour() const { return colour_; }
    void SetColour(uint32_t colour);

    // The member chose a colour in the dialog.
    std::function<void(uint32_t colour)> OnColourChosen;

private:
    uint32_t colour_ = 0;
};

} // namespace vlk
