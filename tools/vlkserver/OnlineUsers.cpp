/*
 * Keeps the hall's sessions in byKey_ by hall key. Side maps lead from member number, guest number
 * and MediaValue to the hall key, and two order maps lead from log-in order to hall key, one for
 * members and one for guests, giving the oldest session of each kind. Add evicts a session when
 * the table is full, draws a nonzero hall key and a MediaValue that no other session holds, and
 * fills every map. Remove clears each map, and unlinks the member and guest entries only when they
 * still point at the removed key.
 */
#include "OnlineUsers.h"

#include "base/Clock.h"

#include <limits>

namespace vlk::server {

// A capacity of 0 is raised to 1, so a full table holds at least one session to push out.
TOnlineUsers::TOnlineUsers(size_t capacity) : random_(std::random_device{}()), capacity_(capacity > 0 ? capacity : 1) {}

TOnlineUsers::TAdded TOnlineUsers::Add(TOnlineUser& user)
{
    TAdded result;
    if (byKey_.size() >= capacity_) {
        // Guests log in for nothing, so a guest never pushes a member out.
        const bool dropGuest = !guestsByAge_.empty();
        // When the table is full of members only, a guest's log-in is refused: Added stays false
        // and nothing is dropped.
        if (!dropGuest && user.UserID == 0)
            return result;
        const auto& oldest = dropGuest ? guestsByAge_ : membersByAge_;
        // The first entry has the lowest order number, which is the session logged in longest ago;
        // it is copied before Remove erases it.
        result.Dropped = byKey_.at(oldest.begin()->second).User;
        Remove(result.Dropped->HallKey);
    }
    // Zero is what a client sends before it has logged in, so it never names a session.
    do
        user.HallKey = static_cast<uint32_t>(random_());
    while (user.HallKey == 0 || byKey_.contains(user.HallKey));
    // Renew draws the first session value and session word.
    Renew(user);
    user.GuestNumber = 0;
    if (user.UserID == 0) {
        // The table never holds more sessions than there are guest numbers, so a free one exists.
        while (guests_.contains(nextGuest_))
            nextGuest_ = nextGuest_ == std::numeric_limits<int32_t>::max() ? kFirstGuestNumber : nextGuest_ + 1;
        // nextGuest_ skips numbers still in use and wraps from INT32_MAX back to
        // kFirstGuestNumber; it stays on the number just given, and the next guest's loop steps
        // past it.
        user.GuestNumber = nextGuest_;
        guests_[user.GuestNumber] = user.HallKey;
    }
    // Values are drawn until one that no other session holds comes up, so MediaValue identifies a
    // single session.
    std::uniform_int_distribution<int32_t> mediaValues(kMinMediaValue, kMaxMediaValue);
    do
        user.MediaValue = mediaValues(random_);
    while (mediaValues_.contains(user.MediaValue));
    mediaValues_[user.MediaValue] = user.HallKey;
    // Order numbers only grow, so each order map keeps its sessions in log-in order.
    const uint64_t order = nextOrder_++;
    byKey_[user.HallKey] = {user, order};
    (user.UserID != 0 ? membersByAge_ : guestsByAge_)[order] = user.HallKey;
    if (user.UserID != 0)
        members_[user.UserID] = user.HallKey;
    result.Added = true;
    return result;
}

TOnlineUser* TOnlineUsers::Find(uint32_t hallKey, int32_t userId)
{
    auto it = byKey_.find(hallKey);
    // A hall key alone does not find a session: the user ID passed in must match the session's,
    // which is 0 for a guest.
    return it != byKey_.end() && it->second.User.UserID == userId ? &it->second.User : nullptr;
}

const TOnlineUser* TOnlineUsers::Find(uint32_t hallKey, int32_t userId) const
{
    return const_cast<TOnlineUsers*>(this)->Find(hallKey, userId);
}

const TOnlineUser* TOnlineUsers::FindMember(int32_t userId) const
{
    auto it = members_.find(userId);
    return it == members_.end() ? nullptr : &byKey_.at(it->second).User;
}

const TOnlineUser* TOnlineUsers::FindByMediaValue(int32_t mediaValue) const
{
    auto it = mediaValues_.find(mediaValue);
    return it == mediaValues_.end() ? nullptr : &byKey_.at(it->second).User;
}

bool TOnlineUsers::Remove(uint32_t hallKey)
{
    auto it = byKey_.find(hallKey);
    if (it == byKey_.end())
        return false;
    (it->second.User.UserID != 0 ? membersByAge_ : guestsByAge_).erase(it->second.Order);
    auto member = members_.find(it->second.User.UserID);
    // These checks keep the removal of one session from unlinking another session that holds the
    // same number.
    if (member != members_.end() && member->second == hallKey)
        members_.erase(member);
    auto guest = guests_.find(it->second.User.GuestNumber);
    if (guest != guests_.end() && guest->second == hallKey)
        guests_.erase(guest);
    mediaValues_.erase(it->second.User.MediaValue);
    byKey_.erase(it);
    return true;
}

void TOnlineUsers::Renew(TOnlineUser& user)
{
    user.SessionValue = static_cast<uint32_t>(random_());
    user.SessionWord = static_cast<uint16_t>(random_());
}

std::vector<TOnlineUser> TOnlineUsers::RemoveIdle(uint32_t now, uint32_t maxIdle)
{
    std::vector<TOnlineUser> idle;
    // Idle sessions are collected first and removed afterwards, because Remove erases from byKey_
    // and must not do so while the loop walks it.
    for (const auto& [key, entry] : byKey_)
        if (TickDiff(now, entry.User.LastSeen) > maxIdle)
            idle.push_back(entry.User);
    for (const TOnlineUser& user : idle)
        Remove(user.HallKey);
    return idle;
}

} // namespace vlk::server
