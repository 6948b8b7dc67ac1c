// The emoticon picker: tabs without the "_interest" groups, pages of 90 faces, the preview that
// keeps away from the mouse, a click that hands the face over, and where it opens on the screen.
#include "chat/Emotion.h"
#include "chat/ui/EmotionGridView.h"
#include "chat/ui/frmSelectEmotion.h"
#include "support/TestDir.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// Pads the decimal number on the left with 'A' to 32 characters, so Id(4) is 31 'A's then "4" and
// Id(1000) is 28 'A's then "1000"; different numbers always give different ids.
std::string Id(int i)
{
    std::string id = std::to_string(i);
    return std::string(32 - id.size(), 'A') + id;
}

// Group "默认" of faces faces, an "_interest" group and a small third group.
struct PickerScene {
    TestDir dir;
    std::unique_ptr<TEmotion> emotion;

    // Writes every face picture and Emotion.xml before TEmotion is built, because TEmotion reads
    // the folder when it is constructed; a picker built from this scene sees exactly these three
    // groups.
    explicit PickerScene(int faces)
    {
        // Each face is the same 20 by 20 still: a magenta border around a blue 10 by 10 square
        // that covers pixels 5 to 14 on both axes.
        QImage still(20, 20, QImage::Format_RGB32);
        still.fill(Qt::magenta);
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                still.setPixelColor(x, y, Qt::blue);
        const QString folder = QString::fromStdString(dir.appPath() + "Picture/Emotion/");
        QDir().mkpath(folder);
        std::string groups;
        // Appends one CUSTOMFACEGROUP holding count faces numbered from first; a failed save makes
        // QVERIFY mark the test failed and return from this lambda only, not from the constructor.
        auto group = [&](const std::string& name, int first, int count) {
            groups += "<CUSTOMFACEGROUP name=\"" + name + "\">";
            for (int i = first; i < first + count; ++i) {
                QVERIFY(still.save(folder + QString::fromStdString(Id(i)) + ".bmp", "BMP"));
                // Only the FILEFIXED .bmp is written to disk; the FILEORG .png named here is never
                // created.
                groups += "<FACE id=\"" + Id(i) + "\" tip=\"表情" + std::to_string(i) + "\"><FILEORG>" + Id(i) +
                          ".png</FILEORG><FILEFIXED>" + Id(i) + ".bmp</FILEFIXED></FACE>";
            }
            groups += "</CUSTOMFACEGROUP>";
        };
        // The numbering ranges 0.., 1000.. and 2000.. keep ids apart only while faces stays at or
        // below 1000.
        group("默认", 0, faces);
        // The picker must drop this group from its tabs, so two tabs are expected, not three.
        group("趣味_interest", 1000, 2);
        group("心情", 2000, 3);
        dir.write("Picture/Emotion/Emotion.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><FACESETTING>" + groups + "</FACESETTING>");
        emotion = std::make_unique<TEmotion>(dir.appPath());
    }
};

// Assumes square cells 30 pixels wide, so row 1, column 12 gives the point (375, 45).
QPoint CellCentre(int row, int column)
{
    return {column * 30 + 15, row * 30 + 15};
}

} // namespace

class frmSelectEmotionTest : public QObject {
    Q_OBJECT
private slots:
    void groupsAndPages()
    {
        PickerScene s(91);
        TfrmSelectEmotion picker(*s.emotion, nullptr);
        QCOMPARE(picker.size(), QSize(456, 240));
        auto* tabs = picker.findChild<QTabBar*>();
        // The tabs are 默认 and 心情; the "_interest" group is missing.
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QString("心情"));
        // 91 faces at 90 per page make two pages, and the second one holds only face 90.
        QCOMPARE(picker.PageText(), QString("1/2"));
        // The buttons are taken by child order: the first is the previous-page button and the
        // second the next-page button.
        auto* prior = picker.findChildren<QPushButton*>()[0];
        auto* next = picker.findChildren<QPushButton*>()[1];
        QVERIFY(!prior->isEnabled() && next->isEnabled());
        next->click();
        QCOMPARE(picker.PageText(), QString("2/2"));
        QVERIFY(prior->isEnabled() && !next->isEnabled());
        // The second page holds face 90 alone, in its top-left cell.
        const QImage grid = picker.Grid()->grab().toImage();
        // Its still picture is drawn with the key colour (magenta) transparent; the next cell is empty.
        QCOMPARE(grid.pixelColor(15, 15), QColor(Qt::blue));
        // (7, 7) lies in the magenta border of the face; white there shows the key colour let the
        // background through.
        QCOMPARE(grid.pixelColor(7, 7), QColor(Qt::white));
        QCOMPARE(grid.pixelColor(45, 15), QColor(Qt::white));
        // Group 1 is 心情 with its 3 faces, which fit on one page.
        picker.SelectGroup(1);
        QCOMPARE(picker.PageText(), QString("1/1"));
    }

    void previewKeepsAwayFromTheMouseAndAClickChooses()
    {
        // Taken together, the hover indices below show rows of 15 cells: row 1, column 12 is
        // 1*15+12 = 27, so the grid is 450 pixels wide.
        PickerScene s(30);
        TfrmSelectEmotion picker(*s.emotion, nullptr);
        std::string chosen;
        picker.OnSelectEmotion = [&](const TEmotionInfo& face) { chosen = face.id; };
        picker.ShowAt({10, 10});
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        TEmotionGridView* grid = picker.Grid();
        QTest::mouseMove(grid, CellCentre(0, 2));
        // QTRY waits because the hover only changes once the event loop has handled the move.
        QTRY_COMPARE(grid->Hovered(), 2);
        QVERIFY(grid->Preview()->isVisible());
        // 359 is 450 - 91: with the mouse on the left the preview sits against the grid's right
        // edge.
        QCOMPARE(grid->Preview()->geometry(), QRect(359, 0, 91, 91));
        QTest::mouseMove(grid, CellCentre(1, 12));
        QTRY_COMPARE(grid->Hovered(), 27);
        QCOMPARE(grid->Preview()->geometry(), QRect(0, 0, 91, 91));
        // Column 7's centre, x = 225, is exactly the middle of the 450-pixel grid, and the preview
        // still stays on the left.
        QTest::mouseMove(grid, CellCentre(1, 7));
        QTRY_COMPARE(grid->Hovered(), 22);
        QCOMPARE(grid->Preview()->geometry(), QRect(0, 0, 91, 91));
        // An empty cell shows no preview and chooses nothing.
        QTest::mouseMove(grid, CellCentre(3, 0));
        // Index 45 is 3*15+0, past the 30 faces, so the cell is empty.
        QTRY_COMPARE(grid->Hovered(), 45);
        QVERIFY(!grid->Preview()->isVisible());
        QTest::mouseClick(grid, Qt::LeftButton, {}, CellCentre(3, 0));
        QVERIFY(chosen.empty());

        QTest::mouseMove(grid, CellCentre(0, 4));
        QTest::mouseClick(grid, Qt::LeftButton, {}, CellCentre(0, 4));
        // Cell 4 on the first page of the default group holds face 4.
        QCOMPARE(chosen, Id(4));
        QTRY_VERIFY(!picker.isVisible());
    }

    void opensAboveAndLeftNearTheScreensCorner()
    {
        PickerScene s(3);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Ten pixels inside the bottom-right corner of the usable area there is no room for a 456
        // by 240 window to the right or below.
        const QPoint corner = area.bottomRight() - QPoint(10, 10);
        TfrmSelectEmotion picker(*s.emotion, nullptr);
        picker.ShowAt(corner);
        // Moved left and up by its size (the window system may shift it by its frame's width).
        QVERIFY((picker.geometry().topLeft() - (corner - QPoint(456, 240))).manhattanLength() <= 4);
        picker.close();
        // Near the top-left there is room, so the picker opens at the point itself.
        const QPoint near = area.topLeft() + QPoint(20, 20);
        TfrmSelectEmotion other(*s.emotion, nullptr);
        other.ShowAt(near);
        QVERIFY((other.geometry().topLeft() - near).manhattanLength() <= 4);
    }
};

QTEST_MAIN(frmSelectEmotionTest)

#include "frmSelectEmotion_qtest.moc"
