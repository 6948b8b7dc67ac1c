/*
 * Edits a TChatFont in a dialog. SetFont loads a font into the name and size boxes, the colour
 * button and four style check boxes. Font() reads them back. Every change runs ShowSample, which
 * rebuilds a TChatFont from the controls and restyles the sample label.
 */
#include "chat/ui/frmChatFont.h"

#include "chat/ChatFontConfig.h"
#include "chat/ui/ColorButton.h"
#include "shell/TextHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlk {
namespace {

// Index i is the caption of check box i, which stands for style bit i: ShowSample reads bits 0 to
// 3 as bold, italic, underline and strike-out.
constexpr const char* kStyleCaptions[4] = {"粗体", "斜体", "下划线", "删除线"};

} // namespace

TfrmChatFont::TfrmChatFont(const TChatFont& font, QWidget* parent) : QDialog(parent)
{
    setObjectName("frmChatFont");
    setWindowTitle("设置字体");

    cbbName = new QComboBox(this);
    cbbName->setObjectName("cbbName");
    cbbName->addItems(QFontDatabase::families());
    cbbName->setMaxVisibleItems(16);
    cbbSize = new QComboBox(this);
    cbbSize->setObjectName("cbbSize");
    // Each item's data is its size as an int, which SetFont finds with findData and Font reads
    // back.
    for (int size = kMinChatFontSize; size <= kMaxChatFontSize; ++size)
        cbbSize->addItem(QString::number(size), size);
    btnColor = new TColorButton(this);
    btnColor->OnColourChosen = [this](uint32_t colour) { SetColour(colour); };
    auto* styles = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        chkStyles[i] = new QCheckBox(kStyleCaptions[i], this);
        // Two columns: i / 2 gives the row and i % 2 the column, so box 3 lands at row 1, column
        // 1.
        styles->addWidget(chkStyles[i], i / 2, i % 2);
        connect(chkStyles[i], &QCheckBox::toggled, this, &TfrmChatFont::ShowSample);
    }
    connect(cbbName, &QComboBox::currentTextChanged, this, &TfrmChatFont::ShowSample);
    connect(cbbSize, &QComboBox::currentIndexChanged, this, &TfrmChatFont::ShowSample);

    lblSample = new QLabel("音乐视频社区 AaBbCc", this);
    lblSample->setObjectName("lblSample");
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumSize(260, 56);
    lblSample->setFrameShape(QFrame::StyledPanel);

    auto* form = new QFormLayout;
    form->addRow("字体：", cbbName);
    form->addRow("大小：", cbbSize);
    form->addRow("颜色：", btnColor);
    form->addRow("字形：", styles);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    buttons->addButton("取消", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSample);
    layout->addWidget(buttons);
    // Runs last because the changes SetFont makes fire ShowSample, which reads every control and
    // the sample label.
    SetFont(font);
}

void TfrmChatFont::SetFont(const TChatFont& font)
{
    // A face this system lacks (宋体 on most Linux desktops) stays the choice until the member
    // picks another, so members elsewhere still see it.
    const QString name = QString::fromStdString(font.name);
    if (cbbName->findText(name) < 0)
        cbbName->insertItem(0, name);
    cbbName->setCurrentText(name);
    const int size = cbbSize->findData(font.size);
    // A size outside the offered range, such as 30, finds -1 and falls back to the item holding
    // kDefaultChatFontSize.
    cbbSize->setCurrentIndex(size >= 0 ? size : cbbSize->findData(kDefaultChatFontSize));
    for (int i = 0; i < 4; ++i)
        chkStyles[i]->setChecked(BitIsSet(font.styleBits, i));
    SetColour(font.colour);
}

TChatFont TfrmChatFont::Font() const
{
    TChatFont font;
    font.name = cbbName->currentText().toStdString();
    // The item's data is used rather than its text, so the size is the int it was stored as.
    font.size = cbbSize->currentData().toInt();
    font.colour = btnColor->Colour();
    for (int i = 0; i < 4; ++i)
        font.styleBits |= BitValue(i, chkStyles[i]->isChecked());
    return font;
}

void TfrmChatFont::SetColour(uint32_t colour)
{
    btnColor->SetColour(colour);
    // Keeps the sample in step with both SetFont and a colour picked on the button.
    ShowSample();
}

void TfrmChatFont::ShowSample()
{
    const TChatFont font = Font();
    // Works from Font(), so the sample shows exactly what the dialog would return.
    QFont sample(QString::fromStdString(font.name));
    sample.setPointSize(font.size);
    sample.setBold(BitIsSet(font.styleBits, 0));
    sample.setItalic(BitIsSet(font.styleBits, 1));
    sample.setUnderline(BitIsSet(font.styleBits, 2));
    sample.setStrikeOut(BitIsSet(font.styleBits, 3));
    lblSample->setFont(sample);
    // The text colour goes in through a style sheet, on a fixed white ground. ColorToWeb gives the
    // colour as a web colour string.
    lblSample->setStyleSheet(QString("QLabel { color: %1; background-color: #ffffff; }")
                                 .arg(QString::fromStdString(ColorToWeb(font.colour))));
}

} // namespace vlk
