#pragma once
// TRoomChat: the room's chat rules. What may leave the client (chat lines, fun words, dice) and what
// the chat frame is handed for each chat line, fun word, dice throw and announcement that arrives.
#include "chat/ChatFrameView.h"
#include "chat/ChatMessage.h"
#include "chat/ChatSanitizer.h"
#include "room/RoomCore.h"
#include "room/RoomHallLink.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vlk {

class TRoomDispatch;
class TAnnouncement;
class TChatRefused;
class TDiceResult;
class TFunWordNotice;
class TFunWordResult;
class TGameWin;
class TPrivateChat;
class TPublicChat;

namespace roomtext {
inline constexpr char kUserGone[] = "此人已不在房间！";
inline constexpr char kMuted[] = "您已被禁言，不能发送聊天消息！";
inline constexpr char kNoMemberPublic[] = "本房间不允许注册用户公聊！您所发送的信息未发出！";
inline constexpr char kNoMemberPrivate[] = "本房间不允许注册用户私聊！您所发送的信息未发出！";
inline constexpr char kNoGuestPublic[] = "本房间不允许游客公聊！您所发送的信息未发出！";
inline constexpr char kNoGuestPrivate[] = "本房间不允许游客私聊！您所发送的信息未发出！";
inline constexpr char kChatTooSoon[] = "注册用户的公聊间隔时间还没有到！您所发送的信息未发出！";
inline constexpr char kTextCutCaption[] = "提示";
inline constexpr char kTextCut[] = "你发送的文本内容过大,将自动截断";
inline constexpr char kPublicLevelRefused[] = "用户等级小于本房间公聊最低用户等级,请升级会员！";
inline constexpr char kPrivateLevelRefused[] = "用户等级小于本房间私聊最低用户等级,请升级会员！";
inline constexpr char kPatrolRefused[] = "巡管号码禁止聊天！";
inline constexpr char kFunWordToSelf[] = "不能对自己发送趣语";
inline constexpr char kFunWordReceiverGone[] = "接受趣语用户已经退出房间，发送失败";
inline constexpr char kDiceLevel[] = "提示：您的等级不够，请升级VIP！";
} // namespace roomtext

class TRoomChat {
public:
    static constexpr uint32_t kFunWordInterval = 2000;
    static constexpr uint32_t kDiceInterval = 5000;

    // appPath: the program directory with its trailing '/' (the emoticon pictures the sanitiser
    // lets through).
    TRoomChat(IRoomCore& core, IChatFrameView& view, IRoomHallLink& hall, const std::string& appPath);
    void Register(TRoomDispatch& dispatch);

    // The chat frame's requests: refusals become system lines and nothing is sent. html is the chat
    // editor's markup.
    void OnSendChat(int32_t receiver, bool whisper, const std::string& html, const TChatFont& font, bool autoReply);
    void OnSendFunWord(int32_t receiver, int32_t number);
    void OnGame();

private:
    // Level 15 or 16 without a room role: the chat, interval and dice rules apply.
    bool PlainMember() const;
    // On entering: plain members learn the room's chat interval.
    void ChatIntervalNotice();
    // A received line whose sender and receiver are both present, as the chat frame takes it.
    std::optional<TChatMessage> ReceivedChat(uint32_t sender, uint32_t receiver);

    void OnPublicChat(const TPublicChat& chat);
    void OnPrivateChat(const TPrivateChat& chat);
    void OnChatRefused(const TChatRefused& refused);
    void OnFunWordNotice(TFunWordNotice notice);
    void OnFunWordResult(const TFunWordResult& result);
    void OnAnnouncement(const TAnnouncement& announcement);
    void OnDiceResult(const TDiceResult& dice);
    void OnGameWin(const TGameWin& win);

    IRoomCore& core_;
    IChatFrameView& view_;
    IRoomHallLink& hall_;
    TChatSanitizer sanitizer_;
    // The chat interval counts from the window's creation; fun words and dice from their last use.
    uint32_t lastChatTick_;
    std::optional<uint32_t> lastFunWordTick_;
    std::optional<uint32_t> lastDiceTick_;
};

} // namespace vlk
