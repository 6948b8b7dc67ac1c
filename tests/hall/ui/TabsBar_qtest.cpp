// The hall's tab bar as a widget: tabs standing for real widgets, the events, the mouse, and the
// picture it paints.
#include "hall/ui/TabsBar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <QtTest>

using namespace vlk;

namespace {

// Records every event of a bar as one line each.
struct EventLog {
    // One entry per event, in arrival order, read and cleared by Take.
    QStringList lines;

    // Fills all five of the bar's callbacks. Add and delete entries get a "?" when the reported
    // sender is not this bar, so a wrong sender shows up in the compared lists.
    void Attach(TTabsBar& bar)
    {
        bar.OnAddTab = [this, &bar](TTabsBar* sender, TObjectTab* tab) {
            lines << (sender == &bar ? "add " : "add? ") + tab->Caption();
        };
        bar.OnDeleteTab = [this, &bar](TTabsBar* sender) { lines << (sender == &bar ? "delete" : "delete?"); };
        // Any button other than left is logged as right, and shift is the only modifier looked at.
        bar.OnTabMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, TObjectTab* tab) {
            lines << QString("down %1 %2 %3")
                         .arg(button == Qt::LeftButton ? "left" : "right")
                         .arg(shift & Qt::ShiftModifier ? "shift" : "-")
                         .arg(tab->Caption());
        };
        bar.OnTabMouseEnter = [this](TObjectTab* tab) { lines << "enter " + tab->Caption(); };
        bar.OnTabMouseLeave = [this](TObjectTab* tab) { lines << "leave " + tab->Caption(); };
    }
    // Returns the entries and empties the log, so each comparison sees only the events since the
    // previous Take.
    QStringList Take() { return std::exchange(lines, {}); }
};

// The tabs' State values in index order, compared against lists of ts constants.
QList<int> States(const TTabsBar& bar)
{
    QList<int> states;
    for (int i = 0; i < bar.TabCount(); ++i)
        states << bar.Tabs(i)->State();
    return states;
}

// Sends a move with no button straight to the widget, so hover tracking runs without a real
// cursor.
void MoveTo(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// A bare Leave event, like the one the widget gets when the pointer leaves it.
void Leave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

// Delivers pending DeferredDelete events now, so widgets handed to deleteLater are destroyed here
// and the QPointer checks see it.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A 16 by 16 transparent icon with a coloured ring and a white centre, for the bars' image list.
QPixmap Icon(const QColor& color)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(150));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(5, 5, 6, 6));
    return icon;
}

// A hall-like page: the bar and the pages its tabs stand for, stacked in one area.
struct Hall {
    // The window owns the bar, the pages and the hall panel through Qt parenting, so destroying it
    // frees them all.
    QWidget window;
    TTabsBar* bar = new TTabsBar(&window);
    QWidget* pages = new QWidget(&window);
    // Added to the bar without the third AddTab argument; the removal tests show its tab can go
    // while the panel stays.
    QWidget* hallPanel = new QWidget(pages);

    // Each room is a new child of pages, added at the end of its children.
    QWidget* Room() { return new QWidget(pages); }
    // The last child of pages is the one highest in the stacking order, so once the bar raises a
    // page it is the page on show.
    QWidget* Front() const { return qobject_cast<QWidget*>(pages->children().last()); }
};

} // namespace

class TabsBarTest : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        TTabsBar bar;
        // A fresh bar is 150 by 21, with 100-pixel tabs, a 3-pixel gap, tabs along the top and no
        // active tab.
        QCOMPARE(bar.size(), QSize(150, 21));
        QCOMPARE(bar.ActiveTabIndex(), -1);
        QCOMPARE(bar.TabCount(), 0);
        QCOMPARE(bar.TabWidth(), 100);
        QCOMPARE(bar.Interval(), 3);
        QCOMPARE(bar.TabPosition(), TTabPosition::tpTop);
        QVERIFY(bar.UseSkinFont());
        QVERIFY(!bar.BGTransparent());
        QCOMPARE(bar.DefaultFont().pixelSize(), 13);
        // The default font is Tahoma at 13 pixels when that family is installed, and the
        // application font's family otherwise, so the expected family depends on the machine.
        const bool tahoma = QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive);
        QCOMPARE(bar.DefaultFont().family(), tahoma ? QString("Tahoma") : QApplication::font().family());
        QCOMPARE(bar.font().pixelSize(), 13);
        QCOMPARE(bar.Tabs(0), nullptr);
        QCOMPARE(bar.TabAt(1, 1), nullptr);
        // With no tabs, activating any index leaves it at -1.
        bar.SetActiveTabIndex(2);
        QCOMPARE(bar.ActiveTabIndex(), -1);
    }

    void addActivatesAndBringsThePageToTheFront()
    {
        Hall hall;
        EventLog log;
        log.Attach(*hall.bar);
        QWidget* room1 = hall.Room();
        QWidget* room2 = hall.Room();

        // The first tab is activated at once, so its page comes to the front. A new tab has no
        // image (-1).
        TObjectTab* hallTab = hall.bar->AddTab("聊天大厅", hall.hallPanel);
        QCOMPARE(hall.Front(), hall.hallPanel);
        QCOMPARE(hallTab->Bar(), hall.bar);
        QCOMPARE(hallTab->Control(), hall.hallPanel);
        QCOMPARE(hallTab->ImageIndex(), -1);
        // The rooms are added with true. The removal tests show that such pages are hidden and
        // freed when their tab goes, unlike the hall panel.
        hall.bar->AddTab("房间一", room1, true);
        TObjectTab* second = hall.bar->AddTab("房间二", room2, true);
        QCOMPARE(log.Take(), QStringList({"add 聊天大厅", "add 房间一", "add 房间二"}));
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsNormal, tsActive}));
        QCOMPARE(hall.bar->ActiveTabIndex(), 2);
        QCOMPARE(hall.bar->FindTab(room2), second);
        // pages holds the tab pages but is not itself any tab's control.
        QCOMPARE(hall.bar->FindTab(hall.pages), nullptr);

        hall.bar->SetActiveTabIndex(0);
        QCOMPARE(hall.Front(), hall.hallPanel);
        // 99 is clamped to the last index, 2, whose page comes back to the front.
        hall.bar->SetActiveTabIndex(99);
        QCOMPARE(hall.bar->ActiveTabIndex(), 2);
        QCOMPARE(hall.Front(), room2);

        // Setting a tab's state to active goes through the bar: the index moves, the page comes
        // forward and the previous active tab turns normal.
        hall.bar->Tabs(1)->SetState(tsActive);
        QCOMPARE(hall.bar->ActiveTabIndex(), 1);
        QCOMPARE(hall.Front(), room1);
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsActive, tsNormal}));
    }

    void removeClosesFormsAndMovesTheActiveTab()
    {
        Hall hall;
        EventLog log;
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        QPointer<QWidget> room1 = hall.Room();
        QPointer<QWidget> room2 = hall.Room();
        QPointer<QWidget> room3 = hall.Room();
        hall.bar->AddTab("房间一", room1, true);
        hall.bar->AddTab("房间二", room2, true);
        hall.bar->AddTab("房间三", room3, true);
        // Attached after the adds, so the log starts with the removals.
        log.Attach(*hall.bar);

        // The active last tab: the new last one takes over, and its page comes to the front.
        hall.bar->RemoveTab(room3);
        // Removing the active tab first reports leaving it, then the delete.
        QCOMPARE(log.Take(), QStringList({"leave 房间三", "delete"}));
        QCOMPARE(hall.bar->TabCount(), 3);
        QCOMPARE(hall.bar->ActiveTabIndex(), 2);
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsNormal, tsActive}));
        QCOMPARE(hall.Front(), room2.data());
        // The page is hidden at once but lives until the deferred deletes run.
        QVERIFY(room3 && room3->isHidden()); // closed at once, freed from the event loop
        FlushDeletes();
        QVERIFY(!room3);

        // A tab that is not active: no leave, and the page on show stays on show.
        hall.bar->RemoveTabAt(1);
        // room1 sat at index 1 below the active tab, so room2 shifts from 2 to 1 and stays active,
        // with no leave reported.
        QCOMPARE(log.Take(), QStringList({"delete"}));
        QCOMPARE(hall.bar->ActiveTabIndex(), 1);
        QCOMPARE(hall.bar->Tabs(1)->Control(), room2.data());
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsActive}));
        FlushDeletes();
        QVERIFY(!room1);

        // Unknown controls and indexes do nothing.
        hall.bar->RemoveTab(hall.pages);
        hall.bar->RemoveTabAt(-1);
        // With two tabs, indexes -1 and 2 are both out of range.
        hall.bar->RemoveTabAt(2);
        QVERIFY(log.Take().isEmpty());
        QCOMPARE(hall.bar->TabCount(), 2);

        // The hall panel is no form: its tab goes, the panel stays.
        hall.bar->SetActiveTabIndex(0);
        // The hall panel is active at index 0 when removed, so room2 moves into index 0 and
        // becomes active.
        hall.bar->RemoveTab(hall.hallPanel);
        FlushDeletes();
        QVERIFY(!hall.hallPanel->isHidden());
        QCOMPARE(hall.bar->ActiveTabIndex(), 0);
        QCOMPARE(hall.bar->Tabs(0)->Control(), room2.data());
        hall.bar->RemoveTab(room2);
        // Removing the last tab leaves no active tab.
        QCOMPARE(hall.bar->ActiveTabIndex(), -1);
    }

    void aFormMayAskForItsOwnRemoval()
    {
        Hall hall;
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        QPointer<QWidget> room = hall.Room();
        hall.bar->AddTab("房间一", room, true);
        // The room's exit callback runs inside the room; it must still exist when it returns.
        hall.bar->OnDeleteTab = [&](TTabsBar*) { QVERIFY(room); };
        // The callback runs during RemoveTab. The room is freed only when the deferred deletes
        // run, after RemoveTab has returned.
        hall.bar->RemoveTab(room);
        QVERIFY(room);
        FlushDeletes();
        QVERIFY(!room);
    }

    void aControlDestroyedElsewhereLeavesAnEmptyTab()
    {
        Hall hall;
        QWidget* room = hall.Room();
        hall.bar->AddTab("房间一", room, true);
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        // The room is destroyed without the bar being told. The tab's Control then reads nullptr,
        // and both activating that tab and closing all must cope with it.
        delete room;
        QCOMPARE(hall.bar->Tabs(0)->Control(), nullptr);
        hall.bar->SetActiveTabIndex(0);
        hall.bar->CloseAll();
        QCOMPARE(hall.bar->TabCount(), 0);
    }

    void closeAllFreesFormsOnly()
    {
        Hall hall;
        EventLog log;
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        QPointer<QWidget> room1 = hall.Room();
        QPointer<QWidget> room2 = hall.Room();
        hall.bar->AddTab("房间一", room1, true);
        hall.bar->AddTab("房间二", room2, true);
        hall.bar->MarkTab(room1);
        log.Attach(*hall.bar);
        // CloseAll empties the bar without any add, delete, enter or leave callback, even with one
        // tab marked and one active.
        hall.bar->CloseAll();
        FlushDeletes();
        QVERIFY(log.Take().isEmpty());
        QCOMPARE(hall.bar->TabCount(), 0);
        QCOMPARE(hall.bar->ActiveTabIndex(), -1);
        // Both rooms are freed once the deferred deletes run, while the hall panel stays shown.
        QVERIFY(!room1 && !room2);
        QVERIFY(!hall.hallPanel->isHidden());
    }

    void markTabShowsAttentionUntilActivated()
    {
        Hall hall;
        hall.bar->resize(640, 24);
        hall.bar->SetTabPosition(TTabPosition::tpBottom);
        QWidget* room1 = hall.Room();
        QWidget* room2 = hall.Room();
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        hall.bar->AddTab("房间一", room1, true);
        hall.bar->AddTab("房间二", room2, true);

        // Neither marking the active tab nor writing attention to it directly changes its state.
        hall.bar->MarkTab(room2); // the active tab
        hall.bar->Tabs(2)->SetState(tsAttention);
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsNormal, tsActive}));

        hall.bar->MarkTab(room1);
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsAttention, tsActive}));
        const QRect marked = hall.bar->Tabs(1)->Rect();
        // A point 3 pixels in from the marked tab's left and bottom edges, read back from grabbed
        // pictures of the bar.
        const QPoint sample(marked.left() + 3, marked.bottom() - 3);
        // Right after marking, this point shows the attention colour.
        QCOMPARE(hall.bar->grab().toImage().pixelColor(sample), QColor(133, 147, 181));

        // It blinks: within a second it has shown something else and the colour again.
        QTRY_VERIFY_WITH_TIMEOUT(hall.bar->grab().toImage().pixelColor(sample) != QColor(133, 147, 181), 1500);
        // Each wait polls for at most 1.5 seconds, so one change away and one change back must
        // both happen within that time.
        QTRY_COMPARE_WITH_TIMEOUT(hall.bar->grab().toImage().pixelColor(sample), QColor(133, 147, 181), 1500);

        hall.bar->SetActiveTabIndex(1);
        QCOMPARE(States(*hall.bar), QList<int>({tsNormal, tsActive, tsNormal}));
        // After activation the tab is active, and the same point shows a different colour.
        QCOMPARE(hall.bar->grab().toImage().pixelColor(sample), QColor(182, 189, 210));
    }

    void mouseTracksTheHotTabAndActivates()
    {
        Hall hall;
        hall.window.resize(700, 300);
        hall.bar->resize(640, 24);
        EventLog log;
        QWidget* room1 = hall.Room();
        QWidget* room2 = hall.Room();
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        hall.bar->AddTab("房间一", room1, true);
        hall.bar->AddTab("房间二", room2, true);
        hall.bar->MarkTab(hall.hallPanel);
        log.Attach(*hall.bar);
        hall.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hall.window));
        // Drops any events caused by showing the window, so the comparison below starts with the
        // first move.
        log.Take();

        const auto centre = [&](int i) { return hall.bar->Tabs(i)->Rect().center(); };
        MoveTo(*hall.bar, centre(1));
        // Only the normal tab 1 turns hot; the marked and active tabs keep their states.
        QCOMPARE(States(*hall.bar), QList<int>({tsAttention, tsHot, tsActive}));
        MoveTo(*hall.bar, centre(1) + QPoint(5, 0)); // within the same tab: nothing new
        MoveTo(*hall.bar, centre(2));
        QCOMPARE(States(*hall.bar), QList<int>({tsAttention, tsNormal, tsActive}));
        MoveTo(*hall.bar, centre(0));
        // Rect().right() is the tab's last pixel column, so two pixels to its right lies in the
        // 3-pixel gap, where no tab is hit and tab 0 is left.
        MoveTo(*hall.bar, QPoint(hall.bar->Tabs(0)->Rect().right() + 2, 10)); // the gap
        MoveTo(*hall.bar, centre(1));
        Leave(*hall.bar);
        // Every tab gets its enter and leave events, marked or active, though only the normal one
        // changes state.
        QCOMPARE(States(*hall.bar), QList<int>({tsAttention, tsNormal, tsActive}));
        QCOMPARE(log.Take(), QStringList({"enter 房间一", "leave 房间一", "enter 房间二", "leave 房间二",
                                          "enter 聊天大厅", "leave 聊天大厅", "enter 房间一", "leave 房间一"}));

        // A right click reports the tab but does not activate it; a left click does.
        MoveTo(*hall.bar, centre(1));
        // The move back onto tab 1 logs its enter. The right press with shift is then reported,
        // but tab 2 stays active.
        QTest::mousePress(hall.bar, Qt::RightButton, Qt::ShiftModifier, centre(1));
        QCOMPARE(hall.bar->ActiveTabIndex(), 2);
        QTest::mousePress(hall.bar, Qt::LeftButton, Qt::NoModifier, centre(0));
        QCOMPARE(hall.bar->ActiveTabIndex(), 0);
        QCOMPARE(hall.Front(), hall.hallPanel);
        // Tab 1 stays hot from the last move, the newly active tab 0 shows active and tab 2 falls
        // back to normal.
        QCOMPARE(States(*hall.bar), QList<int>({tsActive, tsHot, tsNormal}));
        // x 630 lies past the last of three tabs, which ends at 305, so the press hits nothing,
        // activates nothing and logs nothing.
        QTest::mousePress(hall.bar, Qt::LeftButton, Qt::NoModifier, QPoint(630, 10));
        QCOMPARE(hall.bar->ActiveTabIndex(), 0);
        QCOMPARE(log.Take(), QStringList({"enter 房间一", "down right shift 房间一", "down left - 聊天大厅"}));
    }

    void twelveRoomsShareTheBar()
    {
        Hall hall;
        hall.window.resize(700, 300);
        hall.bar->resize(640, 24);
        hall.bar->SetTabPosition(TTabPosition::tpBottom);
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        QList<QWidget*> rooms;
        for (int i = 1; i <= 12; ++i) {
            rooms << hall.Room();
            // Thirteen tabs at 100 wide do not fit in 640 pixels, so the bar shares its length
            // among them.
            hall.bar->AddTab(QString("房间%1").arg(i), rooms.last(), true);
        }
        hall.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hall.window));

        // Every tab lies on the bar and a click on it shows its page, the last ones included.
        for (int i = hall.bar->TabCount() - 1; i >= 0; --i) {
            // Each tab must be visible and lie wholly inside the bar, and a click at its centre
            // must make it active and bring its page forward. The hall panel is tab 0 and room i
            // is tab i.
            const TObjectTab* tab = hall.bar->Tabs(i);
            QVERIFY2(tab->Visible(), qPrintable(tab->Caption()));
            QVERIFY(hall.bar->rect().contains(tab->Rect()));
            QTest::mouseClick(hall.bar, Qt::LeftButton, Qt::NoModifier, tab->Rect().center());
            QCOMPARE(hall.bar->ActiveTabIndex(), i);
            QCOMPARE(hall.Front(), i == 0 ? hall.hallPanel : rooms[i - 1]);
        }

        // With fewer rooms the tabs get their full width back; a shortened caption has its tip.
        QTest::mouseMove(hall.bar, hall.bar->Tabs(12)->Rect().center());
        // A ToolTip help event at tab 12's centre, after the mouse has moved there, asks the bar
        // for that tab's tip, which must be its full caption.
        QHelpEvent tip(QEvent::ToolTip, hall.bar->Tabs(12)->Rect().center(),
                       hall.bar->mapToGlobal(hall.bar->Tabs(12)->Rect().center()));
        QApplication::sendEvent(hall.bar, &tip);
        // QTRY retries the comparison until the tip shows or the wait runs out.
        QTRY_COMPARE(QToolTip::text(), QString("房间12"));
        // Removing rooms 12 down to 5 leaves five tabs needing 5 * 100 + 4 * 3 = 512 pixels, so
        // the fifth gets the full TabWidth again.
        for (int i = 12; i > 4; --i)
            hall.bar->RemoveTab(rooms[i - 1]);
        QCOMPARE(hall.bar->Tabs(4)->Rect().width(), hall.bar->TabWidth());
    }

    void thePageInFrontTakesTheKeyboard()
    {
        Hall hall;
        // Each page hands the keyboard to its input, as a room hands it to its chat input.
        const auto page = [&hall] {
            // Each page has two line edits and passes focus to the first through its focus proxy.
            // The second is used below to move focus away from the proxy.
            QWidget* room = hall.Room();
            auto* input = new QLineEdit(room);
            new QLineEdit(room);
            room->setFocusProxy(input);
            return room;
        };
        const auto input = [](QWidget* room) { return room->focusProxy(); };
        QWidget* hallPage = page();
        QWidget* room1 = page();
        QWidget* room2 = page();
        hall.window.resize(700, 300);
        hall.window.show();
        hall.window.activateWindow();
        // Focus only lands in an active window, so the test waits for activation before checking
        // focusWidget.
        QVERIFY(QTest::qWaitForWindowActive(&hall.window));

        hall.bar->AddTab("聊天大厅", hallPage);
        // The first tab is activated when added, so its page's input gets the keyboard.
        QCOMPARE(QApplication::focusWidget(), input(hallPage));
        hall.bar->AddTab("房间一", room1, true);
        QCOMPARE(QApplication::focusWidget(), input(room1));
        hall.bar->AddTab("房间二", room2, true);
        QCOMPARE(QApplication::focusWidget(), input(room2));
        hall.bar->SetActiveTabIndex(1);
        QCOMPARE(QApplication::focusWidget(), input(room1));

        // While the same page stays in front, the keyboard stays where the member put it.
        QWidget* other = room1->findChildren<QLineEdit*>().last();
        other->setFocus();
        // Activating the tab already in front and removing a room that is not on show both leave
        // focus in the second input.
        hall.bar->SetActiveTabIndex(1);
        hall.bar->RemoveTab(room2);
        QCOMPARE(QApplication::focusWidget(), other);

        // Closing the room on show hands the keyboard to the page that takes its place.
        hall.bar->RemoveTab(room1);
        // room1 was on show. Once it goes, the hall page takes its place and its input gets the
        // keyboard.
        QCOMPARE(QApplication::focusWidget(), input(hallPage));
    }

    void removingTheHoveredTabForgetsIt()
    {
        Hall hall;
        hall.bar->resize(640, 24);
        EventLog log;
        QWidget* room1 = hall.Room();
        hall.bar->AddTab("房间一", room1, true);
        hall.bar->AddTab("聊天大厅", hall.hallPanel);
        log.Attach(*hall.bar);
        MoveTo(*hall.bar, hall.bar->Tabs(0)->Rect().center());
        hall.bar->RemoveTab(room1);
        Leave(*hall.bar);
        // room1 was hovered but not active, since the hall panel was added last. Its removal logs
        // only the delete, and the later Leave reports nothing because the hover was forgotten.
        QCOMPARE(log.Take(), QStringList({"enter 房间一", "delete"}));
    }

    void paintsEveryStateAlongBothEdges()
    {
        // Tab 0 uses the green image and the others use the blue one.
        const QList<QPixmap> images{Icon(QColor(46, 125, 50)), Icon(QColor(30, 90, 180))};
        QWidget page;
        QStringList captions{"聊天大厅", "激情 K 歌房 8888", "新人报到区", "深夜电台"};

        TTabsBar across;
        across.resize(640, 24);
        across.SetTabPosition(TTabPosition::tpBottom);
        across.SetImages(images);
        TTabsBar down;
        // A 30 by 440 bar, used for the left and right edges.
        down.resize(30, 440);
        down.SetTabPosition(TTabPosition::tpLeft);
        down.SetImages(images);
        for (TTabsBar* bar : {&across, &down}) {
            QList<QWidget*> rooms;
            for (int i = 0; i < captions.size(); ++i) {
                rooms << new QWidget(&page);
                bar->AddTab(captions[i], rooms[i])->SetImageIndex(i == 0 ? 0 : 1);
            }
            bar->SetActiveTabIndex(0);
            bar->MarkTab(rooms[1]);
            // Tab 0 active, tab 1 marked and tab 2 hovered leave tab 3 normal, so all four states
            // are painted.
            MoveTo(*bar, bar->Tabs(2)->Rect().center());
        }
        QCOMPARE(States(across), QList<int>({tsActive, tsAttention, tsHot, tsNormal}));
        QCOMPARE(States(down), States(across));

        // The caption is shortened to fit and never runs over the next tab.
        const QImage bar = across.grab().toImage();
        // The gap after tab 1 runs from its last column plus one, Interval pixels wide, over the
        // top 20 rows. Every pixel in it must be the window colour, so tab 1's long caption ends
        // inside its own tab.
        const QRect gap(across.Tabs(1)->Rect().right() + 1, 0, across.Interval(), 20);
        for (int x = gap.left(); x <= gap.right(); ++x)
            for (int y = 0; y < gap.height(); ++y)
                QCOMPARE(bar.pixelColor(x, y), across.palette().color(QPalette::Window));

        // The hall's caption strip with the transparent bar over it and the page below; then
        // the bar on its own background along each edge.
        QImage sheet(680, 620, QImage::Format_ARGB32);
        // A picture for viewing by eye. It shows the transparent bar over a gradient strip and a
        // white band, then the opaque bar along the top, left and right.
        sheet.fill(QColor(236, 239, 245));
        QPainter p(&sheet);
        QLinearGradient strip(0, 0, 0, 46);
        strip.setColorAt(0, QColor(92, 120, 180));
        strip.setColorAt(1, QColor(58, 84, 140));
        p.fillRect(QRect(0, 0, 680, 46), strip);
        p.fillRect(QRect(0, 46, 680, 40), Qt::white);
        // Transparency is on only while rendering over the strip, and is turned off again before
        // the opaque grabs.
        across.SetBGTransparent(true);
        across.render(&p, QPoint(20, 22), QRegion(), QWidget::DrawChildren);
        across.SetBGTransparent(false);
        across.SetTabPosition(TTabPosition::tpTop);
        p.drawPixmap(20, 110, across.grab());
        p.drawPixmap(20, 160, down.grab());
        down.SetTabPosition(TTabPosition::tpRight);
        p.drawPixmap(70, 160, down.grab());
        p.end();
        // Only the writing of the picture is checked, not its contents.
        QVERIFY(sheet.save("/tmp/tabsbar.png"));
    }

    void skinPicturesReplaceTheColours()
    {
        TTabsBar bar;
        bar.resize(320, 24);
        QWidget page;
        QWidget* a = new QWidget(&page);
        QWidget* b = new QWidget(&page);
        bar.AddTab("a", a);
        bar.AddTab("b", b);
        QPixmap normal(10, 10);
        normal.fill(QColor(10, 200, 10));
        // One skin picture replaces the painted colours for the normal tab.
        bar.SetSkinPictures({normal});
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(10, 200, 10));     // normal: picture
        // Tab b, added last and so active, starts at 103. x 105 lies inside it, and it is still
        // painted with colours rather than the picture.
        QVERIFY(image.pixelColor(105, 20) != QColor(10, 200, 10)); // active: colours
    }
};

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(TabsBarTest)
#include "TabsBar_qtest.moc"
