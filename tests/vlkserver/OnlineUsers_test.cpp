// The server's member tables: numbering of new members and the bounded session table.
#include "AccountBook.h"
#include "OnlineUsers.h"

#include <gtest/gtest.h>

#include <set>

using namespace vlk::server;

namespace {

// Builds an account with the given number, a nickname derived from it, and a 32-character digest.
TAccount Member(int32_t number)
{
    TAccount a;
    a.Number = number;
    a.Nickname = "m" + std::to_string(number);
    a.PasswordDigest = std::string(32, 'a');
    return a;
}

TEST(AccountBookServerTest, NewNumbersFillTheGapsFrom10000Up)
{
    // 10000, 10001 and 10003 are taken. The first free numbers at or above 10000 are therefore
    // 10002, then 10004, then 10005. 9999 and 20000 lie outside that run, do not stop the scan,
    // and are kept as given.
    TAccountBook book({Member(10000), Member(10001), Member(10003), Member(9999), Member(20000)});
    EXPECT_EQ(book.Register("a", std::string(32, 'b')), 10002);
    EXPECT_EQ(book.Register("b", std::string(32, 'b')), 10004);
    EXPECT_EQ(book.Register("c", std::string(32, 'b')), 10005);
    const auto added = book.Find(10004);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Nickname, "b");
    // Registered accounts get member level.
    EXPECT_EQ(added->Level, vlk::kMemberLevel);
    EXPECT_EQ(book.Find(9999)->Nickname, "m9999");
    EXPECT_FALSE(book.Find(10006));
}

TEST(AccountBookServerTest, RegistrationStopsAtItsBound)
{
    TAccountBook book({});
    // From an empty book exactly kMaxRegistrations registrations succeed, and the next one fails.
    for (size_t i = 0; i < TAccountBook::kMaxRegistrations; ++i)
        ASSERT_TRUE(book.Register("n", std::string(32, 'c')));
    EXPECT_FALSE(book.Register("n", std::string(32, 'c')));
    // The numbers are handed out consecutively, so the last accepted one is kFirstRegisteredNumber
    // + kMaxRegistrations - 1.
    EXPECT_TRUE(
        book.Find(static_cast<int32_t>(TAccountBook::kFirstRegisteredNumber + TAccountBook::kMaxRegistrations - 1)));
}

// A session record with the given UserID (0 for a guest) and its LastSeen tick.
TOnlineUser Online(int32_t userId, uint32_t lastSeen = 0)
{
    TOnlineUser u;
    u.UserID = userId;
    u.LastSeen = lastSeen;
    return u;
}

TEST(OnlineUsersServerTest, AFullTableDropsTheOldestGuestAndAMemberOnlyForAMember)
{
    struct Case {
        const char* name;
        std::vector<int32_t> online; // in log-in order; 0 is a guest
        int32_t newcomer;
        // Which pre-existing session the newcomer pushes out.
        int dropped; // index into online; -1: nothing
        bool added;
    } const cases[] = {
        {"member pushes out the guest, not the older member", {10001, 0, 10002}, 10003, 1, true},
        {"guest pushes out the oldest guest", {10001, 0, 10002, 0}, 0, 1, true},
        {"member pushes out the oldest member", {10001, 10002, 10003}, 10004, 0, true},
        {"guest is refused by a table of members", {10001, 10002, 10003}, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Capacity equals the number of initial sessions, so the newcomer always meets a full
        // table.
        TOnlineUsers table(c.online.size());
        std::vector<TOnlineUser> users;
        for (int32_t number : c.online)
            users.push_back(Online(number));
        std::set<uint32_t> keys;
        for (auto& user : users) {
            // Add writes the new HallKey into the record passed in. The keys are gathered
            // afterwards and must be distinct and never 0.
            const auto added = table.Add(user);
            EXPECT_TRUE(added.Added && !added.Dropped);
            keys.insert(user.HallKey);
        }
        EXPECT_EQ(keys.size(), users.size());
        EXPECT_FALSE(keys.contains(0));

        TOnlineUser newcomer = Online(c.newcomer);
        const auto added = table.Add(newcomer);
        EXPECT_EQ(added.Added, c.added);
        // The size is unchanged either way: one session leaves and one enters, or the newcomer is
        // refused.
        EXPECT_EQ(table.Size(), users.size());
        EXPECT_EQ(table.Find(newcomer.HallKey, c.newcomer) != nullptr, c.added);
        ASSERT_EQ(added.Dropped.has_value(), c.dropped >= 0);
        for (size_t i = 0; i < users.size(); ++i) {
            const bool gone = static_cast<int>(i) == c.dropped;
            EXPECT_EQ(table.Find(users[i].HallKey, users[i].UserID) == nullptr, gone) << i;
            // Guests share UserID 0, so only members are also checked through FindMember.
            if (users[i].UserID != 0) {
                EXPECT_EQ(table.FindMember(users[i].UserID) == nullptr, gone) << i;
            }
        }
        if (added.Dropped) {
            EXPECT_EQ(added.Dropped->HallKey, users[c.dropped].HallKey);
        }
    }
}

TEST(OnlineUsersServerTest, GuestsGetRoomNumbersOfTheirOwnThatAreNotHandedOutAgainAtOnce)
{
    // Room for three sessions, so the third guest below meets a full table.
    TOnlineUsers table(3);
    TOnlineUser first = Online(0), member = Online(10001), second = Online(0), third = Online(0);
    member.GuestNumber = 77; // what a copied record may carry is not kept
    table.Add(first);
    table.Add(member);
    table.Add(second);
    EXPECT_EQ(first.GuestNumber, TOnlineUsers::kFirstGuestNumber);
    EXPECT_EQ(second.GuestNumber, TOnlineUsers::kFirstGuestNumber + 1);
    // A member's GuestNumber is reset to 0 by Add, and its room number is its account number.
    EXPECT_EQ(member.GuestNumber, 0);
    EXPECT_EQ(member.RoomUserNumber(), 10001);
    EXPECT_EQ(first.RoomUserNumber(), TOnlineUsers::kFirstGuestNumber);
    // Guest numbers start above every account number, so a guest's room number cannot equal a
    // member's.
    EXPECT_GT(TOnlineUsers::kFirstGuestNumber, TAccount::kMaxNumber);
    // The first guest's session goes to make room; its number stays unused for a while.
    ASSERT_TRUE(table.Add(third).Dropped);
    // The dropped first guest's number is not reused; the third guest gets the next one,
    // kFirstGuestNumber + 2.
    EXPECT_EQ(third.GuestNumber, TOnlineUsers::kFirstGuestNumber + 2);
    EXPECT_EQ(table.Find(second.HallKey, 0)->GuestNumber, second.GuestNumber);
}

TEST(OnlineUsersServerTest, SessionsIdleForMoreThanTheLimitGoGuestsAlike)
{
    TOnlineUsers table;
    TOnlineUser guest = Online(0, 0), early = Online(10001, 1000), late = Online(10002, 150000);
    TOnlineUser lateGuest = Online(0, 150000);
    for (TOnlineUser* user : {&guest, &early, &late, &lateGuest})
        table.Add(*user);

    // The limit is 200000 ms. At tick 200000 the guest has been idle exactly the limit and stays;
    // one tick later it goes.
    EXPECT_TRUE(table.RemoveIdle(200000, 200000).empty());
    auto idle = table.RemoveIdle(200001, 200000);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].HallKey, guest.HallKey);
    EXPECT_EQ(table.Find(guest.HallKey, 0), nullptr);
    // The member last seen at 1000 is idle 200001 ms at tick 201001, so it goes alone.
    idle = table.RemoveIdle(201001, 200000);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].UserID, 10001);
    EXPECT_EQ(table.FindMember(10001), nullptr);
    EXPECT_NE(table.FindMember(10002), nullptr);
    // At 350001 both sessions last seen at 150000 are past the limit, member and guest alike.
    EXPECT_EQ(table.RemoveIdle(350001, 200000).size(), 2u);
    EXPECT_EQ(table.Size(), 0u);
}

TEST(OnlineUsersServerTest, IdleTimeIsMeasuredAcrossTheTickWrap)
{
    TOnlineUsers table;
    TOnlineUser member = Online(10001, 0xFFFFF000u); // 4096 ms before the tick wraps to 0
    table.Add(member);
    // Idle time is taken with unsigned wrap. At tick 100000 it is 4096 + 100000 = 104096, under
    // the limit.
    EXPECT_TRUE(table.RemoveIdle(100000, 200000).empty());
    // At tick 196000 the idle time is 4096 + 196000 = 200096, over the limit, so the session is
    // removed.
    EXPECT_EQ(table.RemoveIdle(196000, 200000).size(), 1u);
}

// The media server knows a session by its MediaValue alone, so two sessions must never share one,
// and an ended session's value must name nobody.
TEST(OnlineUsersServerTest, EachSessionHasANineDigitMediaValueOfItsOwn)
{
    // 64 sessions are added. Each must get a value inside the allowed range, distinct from the
    // others, that FindByMediaValue maps back to its own HallKey.
    TOnlineUsers online(64);
    std::set<int32_t> values;
    std::vector<TOnlineUser> users(64);
    for (auto& user : users) {
        ASSERT_TRUE(online.Add(user).Added);
        EXPECT_GE(user.MediaValue, TOnlineUsers::kMinMediaValue);
        EXPECT_LE(user.MediaValue, TOnlineUsers::kMaxMediaValue);
        values.insert(user.MediaValue);
        ASSERT_NE(online.FindByMediaValue(user.MediaValue), nullptr);
        EXPECT_EQ(online.FindByMediaValue(user.MediaValue)->HallKey, user.HallKey);
    }
    EXPECT_EQ(values.size(), users.size());
    // After removal the ended session's value finds nothing, while a neighbour's value still
    // resolves.
    online.Remove(users[3].HallKey);
    EXPECT_EQ(online.FindByMediaValue(users[3].MediaValue), nullptr);
    EXPECT_NE(online.FindByMediaValue(users[4].MediaValue), nullptr);
}

} // namespace
