#pragma once
// One entered room, without widgets: its own channel to the room server, the queue drained one
// message per 30 ms tick, keep-alive and the silence time-out, entering and leaving, the local
// user's records and rights, the users, the request time-outs and the dispatch. Each feature of the
// room is a controller of its own (chat, mics, administration, gifts) that registers the commands it
// handles and reaches the room through IRoomCore.
#include "base/Clock.h"
#include "base/DateTime.h"
#include "chat/ChatFrameView.h"
#include "net/Message.h"
#include "net/PackUdp.h"
#include "net/SignalSession.h"
#include "room/Crown.h"
#include "room/EventOverTime.h"
#include "room/LocalUserInfo.h"
#include "room/RoomAdmin.h"
#include "room/RoomChat.h"
#include "room/RoomCore.h"
#include "room/RoomDispatch.h"
#include "room/RoomGifts.h"
#include "room/RoomHallLink.h"
#include "room/RoomHeader.h"
#include "room/RoomInfo.h"
#include "room/RoomMics.h"
#include "room/RoomRights.h"
#include "room/UserManage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlk {

class TEnterAck;
class TKeepAliveAck;

namespace roomtext {
inline constexpr char kNetworkTimeout[] = "因网络连接超时退出房间！";
} // namespace roomtext

class TRoomSession : private IRoomCore, private IUserManageHost {
public:
    static constexpr uint32_t kQueueInterval = 30;
    // Ticks between keep-alives: the tag runs past this count (about 30 s).
    static constexpr int kKeepAliveTicks = 1000;
    static constexpr uint32_t kSilenceLimit = 300000;
    static constexpr uint16_t kLinePorts[] = {20011, 20022, 20033};

    // appPath: the program directory with its trailing '/' (pictures of the welcome lines);
    // clientId: the site's client number, sent on entering.
    // sources: what the hall keeps for every room (catalogues, levels, stars).
    TRoomSession(std::string appPath, uint32_t clientId, IChatFrameView& chatView, IRoomHallLink& hall,
                 TUserManageSources sources, std::unique_ptr<TUDP> endpoint = std::make_unique<TUDP>());
    ~TRoomSession() override;
    TRoomSession(const TRoomSession&) = delete;
    TRoomSession& operator=(const TRoomSession&) = delete;

    // Takes the two records of the hall's handshake, opens the channel, starts the queue timer and
    // sends 20013.
    void EnterRoom(const TLocalUserInfo& localUser, const TRoomInfo& room);
    // The leaving sequence: the panels cleared, the sender stopped, the local user's mic left, 20015
    // sent, the channel closed. Runs once; the destructor runs it when nobody did.
    void Leave();
    // The room window's panels, sender and dialogs; a room without one has no panels. Leaving uses
    // the view, so it must still stand when Leave runs.
    void AttachMediaView(IRoomMediaView& view) { mics_.AttachMediaView(view); }

    // Channel thread: deciphers, checks and queues (through the signalling session).
    void DoPackRecv(uint32_t address, uint16_t port, const uint8_t* data, size_t length);
    // GUI thread, every 30 ms.
    void DoQueueTimer();
    // An answer first ends the wait of its request; then the table's handlers run.
    void DispatchCommand(const std::vector<uint8_t>& message);
    void SendKeepAlive();
    void SendEnterRoom();
    void SendLeaveRoom();
    void ExitRoom(const std::string& reason);
    // The local user's rights: level and role combined, and the crown's when the user wears it.
    TRoomRights GetRights() const;
    // The King and the Queen as the hall last heard of them.
    void SetCrown(const TCrown& crown);

    TRoomChat& Chat() { return chat_; }
    TRoomMics& Mics() { return mics_; }
    TRoomAdmin& Admin() { return admin_; }
    TRoomGifts& Gifts() { return gifts_; }
    TRoomDispatch& Dispatch() { return dispatch_; }

    const TRoomInfo& Room() const override { return room_; }
    const TLocalUserInfo& LocalUser() const override { return localUser_; }
    uint16_t ServerPort() const { return serverPort_; }
    uint32_t ServerAddress() const { return room_.ServerAddress(); }
    TConnectionTag Tag() const { return tag_; }
    bool Entered() const { return entered_; }
    TPackUdp& Channel() { return channel_; }
    size_t QueueLength() const { return signalling_.QueueLength(); }
    TRoomIdentity Identity() const override { return MakeRoomIdentity(localUser_, room_, tag_); }
    TUserManage& Users() override { return users_; }
    TEventOverTime& OverTime() { return overTime_; }
    void Send(const TMessage& message) override;

    // Binds the channel to one local address (tests give each client its own).
    uint32_t BindAddress = 0;
    // The local wall clock as a date-time; tests set their own.
    std::function<double()> DateTimeNow = NowDateTime;

private:
    // IRoomCore
    TLocalUserInfo& EditLocalUser() override { return localUser_; }
    TRoomRights Rights() const override { return GetRights(); }
    void RightsChanged() override;
    double Now() const override { return DateTimeNow(); }
    void AddSystem(int kind, TChatScreen screen, const std::string& text) override;
    void SendAndTrack(const TMessage& request, int32_t tag) override;
    // IUserManageHost
    void AskMicAddress(int32_t number) override { mics_.AskMicAddress(number); }
    void ClearSeal(int32_t number, int32_t sealNumber) override { gifts_.ClearExpiredSeal(number, sealNumber); }

    // The tick's own work before a message is taken; false once the room is closing.
    bool OnTick();
    void OnKeepAliveAck(const TKeepAliveAck& ack);
    void OnEnterAck(const TEnterAck& ack);
    std::string WelcomeLine(const char* picture, const std::string& text) const;

    std::string appPath_;
    uint32_t clientId_;
    IChatFrameView& chatView_;
    IRoomHallLink& hall_;
    TPackUdp channel_;
    TSignalSession signalling_;
    TRoomInfo room_;
    TLocalUserInfo localUser_;
    TCrown crown_;
    TEventOverTime overTime_;
    TUserManage users_;
    TRoomDispatch dispatch_;
    TRoomChat chat_;
    TRoomMics mics_;
    TRoomAdmin admin_;
    TRoomGifts gifts_;
    uint16_t serverPort_ = 0;
    TConnectionTag tag_;
    uint32_t lastAckTick_;
    int keepAliveTag_ = 0;
    bool entered_ = false;
    bool left_ = false;
};

} // namespace vlk
