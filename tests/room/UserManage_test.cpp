// The room's users: the collection, the three lists with their filters, order and counts, the
// lines about users coming and going, and the local user's seal timer.
#include "room/UserManage.h"

#include "base/DateTime.h"
#include "base/ManualClock.h"
#include "gifts/CatalogueFile.h"
#include "gifts/Gift.h"
#include "gifts/Seal.h"
#include "shell/vlkTypeCFG.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vlk {
namespace {

using test::TestDir;

constexpr int32_t kLocal = 100;
constexpr double kServerNow = 46000.5; // a date-time on the server's clock

// A list that keeps the rows it is told about and reads them through the model's entries.
class FakeView : public IUserView {
public:
    // Rows hold pointers to the model's own entries, not copies, so an entry must outlive its row.
    // The asserts let the model insert anywhere from the top to one past the last row, which is an
    // append.
    void InsertRow(int row, const TRoomUser& user) override
    {
        ASSERT_GE(row, 0);
        ASSERT_LE(row, static_cast<int>(rows_.size()));
        rows_.insert(rows_.begin() + row, &user);
    }
    void RemoveRow(int row) override
    {
        ASSERT_GE(row, 0);
        ASSERT_LT(row, static_cast<int>(rows_.size()));
        rows_.erase(rows_.begin() + row);
    }
    // The row is erased first and then inserted, so 'to' is its final index. For example, rows
    // {1,2,3} with MoveRow(2,0) become {3,1,2}. A failed assert returns before anything changes.
    void MoveRow(int from, int to) override
    {
        ASSERT_GE(from, 0);
        ASSERT_LT(from, static_cast<int>(rows_.size()));
        ASSERT_GE(to, 0);
        ASSERT_LT(to, static_cast<int>(rows_.size()));
        const TRoomUser* user = rows_[from];
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, user);
    }
    void ClearRows() override { rows_.clear(); }
    void Refresh() override { ++refreshes; }
    void SetKingID(int32_t number) override { king = number; }
    void SetQueenID(int32_t number) override { queen = number; }
    void UserCountChange(int count) override { counts.push_back(count); }
    void SelectRow(int32_t number) override { selected = number; }

    // Numbers are read through the stored pointers at call time, so the result shows any change
    // made to an entry after it was inserted.
    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> numbers;
        for (const TRoomUser* user : rows_)
            numbers.push_back(user->UserNumber());
        return numbers;
    }

    // Only the number of repaints is kept; tests compare it before and after one call.
    int refreshes = 0;
    // -1 means the model never told this view. A newly attached view expects 0 for an unset Queen,
    // so attaching sends both numbers.
    int32_t king = -1;
    int32_t queen = -1;
    // Every count the model reports is kept in order, so a test can check the whole history and
    // not only the last value.
    std::vector<int> counts;
    // Starts at 0, which is what a list the model never marks must still hold.
    int32_t selected = 0;

private:
    std::vector<const TRoomUser*> rows_;
};

// The chat frame's lines and the requests, in one record of what the model asked for.
class FakeHost : public IChatUserLines, public IUserManageHost {
public:
    // Each call on either interface becomes one text line in one shared vector. A test can then
    // compare the exact sequence of announcements and requests the model made, in order.
    void AddUserEnter(const TEnteringUser& user) override { lines.push_back("enter " + std::to_string(user.number)); }
    void AddWeekStar(const std::string& html) override { lines.push_back("star " + html); }
    void AddKingInRoom(int32_t number, const std::string& nick, const std::string& picture) override
    {
        lines.push_back("king " + std::to_string(number) + " " + nick + " " + picture);
    }
    void AddQueenInRoom(int32_t number, const std::string& nick, const std::string& picture) override
    {
        lines.push_back("queen " + std::to_string(number) + " " + nick + " " + picture);
    }
    void AddUserLeft(int32_t number, const std::string& nick) override
    {
        lines.push_back("left " + std::to_string(number) + " " + nick);
    }
    // The screen is written into the line so a test can tell private notices from public ones.
    void AddSystem(int kind, TChatScreen screen, const std::string& text) override
    {
        lines.push_back("system " + std::to_string(kind) + (screen == TChatScreen::Private ? " private " : " public ") +
                        text);
    }
    void SelectTarget(int32_t number, const std::string& nick) override
    {
        lines.push_back("select " + std::to_string(number) + " " + nick);
    }
    void AskMicAddress(int32_t number) override { lines.push_back("mic " + std::to_string(number)); }
    void ClearSeal(int32_t number, int32_t seal) override
    {
        lines.push_back("clearseal " + std::to_string(number) + " " + std::to_string(seal));
    }

    std::vector<std::string> lines;
};

// A user with whatever the test sets on top of a registered member of rank 10.
TRoomUser User(int32_t number, const std::string& nick = "")
{
    // An empty nickname becomes a default built from the number; the list-page test expects that
    // default for user 101. The level picture "member" is what GetUserRolePic falls back to for
    // role kinds outside 5 to 12.
    TRoomUser user;
    user.SetUserNumber(number);
    user.SetNickname(nick.empty() ? "用户" + std::to_string(number) : nick);
    user.SetLevel(kMemberLevel);
    user.SetLevelRank(10);
    user.SetLevelPicture("member");
    return user;
}

// Each of these helpers takes the user by value and returns the changed copy, so they nest, as in
// Hidden(WithRole(User(109), kAdminRole)).
TRoomUser Hidden(TRoomUser user)
{
    user.SetHidden(true);
    return user;
}

TRoomUser WithRole(TRoomUser user, uint8_t role)
{
    user.SetRoomRole(role);
    return user;
}

TRoomUser WithLevel(TRoomUser user, uint8_t level)
{
    user.SetLevel(level);
    return user;
}

TRoomUser WithMic(TRoomUser user, uint8_t state)
{
    user.SetMicState(state);
    return user;
}

// The default role kind 0 lies outside 5 to 12, so such a user ranks by levelRank alone.
TRoomUser WithRank(TRoomUser user, int16_t levelRank, int32_t roleKind = 0, int16_t roleRank = 0)
{
    user.SetLevelRank(levelRank);
    user.SetRoleKind(roleKind);
    user.SetRoleRank(roleRank);
    return user;
}

// The message carries the number as an unsigned field beside the full record.
TUserEntered Entered(const TRoomUser& user)
{
    TUserEntered m;
    m.SetUserNumber(static_cast<uint32_t>(user.UserNumber()));
    m.SetUser(user);
    return m;
}

// Each element may match a hidden user's level or his room role, as the visibility cases show.
TRoomRights Showing(std::initializer_list<uint8_t> elements)
{
    TLevelSet set;
    for (uint8_t e : elements)
        set.Insert(e);
    TRoomRights rights;
    rights.SetShownHiddenLevels(set);
    return rights;
}

TGiftRecord GiftRecord(int32_t number, const std::string& name, const std::string& chatPicture)
{
    TGiftRecord gift;
    gift.SetNumber(number);
    gift.SetName(name);
    gift.SetChatPicture(chatPicture);
    return gift;
}

// The catalogues live in a throw-away program directory: gift 1 has its chat picture, gift 2's is
// missing; seal 7 has both its pictures, the small one for the user lists.
struct Catalogues {
    // The record files are written before the catalogues are built from the directory. Gift 1's
    // name has spaces around it; the star lines expect it without them.
    Catalogues()
    {
        dir.write("Picture/Gift/rose.gif", "GIF89a");
        dir.write("Picture/Seal/seal7.gif", "GIF89a");
        dir.write("Picture/Seal/seal7_s.gif", "GIF89a");
        WriteRecords(dir.appPath() + TGift::kFileName,
                     std::vector<TGiftRecord>{GiftRecord(1, " 玫瑰 ", "rose.gif"), GiftRecord(2, "钻石", "none.gif")});
        TSealRecord seal;
        seal.SetNumber(7);
        seal.SetListPicture("seal7_s.gif");
        seal.SetPicture("seal7.gif");
        WriteRecords(dir.appPath() + TSeal::kFileName, std::vector<TSealRecord>{seal});
        gifts = std::make_unique<TGift>(dir.appPath());
        seals = std::make_unique<TSeal>(dir.appPath());
        levels = std::make_unique<TvlkTypeCFG>(dir.appPath());
    }

    // Declared first, so it is destroyed last, after the catalogues built on it.
    TestDir dir;
    std::unique_ptr<TGift> gifts;
    std::unique_ptr<TSeal> seals;
    std::unique_ptr<TvlkTypeCFG> levels;
};

class UserManageTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the clock exists before scope is built from it.
    // The clock starts at 1000, and the seal tests move time only through clock.Advance.
    UserManageTest() : clock(1000), scope(clock)
    {
        sources.AppPath = cat.dir.appPath();
        sources.Gifts = cat.gifts.get();
        sources.Seals = cat.seals.get();
        sources.Levels = cat.levels.get();
        sources.WeekStars = &weekStars;
        sources.MonthStars = &monthStars;
        // The same FakeHost serves as both the chat-line sink and the request host, so all its
        // output lands in one ordered record.
        users = std::make_unique<TUserManage>(host, host, sources);
        // The model reads local time through this hook, so a test changes the local clock by
        // assigning localNow.
        users->DateTimeNow = [this] { return localNow; };
        // The local user starts with empty rights, so only he himself can see a hidden user, and
        // only users of level 0 show regardless.
        users->SetLocalUser(kLocal, TRoomRights());
        users->AttachView(uvUser, TUserListKind::Users);
        users->AttachView(uvManager, TUserListKind::Managers);
        users->AttachView(uvMicOrder, TUserListKind::MicOrder);
    }

    // An ASSERT here returns only from this helper. The streamed number tells which user the model
    // refused.
    void Add(std::initializer_list<TRoomUser> list)
    {
        for (const TRoomUser& user : list)
            ASSERT_NE(users->AddUser(user), nullptr) << user.UserNumber();
    }

    // The model's rows and the view's agree.
    std::vector<int32_t> Rows(const FakeView& view) const
    {
        // For every row, RowCount and RowOf are checked against the view. An expected list
        // therefore checks the model's own index as well as the view.
        const std::vector<int32_t> numbers = view.Numbers();
        EXPECT_EQ(users->RowCount(view), static_cast<int>(numbers.size()));
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(users->RowOf(view, numbers[i]), static_cast<int>(i)) << numbers[i];
        return numbers;
    }

    ManualClock clock;
    ClockScope scope;
    Catalogues cat;
    // The sources hold pointers to these vectors, so a test may fill them after the model is built
    // and the model sees the new pairs.
    std::vector<TStarPair> weekStars, monthStars;
    TUserManageSources sources;
    double localNow = kServerNow;
    // The host is declared before the model, so it outlives the model too.
    FakeHost host;
    // Declared before the model, so that they outlive it.
    FakeView uvUser, uvManager, uvMicOrder;
    std::unique_ptr<TUserManage> users;
};

using Numbers = std::vector<int32_t>;

// The model copies the record. A second record with the same number is refused and the first one
// stays. Number 0 cannot be added.
TEST_F(UserManageTest, TheFirstRecordOfANumberStaysAndUserZeroIsEverybody)
{
    TRoomUser first = User(101, "甲");
    const TRoomUser* stored = users->AddUser(first);
    ASSERT_NE(stored, nullptr);
    first.SetNickname("changed");
    EXPECT_EQ(stored->Nickname(), "甲") << "the model keeps its own copy";
    EXPECT_EQ(users->AddUser(User(101, "乙")), nullptr);
    EXPECT_EQ(users->PresentUser(101)->Nickname(), "甲");
    EXPECT_EQ(users->AddUser(User(0, "零")), nullptr) << "0 is never a real user";
    EXPECT_EQ(users->Count(), 1);
    EXPECT_EQ(users->UserAt(0), stored);
    EXPECT_EQ(users->UserAt(1), nullptr);
    EXPECT_EQ(users->UserAt(-1), nullptr);

    // FindUser(0) builds the everybody entry on first use and returns the same pointer afterwards.
    // The entry raises Count to 2, yet no list shows it. PresentUser(0) never builds it.
    EXPECT_EQ(users->FindUser(555), nullptr);
    EXPECT_EQ(users->PresentUser(0), nullptr);
    const TRoomUser* everybody = users->FindUser(0);
    ASSERT_NE(everybody, nullptr);
    EXPECT_EQ(everybody->UserNumber(), 0);
    EXPECT_EQ(everybody->Nickname(), "大家");
    EXPECT_EQ(users->FindUser(0), everybody);
    EXPECT_EQ(users->Count(), 2);
    users->RefilterViews();
    EXPECT_EQ(Rows(uvUser), Numbers{101}) << "no list shows user 0";

    // Removal succeeds once; a second call finds nothing to remove.
    EXPECT_TRUE(users->RemoveUser(101));
    EXPECT_FALSE(users->RemoveUser(101));
    EXPECT_EQ(users->PresentUser(101), nullptr);
    EXPECT_EQ(Rows(uvUser), Numbers{});
}

TEST_F(UserManageTest, EachListShowsTheUsersItsFilterLets)
{
    struct Case {
        const char* name;
        TRoomUser user;
        bool inUsers, inManagers, inMicOrder, guest;
    } cases[] = {
        {"member", User(101), true, false, false, false},
        {"admin", WithRole(User(102), kAdminRole), true, true, false, false},
        {"temporary admin", WithRole(User(103), kTempAdminRole), true, false, false, false},
        {"server role", WithRole(User(104), 5), true, true, false, false},
        {"guest", WithLevel(User(105), kGuestLevel), true, false, false, true},
        {"guest level with a role", WithRole(WithLevel(User(106), kGuestLevel), kAdminRole), true, true, false, false},
        {"in the mic queue", WithMic(User(107), micstate::kQueue), true, false, true, false},
        {"on a public mic", WithMic(User(108), micstate::kPublic), true, false, false, false},
        {"hidden admin in the queue", Hidden(WithMic(WithRole(User(109), kAdminRole), micstate::kQueue)), false, false,
         true, false},
        {"hidden, the local user", Hidden(WithRole(User(kLocal), kAdminRole)), true, true, false, false},
    };
    // Users are added one after another and each is checked right after its own add. The mic order
    // ignores hidden status, and the local user always sees himself.
    for (const auto& c : cases) {
        users->AddUser(c.user);
        const int32_t n = c.user.UserNumber();
        EXPECT_EQ(users->RowOf(uvUser, n) >= 0, c.inUsers) << c.name;
        EXPECT_EQ(users->RowOf(uvManager, n) >= 0, c.inManagers) << c.name;
        EXPECT_EQ(users->RowOf(uvMicOrder, n) >= 0, c.inMicOrder) << c.name;
        EXPECT_EQ(users->IsGuest(n), c.guest) << c.name;
    }
    // Turning guests off refilters the users list at once. A guest level with a room role is not
    // counted as a guest.
    users->SetShowTourist(false);
    EXPECT_EQ(users->RowOf(uvUser, 105), -1) << "guests leave the users list";
    EXPECT_GE(users->RowOf(uvUser, 106), 0) << "a guest level with a room role is no guest";
    users->SetShowTourist(true);
    EXPECT_GE(users->RowOf(uvUser, 105), 0);
    EXPECT_FALSE(users->IsGuest(999)) << "an absent user is no guest";
}

TEST_F(UserManageTest, HiddenUsersShowOnlyThroughTheVisibilitySet)
{
    struct Case {
        const char* name;
        TRoomRights rights;
        TRoomUser user;
        bool visible;
    } cases[] = {
        {"not hidden", TRoomRights(), User(101), true},
        {"no right", TRoomRights(), Hidden(User(101)), false},
        {"level in the set", Showing({15}), Hidden(User(101)), true},
        {"another level in the set", Showing({16}), Hidden(User(101)), false},
        {"role in the set", Showing({13}), Hidden(WithRole(User(101), 13)), true},
        {"role 0 is not tested", Showing({0}), Hidden(User(101)), false},
        {"level 0 always shows", TRoomRights(), Hidden(WithLevel(User(101), 0)), true},
        {"level 255 in the set", Showing({255}), Hidden(WithLevel(User(101), 255)), true},
        {"himself", TRoomRights(), Hidden(User(kLocal)), true},
    };
    // SetLocalUser replaces the rights on every case, so no case inherits the rights of the one
    // before it.
    for (const auto& c : cases) {
        users->SetLocalUser(kLocal, c.rights);
        EXPECT_EQ(users->IsVisible(c.user), c.visible) << c.name;
    }

    // A hidden member entering is neither listed nor announced to a viewer without the right...
    users->SetLocalUser(kLocal, TRoomRights());
    // A hidden entrant is stored but gets no row and no announcement line.
    users->UserEntered(Entered(Hidden(WithRole(User(101), kAdminRole))));
    EXPECT_NE(users->PresentUser(101), nullptr);
    EXPECT_EQ(Rows(uvUser), Numbers{});
    EXPECT_EQ(Rows(uvManager), Numbers{});
    EXPECT_TRUE(host.lines.empty());
    // ...and shows up once the viewer's rights let him see the level.
    users->SetLocalUser(kLocal, Showing({15}));
    EXPECT_EQ(Rows(uvUser), Numbers{101});
    EXPECT_EQ(Rows(uvManager), Numbers{101});
    users->SetLocalUser(kLocal, TRoomRights());
    EXPECT_EQ(Rows(uvUser), Numbers{});

    // The hidden user himself sees and announces his own entry.
    users->UserListPage(TUserListPage({Hidden(User(kLocal))}));
    EXPECT_EQ(Rows(uvUser), Numbers{kLocal});
    EXPECT_EQ(host.lines, std::vector<std::string>{"enter 100"});
}

TEST_F(UserManageTest, SearchMatchesNicknamesWithoutCaseAndNumbers)
{
    // All these users share level rank 10, so the rows run by number.
    Add({User(1200, "Alice"), User(3412, "bob"), User(555, "x12y"), User(777, "Carol"),
         WithRole(User(888, "管理员"), kAdminRole), WithMic(User(999, "queue"), micstate::kQueue)});
    // The text is trimmed. Numbers match as substrings: "12" finds 1200 and 3412 by number and 555
    // by its nickname. Manager 888 does not match, so the managers list is empty.
    users->bsEditSearchChange("  12 ");
    EXPECT_EQ(users->SearchText(), "12");
    EXPECT_EQ(Rows(uvUser), (Numbers{555, 1200, 3412}));
    EXPECT_EQ(Rows(uvManager), Numbers{});
    EXPECT_EQ(Rows(uvMicOrder), Numbers{999}) << "the mic order is not searched";

    // Nickname matching ignores case.
    users->bsEditSearchChange("aLI");
    EXPECT_EQ(Rows(uvUser), Numbers{1200});
    users->bsEditSearchChange("管理");
    EXPECT_EQ(Rows(uvUser), Numbers{888});
    EXPECT_EQ(Rows(uvManager), Numbers{888});
    // Text that trims to nothing clears the filter, so every listed user shows again.
    users->bsEditSearchChange(" ");
    EXPECT_EQ(Rows(uvUser), (Numbers{555, 777, 888, 999, 1200, 3412}));
}

TEST_F(UserManageTest, RowsRunByRankThenNumber)
{
    // Ties on rank fall back to the user number, which is why 220 and 230 land between 201 and
    // 301.
    Add({WithRank(User(301), 3), WithRank(User(101), 1), WithRank(User(201), 2)});
    EXPECT_EQ(Rows(uvUser), (Numbers{101, 201, 301}));

    Add({WithRank(User(230), 2), WithRank(User(220), 2)});
    EXPECT_EQ(Rows(uvUser), (Numbers{101, 201, 220, 230, 301}));

    // Role kinds 5 to 12 rank by the role, any other kind by the level.
    Add({WithRank(User(400), 9, 8, -1), WithRank(User(401), 0, 4, 99), WithRank(User(402), 0, 13, 99)});
    // 400 has role kind 8, so its role rank -1 counts. 401 has kind 4 and 402 has kind 13, so both
    // use level rank 0 and are ordered by number. Then come the rank 1, 2 and 3 users.
    EXPECT_EQ(Rows(uvUser), (Numbers{400, 401, 402, 101, 201, 220, 230, 301}));

    // A new role brings its rank along.
    users->ChangeUser(301, [](TRoomUser& u) {
        u.SetRoleKind(6);
        u.SetRoleRank(-5);
    });
    EXPECT_EQ(Rows(uvUser), (Numbers{301, 400, 401, 402, 101, 201, 220, 230}));
}

TEST_F(UserManageTest, KingAndQueenLeadTheSortedLists)
{
    // The numbers reach the views before either user is present.
    users->SetKingID(500);
    users->SetQueenID(600);
    EXPECT_EQ(uvUser.king, 500);
    EXPECT_EQ(uvMicOrder.queen, 600);

    // The Queen arriving when the King is the only row goes below him.
    Add({WithMic(User(500), micstate::kQueue), WithMic(User(600), micstate::kQueue)});
    EXPECT_EQ(Rows(uvUser), (Numbers{500, 600}));
    Add({WithRank(User(101), 1), WithRank(User(102), 0)});
    EXPECT_EQ(Rows(uvUser), (Numbers{500, 600, 102, 101}));

    // A new King goes first; the old one goes back to his place by rank.
    users->SetKingID(101);
    EXPECT_EQ(Rows(uvUser), (Numbers{101, 600, 102, 500}));
    // Setting the Queen while the King is listed makes her the second row.
    users->SetQueenID(102);
    EXPECT_EQ(Rows(uvUser), (Numbers{101, 102, 500, 600}));
    // With no King, the Queen 102 leads. Then 101 (rank 1) and 500 and 600 (both rank 10, by
    // number).
    users->SetKingID(0);
    EXPECT_EQ(Rows(uvUser), (Numbers{102, 101, 500, 600}));

    // The mic order stays in queue order: its row index is what the server is told.
    EXPECT_EQ(Rows(uvMicOrder), (Numbers{500, 600}));
    // The mic order keeps queue order whatever the King and Queen are.
    users->SetQueenID(600);
    EXPECT_EQ(Rows(uvMicOrder), (Numbers{500, 600}));
}

TEST_F(UserManageTest, AttachingListsThePresentUsersAndDetachingClearsTheRows)
{
    users->SetKingID(7);
    Add({User(101), WithRole(User(102), kAdminRole)});
    FakeView late;
    // A view can be attached only once, even under another list kind.
    EXPECT_TRUE(users->AttachView(late, TUserListKind::Managers));
    EXPECT_FALSE(users->AttachView(late, TUserListKind::Users));
    EXPECT_EQ(late.king, 7);
    EXPECT_EQ(late.queen, 0);
    EXPECT_EQ(Rows(late), Numbers{102});

    // Detaching clears the view's rows. After that, no count reaches the view: its history keeps
    // only the 1 from attaching.
    EXPECT_TRUE(users->DetachView(late));
    EXPECT_FALSE(users->DetachView(late));
    EXPECT_EQ(late.Numbers(), Numbers{});
    users->RemoveUser(102); // a detached view hears nothing more
    EXPECT_EQ(late.counts, std::vector<int>{1});

    {
        // The view is declared before the model, so it is still alive when the model's destruction
        // clears its rows.
        FakeView view;
        auto other = std::make_unique<TUserManage>(host, host, sources);
        other->AttachView(view, TUserListKind::Users);
        other->AddUser(User(5));
        EXPECT_EQ(view.Numbers(), Numbers{5});
        other.reset();
        EXPECT_EQ(view.Numbers(), Numbers{}) << "rows go before the entries they point at";
    }
}

TEST_F(UserManageTest, CountsFollowTheRowsAndFillTheTabCaptions)
{
    // 101 reports 1 and admin 102 reports 2. Hidden 103 adds no row, so it reports nothing.
    // Removing 101 reports 1, and removing 103 changes no row. A count goes out only when a view's
    // row count changes.
    Add({User(101), WithRole(User(102), kAdminRole), Hidden(User(103))});
    users->RemoveUser(101);
    users->RemoveUser(103);
    EXPECT_EQ(uvUser.counts, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(uvManager.counts, std::vector<int>{1});
    EXPECT_TRUE(uvMicOrder.counts.empty());

    // The captions are static and take any count, including 0.
    EXPECT_EQ(TUserManage::CountCaption(TUserListKind::Users, 12), "朋友(12)");
    EXPECT_EQ(TUserManage::CountCaption(TUserListKind::Managers, 0), "管理(0)");
    EXPECT_EQ(TUserManage::CountCaption(TUserListKind::MicOrder, 3), "麦序(3)");
}

TEST_F(UserManageTest, ChangingAUserListsItAgainAndRepaints)
{
    Add({User(101), User(102)});
    const int before = uvUser.refreshes;
    // One change refilters every list and repaints once. Here the new role puts 101 into the
    // managers list.
    EXPECT_TRUE(users->ChangeUser(101, [](TRoomUser& u) { u.SetRoomRole(kAdminRole); }));
    EXPECT_EQ(Rows(uvManager), Numbers{101});
    EXPECT_EQ(uvUser.refreshes, before + 1);

    // 102 joins the queue before 101, so it stays ahead of 101 despite its larger number. Leaving
    // the queue for a public mic drops its row.
    users->ChangeUser(102, [](TRoomUser& u) { u.SetMicState(micstate::kQueue); });
    users->ChangeUser(101, [](TRoomUser& u) { u.SetMicState(micstate::kQueue); });
    EXPECT_EQ(Rows(uvMicOrder), (Numbers{102, 101})) << "the queue keeps arrival order";
    users->ChangeUser(102, [](TRoomUser& u) { u.SetMicState(micstate::kPublic); });
    EXPECT_EQ(Rows(uvMicOrder), Numbers{101});

    // The number is the entry's key and cannot be changed through it.
    users->ChangeUser(101, [](TRoomUser& u) { u.SetUserNumber(999); });
    EXPECT_NE(users->PresentUser(101), nullptr);
    EXPECT_EQ(users->PresentUser(101)->UserNumber(), 101);

    // Messages about absent users do nothing.
    const int refreshes = uvUser.refreshes;
    // For an absent user, the callback is never run, nothing repaints and no line is written.
    bool called = false;
    EXPECT_FALSE(users->ChangeUser(555, [&](TRoomUser&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(uvUser.refreshes, refreshes);
    EXPECT_FALSE(users->UserLeft(555));
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(UserManageTest, TheMicOrderMovesRowsOnRequest)
{
    struct Case {
        int32_t user;
        TMoveDirec move;
        bool moved;
        Numbers after;
    } cases[] = {
        {3, FirstUP, true, {3, 1, 2}},  {1, FirstUP, false, {1, 2, 3}}, {1, MoveUP, false, {1, 2, 3}},
        {2, MoveUP, true, {2, 1, 3}},   {2, MoveDown, true, {1, 3, 2}}, {3, MoveDown, false, {1, 2, 3}},
        {1, LastDown, true, {2, 3, 1}}, {9, FirstUP, false, {1, 2, 3}},
    };
    Add({WithMic(User(1), micstate::kQueue), WithMic(User(2), micstate::kQueue), WithMic(User(3), micstate::kQueue),
         User(9)});
    for (const auto& c : cases) {
        // RemoveAll and then RefilterViews rebuild the rows 1, 2, 3 before each case, so the cases
        // do not depend on one another.
        users->RemoveAll(uvMicOrder);
        users->RefilterViews();
        ASSERT_EQ(Rows(uvMicOrder), (Numbers{1, 2, 3}));
        const int refreshes = uvMicOrder.refreshes;
        EXPECT_EQ(users->MoveUser(uvMicOrder, c.user, c.move), c.moved) << c.user << " " << c.move;
        EXPECT_EQ(Rows(uvMicOrder), c.after) << c.user << " " << c.move;
        // A repaint comes only with a successful move.
        EXPECT_EQ(uvMicOrder.refreshes, refreshes + (c.moved ? 1 : 0));
    }
    EXPECT_FALSE(users->MoveUser(uvUser, 3, FirstUP)) << "the sorted lists keep their order";

    // RemoveAll clears the view's rows and reports a count of 0. The users stay present, as the
    // refilter above shows.
    users->RemoveAll(uvMicOrder);
    EXPECT_EQ(Rows(uvMicOrder), Numbers{});
    EXPECT_EQ(uvMicOrder.counts.back(), 0);
}

TEST_F(UserManageTest, AUserListPageAddsAnnouncesAndAsksForMicAddresses)
{
    // 101 is announced and has its mic address asked for. Hidden 102 gets neither a row nor a
    // line. The second 101 is ignored and the first nickname stays. Hidden 103 is not announced,
    // but its mic address is still asked for. The whole page costs one repaint.
    users->UserListPage(TUserListPage({WithMic(User(101), micstate::kPublic), Hidden(User(102)), User(101, "again"),
                                       WithMic(Hidden(User(103)), micstate::kPublic)}));
    EXPECT_EQ(host.lines, (std::vector<std::string>{"enter 101", "mic 101", "mic 103"}));
    EXPECT_EQ(users->Count(), 3);
    EXPECT_EQ(users->PresentUser(101)->Nickname(), "用户101");
    EXPECT_EQ(Rows(uvUser), Numbers{101});
    EXPECT_EQ(uvUser.refreshes, 1);

    // A page whose count runs past its bytes is not read.
    TUserListPage damaged({User(104)});
    // With a count of 2 over one record's bytes, nothing is added, not even the first record.
    damaged.setI32(20, 2);
    users->UserListPage(damaged);
    EXPECT_EQ(users->PresentUser(104), nullptr);
}

TEST_F(UserManageTest, EnteringAndLeavingAreAnnouncedToThoseWhoSeeThem)
{
    // The local user's own entry message adds nothing.
    users->UserEntered(Entered(User(kLocal)));
    EXPECT_EQ(users->PresentUser(kLocal), nullptr) << "the local user's own entry is ignored";

    users->UserEntered(Entered(User(101, "甲")));
    // The second entry of 101 is ignored, so the leave line later carries the first nickname.
    users->UserEntered(Entered(User(101, "乙")));
    users->UserEntered(Entered(Hidden(User(102))));
    EXPECT_EQ(Rows(uvUser), Numbers{101});

    // Hidden 102 is removed without a line. After FindUser(0) has built the everybody entry,
    // UserLeft(0) still refuses to remove it.
    EXPECT_TRUE(users->UserLeft(101));
    EXPECT_TRUE(users->UserLeft(102));
    EXPECT_FALSE(users->UserLeft(101));
    users->FindUser(0);
    EXPECT_FALSE(users->UserLeft(0)) << "everybody never leaves";
    EXPECT_EQ(host.lines, (std::vector<std::string>{"enter 101", "left 101 甲"}));
    EXPECT_EQ(users->PresentUser(102), nullptr) << "an unseen user leaves silently";
    EXPECT_EQ(Rows(uvUser), Numbers{});
}

TEST_F(UserManageTest, StarAndKingLinesFollowTheEnteredLine)
{
    const std::string gifts = cat.dir.appPath() + "Picture/Gift/";
    const std::string pictures = cat.dir.appPath() + "Picture/User/";
    // Each pair is a user and a gift. 101 holds gifts 1, 2 and 99. Gift 99 is not in the catalogue
    // and gives no line. Gift 2's picture file is missing, so its line has no img tag.
    weekStars = {{101, 1}, {102, 1}, {101, 2}, {101, 99}};
    monthStars = {{101, 1}};
    users->SetKingID(101);
    users->SetQueenID(101);
    // The star lines HTML-escape the nickname. The King and Queen lines pass it raw, with picture
    // paths under Picture/User.
    users->UserEntered(Entered(User(101, "A<b>")));
    EXPECT_EQ(host.lines, (std::vector<std::string>{
                              "enter 101",
                              "star 【系统】：<img src = \"" + gifts + "rose.gif\">玫瑰周星 A&lt;b&gt;(101) 进入房间",
                              "star 【系统】：钻石周星 A&lt;b&gt;(101) 进入房间",
                              "star 【系统】：<img src = \"" + gifts + "rose.gif\">玫瑰月星 A&lt;b&gt;(101) 进入房间",
                              "king 101 A<b> " + pictures + "King.gif",
                              "queen 101 A<b> " + pictures + "Queen.gif",
                          }));
}

TEST_F(UserManageTest, StarTemplatesFillOnlyThePlacesTheyMayHold)
{
    // As the expected line shows, %% becomes one %. Only the first two %s are filled: the first
    // with the gift part and the second with the nickname. The %s inside the nickname stays as it
    // is, and %d, %x, %n, %S, the third %s and the trailing % are left as text.
    cat.levels->WeekStarTemplate = "%d%%%s|%x|%n|%s|%s|%S%";
    weekStars = {{101, 2}};
    users->UserEntered(Entered(User(101, "甲%s")));
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[1], "star %d%钻石周星|%x|%n|甲%s|%s|%S%");
}

// timerMs is the interval the seal timer must fire after. The timer fires when the clock has
// advanced exactly that far, and not one millisecond sooner.
struct SealCase {
    const char* name;
    double localShiftSeconds; // local clock minus server clock
    double expiryAfterServer; // seconds
    uint64_t timerMs;         // 0: no timer
};

class UserManageSealTest : public UserManageTest, public ::testing::WithParamInterface<SealCase> {};

TEST_P(UserManageSealTest, TheSealTimerRunsOnTheLocalClock)
{
    const SealCase& c = GetParam();
    // Both shifts are seconds turned into days, the unit of the date-time values.
    localNow = kServerNow + c.localShiftSeconds / kSecondsPerDay;
    TRoomUser me = User(kLocal);
    me.SetSealNumber(7);
    me.SetSealExpiry(kServerNow + c.expiryAfterServer / kSecondsPerDay);
    TUserListPage page({me});
    page.SetServerTime(kServerNow);
    users->UserListPage(page);
    // The stored record keeps the expiry exactly as the server sent it; the local shift affects
    // only the timer.
    EXPECT_EQ(users->PresentUser(kLocal)->bytes(), me.bytes()) << "the record keeps the server's clock";
    if (c.timerMs == 0) {
        EXPECT_FALSE(users->tmr_Seal.Enabled());
        return;
    }
    ASSERT_TRUE(users->tmr_Seal.Enabled());
    // Steps are capped at 2^30 ms, so the sixty-day interval, which exceeds 32 bits of
    // milliseconds, fits the uint32 step. The loop stops one millisecond short of expiry.
    for (uint64_t left = c.timerMs - 1; left > 0;) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 30));
        clock.Advance(step);
        left -= step;
    }
    EXPECT_EQ(host.lines, std::vector<std::string>{"enter 100"});
    // The last millisecond fires the timer once. It asks the host to clear seal 7 of the local
    // user and the timer stops.
    clock.Advance(1);
    EXPECT_EQ(host.lines, (std::vector<std::string>{"enter 100", "clearseal 100 7"}));
    EXPECT_FALSE(users->tmr_Seal.Enabled());
}

INSTANTIATE_TEST_SUITE_P(UserManageClocks, UserManageSealTest,
                         ::testing::Values(SealCase{"local behind", -30, 90, 91000},
                                           SealCase{"local ahead", 30, 90, 91000}, SealCase{"same clock", 0, 90, 91000},
                                           SealCase{"the shift counts whole seconds", 30.6, 90, 90000},
                                           SealCase{"sixty days", 0, 60 * 86400.0, 60 * 86400000ull + 1000},
                                           SealCase{"expired", -30, -1, 0}, SealCase{"expiring now", 0, 0, 0},
                                           SealCase{"damaged expiry", 0, std::numeric_limits<double>::quiet_NaN(), 0},
                                           SealCase{"far beyond any clock", 0, 1e300, 0}),
                         [](const auto& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so every other character of the case name becomes '_'.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(UserManageTest, OnlyTheLocalUsersSealIsTimedAndOnlyWhileHeIsPresent)
{
    TRoomUser other = User(101);
    other.SetSealNumber(7);
    // 10 / kSecondsPerDay is ten seconds in days, the same for both users.
    other.SetSealExpiry(kServerNow + 10 / kSecondsPerDay);
    TRoomUser me = User(kLocal);
    me.SetSealNumber(8);
    me.SetSealExpiry(kServerNow + 10 / kSecondsPerDay);
    TUserListPage page({other});
    page.SetServerTime(kServerNow);
    users->UserListPage(page);
    EXPECT_FALSE(users->tmr_Seal.Enabled());

    TUserListPage mine({me});
    mine.SetServerTime(kServerNow);
    users->UserListPage(mine);
    ASSERT_TRUE(users->tmr_Seal.Enabled());
    // Removing the local user stops his timer, so no clear-seal line appears after the expiry has
    // passed.
    users->RemoveUser(kLocal);
    clock.Advance(11000);
    EXPECT_FALSE(users->tmr_Seal.Enabled());
    EXPECT_EQ(host.lines, (std::vector<std::string>{"enter 101", "enter 100"}));
}

TEST_F(UserManageTest, SelectingAUserInAList)
{
    Add({User(101, "甲"), User(kLocal)});
    // Selecting 101 asks the host to target him and marks his row in the users list only.
    // Selecting the local user produces nothing. An absent number gets a private system notice of
    // kind 2.
    users->uvUserSelectUser(101);
    users->uvUserSelectUser(kLocal);
    users->uvUserSelectUser(555);
    EXPECT_EQ(host.lines, (std::vector<std::string>{"select 101 甲", "system 2 private 你操作的用户已不在房间！"}));
    EXPECT_EQ(uvUser.selected, 101) << "the users list marks the row";
    EXPECT_EQ(uvManager.selected, 0) << "the other lists do not";
}

TEST_F(UserManageTest, PicturesOfSealsAndRoles)
{
    // The rows are 34 pixels high: the list picture, not the larger one of the seal dialog.
    EXPECT_EQ(users->uvUserSeal(7), cat.dir.appPath() + "Picture/Seal/seal7_s.gif");
    // An unknown seal number and 0 both give an empty path.
    EXPECT_EQ(users->uvUserSeal(8), "");
    EXPECT_EQ(users->uvUserSeal(0), "");

    // Kind 8 lies within 5 to 12, so its role picture is used, trimmed, as a .bmp. Kind 13 uses
    // the level picture "member".
    TRoomUser roleShown = WithRank(User(101), 1, 8);
    roleShown.SetRolePicture("boss ");
    TRoomUser levelShown = WithRank(User(102), 1, 13);
    levelShown.SetRolePicture("boss");
    // The server names the picture; a name that leaves the folder names none.
    TRoomUser climbing = WithRank(User(103), 1, 8);
    climbing.SetRolePicture("../../x");
    TRoomUser climbingLevel = WithRank(User(104), 1, 13);
    climbingLevel.SetLevelPicture("../x");
    Add({roleShown, levelShown, climbing, climbingLevel});
    EXPECT_EQ(users->GetUserRolePic(101), cat.dir.appPath() + "Picture/User/boss.bmp");
    EXPECT_EQ(users->GetUserRolePic(102), cat.dir.appPath() + "Picture/User/member.bmp");
    EXPECT_EQ(users->GetUserRolePic(103), "");
    EXPECT_EQ(users->GetUserRolePic(104), "");
    // An absent user has no picture.
    EXPECT_EQ(users->GetUserRolePic(555), "");
}

TEST_F(UserManageTest, TheServerCannotGrowTheRoomWithoutBound)
{
    // The room fills up to kMaxUsers; the next user is refused and neither the count nor the rows
    // grow.
    for (int32_t n = 1; n <= static_cast<int32_t>(TUserManage::kMaxUsers); ++n)
        ASSERT_NE(users->AddUser(User(n)), nullptr) << n;
    EXPECT_EQ(users->AddUser(User(1000000)), nullptr);
    EXPECT_EQ(users->Count(), static_cast<int>(TUserManage::kMaxUsers));
    EXPECT_EQ(users->RowCount(uvUser), static_cast<int>(TUserManage::kMaxUsers));
    // Even with a full room, the search still narrows the list to the one matching number.
    users->bsEditSearchChange("32768");
    EXPECT_EQ(Rows(uvUser), Numbers{32768});
}

} // namespace
} // namespace vlk
