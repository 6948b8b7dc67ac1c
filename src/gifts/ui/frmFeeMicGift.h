#pragma once
// TfrmFeeMicGift ("设置密麦条件"): what watching a paid private mic costs: a gift of the catalogue,
// chosen by category and name with its name, price and picture shown, and a count of 1 to 9999.
// Run modally; after "确定" GiftNumber and Count hold the choice (GiftNumber 0 with an empty
// catalogue).
#include <QDialog>
#include <QList>
#include <QPixmap>

#include <cstdint>

class QComboBox;
class QLabel;
class QSpinBox;

namespace vlk {

class TGift;
class TGiftRecord;

class TfrmFeeMicGift : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 9999;
    static constexpr int kPictureSize = 64;

    // gift outlives the dialog.
    explicit TfrmFeeMicGift(const TGift& gift, QWidget* parent = nullptr);

    int32_t GiftNumber() const;
    int32_t Count() const;

private:
    void cbbTypeChange();
    void cbbGiftChange();
    const TGiftRecord* Chosen() const;

    const TGift& gift_;
    // The list picture of every gift, by catalogue index.
    QList<QPixmap> pictures_;

    QComboBox* cbbType;
    QComboBox* cbbGift;
    QLabel* imgGift;
    QLabel* lblName;
    QLabel* lblPrice;
    QSpinBox* spnCount;
};

} // namespace vlk
