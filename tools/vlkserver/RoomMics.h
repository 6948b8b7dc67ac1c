#pragma once
// The mics of one room: its public mics, the queue waiting for them, the private mics with their
// viewers, and the time each public mic holder is allowed. Every change is told to everybody in
// the room, and every user on a mic is put on the line's media server so that the stream is taken.
#include "ServerConfig.h"

#include "base/Clock.h"
#include "room/MicEntry.h"
#include "room/RoomUser.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vlk::server {

class THostedRoom;
struct TRoomMember;

// Where a line's streams go, and the media server's mic table.
struct TMicMedia {
    uint32_t Address = 0; // network order
    uint16_t Port = 0;
    // A user of the room on a mic or off it.
    std::function<void(int32_t room, int32_t user, bool on)> SetMic;
};

class TRoomMics {
public:
    // What a peer can grow: the queue and each private mic's viewers and waiting requests.
    static constexpr size_t kMaxQueue = 50;
    static constexpr size_t kMaxViewers = 64;
    // What one 30033 adds.
    static constexpr int32_t kAddedTime = 5 * 60000;
    // How often the public mics' time is checked.
    static constexpr uint32_t kTimeCheck = 1000;
    // The acting user of a change the system makes.
    static constexpr int32_t kSystem = -3;
    // The acting user when a member's new presence ends the old one's mic.
    static constexpr int32_t kReentered = -2;

    // 30002 results.
    static constexpr int32_t kNoRight = 1, kAlreadyQueued = 2, kSamePrivate = 5, kMicsFull = 6, kSameState = 7,
                             kQueueFull = 8;
    // 9014 reasons.
    static constexpr int16_t kLeft = 0, kTimeUp = 1, kConnectionLost = 2, kTakenDown = 3, kPublicForQueue = 5,
                             kPrivateForQueue = 6, kPrivateForHeldUp = 7, kPrivateForPublic = 8, kPublicForPrivate = 9,
                             kQueueForPrivate = 10, kQueueForPublic = 11, kQueueForHeldUp = 12, kMicClosed = 13;

    TRoomMics(const TRoomConfig& config, THostedRoom& room, const TMicMedia& media);

    // The user's mic state and times in a user list record.
    void Fill(int32_t user, TRoomUser& record) const;
    // What a newcomer needs after the user list: the mics in use, the queue, the closed mics.
    void Introduce(int32_t newcomer) const;
    // 20122: the user's mic, or no mic.
    TMicEntry Entry(int32_t user) const;

    // 30001 from a present user: kind 1 to 6.
    void Request(const TRoomMember& user, uint8_t kind);
    // 30021 and the console: whatever mic the user holds or waits for ends, with 9014 to everybody;
    // a freed public mic goes to the queue's head.
    void Leave(int32_t user, int32_t actor, int16_t reason);
    // The user leaves the room (reason kLeft, kConnectionLost) or comes back from elsewhere (actor
    // kReentered): the mic ends, and the private mics the user watched lose their viewer.
    void Depart(int32_t user, int32_t actor, int16_t reason);
    // 30011 and 30031 by a present actor.
    void TakeDown(const TRoomMember& actor, int32_t user);
    void HoldUp(const TRoomMember& actor, int32_t user);
    // 30033.
    void AddTime(const TRoomMember& actor, int32_t user);
    // 30035: move 0 to the top, 1 up, 2 down, 3 to the bottom.
    void MoveInQueue(const TRoomMember& actor, int32_t user, uint8_t move);
    // 20091, 20092, 21098, 21099.
    void Connect(const TRoomMember& viewer, int32_t owner);
    void Answer(int32_t owner, int32_t requester, bool accept);
    void StopWatching(int32_t viewer, int32_t owner);
    void BanViewer(int32_t owner, int32_t viewer);
    // The console and the scripts: a public mic for the user (the given one, or any free one), as
    // if the user had asked; false when the user holds no public mic afterwards.
    bool GrantPublic(int32_t user, std::optional<int16_t> panel = std::nullopt);
    // Opens or closes a public mic; closing takes its holder down. False for no such mic.
    bool SetOpen(int16_t panel, bool open);
    // A public mic the console has not closed; false for no such mic.
    bool IsOpen(int16_t panel) const;

    uint8_t State(int32_t user) const;

private:
    struct TSeat {
        uint8_t State = micstate::kNone;
        int16_t Panel = -1;
        uint32_t Since = 0;  // tick the mic was taken
        int32_t Allowed = 0; // ms on a public mic; 0: no limit
        std::set<int32_t> Viewers;
        std::set<int32_t> Asking; // waiting for the owner's confirmation
    };

    std::optional<int16_t> FreePanel() const;
    bool QueueAllowed() const { return config_.MicQueue; }
    // Takes the user off whatever seat and the media server, telling nobody.
    TSeat Unseat(int32_t user);
    // Gives the user a mic (public on panel, private or the queue) and tells everybody.
    void Seat(int32_t user, int32_t actor, uint8_t state, int16_t panel, uint8_t previous);
    void Promote();
    void SendQueue() const;
    void SendAddress(int32_t user, uint8_t state) const;
    void SendPositions(std::optional<int32_t> to) const;
    TMicEntry EntryOf(int32_t user, const TSeat& seat) const;
    void CheckTime();
    int32_t Used(const TSeat& seat) const;

    const TRoomConfig& config_;
    THostedRoom& room_;
    const TMicMedia& media_;
    std::map<int32_t, TSeat> seats_; // users on a mic or in the queue
    std::vector<int32_t> panels_;    // holder of each public mic; 0: free
    std::vector<bool> closed_;       // public mics the console closed
    std::vector<int32_t> queue_;     // in order
    TTimer timer_;
};

} // namespace vlk::server
