#pragma once
// One room as its server keeps it: who is present, where each of them listens and the connection
// tag they were handed on entering, and what everybody is told when someone comes or goes, speaks,
// sends a fun word, throws the dice or takes a mic.
#include "RoomMember.h"
#include "RoomMics.h"
#include "RoomScript.h"
#include "ServerConfig.h"
#include "SignalServer.h"

#include "room/RoomHeader.h"
#include "room/RoomMessage.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace vlk::server {

struct TPresence {
    TRoomMember Member;
    uint32_t Address = 0; // network order; where the member's room window listens
    uint16_t Port = 0;
    TConnectionTag Tag;
    uint32_t LastSeen = 0; // tick of entering or of the last keep-alive
};

// A chat line as the room passes it on, from a member's request or from the room's script.
struct TChatLine {
    int32_t Sender = 0;
    int32_t Receiver = 0; // 0: everybody
    std::string SendTime; // "H:mm:ss", the sender's clock
    bool Whisper = false; // to the receiver alone
    bool AutoReply = false;
    std::string FontName;
    uint32_t FontSize = 0;
    uint32_t FontColor = 0;
    uint8_t FontStyle = 0;
    std::string Text; // GBK bytes, passed on unchanged
};

class THostedRoom {
public:
    // Users per user-list message; the client takes one message per 30 ms, so fewer, larger
    // pages fill its list sooner.
    static constexpr size_t kUsersPerPage = 50;
    // GBK bytes of an announcement.
    static constexpr size_t kMaxAnnouncement = 1000;
    // The fun word result the sender gets.
    static constexpr int32_t kFunWordSent = 0, kFunWordToSelf = 1, kFunWordReceiverAbsent = 2;

    // random throws the dice; media is where the room's streams go.
    THostedRoom(const TRoomConfig& config, TSignalServer& server, std::mt19937& random, const TMicMedia& media);

    const TRoomConfig& Config() const { return config_; }
    size_t Size() const { return present_.size(); }
    const TPresence* Find(int32_t number) const;
    // Whether the member may come in: there is room, or the member is here already and comes
    // back from elsewhere.
    bool HasRoomFor(int32_t number) const;

    // The presence that sent the request: it names a present user and comes from where that user
    // entered, with the user's hall key and connection tag. Nothing for anything else.
    TPresence* Authenticate(const TRoomRequest& request, uint32_t address, uint16_t port);
    // The same for a request that opens with H0 alone (the dice), which carries no tag.
    TPresence* AuthenticateUntagged(const TRoomShortRequest& request, uint32_t address, uint16_t port);
    // The present user who entered from address:port, for a request with neither hall key nor tag.
    TPresence* AuthenticateAt(int32_t number, uint32_t address, uint16_t port);

    // Lets the member in at address:port: the enter acknowledgement with the tag, the user list,
    // and the entered notice to everybody else. A member present already is replaced, and told so
    // when the earlier presence listens elsewhere. When the room is full the member is sent away.
    void Enter(const TRoomMember& member, TConnectionTag tag, uint32_t address, uint16_t port, double serverTime);
    // Removes a present user and tells the others.
    void Leave(int32_t number);
    // Drops the users not heard from for more than maxIdle ms, telling the others.
    void DropIdle(uint32_t now, uint32_t maxIdle);

    // Passes on a line of the present sender: in public to everybody but the sender, whispered to
    // the receiver alone (a whisper to everybody goes out in public). A line to a receiver who is
    // not present is dropped.
    void Relay(const TChatLine& line);
    // Tells everybody, the sender included, of the fun word; the result for the sender.
    int32_t FunWord(int32_t sender, int32_t receiver, int32_t number);
    // Two dice for the thrower, shown to everybody.
    void ThrowDice(int32_t thrower);
    // A system announcement to everybody present, cut to kMaxAnnouncement bytes.
    void Announce(const std::string& text);

    TRoomMics& Mics() { return mics_; }
    // To the present user; nothing when the user is not present.
    void SendTo(int32_t number, const TMessage& message);
    void SendToAll(const TMessage& message);

private:
    // To everybody present but the user `except`.
    void SendToOthers(int32_t except, const TMessage& message);
    // Ends the user's mic (9014 with micActor and micReason), removes the user and sends the
    // others the left notice.
    void Remove(int32_t number, int32_t micActor, int16_t micReason);

    const TRoomConfig& config_;
    TSignalServer& server_;
    std::mt19937& random_;
    std::map<int32_t, TPresence> present_; // by number
    TRoomMics mics_;
    TRoomScript script_;
};

} // namespace vlk::server
