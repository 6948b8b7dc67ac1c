/*
 * Tracks who holds which mic in one room: the public panels, the queue for them, and the private
 * mics with their viewers. seats_ maps each user to a seat (state, panel, start tick, allowed ms,
 * viewers, askers). panels_ holds the user on each public panel (0 when free), closed_ marks shut
 * panels and queue_ keeps the waiting order. Every change goes through Seat and Unseat, which keep
 * panels_, queue_ and the media side's mic flag in step with seats_. Leave announces a departure
 * and hands a freed public panel to the queue's head through Promote. A timer, on while a public
 * seat has a time limit, ends seats whose time is up.
 */
#include "RoomMics.h"

#include "HostedRoom.h"

#include "base/DebugLog.h"
#include "room/MicMessagesIn.h"

#include <algorithm>

namespace vlk::server {

namespace {

// A state is private when it lies in the inclusive range kPrivateAnyone to kPrivatePaid.
bool Private(uint8_t state)
{
    return state >= micstate::kPrivateAnyone && state <= micstate::kPrivatePaid;
}

// Owner above admins above everybody else; then the lower level number.
int Standing(const TRoomMember& m)
{
    // 2 for the owner, 1 for an admin, 0 for anyone else.
    return m.Role == roomrole::kOwner ? 2 : m.Role == roomrole::kAdmin ? 1 : 0;
}

// Equal standing and equal level give false, so nobody outranks an equal or themselves. An admin
// of level 3 outranks an admin of level 5, and no admin outranks the owner.
bool Outranks(const TRoomMember& actor, const TRoomMember& user)
{
    return Standing(actor) > Standing(user) || (Standing(actor) == Standing(user) && actor.Level < user.Level);
}

// Holding users up and down, adding mic time and moving the queue are the room roles' rights.
bool MayManageMics(const TRoomMember& m)
{
    // Any role but kNone counts; TRoomMember::Of only hands out the owner and admin roles.
    return m.Role != roomrole::kNone;
}

// 30034 results.
constexpr uint8_t kAddTimeAbsent = 1, kAddTimeNoRight = 2, kAddTimeNotPublic = 3;
// 30032 results.
constexpr int32_t kHoldNoRight = 1, kHoldNoMic = 3, kHoldAbsent = 4, kHoldOnPublic = 5, kHoldGuest = -2;
// 30012 results.
constexpr int32_t kTakeDownDone = 0, kTakeDownRefused = 1;
// 20090 reasons.
constexpr int32_t kOwnerAbsent = 1, kNotAFriend = 2;

} // namespace

// One panel slot per public mic, each free (0) and open. The timer gets its interval here but
// stays off until Seat gives some seat a time limit.
TRoomMics::TRoomMics(const TRoomConfig& config, THostedRoom& room, const TMicMedia& media)
    : config_(config), room_(room), media_(media), panels_(static_cast<size_t>(config.PublicMics), 0),
      closed_(static_cast<size_t>(config.PublicMics), false)
{
    timer_.SetInterval(kTimeCheck);
    timer_.OnTimer = [this](TTimer&) { CheckTime(); };
}

uint8_t TRoomMics::State(int32_t user) const
{
    // Users without a seat are kNone.
    auto it = seats_.find(user);
    return it == seats_.end() ? micstate::kNone : it->second.State;
}

int32_t TRoomMics::Used(const TSeat& seat) const
{
    // Milliseconds since the seat was taken; a queued seat always reports 0.
    return seat.State == micstate::kQueue ? 0 : static_cast<int32_t>(TickDiff(GetTickCount(), seat.Since));
}

void TRoomMics::Fill(int32_t user, TRoomUser& record) const
{
    auto it = seats_.find(user);
    // Records of users without a seat are left as they are.
    if (it == seats_.end())
        return;
    record.SetMicState(it->second.State);
    record.SetMicTimeUsed(Used(it->second));
    record.SetMicTimeAllowed(it->second.Allowed);
}

TMicEntry TRoomMics::EntryOf(int32_t user, const TSeat& seat) const
{
    TMicEntry entry;
    entry.SetUserNumber(user);
    entry.SetPanelIndex(seat.Panel);
    entry.SetMicState(seat.State);
    // Only seats that hold a mic carry the media address; queued and empty seats do not.
    if (seat.State != micstate::kNone && seat.State != micstate::kQueue) {
        entry.SetMediaAddress(media_.Address);
        entry.SetMediaPort(media_.Port);
    }
    entry.SetMicTimeUsed(Used(seat));
    entry.SetMicTimeAllowed(seat.Allowed);
    return entry;
}

TMicEntry TRoomMics::Entry(int32_t user) const
{
    auto it = seats_.find(user);
    // A user without a seat gets the entry of a default seat, whose state is kNone.
    return it == seats_.end() ? EntryOf(user, TSeat{}) : EntryOf(user, it->second);
}

void TRoomMics::SendPositions(std::optional<int32_t> to) const
{
    std::vector<TMicEntry> entries;
    // Queued users are left out; the queue travels in its own TMicQueue.
    for (const auto& [user, seat] : seats_)
        if (seat.State != micstate::kQueue)
            entries.push_back(EntryOf(user, seat));
    const TMicPositions positions(entries);
    if (to)
        room_.SendTo(*to, positions);
    else
        room_.SendToAll(positions);
}

void TRoomMics::Introduce(int32_t newcomer) const
{
    // The newcomer gets positions only when someone holds a mic, then the queue when it is not
    // empty, then one mode message for each closed panel.
    if (std::any_of(seats_.begin(), seats_.end(), [](const auto& s) { return s.second.State != micstate::kQueue; }))
        SendPositions(newcomer);
    if (!queue_.empty())
        room_.SendTo(newcomer, TMicQueue(std::vector<uint32_t>(queue_.begin(), queue_.end())));
    for (size_t panel = 0; panel < closed_.size(); ++panel)
        if (closed_[panel]) {
            TPanelMode mode;
            mode.SetModeFlag(false);
            mode.SetPanelIndex(static_cast<int16_t>(panel));
            room_.SendTo(newcomer, mode);
        }
}

std::optional<int16_t> TRoomMics::FreePanel() const
{
    // The lowest-numbered panel that is both free and open: with panels_ {7,0,0} and closed_
    // {false,true,false} this returns 2.
    for (size_t panel = 0; panel < panels_.size(); ++panel)
        if (panels_[panel] == 0 && !closed_[panel])
            return static_cast<int16_t>(panel);
    return std::nullopt;
}

void TRoomMics::SendQueue() const
{
    room_.SendToAll(TMicQueue(std::vector<uint32_t>(queue_.begin(), queue_.end())));
}

void TRoomMics::SendAddress(int32_t user, uint8_t state) const
{
    TLocalSendAddress address;
    // The client's pending 30001 is known by its own number.
    address.SetRequestTag(static_cast<uint32_t>(user));
    address.SetMicState(state);
    address.SetMediaAddress(media_.Address);
    address.SetMediaPort(media_.Port);
    room_.SendTo(user, address);
}

void TRoomMics::Seat(int32_t user, int32_t actor, uint8_t state, int16_t panel, uint8_t previous)
{
    // operator[] reuses an existing seat. A private-to-private move arrives here without Unseat,
    // so State, Panel, Since and Allowed are replaced while Viewers and Asking stay.
    TSeat& seat = seats_[user];
    seat.State = state;
    seat.Panel = panel;
    seat.Since = GetTickCount();
    // Only a public seat gets a limit, FreeMicSeconds * 1000 ms: 300 s gives 300000. A limit of 0
    // means no limit, and the timer is not enabled for it.
    seat.Allowed = state == micstate::kPublic ? config_.FreeMicSeconds * 1000 : 0;
    // A public seat needs a valid panel index; every caller passes one from FreePanel or one it
    // has checked.
    if (state == micstate::kPublic)
        panels_[static_cast<size_t>(panel)] = user;
    // A queued seat joins the back of the queue; any other state tells the media side the user may
    // send.
    if (state == micstate::kQueue)
        queue_.push_back(user);
    else if (media_.SetMic)
        media_.SetMic(config_.Number, user, true);

    TUserGotMic got;
    got.SetUserNumber(static_cast<uint32_t>(user));
    got.SetActingUser(static_cast<uint32_t>(actor));
    got.SetPreviousMicState(previous);
    got.SetMicState(state);
    got.SetPanelIndex(panel);
    if (state != micstate::kQueue) {
        got.SetMediaAddress(media_.Address);
        got.SetMediaPort(media_.Port);
    }
    got.SetMicTimeAllowed(seat.Allowed);
    room_.SendToAll(got);
    if (state == micstate::kQueue)
        SendQueue();
    // CheckTime turns the timer off again once no public seat has a limit.
    if (seat.Allowed > 0)
        timer_.SetEnabled(true);
    DebugLog().info("room {}: {} gets mic state {} (panel {}, by {}, before {})", config_.Number, user, state, panel,
                    actor, previous);
}

TRoomMics::TSeat TRoomMics::Unseat(int32_t user)
{
    // Returns the removed seat, or a default seat (kNone) when the user had none. It sends no
    // notice; callers announce the change themselves.
    auto it = seats_.find(user);
    if (it == seats_.end())
        return {};
    const TSeat seat = it->second;
    seats_.erase(it);
    if (seat.State == micstate::kQueue)
        std::erase(queue_, user);
    else if (media_.SetMic)
        media_.SetMic(config_.Number, user, false);
    if (seat.State == micstate::kPublic)
        panels_[static_cast<size_t>(seat.Panel)] = 0;
    return seat;
}

void TRoomMics::Leave(int32_t user, int32_t actor, int16_t reason)
{
    // Does nothing for a user without a seat.
    const TSeat seat = Unseat(user);
    if (seat.State == micstate::kNone)
        return;
    TUserLeftMic left;
    left.SetActingUser(actor);
    left.SetUserNumber(static_cast<uint32_t>(user));
    left.SetPanelIndex(seat.Panel);
    left.SetReason(reason);
    room_.SendToAll(left);
    DebugLog().info("room {}: {} leaves mic state {} (by {}, reason {})", config_.Number, user, seat.State, actor,
                    reason);
    // A waiter leaving changes the queue everyone sees, and a freed public panel goes straight to
    // the queue's head.
    if (seat.State == micstate::kQueue)
        SendQueue();
    if (seat.State == micstate::kPublic)
        Promote();
}

void TRoomMics::Depart(int32_t user, int32_t actor, int16_t reason)
{
    // Used when the user leaves altogether: besides losing their own seat, they are dropped from
    // every private mic's askers and viewers, and each owner they watched is told.
    Leave(user, actor, reason);
    for (auto& [owner, seat] : seats_) {
        seat.Asking.erase(user);
        if (seat.Viewers.erase(user)) {
            TPrivateMicViewerLeft left;
            left.SetViewer(static_cast<uint32_t>(user));
            room_.SendTo(owner, left);
        }
    }
}

void TRoomMics::Promote()
{
    const auto panel = FreePanel();
    // Needs both a free open panel and somebody waiting.
    if (!panel || queue_.empty())
        return;
    // Moved up without a 9014: the 8033 from the queue tells the clients.
    const int32_t head = queue_.front();
    // Unseat takes the head out of queue_ before Seat puts them on the panel, so Seat does not
    // queue them again.
    Unseat(head);
    Seat(head, head, micstate::kPublic, *panel, micstate::kQueue);
    SendQueue();
    SendAddress(head, micstate::kPublic);
}

void TRoomMics::Request(const TRoomMember& user, uint8_t kind)
{
    const int32_t number = user.Number;
    const uint8_t current = State(number);
    auto refuse = [&](int32_t result) {
        TMicRequestResult refused;
        refused.SetRequestTag(static_cast<uint32_t>(number));
        refused.SetResult(result);
        room_.SendTo(number, refused);
        DebugLog().info("room {}: mic kind {} for {} refused ({})", config_.Number, kind, number, result);
    };
    // Paid private mics wait for the gift system, which takes the viewers' gifts.
    if (kind > micstate::kQueue || (user.MicKinds() & (1u << kind)) == 0 || kind == micstate::kPrivatePaid)
        return refuse(kNoRight);
    // Asking again for the state already held is refused, with a code that tells queue, private
    // and public apart.
    if (kind == current)
        return refuse(current == micstate::kQueue ? kAlreadyQueued : Private(current) ? kSamePrivate : kSameState);

    if (Private(kind)) {
        // From one private mic to another the seat and its viewers stay.
        if (current != micstate::kNone && !Private(current))
            Leave(number, number, current == micstate::kPublic ? kPublicForPrivate : kQueueForPrivate);
        // Private mics take no panel, so the seat's panel is -1.
        Seat(number, number, kind, -1, current);
        return SendAddress(number, kind);
    }

    const auto panel = FreePanel();
    // Asking for the queue with a free mic and nobody waiting is asking for the mic.
    const bool wantsPublic = kind == micstate::kPublic || (panel && queue_.empty() && current == micstate::kNone);
    // When public is wanted but every panel is taken or closed, the request falls through and the
    // user is queued instead, if the queue allows it.
    if (wantsPublic && panel) {
        if (current != micstate::kNone)
            Leave(number, number, current == micstate::kQueue ? kQueueForPublic : kPrivateForPublic);
        Seat(number, number, micstate::kPublic, *panel, current);
        return SendAddress(number, micstate::kPublic);
    }
    // Refusals in this order: already waiting, queue not allowed, queue at kMaxQueue.
    if (current == micstate::kQueue)
        return refuse(kAlreadyQueued);
    if (!QueueAllowed())
        return refuse(kMicsFull);
    if (queue_.size() >= kMaxQueue)
        return refuse(kQueueFull);
    if (current != micstate::kNone)
        Leave(number, number, current == micstate::kPublic ? kPublicForQueue : kPrivateForQueue);
    Seat(number, number, micstate::kQueue, -1, current);
    SendAddress(number, micstate::kQueue);
    // The public mic the user left is the queue's again, when nobody waited before.
    Promote();
}

// Puts a user on a public mic without the rights checks or queue order of Request. True when
// already public; false when the panel (given, or else the first free) is out of range, taken or
// closed.
bool TRoomMics::GrantPublic(int32_t user, std::optional<int16_t> panel)
{
    const uint8_t current = State(user);
    if (current == micstate::kPublic)
        return true;
    if (!panel)
        panel = FreePanel();
    if (!panel || *panel < 0 || static_cast<size_t>(*panel) >= panels_.size() ||
        panels_[static_cast<size_t>(*panel)] != 0 || closed_[static_cast<size_t>(*panel)])
        return false;
    if (current != micstate::kNone)
        Leave(user, user, current == micstate::kQueue ? kQueueForPublic : kPrivateForPublic);
    Seat(user, user, micstate::kPublic, *panel, current);
    SendAddress(user, micstate::kPublic);
    return true;
}

void TRoomMics::TakeDown(const TRoomMember& actor, int32_t user)
{
    TTakeDownResult result;
    const TPresence* target = room_.Find(user);
    const uint8_t state = State(user);
    // Refused unless the actor has a role, the target is in the room and on any mic (queue
    // included), and the actor outranks them.
    if (!MayManageMics(actor) || !target || state == micstate::kNone || !Outranks(actor, target->Member)) {
        result.SetResult(kTakeDownRefused);
        room_.SendTo(actor.Number, result);
        DebugLog().info("room {}: {} may not take {} down", config_.Number, actor.Number, user);
        return;
    }
    if (Private(state)) {
        // A private mic is removed without the Leave notice, so nothing is promoted, and its
        // viewers and askers go with the erased seat.
        Unseat(user);
        TTakenOffPrivateMic off;
        off.SetActingUser(static_cast<uint32_t>(actor.Number));
        off.SetUserNumber(static_cast<uint32_t>(user));
        room_.SendToAll(off);
        DebugLog().info("room {}: {} takes {} off a private mic", config_.Number, actor.Number, user);
    } else {
        // Public and queued seats go through Leave, which may promote the queue's head.
        Leave(user, actor.Number, kTakenDown);
    }
    result.SetResult(kTakeDownDone);
    room_.SendTo(actor.Number, result);
}

void TRoomMics::HoldUp(const TRoomMember& actor, int32_t user)
{
    const TPresence* target = room_.Find(user);
    const uint8_t state = State(user);
    auto refuse = [&](int32_t code) {
        THoldUpResult result;
        result.SetResult(code);
        room_.SendTo(actor.Number, result);
        DebugLog().info("room {}: {} may not hold {} up ({})", config_.Number, actor.Number, user, code);
    };
    // The order of the checks decides the code: a guest is refused as kHoldGuest before rank is
    // weighed.
    if (!MayManageMics(actor))
        return refuse(kHoldNoRight);
    if (!target)
        return refuse(kHoldAbsent);
    if (target->Member.Guest())
        return refuse(kHoldGuest);
    if (!Outranks(actor, target->Member))
        return refuse(kHoldNoRight);
    if (state == micstate::kPublic)
        return refuse(kHoldOnPublic);
    const auto panel = FreePanel();
    if (!panel)
        return refuse(kHoldNoMic);
    if (state != micstate::kNone)
        Leave(user, actor.Number, state == micstate::kQueue ? kQueueForHeldUp : kPrivateForHeldUp);
    Seat(user, actor.Number, micstate::kPublic, *panel, state);
    SendAddress(user, micstate::kPublic);
}

void TRoomMics::AddTime(const TRoomMember& actor, int32_t user)
{
    TAddMicTimeResult result;
    const TPresence* holder = room_.Find(user);
    // Checked in order: holder absent, actor without a role, holder not on a public mic.
    if (!holder)
        result.SetResult(kAddTimeAbsent);
    else if (!MayManageMics(actor))
        result.SetResult(kAddTimeNoRight);
    else if (State(user) != micstate::kPublic)
        result.SetResult(kAddTimeNotPublic);
    if (result.Result() != 0) {
        room_.SendTo(actor.Number, result);
        return;
    }
    // The seat exists, since State found it public.
    TSeat& seat = seats_[user];
    // An unlimited seat (Allowed 0) stays unlimited, yet the notice and positions still go out.
    if (seat.Allowed > 0)
        seat.Allowed += kAddedTime;
    TMicTimeAdded added;
    added.SetHolder(static_cast<uint32_t>(user));
    added.SetHolderNickname(holder->Member.Nickname);
    added.SetActingUser(static_cast<uint32_t>(actor.Number));
    added.SetActingNickname(actor.Nickname);
    room_.SendToAll(added);
    // The clients count the remaining time down from the allowed time they know.
    SendPositions(std::nullopt);
    DebugLog().info("room {}: {} adds mic time for {}, {} ms allowed", config_.Number, actor.Number, user,
                    seat.Allowed);
}

void TRoomMics::MoveInQueue(const TRoomMember& actor, int32_t user, uint8_t move)
{
    if (!MayManageMics(actor)) {
        TMicQueueResult refused;
        refused.SetResult(1);
        room_.SendTo(actor.Number, refused);
        return;
    }
    auto it = std::find(queue_.begin(), queue_.end(), user);
    // A user not in the queue, or a move above 3, is ignored without an answer.
    if (it == queue_.end() || move > 3)
        return;
    const size_t from = static_cast<size_t>(it - queue_.begin());
    const size_t last = queue_.size() - 1;
    // 0 moves to the front, 1 up one, 2 down one, 3 to the back. In a queue of 4 with the user at
    // index 2, move 2 gives min(3, 3) = 3 and move 1 gives 1. After the erase the queue is one
    // shorter, and to never exceeds its length, so inserting at the end stays valid.
    const size_t to = move == 0   ? 0
                      : move == 1 ? (from == 0 ? 0 : from - 1)
                      : move == 2 ? std::min(from + 1, last)
                                  : last;
    queue_.erase(it);
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(to), user);
    TMicQueueMoved moved;
    moved.SetActingUser(static_cast<uint32_t>(actor.Number));
    moved.SetMovedUser(static_cast<uint32_t>(user));
    moved.SetNewPosition(static_cast<uint8_t>(to));
    room_.SendToAll(moved);
}

void TRoomMics::Connect(const TRoomMember& viewer, int32_t owner)
{
    auto refuse = [&](int32_t reason) {
        TOneToOneRefused refused;
        refused.SetRequestTag(static_cast<uint32_t>(owner));
        refused.SetReason(reason);
        room_.SendTo(viewer.Number, refused);
        DebugLog().info("room {}: {} may not watch {} ({})", config_.Number, viewer.Number, owner, reason);
    };
    const TPresence* ownerPresence = room_.Find(owner);
    auto it = seats_.find(owner);
    // The owner must be in the room, on a private mic, and not the viewer.
    if (!ownerPresence || it == seats_.end() || !Private(it->second.State) || owner == viewer.Number)
        return refuse(kOwnerAbsent);
    TSeat& seat = it->second;
    const auto& friends = ownerPresence->Member.Friends;
    if (seat.State == micstate::kPrivateFriends &&
        std::find(friends.begin(), friends.end(), viewer.Number) == friends.end())
        return refuse(kNotAFriend);
    // Viewers and askers together are capped at kMaxViewers; someone already watching passes the
    // cap.
    if (seat.Viewers.size() + seat.Asking.size() >= kMaxViewers && !seat.Viewers.contains(viewer.Number))
        return refuse(kOwnerAbsent);
    TOneToOneRequested asked;
    asked.SetRequestingUser(static_cast<uint32_t>(viewer.Number));
    // A confirm mic only records the ask; Answer grants it later.
    if (seat.State == micstate::kPrivateConfirm) {
        seat.Asking.insert(viewer.Number);
        asked.SetNeedsConfirmation(true);
        room_.SendTo(owner, asked);
        return;
    }
    seat.Viewers.insert(viewer.Number);
    room_.SendTo(owner, asked);
    TOneToOneGranted granted;
    granted.SetRequester(static_cast<uint32_t>(viewer.Number));
    granted.SetMicOwner(static_cast<uint32_t>(owner));
    granted.SetMicState(seat.State);
    granted.SetMediaAddress(media_.Address);
    granted.SetMediaPort(media_.Port);
    room_.SendTo(viewer.Number, granted);
}

void TRoomMics::Answer(int32_t owner, int32_t requester, bool accept)
{
    auto it = seats_.find(owner);
    // Only a pending ask is answered. The ask is erased before the requester's presence is
    // checked, so an ask from someone who has left is dropped without a reply.
    if (it == seats_.end() || !it->second.Asking.erase(requester) || !room_.Find(requester))
        return;
    TOneToOneAnswered answered;
    answered.SetRequester(static_cast<uint32_t>(requester));
    answered.SetAnsweringUser(static_cast<uint32_t>(owner));
    answered.SetAccepted(accept);
    room_.SendTo(requester, answered);
    if (!accept)
        return;
    it->second.Viewers.insert(requester);
    TOneToOneGranted granted;
    granted.SetRequester(static_cast<uint32_t>(requester));
    granted.SetMicOwner(static_cast<uint32_t>(owner));
    granted.SetMicState(it->second.State);
    granted.SetMediaAddress(media_.Address);
    granted.SetMediaPort(media_.Port);
    room_.SendTo(requester, granted);
}

void TRoomMics::StopWatching(int32_t viewer, int32_t owner)
{
    auto it = seats_.find(owner);
    // Nothing is sent when the viewer was not watching.
    if (it == seats_.end() || !it->second.Viewers.erase(viewer))
        return;
    TPrivateMicViewerLeft left;
    left.SetViewer(static_cast<uint32_t>(viewer));
    room_.SendTo(owner, left);
}

void TRoomMics::BanViewer(int32_t owner, int32_t viewer)
{
    auto it = seats_.find(owner);
    const TPresence* presence = room_.Find(viewer);
    TViewerBanAnswer answer;
    answer.SetViewer(static_cast<uint32_t>(viewer));
    if (presence)
        answer.SetViewerNickname(presence->Member.Nickname);
    // Result 1 goes back when the viewer was not watching this owner.
    if (it == seats_.end() || !it->second.Viewers.erase(viewer)) {
        answer.SetResult(1);
        room_.SendTo(owner, answer);
        return;
    }
    TBannedFromPrivateMic banned;
    banned.SetBannedUser(static_cast<uint32_t>(viewer));
    banned.SetMicOwner(static_cast<uint32_t>(owner));
    room_.SendTo(viewer, banned);
    room_.SendTo(owner, answer);
}

bool TRoomMics::IsOpen(int16_t panel) const
{
    // Panels outside the range count as not open.
    return panel >= 0 && static_cast<size_t>(panel) < panels_.size() && !closed_[static_cast<size_t>(panel)];
}

bool TRoomMics::SetOpen(int16_t panel, bool open)
{
    if (panel < 0 || static_cast<size_t>(panel) >= panels_.size())
        return false;
    const size_t index = static_cast<size_t>(panel);
    // No change: true, with no notice.
    if (closed_[index] == !open)
        return true;
    // The panel is marked closed before Leave, so Leave's Promote cannot pick it again; another
    // free open panel may still take the queue's head.
    closed_[index] = !open;
    TPanelMode mode;
    mode.SetModeFlag(open);
    mode.SetPanelIndex(panel);
    room_.SendToAll(mode);
    if (!open && panels_[index] != 0)
        Leave(panels_[index], kSystem, kMicClosed);
    // An opened panel may take the queue's head at once, or whichever free open panel is lowest.
    if (open)
        Promote();
    return true;
}

void TRoomMics::CheckTime()
{
    // Users over time are collected first, because Leave erases from seats_ while the loop walks
    // it. A seat with 300000 ms allowed and 300500 used is over.
    std::vector<int32_t> over;
    for (const auto& [user, seat] : seats_)
        if (seat.State == micstate::kPublic && seat.Allowed > 0 && Used(seat) >= seat.Allowed)
            over.push_back(user);
    for (int32_t user : over)
        Leave(user, kSystem, kTimeUp);
    // Leave may promote someone with a fresh limit, so the timer is judged again after the loop.
    timer_.SetEnabled(std::any_of(seats_.begin(), seats_.end(), [](const auto& s) {
        return s.second.State == micstate::kPublic && s.second.Allowed > 0;
    }));
}

} // namespace vlk::server
