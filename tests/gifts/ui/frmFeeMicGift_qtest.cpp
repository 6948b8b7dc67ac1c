// The paid private mic's condition: categories and their gifts in catalogue order with name, price
// and picture, the gift and count it returns, the count's bounds, an empty catalogue, and a look at
// it in both skins (VLK_SCREENSHOT_DIR keeps the pictures).
#include "gifts/CatalogueFile.h"
#include "gifts/Gift.h"
#include "gifts/ui/frmFeeMicGift.h"
#include "shell/ui/GlobalDM.h"
#include "shell/vlkChatCFG.h"
#include "support/TestDir.h"
#include "support/ui/Control.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

using namespace vlk;

namespace {

// Each scene has its own program directory with the build's Skin and Picture folders copied in;
// the catalogue is loaded from cfg.AppPath, and the form takes it by reference; members are
// destroyed in reverse order, so form goes before gift.
struct FeeScene {
    test::TestDir dir;
    TvlkChatCFG cfg;
    std::unique_ptr<TGift> gift;
    std::unique_ptr<TfrmFeeMicGift> form;

    FeeScene()
    {
        namespace fs = std::filesystem;
        dir.copyFromBuild({"Skin", "Picture"});
        cfg.LoadGlobal();
        gift = std::make_unique<TGift>(cfg.AppPath);
        form = std::make_unique<TfrmFeeMicGift>(*gift);
    }
    template <typename T>
    T* Child(const char* name) const
    {
        return test::Control<T>(*form, name);
    }
    // The texts of a combo box, in item order.
    QStringList Items(const char* combo) const
    {
        QStringList items;
        auto* box = Child<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // Runs the dialog modally; act gets it once it is up.
    int Run(const std::function<void()>& act)
    {
        // exec blocks in its own event loop, so the zero-delay timer runs act only once the dialog
        // is up; act must close the dialog, or exec never returns.
        QTimer::singleShot(0, form.get(), act);
        return form->exec();
    }
};

} // namespace

class frmFeeMicGiftTest : public QObject {
    Q_OBJECT

private slots:
    void categoriesAndGiftsInCatalogueOrder()
    {
        FeeScene s;
        QCOMPARE(s.form->windowTitle(), QString("设置密麦条件"));
        // The sample's categories and the gifts of the first one; the first gift, 玫瑰, is shown at
        // the start with a price of 10 金币.
        QCOMPARE(s.Items("cbbType"), (QStringList{"热门", "浪漫", "豪华"}));
        QCOMPARE(s.Items("cbbGift"), (QStringList{"玫瑰", "爱心", "棒棒糖", "麦克风"}));
        QCOMPARE(s.Child<QLabel>("lblName")->text(), QString("名称：玫瑰"));
        QCOMPARE(s.Child<QLabel>("lblPrice")->text(), QString("价格：10 金币"));
        // Both images are converted to ARGB32, so only the pixels are compared, not the format the
        // label or the file kept.
        const QImage shown = s.Child<QLabel>("imgGift")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage file = QImage(QString::fromStdString(s.cfg.AppPath) + "Picture/Gift/rose.png")
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown, file);

        s.Child<QComboBox>("cbbGift")->setCurrentIndex(1);
        QCOMPARE(s.Child<QLabel>("lblPrice")->text(), QString("价格：5 积分"));
        // Choosing the third category refills the gift list and selects its first gift, 跑车, number
        // 3001.
        s.Child<QComboBox>("cbbType")->setCurrentIndex(2);
        QCOMPARE(s.Items("cbbGift"), (QStringList{"跑车", "皇冠", "烟花", "城堡"}));
        QCOMPARE(s.Child<QLabel>("lblName")->text(), QString("名称：跑车"));
        QCOMPARE(s.form->GiftNumber(), 3001);
    }

    void aMissingPictureLeavesThePlaceEmpty()
    {
        FeeScene s;
        QVERIFY(QFile::remove(QString::fromStdString(s.cfg.AppPath) + "Picture/Gift/crown.png"));
        // The form is built again after crown.png has been removed.
        s.form = std::make_unique<TfrmFeeMicGift>(*s.gift);
        s.Child<QComboBox>("cbbType")->setCurrentIndex(2);
        s.Child<QComboBox>("cbbGift")->setCurrentIndex(1);
        QVERIFY(s.Child<QLabel>("imgGift")->pixmap().isNull());
        QCOMPARE(s.Child<QLabel>("lblName")->text(), QString("名称：皇冠"));
        // Going back to a gift that has a picture shows one again, so the label does not stay
        // empty.
        s.Child<QComboBox>("cbbGift")->setCurrentIndex(0);
        QVERIFY(!s.Child<QLabel>("imgGift")->pixmap().isNull());
    }

    void okGivesGiftAndCountCancelGivesNothing()
    {
        // Each case holds category and gift indexes, a count, a button, the expected dialog result
        // and the gift number; Cancel still reports gift 2003 and count 5, so GiftNumber and Count
        // give the selection whatever the result.
        const struct {
            int type, gift, count;
            const char* button;
            int result;
            int32_t number;
        } cases[] = {
            {1, 1, 3, "btnOK", QDialog::Accepted, 2002},
            {0, 0, 1, "btnOK", QDialog::Accepted, 1001},
            {2, 3, 9999, "btnOK", QDialog::Accepted, 3004},
            {1, 2, 5, "btnCancel", QDialog::Rejected, 2003},
        };
        for (const auto& c : cases) {
            FeeScene s;
            const int result = s.Run([&] {
                s.Child<QComboBox>("cbbType")->setCurrentIndex(c.type);
                s.Child<QComboBox>("cbbGift")->setCurrentIndex(c.gift);
                s.Child<QSpinBox>("spnCount")->setValue(c.count);
                QTest::mouseClick(s.Child<QPushButton>(c.button), Qt::LeftButton);
            });
            QCOMPARE(result, c.result);
            QCOMPARE(s.form->GiftNumber(), c.number);
            QCOMPARE(s.form->Count(), c.count);
        }
    }

    void countStaysWithinOneTo9999()
    {
        FeeScene s;
        auto* count = s.Child<QSpinBox>("spnCount");
        QCOMPARE(count->value(), 1);
        // Typed text and the value it leaves: the fifth digit of 12345 is refused, which gives
        // 1234, while 0 and abc leave the value at 1.
        const struct {
            const char* typed;
            int value;
        } cases[] = {{"12345", 1234}, {"0", 1}, {"9999", 9999}, {"abc", 1}, {"42", 42}};
        s.form->show();
        for (const auto& c : cases) {
            // Reset to 1 and select all, so the typed keys replace the text instead of being added
            // to it.
            count->setValue(1);
            count->selectAll();
            QTest::keyClicks(count, c.typed);
            count->interpretText();
            QCOMPARE(s.form->Count(), c.value);
        }
        // Values set in code are clamped to the range 1 to 9999.
        count->setValue(10000);
        QCOMPARE(s.form->Count(), 9999);
        count->setValue(-3);
        QCOMPARE(s.form->Count(), 1);
    }

    void anEmptyCatalogueGivesGiftZero()
    {
        FeeScene s;
        // Overwrites the catalogue with no records before a new TGift reads it, so this form has
        // nothing to list.
        WriteRecords(s.dir.appPath() + TGift::kFileName, std::vector<TGiftRecord>{});
        TGift empty(s.cfg.AppPath);
        TfrmFeeMicGift form(empty);
        QCOMPARE(form.findChild<QComboBox*>("cbbType")->count(), 0);
        QCOMPARE(form.findChild<QComboBox*>("cbbGift")->count(), 0);
        QCOMPARE(form.GiftNumber(), 0);
        // With no gift, the name label holds only its prefix.
        QCOMPARE(form.findChild<QLabel*>("lblName")->text(), QString("名称："));
    }

    void looksFinishedInBothSkins()
    {
        FeeScene s;
        TGlobalDM dm(s.cfg.AppPath);
        s.Child<QComboBox>("cbbType")->setCurrentIndex(1);
        s.Child<QComboBox>("cbbGift")->setCurrentIndex(1);
        s.Child<QSpinBox>("spnCount")->setValue(99);
        s.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
        for (int skin = 0; skin < dm.SkinList().size(); ++skin) {
            dm.SetSkinIndex(skin);
            // A short wait after each skin change, so the form is repainted in the new skin before
            // the grab.
            QTest::qWait(50);
            const QImage shot = s.form->grab().toImage();
            if (const QByteArray out = qgetenv("VLK_SCREENSHOT_DIR"); !out.isEmpty())
                QVERIFY(shot.save(QString::fromLocal8Bit(out) + QString("/frmFeeMicGift-%1.png").arg(skin)));
        }
        // Ends on the first skin again.
        dm.SetSkinIndex(0);
    }
};

QTEST_MAIN(frmFeeMicGiftTest)
#include "frmFeeMicGift_qtest.moc"
