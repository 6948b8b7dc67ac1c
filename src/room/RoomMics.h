#pragma once
// TRoomMics: the room's mic rules. Asking for a mic and leaving it, the server's notices that move
// users between mic states and start or clear their panels, the mic queue, taking users up and down,
// mic time, one-to-one connections to private mics with their viewers, and recording requests. The
// local mic state is kept in one place, the local user's record; the public panel the local user
// holds, the private panels and the viewers are kept here. The panels, the sender and the dialogs are
// the room window's, reached through IRoomMediaView.
#include "base/Clock.h"
#include "chat/ChatFrameView.h"
#include "room/RoomCore.h"
#include "room/RoomHallLink.h"
#include "room/RoomMediaView.h"
#include "room/UserManage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlk {

class TBannedFromPrivateMic;
class TLocalSendAddress;
class TMicAddress;
class TMicPositions;
class TMicQueueMoved;
class TMicRequestResult;
class TMicTimeAdded;
class TOneToOneAnswered;
class TOneToOneGranted;
class TOneToOneRefused;
class TOneToOneRequested;
class TPaidMicEnded;
class TPaidMicGiftFailed;
class TPaidMicPrice;
class TPanelMode;
class TPrivateMicViewerLeft;
class TRecordAnswered;
class TRecordRequested;
class TRoomDispatch;
class TTakenOffPrivateMic;
class TUserGotMic;
class TUserLeftMic;
class TVideoClosed;
class TViewerBanAnswer;

namespace roomtext {
inline constexpr char kNotOnMicToLeave[] = "你没有上麦,不能下麦！";
inline constexpr char kNoRights[] = "您的权限不够！";
inline constexpr char kNotOnMic[] = "你没有上麦！";
inline constexpr char kNoMicNumber[] = "获得麦号失败，上麦失败！";
inline constexpr char kQueueMoveRefused[] = "权限不够，调整麦序失败！";
inline constexpr char kQueueMoved[] = "调整麦序成功！";
inline constexpr char kMicTimeUserGone[] = "用户不在房间,操作失败！";
inline constexpr char kMicTimeFixed[] = "此麦是非自由麦，添加麦时操作失败";
inline constexpr char kConnectNoRights[] = "您的权限不够,连接失败！";
inline constexpr char kPrivateMicOpen[] = "你已经打开了该用户的私麦！";
inline constexpr char kConfirmMicMember[] = "您是注册用户，不能连接需确认可连接的麦！";
inline constexpr char kConnectNoMic[] = "该用户没有上麦，不能连接！";
inline constexpr char kConnectPublic[] = "该用户已经上了公麦！";
inline constexpr char kConnectQueued[] = "该用户已经在排麦, 不能连接！";
inline constexpr char kConnectAsked[] = "请求单连操作成功，等待连接中。。。";
inline constexpr char kConnected[] = "单连视频成功！";
inline constexpr char kNoPrivateMic[] = "你没有上私麦！";
inline constexpr char kPaidMicCaption[] = "查看密麦";
inline constexpr char kRecordFailed[] = "录制视频失败！";
} // namespace roomtext

class TRoomMics {
public:
    // Timer1's period, and the least time between two mic-time updates.
    static constexpr uint32_t kTimerInterval = 100;
    static constexpr uint32_t kMicTimeUpdate = 200;
    // A mic allowed this long or longer cannot be given more time.
    static constexpr int32_t kFixedMicTime = 60000000;

    TRoomMics(IRoomCore& core, IChatFrameView& chat, IRoomHallLink& hall);
    void Register(TRoomDispatch& dispatch);
    // The room window's panels, sender and dialogs; until then the room has none. Starts Timer1.
    void AttachMediaView(IRoomMediaView& view);
    // The control frame offers the mic kinds the local user's rights allow.
    void RightsChanged();

    // The local user's mic: its state (as in the user records, 0 for none) and the public panel
    // held (-1 for none).
    void SetMyMic(uint8_t state, int panelIndex);
    int MyPanelIndex() const { return myPanelIndex_; }
    bool HoldsMic() const { return myPanelIndex_ >= 0 || core_.LocalUser().MicState() != 0; }
    // 20120: asks for the media address of a user on a public mic.
    void AskMicAddress(int32_t number);

    // The control frame: a mic kind chosen (0 leaves the mic), the microphone and speaker switches,
    // the viewers of the local user's private mic.
    void OnMicKind(int kind);
    void LeaveMic();
    void OnMicSwitch();
    void OnMuteSwitch();
    void OnMyPrivateMic();

    // A panel's events.
    void OnClosePanel(const TMediaPanel& panel);
    void OnTurnOffAudio(const TMediaPanel& panel);
    void OnTurnOnAudio(const TMediaPanel& panel);
    void OnTurnOffAV(const TMediaPanel& panel);
    void OnTurnOnAV(const TMediaPanel& panel);
    void OnChatWith(const TMediaPanel& panel);
    void OnGiveMenu(const TMediaPanel& panel);
    void OnUserInfo(const TMediaPanel& panel);
    void OnStartRecordRequest(const TMediaPanel& panel);

    // The user menu, the panels and the chat frame, for another user.
    void ConnectPrivateMic(int32_t number);
    void HoldMic(int32_t number);
    void AddMicTime(int32_t number);
    // The mic queue's selected row (its index and user) moved.
    void MoveInMicQueue(int32_t number, int row, TMoveDirec move);

    // Every 100 ms: the mic time left on the public panels.
    void Timer1Timer();
    // Leaving the room: private panels last first, then the public ones, the sender stopped, and
    // the mic left when still held.
    void LeaveRoom();
    // The user left the room or was kicked: his panels go.
    void UserGone(int32_t number);

    const std::vector<int32_t>& PrivatePanels() const { return privatePanels_; }
    const std::vector<TMicViewer>& Viewers() const { return viewers_; }

    TTimer Timer1;

private:
    int32_t Me() const { return core_.LocalUser().UserNumber(); }
    const TRoomUser* Present(int32_t number) const;
    // "你" for the local user, else nickname(number).
    std::string Named(int32_t number, const std::string& nickname) const;
    bool HasPrivatePanel(int32_t number) const;
    void CreatePrivatePanel(int32_t number);
    // Closed for a reason other than its close button: nothing is sent.
    void ClosePrivatePanel(int32_t number);
    // Stops the sender when the panel shows the local user's own stream.
    void StopOwnStream(const TMediaPanel& panel);
    // The public panel that shows the user, -1 for none.
    int PublicPanelOf(int32_t number) const;
    void StoreMic(int32_t number, uint8_t state, int32_t used, int32_t allowed);
    void AddViewer(int32_t number, const std::string& nickname);
    void RemoveViewer(int32_t number);
    void RequestMic(uint8_t kind, int16_t gift, int16_t count);

    void OnMicRequestResult(const TMicRequestResult& m);
    void OnLocalSendAddress(const TLocalSendAddress& m);
    void OnUserGotMic(const TUserGotMic& m);
    void OnUserLeftMic(const TUserLeftMic& m);
    void OnPanelMode(const TPanelMode& m);
    void OnMicPositions(const TMicPositions& m);
    void OnMicAddress(const TMicAddress& m);
    void OnMicQueue(const std::vector<uint32_t>& users);
    void OnMicQueueMoved(const TMicQueueMoved& m);
    void OnTakenOffPrivateMic(const TTakenOffPrivateMic& m);
    void OnMicTimeAdded(const TMicTimeAdded& m);
    void OnVideoClosed(const TVideoClosed& m);
    void OnOneToOneRefused(const TOneToOneRefused& m);
    void OnOneToOneRequested(const TOneToOneRequested& m);
    void OnOneToOneAnswered(const TOneToOneAnswered& m);
    void OnOneToOneGranted(const TOneToOneGranted& m);
    void OnPaidMicPrice(const TPaidMicPrice& m);
    void OnPaidMicGiftFailed(const TPaidMicGiftFailed& m);
    void OnPaidMicEnded(const TPaidMicEnded& m);
    void OnViewerLeft(const TPrivateMicViewerLeft& m);
    void OnBannedFromPrivateMic(const TBannedFromPrivateMic& m);
    void OnViewerBanAnswer(const TViewerBanAnswer& m);
    void OnRecordRequested(const TRecordRequested& m);
    void OnRecordAnswered(const TRecordAnswered& m);

    IRoomCore& core_;
    IChatFrameView& chat_;
    IRoomHallLink& hall_;
    IRoomMediaView* view_ = nullptr;
    int myPanelIndex_ = -1;
    std::vector<int32_t> privatePanels_; // users, in creation order
    // Present users only, dropped when they leave: the room's user limit bounds them.
    std::vector<TMicViewer> viewers_;
    uint32_t lastMicTimeTick_ = 0;
};

} // namespace vlk
