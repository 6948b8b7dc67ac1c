#pragma once
// TFrameChat: a room's chat frame. The public screen on top, the private screen below it, and under
// them the tool bar, the chat editor and the send button. It turns what the member types into send
// requests for the room window and shows what the room window receives on the right screen, after
// the member's viewing options. It never sends anything itself: the room window applies the rules.
#include "chat/ChatFrameView.h"
#include "chat/ChatMessage.h"
#include "chat/EnteringUser.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vlk {

class TEmotion;
class TShortcut;
class TvlkChatCFG;
class TvlkTypeCFG;
class TvlkWebChat;
class TvlkWebEdit;

class TFrameChat : public QWidget, public IChatFrameView {
    Q_OBJECT
public:
    // emotion and levels may be null (no emoticons, default entered lines); both outlive the frame.
    TFrameChat(const TvlkChatCFG& cfg, const TEmotion* emotion, const TvlkTypeCFG* levels, QWidget* parent = nullptr);
    ~TFrameChat() override;

    // Events to the room window.
    std::function<void(int32_t to, bool whisper, const std::string& html, const TChatFont& font, bool autoReply)>
        OnSendChat;
    std::function<void(int32_t to, int32_t funWordNumber)> OnSendFunWord;
    // A user name was clicked in a screen: the room window selects the user (number 0: everybody)...
    std::function<void(int32_t user, const std::string& nick)> OnSelectUser;
    // ...and, for a real user, shows the user menu at the screen point.
    std::function<void(int32_t user, QPoint screen)> OnOperatePop;
    std::function<void(int32_t room)> OnClickRoomLink;
    std::function<void(int32_t user)> OnFrameReqVideo;
    std::function<void()> OnShowGiveList, OnExchange, OnGame;
    // What the room knows of a present user; nothing when the user is not present.
    std::function<std::optional<TEnteringUser>(int32_t user)> OnGetUser;
    // A text for the room (the welcome link's announcement).
    std::function<void(const std::string& text)> OnSendText;

    void SetUserID(int32_t user);
    // The local member's level: guests (16) keep their font in folder "0".
    void SetUserLevel(uint8_t level);
    void SetRoomID(int32_t room);
    // Selects the user in the target list, adding it when it is not listed yet.
    void SelectTarget(int32_t user, const std::string& nick) override;
    // The user left: its target entry goes (the target falls back to "大家" when it was selected).
    void RemoveTarget(int32_t user);

    void AddSystem(int kind, TChatScreen screen, const std::string& text) override;
    void AddSystemNoTitle(TChatScreen screen, const std::string& text);
    void AddPrivateHTML(const std::string& html) override;
    // The private screen; then the automatic reply when it is on and the line is to the local member.
    void AddChatPrivate(const TChatMessage& message) override;
    void AddChatPublic(const TChatMessage& message) override;
    void AddUserEnter(const TEnteringUser& user) override;
    void AddUserLeft(int32_t number, const std::string& nick) override;
    void AddFunWord(const TChatUser& sender, const TChatUser& receiver, int32_t number, bool isPrivate) override;
    void AddDice(const std::string& prefixHtml, int32_t first, int32_t second) override;
    void AddWeekStar(const std::string& html) override;
    void AddKingInRoom(int32_t number, const std::string& nick, const std::string& picture) override;
    void AddQueenInRoom(int32_t number, const std::string& nick, const std::string& picture) override;
    // A loudspeaker-style announcement (game wins) on the public screen.
    void AddLabaText(const std::string& html) override;
    void ShowNotice(const std::string& caption, const std::string& text) override;
    // Mic changes: private mic states on the private screen, the others on the public one.
    void AddMicState(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState) override;
    // Gift lines. The gift is the catalogue's record as the lines show it. Hidden by "屏蔽送礼消息" unless the member
    // receives it (the gift list always).
    void AddGiftList(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                     int32_t pictureCount, int32_t total);
    void AddGiftTimed(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                      double time);
    void AddGiftPicture(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift,
                        double time);
    void AddGiftRoom(TChatScreen screen, const TGiftParties& parties, int32_t count, const TGiftText& gift, double time,
                     int32_t room);
    void AddFireworks(TChatScreen screen, const TChatUser& sender, bool anonymous, int32_t count, const TGiftText& gift,
                      int32_t bonus);
    // A lucky gift: on the private screen when the member won, else on the public one.
    void AddLuck(const TChatUser& winner, const std::string& winnerPicture, bool anonymous, const std::string& giftName,
                 int32_t multiple, int32_t coins);
    void AddSealAdd(const std::string& actorNick, double time, const std::string& sealPicture,
                    const std::string& targetNick, bool isPrivate);
    void AddSealDel(bool expired, const std::string& actorNick, double time, const std::string& sealPicture,
                    const std::string& targetNick, bool isPrivate);
    // The castle lines, on the private screen; the castle is the site's name.
    void AddAtfd(const TChatUser& attacker, const TChatUser& receiver, int32_t troops, double time);
    void AddAtfdDefense(const TChatUser& first, const TChatUser& second, int32_t troopsSent, int32_t totalTroops,
                        double time);
    void AddAtfdTimeOut();

    bool GiftSoundAllowed() const;
    bool FlashAllowed() const;
    bool LabaAllowed() const;

    TvlkWebChat* PublicScreen() const { return pubScreen_; }
    TvlkWebChat* PrivateScreen() const { return priScreen_; }
    TvlkWebEdit* Editor() const { return editor_; }
    void SetFocus();

    // The tool bar's and the menus' actions, as the buttons and items trigger them.
    void btnSendClick();
    void btnFontClick();
    void btnEmotionClick();
    void btnClearClick();
    void SendFunWord(int index);
    void SendFlower(int index);
    void SendShortcut(int index);
    void miSetShortcutClick();
    void miAutoReplySetClick();
    // The chat target: 0 for "大家", else the selected user's number.
    int32_t Target() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TParts;
    void FormCreate();
    void CreateToolBar();
    void CreateMenus();
    void CreateFloatButtons();
    void WireScreen(TvlkWebChat* screen);
    TvlkWebChat* Screen(TChatScreen screen) const;
    // Null when gift lines are hidden.
    TvlkWebChat* GiftScreen(TChatScreen screen, bool giftList, int32_t receiver) const;
    void SendChat(const TChatFont& font, int32_t to, const std::string& html, bool autoReply);
    void RebuildShortcutMenu();
    void LoadFont();
    void SaveFont();
    void ShowFloatButtons(TvlkWebChat* screen);
    void HideFloatButtonsUnlessHovered();
    void cbtnScrollClick();
    void ShowScrollState();

    std::unique_ptr<TParts> parts_;
    TvlkWebChat* pubScreen_ = nullptr;
    TvlkWebChat* priScreen_ = nullptr;
    TvlkWebEdit* editor_ = nullptr;
};

} // namespace vlk
