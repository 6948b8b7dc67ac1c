/*
 * Builds a modal dialog that chooses one gift from the TGift catalogue together with a count. The
 * category combo is filled once. Each change of category refills the gift combo with that
 * category's gifts and stores each gift's catalogue index as the item's data. cbbGiftChange then
 * shows the name, price and picture of the chosen gift. Chosen turns the current item back into a
 * record through that index, and GiftNumber and Count read the result once the dialog has closed.
 */
#include "gifts/ui/frmFeeMicGift.h"

#include "gifts/Gift.h"
#include "shell/ui/ShellHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vlk {

TfrmFeeMicGift::TfrmFeeMicGift(const TGift& gift, QWidget* parent) : QDialog(parent), gift_(gift)
{
    setObjectName("frmFeeMicGift");
    setWindowTitle("设置密麦条件");
    // pictures_ must line up with catalogue indices, because cbbGiftChange looks a picture up by
    // the index stored in cbbGift's item data.
    for (int i = 0; i < gift_.GiftCount(); ++i)
        AddPngToList(pictures_, Q(gift_.ListPicturePath(*gift_.GiftAt(i))));

    cbbType = new QComboBox(this);
    cbbType->setObjectName("cbbType");
    for (int i = 0; i < gift_.CategoryCount(); ++i)
        cbbType->addItem(Q(gift_.CategoryName(i)));
    cbbGift = new QComboBox(this);
    cbbGift->setObjectName("cbbGift");
    spnCount = new QSpinBox(this);
    spnCount->setObjectName("spnCount");
    spnCount->setRange(kMinCount, kMaxCount);
    for (QWidget* field :
         {static_cast<QWidget*>(cbbType), static_cast<QWidget*>(cbbGift), static_cast<QWidget*>(spnCount)})
        field->setMinimumWidth(140);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    form->addRow("类型：", cbbType);
    form->addRow("礼品：", cbbGift);
    form->addRow("数量：", spnCount);

    auto* box = new QFrame(this);
    box->setObjectName("pnlGift");
    box->setFrameShape(QFrame::StyledPanel);
    imgGift = new QLabel(box);
    imgGift->setObjectName("imgGift");
    imgGift->setFixedSize(kPictureSize, kPictureSize);
    imgGift->setAlignment(Qt::AlignCenter);
    lblName = new QLabel(box);
    lblName->setObjectName("lblName");
    lblPrice = new QLabel(box);
    lblPrice->setObjectName("lblPrice");
    // Plain text keeps catalogue names and prices from being read as rich text.
    for (QLabel* label : {lblName, lblPrice})
        label->setTextFormat(Qt::PlainText);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    boxLayout->addWidget(imgGift, 0, Qt::AlignHCenter);
    boxLayout->addWidget(lblName);
    boxLayout->addWidget(lblPrice);
    box->setMinimumWidth(130);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addLayout(form, 1);
    top->addWidget(box);

    auto* btnOK = new QPushButton("确定", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");
    // With auto-default off, Enter keeps going to the OK button even when Cancel has focus.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // These connections are made after cbbType has been filled. The index change caused by its
    // first addItem therefore reaches no slot, which is why cbbTypeChange is called by hand on the
    // next line.
    connect(cbbType, &QComboBox::currentIndexChanged, this, [this] { cbbTypeChange(); });
    connect(cbbGift, &QComboBox::currentIndexChanged, this, [this] { cbbGiftChange(); });
    cbbTypeChange();
    // The size is taken once, from the layout with the first category's content, and then fixed.
    setFixedSize(sizeHint());
}

void TfrmFeeMicGift::cbbTypeChange()
{
    // Without the blocker, clear and every addItem would each run cbbGiftChange. The blocker
    // allows a single explicit call at the end instead.
    const QSignalBlocker quiet(cbbGift);
    cbbGift->clear();
    // Gifts are matched by category text. With an empty catalogue both combos stay empty and
    // cbbGiftChange shows blank labels.
    const std::string category = cbbType->currentText().toStdString();
    for (int i = 0; i < gift_.GiftCount(); ++i)
        if (const TGiftRecord* gift = gift_.GiftAt(i); gift->Category() == category)
            cbbGift->addItem(Q(gift->Name()), i);
    cbbGiftChange();
}

void TfrmFeeMicGift::cbbGiftChange()
{
    const TGiftRecord* gift = Chosen();
    lblName->setText("名称：" + (gift ? Q(gift->Name()) : QString()));
    lblPrice->setText("价格：" +
                      (gift ? QString("%1 %2").arg(gift->Price()).arg(gift->Coins() ? "金币" : "积分") : QString()));
    // QList::value gives a null pixmap for an index with no entry. A picture of 128×96 is shrunk
    // to 64×48 by the check below, while one of 48×48 is shown unchanged.
    QPixmap picture = gift ? pictures_.value(cbbGift->currentData().toInt()) : QPixmap();
    // Pictures larger than the place shrink to it; smaller ones stay sharp at their own size.
    if (picture.width() > kPictureSize || picture.height() > kPictureSize)
        picture = picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgGift->setPixmap(picture);
}

const TGiftRecord* TfrmFeeMicGift::Chosen() const
{
    // currentIndex is -1 when the gift combo is empty, for example in a category with no gifts,
    // and then no record is returned.
    return cbbGift->currentIndex() < 0 ? nullptr : gift_.GiftAt(cbbGift->currentData().toInt());
}

int32_t TfrmFeeMicGift::GiftNumber() const
{
    const TGiftRecord* gift = Chosen();
    // 0 means no gift was chosen.
    return gift ? gift->Number() : 0;
}

int32_t TfrmFeeMicGift::Count() const
{
    // The spin box clamps its value, so the result is always between kMinCount and kMaxCount.
    return spnCount->value();
}

} // namespace vlk
