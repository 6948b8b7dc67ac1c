// The input menu on a card in memory: its items, their checks, clicks that switch inputs, and the
// lone "没有声卡" item without a card.
#include "media/devices/support/FakeSoundCard.h"
#include "media/ui/AudioInputSet.h"

#include <QtTest>

using namespace vlk;

namespace {

// Clicks the item as a user does: on the open menu.
void Click(QMenu& menu, QAction* action)
{
    menu.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    menu.hide();
}

QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << action->text();
    return captions;
}

} // namespace

class AudioInputSetTest : public QObject {
    Q_OBJECT
private slots:
    void itemsFollowTheInputsAndClicksSwitchThem()
    {
        test::FakeCaptureDevices devices;
        devices.devices = {{"HDA Intel PCH: ALC892 Analog (hw:0,0)", true}};
        test::FakeMixerControl card;
        card.elements = {test::CaptureSwitch("Capture", true), test::CaptureSwitch("Mic", false),
                         test::CaptureSwitch("Line", false)};
        card.elements[2].switchFixed = true;
        TAudioInputSet menu(devices, card);
        menu.SetAudioDriveIndex(3);
        QCOMPARE(menu.AudioDriveIndex(), 0);

        QCOMPARE(Captions(menu), (QStringList{"Capture", "Mic", "Line"}));
        const QList<QAction*> items = menu.actions();
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY(items[i]->isCheckable());
            QVERIFY(items[i]->isEnabled());
            QCOMPARE(items[i]->data().toInt(), i);
        }
        QCOMPARE(items[0]->isChecked(), true);
        QCOMPARE(items[1]->isChecked(), false);

        Click(menu, items[1]);
        QCOMPARE(card.Find({"Mic", 0})->captureSwitch, true);
        QVERIFY(items[1]->isChecked());
        Click(menu, items[0]);
        QCOMPARE(card.Find({"Capture", 0})->captureSwitch, false);
        QVERIFY(!items[0]->isChecked());
        // The card keeps this input off: the click checks the item, the answer clears it again.
        Click(menu, items[2]);
        QCOMPARE(card.switchWrites.size(), size_t{3});
        QVERIFY(!items[2]->isChecked());

        // Choosing the device again reads the inputs afresh, without items piling up.
        menu.SetAudioDriveIndex(0);
        QCOMPARE(Captions(menu), (QStringList{"Capture", "Mic", "Line"}));
        QVERIFY(menu.actions()[1]->isChecked());
    }

    void withoutACardTheOnlyItemDoesNothing()
    {
        test::FakeCaptureDevices devices;
        test::FakeMixerControl card;
        card.elements = {test::CaptureSwitch("Capture", true)};
        TAudioInputSet menu(devices, card);
        menu.SetAudioDriveIndex(0);

        QCOMPARE(Captions(menu), QStringList{QString::fromUtf8("没有声卡")});
        QAction* item = menu.actions()[0];
        QVERIFY(!item->isEnabled());
        QVERIFY(!item->isCheckable());
        Click(menu, item);
        item->trigger();
        QVERIFY(card.opened.empty());
        QVERIFY(card.switchWrites.empty());
        QVERIFY(!item->isChecked());
    }
};

QTEST_MAIN(AudioInputSetTest)
#include "AudioInputSet_qtest.moc"
