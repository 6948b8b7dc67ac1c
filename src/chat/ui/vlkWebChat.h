#pragma once
// TvlkWebChat: a chat screen. One operation per kind of chat line, each appending the line its
// builder makes; message texts go through the emoticon pictures and the word filter first. Names
// and room links in the lines are links that the view dispatches itself (it never navigates).
#include "chat/ChatLines.h"
#include "chat/ChatMessage.h"
#include "chat/WordFilter.h"
#include "chat/ui/qmrWebView.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <string>

class QMenu;

namespace vlk {

class TEmotion;

class TvlkWebChat : public TqmrWebView {
    Q_OBJECT
public:
    // emotion may be null (codes stay text); it outlives the view.
    explicit TvlkWebChat(const TEmotion* emotion, QWidget* parent = nullptr);

    bool DisReceChat = false;
    bool DisReceComeAndOut = false;
    bool AutoScroll = true;
    int32_t UserID = 0;

    // The forbidden words (the configuration's ChatFilter); empty filters nothing.
    void SetFilter(const std::string& pattern) { filter_ = TWordFilter(pattern); }
    const std::string& Filter() const { return filter_.Pattern(); }

    std::function<void(int32_t room)> OnClickInRoom;
    std::function<void()> OnMouseEnter, OnMouseLeave;
    std::function<std::string(int32_t user)> OnGetUserNick;
    std::function<void(TvlkWebChat* sender, int32_t user, const std::string& nick)> OnSelectUser;
    std::function<void(int32_t user, QPoint screen)> OperatePop;
    std::function<void(int32_t user)> OnReqVideo;
    std::function<void(int32_t user)> OnClickWelcome;

    // A link as the view dispatches a click on it, with the mouse at screen.
    void ClickLink(const QString& href, QPoint screen);

    // Message texts are HTML already sanitised (or built by our own code).
    void AddSystemMsg(int32_t kind, const std::string& title, const std::string& linkText,
                      const std::string& messageHtml);
    void AddChatMsg(const TChatMessage& message, const std::string& senderPicture = {},
                    const std::string& receiverPicture = {});
    void AddGiftMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, int32_t pictureCount,
                    int32_t total);
    void AddGiftTimedMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time);
    void AddGiftPictureMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time);
    void AddGiftRoomMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time, int32_t room);
    void AddAllGiftMsg(const std::string& picture, const TGiftParties& parties, int32_t room, int32_t count,
                       const TGiftText& gift, double time);
    void AddFireworksMsg(const TChatUser& sender, bool anonymous, int32_t count, const TGiftText& gift, int32_t bonus);
    void AddFireworksRoomMsg(const std::string& picture, const TChatUser& sender, bool anonymous,
                             const std::string& roomName, int32_t room, int32_t count, const TGiftText& gift,
                             double time);
    void AddLuckMsg(const TChatUser& winner, const std::string& winnerPicture, bool anonymous,
                    const std::string& giftName, int32_t multiple, int32_t coins);
    void AddLuckLabaMsg(const std::string& picture, const TChatUser& winner, bool anonymous,
                        const std::string& giftName, int32_t multiple, int32_t coins, int32_t room, double time);
    // The loudspeaker line; the background picture becomes the view's background.
    void AddLabaMsg(const std::string& background, const std::string& senderPicture, const std::string& senderText,
                    const std::string& messageHtml, uint32_t colour, const std::string& nameText,
                    const std::string& linkValue);
    void AddLabaGiftMsg(const std::string& picture, const std::string& textHtml);
    void AddInterestMsg(const TChatUser& sender, const TChatUser& receiver, int32_t funWordNumber);
    void AddOutRoomMsg(int32_t number, const std::string& nick);
    void AddMicStateMsg(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState);
    void AddWeekStarMsg(const std::string& html);
    void AddKingInRoomMsg(int32_t number, const std::string& nick, const std::string& picture);
    void AddQueenInRoomMsg(int32_t number, const std::string& nick, const std::string& picture);
    void AddAtfdMsg(const TChatUser& attacker, const TChatUser& receiver, int32_t troops, const std::string& castle,
                    double time);
    void AddAtfdDefenseMsg(const TChatUser& first, const TChatUser& second, const std::string& castle,
                           int32_t troopsSent, int32_t totalTroops, double time);
    void AddAtfdTimeOutMsg(const std::string& castle);
    void AddSealAddMsg(const std::string& actorNick, double time, const std::string& sealPicture,
                       const std::string& targetNick);
    void AddSealDelMsg(bool expired, const std::string& actorNick, double time, const std::string& sealPicture,
                       const std::string& targetNick);
    // A fragment built by our own code, shown as it is.
    void AddHTML(const std::string& html, bool scroll) { AppendHTML(html, scroll); }

protected:
    void LinePictures(const QStringList& sources) override;
    void Emptied() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string Transform(const std::string& html) const;
    void Add(const std::string& line) { AppendHTML(line, AutoScroll); }

    const TEmotion* emotion_;
    TWordFilter filter_;
    QMenu* menu_;
    QString pressedAnchor_;
    bool inMouseRelease_ = false;
};

} // namespace vlk
