// The tab bar's rules: activation, removal, attention marks, hot tracking and layout.
#include "hall/TabList.h"

#include <gtest/gtest.h>

#include <string>

using namespace vlk;

namespace {

// Carries just the members TTabList reads and writes here: the state digit, the control used as
// the lookup key, and the rectangle and visibility that Layout fills in.
struct FakeTab {
    int state = tsNormal;
    int control = 0;
    TTabRect rect;
    bool visible = true;
};

using List = TTabList<FakeTab, int>;

// Tabs standing for controls 10, 11, ... ; the last one added is active.
List Make(int count)
{
    List list;
    for (int i = 0; i < count; ++i) {
        auto tab = std::make_unique<FakeTab>();
        tab->control = 10 + i;
        // Add takes ownership and makes each new tab active, so after the loop only the last tab
        // is active.
        list.Add(std::move(tab));
    }
    return list;
}

// Writes each tab's state as one digit in index order. The expectations show tsNormal as 0,
// tsActive 1, tsAttention 2 and tsHot 3, so "2001" reads marked, normal, normal, active.
std::string States(const List& list)
{
    std::string s;
    for (int i = 0; i < list.TabCount(); ++i)
        s += static_cast<char>('0' + list.Tabs(i)->state);
    return s;
}

} // namespace

TEST(TabList, AddActivatesTheNewTabAndKeepsMarks)
{
    List list;
    EXPECT_EQ(list.ActiveTabIndex(), -1);
    EXPECT_EQ(list.ActiveTab(), nullptr);
    list = Make(3);
    EXPECT_EQ(States(list), "001");
    EXPECT_EQ(list.ActiveTabIndex(), 2);

    // Tab 0 is not active, so it can take the mark. The next Add must leave that mark alone and
    // only demote the old active tab 2 to normal.
    ASSERT_NE(list.Mark(10), nullptr);
    auto tab = std::make_unique<FakeTab>();
    tab->control = 20;
    list.Add(std::move(tab));
    EXPECT_EQ(States(list), "2001");
    EXPECT_EQ(list.ActiveTabIndex(), 3);
    // Out-of-range indexes give nullptr rather than failing: with four tabs, 4 and -1 both lie
    // outside 0..3.
    EXPECT_EQ(list.Tabs(4), nullptr);
    EXPECT_EQ(list.Tabs(-1), nullptr);
}

// Remove, then set the active index again, as the bar does.
TEST(TabList, RemoveKeepsTheActiveIndexClamped)
{
    struct Case {
        const char* name;
        int activate;
        int control;
        int active;
        const char* states;
    };
    // Each case activates an index of four tabs, removes by control and checks the index and
    // states after activation is applied again. For example, with 3 active, removing 13 leaves
    // three tabs, so the index is clamped to 2 and the states read "001".
    const Case cases[] = {
        {"active last tab: the new last one", 3, 13, 2, "001"},
        {"active middle tab: the next one", 1, 11, 1, "010"},
        {"tab after the active one", 1, 13, 1, "010"},
        {"tab before the active one: the active tab stays", 2, 10, 1, "010"},
        {"no tab for the control", 1, 99, 1, "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list = Make(4);
        list.SetActiveTabIndex(c.activate);
        // Removing 10 before the active tab 12 shifts that tab from index 2 to 1, and the active
        // index follows it.
        const auto removed = list.Remove(c.control);
        EXPECT_EQ(removed != nullptr, c.control != 99);
        // Remove alone only keeps the index in range. The states in the cases hold only after the
        // next call applies activation to whichever tab now sits at that index.
        EXPECT_LT(list.ActiveTabIndex(), list.TabCount());
        list.SetActiveTabIndex(list.ActiveTabIndex());
        EXPECT_EQ(list.ActiveTabIndex(), c.active);
        EXPECT_EQ(States(list), c.states);
    }

    // With the only tab gone the list is empty, so activating index 0 yields no tab and leaves the
    // index at -1.
    List one = Make(1);
    ASSERT_NE(one.Remove(10), nullptr);
    EXPECT_EQ(one.SetActiveTabIndex(0), nullptr);
    EXPECT_EQ(one.ActiveTabIndex(), -1);
}

TEST(TabList, RemoveTakesTheFirstTabOfAControlAndForgetsTheHoveredOne)
{
    List list = Make(2);
    auto twin = std::make_unique<FakeTab>();
    // A second tab for control 10, at index 2, gives Remove a duplicate to choose from.
    twin->control = 10;
    list.Add(std::move(twin));
    FakeTab* first = list.Tabs(0);
    list.TrackHot(first);
    // Remove hands back ownership of the first match, index 0. The returned pointer dies at the
    // end of the statement, so the list must already have dropped its hover pointer to that tab.
    EXPECT_EQ(list.Remove(10).get(), first);
    EXPECT_EQ(list.Hover(), nullptr);
    // The twin moved from index 2 to 1 and is now the first tab for control 10.
    EXPECT_EQ(list.IndexOf(10), 1);
    // Tracking after the removal must not touch the freed tab.
    const auto change = list.TrackHot(list.Tabs(0));
    // No Left is reported because Remove cleared the hover rather than leaving it on the destroyed
    // tab.
    EXPECT_EQ(change.Left, nullptr);
}

TEST(TabList, MarkSkipsTheActiveTabAndActivationClearsIt)
{
    List list = Make(3);
    // Control 12 is the active tab and 99 has no tab; both give nullptr and change nothing.
    EXPECT_EQ(list.Mark(12), nullptr);
    EXPECT_EQ(list.Mark(99), nullptr);
    EXPECT_EQ(States(list), "001");

    list.TrackHot(list.Tabs(1));
    // Marking the hot tab 1 replaces hot with attention, giving "221".
    ASSERT_NE(list.Mark(11), nullptr);
    ASSERT_NE(list.Mark(10), nullptr);
    EXPECT_EQ(States(list), "221");
    list.TrackHot(nullptr); // leaving a marked tab keeps the mark
    EXPECT_EQ(States(list), "221");

    // Activating tab 0 clears its mark. Tab 2 falls back to normal while tab 1 keeps its
    // attention, giving "120".
    list.SetActiveTabIndex(0);
    EXPECT_EQ(States(list), "120");
}

TEST(TabList, ActiveIndexIsClampedAndOtherStatesSurvive)
{
    struct Case {
        int index;
        int active;
        const char* states;
    };
    // Every case starts from "2301": tab 0 marked, tab 1 hot, tab 3 active. 99 is clamped to the
    // last index 3. A negative index means no active tab, so tab 3 drops to normal. 2 moves
    // activation without touching the marked and hot tabs.
    const Case cases[] = {{99, 3, "2301"}, {-5, -1, "2300"}, {-1, -1, "2300"}, {2, 2, "2310"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        List list = Make(4);
        list.Mark(10);
        list.TrackHot(list.Tabs(1));
        list.SetActiveTabIndex(c.index);
        EXPECT_EQ(list.ActiveTabIndex(), c.active);
        EXPECT_EQ(States(list), c.states);
    }
}

TEST(TabList, StateWritesNeverDetachTheActiveTab)
{
    List list = Make(3);
    // Writing normal, attention or hot to the active tab is refused with false, and the tab stays
    // active.
    FakeTab& active = *list.Tabs(2);
    for (int state : {tsNormal, tsAttention, tsHot})
        EXPECT_FALSE(list.SetState(active, state));
    // 7 is no known state, so that write is refused, while attention on the normal tab 0 succeeds.
    EXPECT_FALSE(list.SetState(*list.Tabs(0), 7));
    EXPECT_TRUE(list.SetState(*list.Tabs(0), tsAttention));
    EXPECT_EQ(States(list), "201");

    // Writing tsActive moves the active index to tab 1 and sets the old active tab 2 back to
    // normal.
    EXPECT_TRUE(list.SetState(*list.Tabs(1), tsActive));
    EXPECT_EQ(list.ActiveTabIndex(), 1);
    EXPECT_EQ(States(list), "210");

    // A tab that the list does not hold is refused.
    FakeTab stranger;
    EXPECT_FALSE(list.SetState(stranger, tsAttention));
}

TEST(TabList, HotTrackingChangesOnlyNormalTabs)
{
    List list = Make(3);
    list.Mark(10);
    FakeTab* marked = list.Tabs(0);
    FakeTab* plain = list.Tabs(1);
    FakeTab* active = list.Tabs(2);

    // Nothing was hovered before, so only Entered is set, and the normal tab turns hot (3).
    auto change = list.TrackHot(plain);
    EXPECT_EQ(change.Left, nullptr);
    EXPECT_EQ(change.Entered, plain);
    EXPECT_EQ(States(list), "231");
    change = list.TrackHot(plain);
    // Hovering the same tab again reports no change.
    EXPECT_EQ(change.Entered, nullptr);

    // Entering the active tab is reported, but only the normal tab just left changes state, back
    // to 0; the active tab stays at 1.
    change = list.TrackHot(active);
    EXPECT_EQ(change.Left, plain);
    EXPECT_EQ(change.Entered, active);
    EXPECT_EQ(States(list), "201");

    change = list.TrackHot(marked);
    EXPECT_EQ(change.Left, active);
    EXPECT_EQ(States(list), "201");

    change = list.TrackHot(nullptr);
    EXPECT_EQ(change.Left, marked);
    EXPECT_EQ(change.Entered, nullptr);
    EXPECT_EQ(list.Hover(), nullptr);
}

TEST(TabList, LayoutAlongEveryEdge)
{
    struct Case {
        TTabPosition position;
        TTabRect second;
    };
    const Case cases[] = {
        {TTabPosition::tpTop, {103, 0, 100, 24}},
        {TTabPosition::tpBottom, {103, 0, 100, 24}},
        {TTabPosition::tpLeft, {0, 103, 640, 100}},
        {TTabPosition::tpRight, {0, 103, 640, 100}},
    };
    // Every call passes index 1, width 100, gap 3 and a bar of 640 by 24. The tab starts at 1 *
    // (100 + 3) = 103 along the bar and takes the other dimension from the arguments: 24 high
    // across the top or bottom, 640 wide along a side.
    for (const Case& c : cases)
        EXPECT_EQ(TabRect(1, 100, 3, c.position, 640, 24), c.second);

    // 618 starts inside the bar even though it ends at 718, past 640, so it shows. A tab starting
    // at 721 does not show, and neither does one of zero width.
    EXPECT_TRUE(TabShows({618, 0, 100, 24}, 640, 24)); // partly inside
    EXPECT_FALSE(TabShows({721, 0, 100, 24}, 640, 24));
    EXPECT_FALSE(TabShows({0, 0, 0, 24}, 640, 24));

    // Six tabs need 6 * 100 + 5 * 3 = 615 pixels.
    List list = Make(6); // 615 pixels: all at their full width
    list.Layout(100, 3, TTabPosition::tpBottom, 640, 24);
    EXPECT_EQ(list.TabAt(0, 0), list.Tabs(0));
    // Tab 0 covers x 0..99 and y 0..23, so (99, 23) is its last pixel. x 100..102 is the gap, tab
    // 1 starts at 103, and y 24 lies below the bar.
    EXPECT_EQ(list.TabAt(99, 23), list.Tabs(0));
    EXPECT_EQ(list.TabAt(101, 5), nullptr); // in the gap
    EXPECT_EQ(list.TabAt(103, 5), list.Tabs(1));
    EXPECT_EQ(list.TabAt(50, 24), nullptr);
    EXPECT_EQ(list.TabAt(630, 5), nullptr); // past the last tab

    list.Layout(100, 3, TTabPosition::tpLeft, 24, 640);
    // Along the left edge the offsets run down the bar: tab 2 spans y 206..305, so y 210 hits it.
    EXPECT_EQ(list.TabAt(5, 210), list.Tabs(2));
}

TEST(TabList, TabsThatDoNotFitShareTheBar)
{
    struct Case {
        int count, barLength, length;
    };
    // Seven tabs would need 718 pixels, so each gets (640 - 6 * 3) / 7 = 88 rounded down, and
    // twelve get (640 - 33) / 12 = 50. No tabs, or tabs that fit, keep 100. A single tab is cut to
    // the bar's 50, and three tabs in 5 pixels still get 1.
    const Case cases[] = {
        {0, 640, 100}, {1, 50, 50}, {6, 640, 100}, {7, 640, 88}, {12, 640, 50}, {3, 5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedTabLength(c.count, 100, 3, c.barLength), c.length) << c.count << " in " << c.barLength;

    // Twelve rooms and the hall along either edge: every tab is on the bar and can be clicked.
    for (const TTabPosition position : {TTabPosition::tpBottom, TTabPosition::tpLeft}) {
        const bool across = position == TTabPosition::tpBottom;
        List list = Make(13);
        // Thickness and length swap between the two edges, so 640 always runs along the bar.
        list.Layout(100, 3, position, across ? 640 : 24, across ? 24 : 640);
        for (int i = 0; i < list.TabCount(); ++i) {
            const TTabRect& r = list.Tabs(i)->rect;
            EXPECT_TRUE(list.Tabs(i)->visible) << i;
            // Thirteen tabs of (640 - 36) / 13 = 46 pixels step by 49, so the last ends at 12 * 49
            // + 46 = 634, within 640.
            EXPECT_LE((across ? r.Left + r.Width : r.Top + r.Height), 640) << i;
            EXPECT_EQ(list.TabAt(r.Left + r.Width / 2, r.Top + r.Height / 2), list.Tabs(i)) << i;
        }
    }

    // Beyond a pixel a tab there is no sharing: the tabs past the end are hidden and never hit.
    List crowd = Make(200);
    // 200 tabs get the one-pixel minimum and step by 4, so tab 159 starts at 636 and tab 160 at
    // 640, the bar's end.
    crowd.Layout(100, 3, TTabPosition::tpBottom, 640, 24);
    EXPECT_TRUE(crowd.Tabs(159)->visible);  // 636
    EXPECT_FALSE(crowd.Tabs(160)->visible); // 640
    // The bar's end, where tab 160 would start, hits nothing.
    EXPECT_EQ(crowd.TabAt(640, 5), nullptr);
}
