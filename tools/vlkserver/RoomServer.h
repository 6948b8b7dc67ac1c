#pragma once
// The room server of one line (port 20011, 20022 or 20033), hosting every room of that line. It
// answers the second step of entering a room (the member's and the room's records, after checking
// the room, the hall session and then the room password) and admits the member for a short while; the room
// window then enters with that admission and keeps its presence with keep-alives until it leaves
// or falls silent. Meanwhile it chats, sends fun words, throws the dice and takes mics, under the
// room's rules: muted members, the chat permissions of their level and the mic rules.
#include "HostedRoom.h"
#include "OnlineUsers.h"
#include "RoomMember.h"
#include "ServerConfig.h"
#include "SignalServer.h"

#include "base/Clock.h"
#include "hall/HallMessages.h"
#include "room/MicMessagesOut.h"
#include "room/SessionMessagesOut.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vlk::server {

namespace roomtext {
inline constexpr char kNoSuchRoom[] = "房间不存在";
inline constexpr char kNotLoggedIn[] = "用户未登录大厅";
inline constexpr char kRoomFull[] = "房间人数已满";
} // namespace roomtext

class TRoomServer {
public:
    // The room window gives up after 300 s without a keep-alive answer; the server forgets it as late.
    static constexpr uint32_t kPresenceLost = 300000;
    static constexpr uint32_t kSweepInterval = 10000;
    // The room window enters right after the room information arrives.
    static constexpr uint32_t kAdmissionLife = 60000;
    // Admissions are handed to anyone with a hall session, so they are bounded; the oldest goes.
    static constexpr size_t kMaxAdmissions = 4096;
    // After this many wrong room passwords in a row, each less than kPasswordLockout ms after the
    // one before, the member's passwords for that room are refused unread for kPasswordLockout ms.
    static constexpr int kMaxPasswordFailures = 5;
    static constexpr uint32_t kPasswordLockout = 60000;
    // Guests are counted by address, which a sender can vary, so the counts are bounded too.
    static constexpr size_t kMaxPasswordCounts = 4096;

    TRoomServer(const TServerConfig& config, int32_t line, TOnlineUsers& online,
                std::unique_ptr<TUDP> endpoint = std::make_unique<TUDP>());

    // Binds the listen address and the line's port; throws TUDPException when it cannot.
    void Start();
    void Stop();

    // One plain message from address:port (main loop).
    void Handle(const std::vector<uint8_t>& message, uint32_t address, uint16_t port);
    // Drops the users whose keep-alives stopped and forgets stale admissions (the sweep timer's work).
    void Sweep();
    // A system announcement to everybody in every room of the line.
    void Announce(const std::string& text);
    // The console: a present user on a public mic of the room (as if the user had asked) or off
    // whatever mic the user holds; a user not present only on the media server or off it. False
    // when the room is not of this line or no public mic is free.
    bool SetMic(int32_t room, int32_t user, bool on);
    // The console: opens or closes a public mic; false for no such room or mic.
    bool SetMicOpen(int32_t room, int16_t panel, bool open);

    uint16_t Port() const { return RoomLinePort(line_); }
    TSignalServer& Server() { return server_; }
    // The wall clock the user list carries; tests set their own.
    std::function<double()> DateTimeNow;
    // The line's media server: its address and port go to the users on a mic, and its mic table
    // follows the rooms' (main sets SetMic).
    TMicMedia Media;

private:
    struct TAdmission {
        TRoomMember Member;
        uint32_t Granted = 0;
    };
    using TAdmissionKey = std::pair<uint32_t, int32_t>; // hall key, room
    struct TPasswordFailures {
        int Count = 0;
        uint32_t Last = 0; // tick of the latest counted failure
    };
    // Room, member number and, for a guest (member number 0), the address the guest asks from:
    // a guest's number changes with every log-in.
    using TGuesserKey = std::tuple<int32_t, int32_t, uint32_t>;

    void OnRoomInfo(const TRoomInfoRequest& m, uint32_t address, uint16_t port);
    void OnEnter(const TEnterRoom& m, uint32_t address, uint16_t port);
    void OnKeepAlive(const TKeepAlive& m, uint32_t address, uint16_t port);
    void OnLeave(const TLeaveRoom& m, uint32_t address, uint16_t port);
    void OnChat(const TChat& m, uint32_t address, uint16_t port);
    void OnFunWord(const TFunWord& m, uint32_t address, uint16_t port);
    void OnDice(const TDice& m, uint32_t address, uint16_t port);
    void OnMicAddress(const TMicAddressRequest& m, uint32_t address, uint16_t port);
    void OnRecordAnswer(const TRecordAnswer& m, uint32_t address, uint16_t port);
    // Runs act with the room and the sender of a request with the room header.
    template <class M, class Act>
    void WithSender(const M& m, uint32_t address, uint16_t port, Act act);
    // The same for a request with H0 alone.
    template <class M, class Act>
    void WithUntaggedSender(const M& m, uint32_t address, uint16_t port, Act act);
    THostedRoom* Room(int32_t number);
    // The presence that sent a request with the room header; nothing (and a debug line) otherwise.
    TPresence* Sender(const TRoomRequest& m, uint32_t address, uint16_t port);
    // The same for a request with H0 alone, which has no tag to check.
    TPresence* UntaggedSender(const TRoomShortRequest& m, uint32_t address, uint16_t port);
    TPresence* Found(TPresence* presence, const TRoomShortRequest& m, uint32_t address, uint16_t port) const;
    // Whether the room lets the user in on this password, counting the failures.
    bool PasswordAccepted(const TRoomConfig& room, const TOnlineUser& user, const std::string& password,
                          uint32_t address);
    void Admit(const TRoomMember& member, int32_t room);
    TConnectionTag NewTag();

    const TServerConfig& config_;
    int32_t line_;
    TOnlineUsers& online_;
    TSignalServer server_;
    TTimer sweepTimer_;
    std::mt19937 random_;
    std::map<int32_t, THostedRoom> rooms_; // the rooms of this line, by number
    std::map<TAdmissionKey, TAdmission> admissions_;
    std::map<TGuesserKey, TPasswordFailures> passwordFailures_;
};

} // namespace vlk::server
