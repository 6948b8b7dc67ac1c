/*
 * Keeps one room's present users in a map by user number and turns room events into messages sent
 * through the shared signal server. Enter admits a user, hands back the tag and the full user
 * list, and tells the others. Leave, DropIdle and re-entry all end a presence through Remove,
 * which closes the user's mic while the user is still listed, erases the entry and tells the
 * others. The Authenticate methods tie a request to a presence by checking number and sender
 * address, then hall key, then tag.
 */
#include "HostedRoom.h"

#include "base/DebugLog.h"
#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/SessionMessagesIn.h"

#include <vector>

namespace vlk::server {

namespace {

std::string Who(const TRoomMember& member)
{
    // Formats a member for the logs; for example, number 7 as a hidden admin gives "7 (nick,
    // admin, hidden)".
    const char* role = member.Role == roomrole::kOwner ? ", owner" : member.Role == roomrole::kAdmin ? ", admin" : "";
    return std::to_string(member.Number) + " (" + member.Nickname + role + (member.Hidden ? ", hidden" : "") + ")";
}

} // namespace

// The mics and the script are handed this room so that they can call back into it.
THostedRoom::THostedRoom(const TRoomConfig& config, TSignalServer& server, std::mt19937& random, const TMicMedia& media)
    : config_(config), server_(server), random_(random), mics_(config, *this, media), script_(config.Script, *this)
{
}

const TPresence* THostedRoom::Find(int32_t number) const
{
    auto it = present_.find(number);
    return it == present_.end() ? nullptr : &it->second;
}

bool THostedRoom::HasRoomFor(int32_t number) const
{
    // A user who is already present always fits, even in a full room. Otherwise the count must be
    // below MaxUsers: with MaxUsers 20 and 20 present, only those 20 get in.
    return present_.contains(number) || present_.size() < static_cast<size_t>(config_.MaxUsers);
}

TPresence* THostedRoom::Authenticate(const TRoomRequest& request, uint32_t address, uint16_t port)
{
    // The checks build on each other: address and port first, then room number and hall key, then
    // the tag.
    TPresence* p = AuthenticateUntagged(request, address, port);
    return p && p->Tag == request.Tag() ? p : nullptr;
}

TPresence* THostedRoom::AuthenticateUntagged(const TRoomShortRequest& request, uint32_t address, uint16_t port)
{
    TPresence* p = request.RoomNumber() == config_.Number ? AuthenticateAt(request.UserNumber(), address, port)
                                                          : nullptr;
    return p && p->Member.HallKey == request.HallKey() ? p : nullptr;
}

TPresence* THostedRoom::AuthenticateAt(int32_t number, uint32_t address, uint16_t port)
{
    auto it = present_.find(number);
    return it != present_.end() && it->second.Address == address && it->second.Port == port ? &it->second : nullptr;
}

void THostedRoom::Enter(const TRoomMember& member, TConnectionTag tag, uint32_t address, uint16_t port,
                        double serverTime)
{
    // The full check runs before the earlier presence is removed, and HasRoomFor lets a present
    // user through because that user is already counted.
    if (!HasRoomFor(member.Number)) {
        // The client has no answer to entering but this one; without it the window would wait for
        // its keep-alive time-out.
        TKickNotice away;
        away.SetActingUser(TKickNotice::kSystem);
        away.SetKind(TKick::kKickOnly);
        away.SetUser(static_cast<uint32_t>(member.Number));
        server_.Send(address, port, away);
        DebugLog().info("room {}: {} from {} sent away, the room is full ({} present)", config_.Number, Who(member),
                        Peer(address, port), present_.size());
        return;
    }
    if (const TPresence* earlier = Find(member.Number)) {
        // A re-entry from the same address and port is replaced without a kick notice; the others
        // see a left notice followed by an entered notice.
        if (earlier->Address != address || earlier->Port != port) {
            TKickResult elsewhere;
            elsewhere.SetReason(TKickResult::kLoggedInElsewhere);
            server_.Send(earlier->Address, earlier->Port, elsewhere);
        }
        DebugLog().info("room {}: {} enters again from {}; the presence at {} ends", config_.Number, Who(member),
                        Peer(address, port), Peer(earlier->Address, earlier->Port));
        Remove(member.Number, TRoomMics::kReentered, TRoomMics::kLeft);
    }
    // LastSeen starts at entry, so DropIdle measures idleness from this moment.
    present_[member.Number] = {member, address, port, tag, GetTickCount()};

    TEnterAck ack;
    ack.SetTag(tag);
    server_.Send(address, port, ack);
    // Everybody present, the newcomer included: the client learns its own record from the list.
    std::vector<TRoomUser> page;
    auto sendPage = [&] {
        TUserListPage list(page);
        list.SetServerTime(serverTime);
        server_.Send(address, port, list);
        page.clear();
    };
    // The map orders the list by user number. With 120 present the newcomer gets pages of 50, 50
    // and 20, each carrying the server time and, through Fill, its users' mic state.
    for (const auto& [number, p] : present_) {
        page.push_back(p.Member.RoomUser());
        mics_.Fill(number, page.back());
        if (page.size() == kUsersPerPage)
            sendPage();
    }
    if (!page.empty())
        sendPage();

    TUserEntered entered;
    entered.SetUserNumber(static_cast<uint32_t>(member.Number));
    entered.SetUser(member.RoomUser());
    // The others hear of the newcomer only after the newcomer has its list, and the script runs
    // last, once the room is in its new state.
    SendToOthers(member.Number, entered);
    mics_.Introduce(member.Number);
    DebugLog().info("room {}: {} enters from {}, {} present", config_.Number, Who(member), Peer(address, port),
                    present_.size());
    script_.OnEntered(member.Number);
}

void THostedRoom::Leave(int32_t number)
{
    auto it = present_.find(number);
    if (it == present_.end())
        return;
    // Copied because Remove erases the map entry; the leaving user is named as the actor of their
    // own mic ending.
    const TPresence p = it->second;
    Remove(number, number, TRoomMics::kLeft);
    DebugLog().info("room {}: {} at {} leaves, {} present", config_.Number, Who(p.Member), Peer(p.Address, p.Port),
                    present_.size());
}

void THostedRoom::DropIdle(uint32_t now, uint32_t maxIdle)
{
    std::vector<TPresence> idle;
    // Idle users are collected first and removed afterwards, because Remove erases from present_,
    // which this loop is walking.
    for (const auto& [number, p] : present_)
        if (TickDiff(now, p.LastSeen) > maxIdle)
            idle.push_back(p);
    for (const TPresence& p : idle) {
        Remove(p.Member.Number, TRoomMics::kSystem, TRoomMics::kConnectionLost);
        DebugLog().info("room {}: {} at {} dropped, no keep-alive for {} s, {} present", config_.Number, Who(p.Member),
                        Peer(p.Address, p.Port), maxIdle / 1000, present_.size());
    }
}

void THostedRoom::Relay(const TChatLine& line)
{
    const TPresence* receiver = Find(line.Receiver);
    // A receiver of 0 skips the presence check, and the line goes to everybody.
    if (line.Receiver != 0 && !receiver) {
        // The line no longer knows its datagram's address: counted by the sending member.
        server_.PeerLog().Write(static_cast<uint32_t>(line.Sender),
                                "room {}: line from {} to {} dropped, the receiver is not present", config_.Number,
                                line.Sender, line.Receiver);
        return;
    }
    auto fill = [&](auto& message) {
        message.SetSender(static_cast<uint32_t>(line.Sender));
        message.SetReceiver(static_cast<uint32_t>(line.Receiver));
        message.SetSendTime(line.SendTime);
        message.SetPrivate(line.Whisper);
        message.SetAutoReply(line.AutoReply);
        message.SetFontName(line.FontName);
        message.SetFontSize(line.FontSize);
        message.SetFontColor(line.FontColor);
        message.SetFontStyle(line.FontStyle);
    };
    // A whisper to 0 has no receiver, so it falls to the public branch with Private cleared;
    // public lines reach everybody but the sender.
    if (line.Whisper && receiver) {
        TPrivateChat whispered = TPrivateChat::FromGbk(line.Text);
        fill(whispered);
        server_.Send(receiver->Address, receiver->Port, whispered);
    } else {
        TPublicChat spoken = TPublicChat::FromGbk(line.Text);
        fill(spoken);
        spoken.SetPrivate(false);
        SendToOthers(line.Sender, spoken);
    }
    DebugLog().debug("room {}: line from {} to {}{}, {} bytes", config_.Number, line.Sender, line.Receiver,
                     line.Whisper && receiver ? " whispered" : "", line.Text.size());
}

int32_t THostedRoom::FunWord(int32_t sender, int32_t receiver, int32_t number)
{
    // The checks run in order, self first and then an absent receiver; nothing is sent unless both
    // pass, and then it goes to everybody, the sender included.
    if (receiver == sender)
        return kFunWordToSelf;
    if (receiver != 0 && !Find(receiver))
        return kFunWordReceiverAbsent;
    // The send time stays empty: each receiver writes its own clock there.
    TFunWordNotice notice;
    notice.SetSender(static_cast<uint32_t>(sender));
    notice.SetReceiver(static_cast<uint32_t>(receiver));
    notice.SetFunWordNumber(number);
    SendToAll(notice);
    return kFunWordSent;
}

void THostedRoom::ThrowDice(int32_t thrower)
{
    // Each die is an independent draw from 1 to 6 out of the generator the room shares.
    std::uniform_int_distribution<int32_t> die(1, 6);
    TDiceResult dice;
    dice.SetUserNumber(static_cast<uint32_t>(thrower));
    dice.SetFirstDie(die(random_));
    dice.SetSecondDie(die(random_));
    SendToAll(dice);
    DebugLog().debug("room {}: {} throws {} and {}", config_.Number, thrower, dice.FirstDie(), dice.SecondDie());
}

void THostedRoom::Announce(const std::string& text)
{
    // The text is converted to GBK to be cut at kMaxAnnouncement bytes, then back to UTF-8 for the
    // message.
    SendToAll(TAnnouncement(GbkToUtf8(Utf8ToGbkLimited(text, kMaxAnnouncement))));
}

void THostedRoom::SendToAll(const TMessage& message)
{
    for (const auto& [number, p] : present_)
        server_.Send(p.Address, p.Port, message);
}

void THostedRoom::SendTo(int32_t number, const TMessage& message)
{
    if (const TPresence* p = Find(number))
        server_.Send(p->Address, p->Port, message);
}

void THostedRoom::SendToOthers(int32_t except, const TMessage& message)
{
    for (const auto& [number, p] : present_)
        if (number != except)
            server_.Send(p.Address, p.Port, message);
}

void THostedRoom::Remove(int32_t number, int32_t micActor, int16_t micReason)
{
    // While the user is still listed, so that everybody's clients find whom the 9014 is about.
    mics_.Depart(number, micActor, micReason);
    // The left notice goes out after the erase, so it is the last message about this user.
    present_.erase(number);
    TUserLeft left;
    left.SetUserNumber(static_cast<uint32_t>(number));
    SendToOthers(number, left);
}

} // namespace vlk::server
