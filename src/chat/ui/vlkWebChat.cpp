/*
 * Implements the chat screen on top of TqmrWebView. Each Add... method builds one line with its
 * line builder and appends it through Add, which scrolls when AutoScroll is set; message HTML
 * first passes through Transform. Links are never followed as addresses: a mouse click is tracked
 * from press to release on the anchor under the mouse, keyboard activation arrives through
 * anchorClicked, and both end in ClickLink, which parses the href and calls the On... callback for
 * the resolved action. Animated pictures in new lines are attached to the shared movie cache and
 * detached whenever the view is emptied.
 */
#include "chat/ui/vlkWebChat.h"

#include "chat/ChatLink.h"
#include "chat/Emotion.h"
#include "chat/PhraseLibrary.h"
#include "chat/ui/MovieCache.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

#include <utility>

namespace vlk {

TvlkWebChat::TvlkWebChat(const TEmotion* emotion, QWidget* parent) : TqmrWebView(parent), emotion_(emotion)
{
    // The menu is a child of the view and is handed to PopupMenu. Its clear entry calls the
    // virtual ClearAll, which TqmrWebView overrides, so it also resets the line limit and runs
    // Emptied.
    menu_ = new QMenu(this);
    menu_->addAction("复制(&C)", this, [this] { CopySelection(); });
    menu_->addAction("全选(&A)", this, [this] { SelectAll(); });
    menu_->addSeparator();
    menu_->addAction("清屏(&L)", this, [this] { ClearAll(); });
    PopupMenu = menu_;
    // A link chosen with the keyboard (Tab, then Enter) is the one the cursor has selected; mouse
    // clicks are dispatched from the anchor under the mouse.
    connect(this, &QTextBrowser::anchorClicked, this, [this] {
        // While mouseReleaseEvent is inside the base handler, inMouseRelease_ is set and this
        // signal is ignored, so a mouse click is dispatched only once, from mouseReleaseEvent.
        if (!inMouseRelease_)
            ClickLink(textCursor().charFormat().anchorHref(), viewport()->mapToGlobal(cursorRect().center()));
    });
}

std::string TvlkWebChat::Transform(const std::string& html) const
{
    // Without an emotion table only the word filter is applied; with one, TransformMessage
    // receives both the table and the filter.
    return emotion_ ? TransformMessage(html, *emotion_, filter_) : filter_.Apply(html);
}

void TvlkWebChat::AddSystemMsg(int32_t kind, const std::string& title, const std::string& linkText,
                               const std::string& messageHtml)
{
    Add(SystemMsgLine(kind, title, linkText, Transform(messageHtml)));
}

void TvlkWebChat::AddChatMsg(const TChatMessage& m, const std::string& senderPicture,
                             const std::string& receiverPicture)
{
    // With DisReceChat set, chat messages are dropped before their line is built; other kinds of
    // line still show.
    if (DisReceChat)
        return;
    Add(ChatMsgLine(m.whisper, m.sender, senderPicture, m.receiver, receiverPicture, Transform(m.html), m.font,
                    m.time));
}

void TvlkWebChat::AddGiftMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, int32_t pictureCount,
                             int32_t total)
{
    // The gift, fireworks, luck and mic-state builders take UserID as an extra argument; the
    // all-room and room-broadcast builders do not.
    Add(GiftMsgLine(parties, UserID, count, gift, pictureCount, total));
}

void TvlkWebChat::AddGiftTimedMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time)
{
    Add(GiftTimedMsgLine(parties, UserID, count, gift, time));
}

void TvlkWebChat::AddGiftPictureMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time)
{
    Add(GiftPictureMsgLine(parties, UserID, count, gift, time));
}

void TvlkWebChat::AddGiftRoomMsg(const TGiftParties& parties, int32_t count, const TGiftText& gift, double time,
                                 int32_t room)
{
    Add(GiftRoomMsgLine(parties, UserID, count, gift, time, room));
}

void TvlkWebChat::AddAllGiftMsg(const std::string& picture, const TGiftParties& parties, int32_t room, int32_t count,
                                const TGiftText& gift, double time)
{
    Add(AllGiftMsgLine(picture, parties, room, count, gift, time));
}

void TvlkWebChat::AddFireworksMsg(const TChatUser& sender, bool anonymous, int32_t count, const TGiftText& gift,
                                  int32_t bonus)
{
    Add(FireworksMsgLine(sender, anonymous, UserID, count, gift, bonus));
}

void TvlkWebChat::AddFireworksRoomMsg(const std::string& picture, const TChatUser& sender, bool anonymous,
                                      const std::string& roomName, int32_t room, int32_t count, const TGiftText& gift,
                                      double time)
{
    Add(FireworksRoomMsgLine(picture, sender, anonymous, roomName, room, count, gift, time));
}

void TvlkWebChat::AddLuckMsg(const TChatUser& winner, const std::string& winnerPicture, bool anonymous,
                             const std::string& giftName, int32_t multiple, int32_t coins)
{
    Add(LuckMsgLine(winner, winnerPicture, anonymous, UserID, giftName, multiple, coins));
}

void TvlkWebChat::AddLuckLabaMsg(const std::string& picture, const TChatUser& winner, bool anonymous,
                                 const std::string& giftName, int32_t multiple, int32_t coins, int32_t room,
                                 double time)
{
    Add(LuckLabaMsgLine(picture, winner, anonymous, giftName, multiple, coins, room, time));
}

void TvlkWebChat::AddLabaMsg(const std::string& background, const std::string& senderPicture,
                             const std::string& senderText, const std::string& messageHtml, uint32_t colour,
                             const std::string& nameText, const std::string& linkValue)
{
    // The background is set on the whole view before the line is added, and it stays for later
    // lines until another loudspeaker line replaces it.
    setBackground(QString::fromStdString(background));
    Add(LabaMsgLine(senderPicture, senderText, Transform(messageHtml), colour, nameText, linkValue));
}

void TvlkWebChat::AddLabaGiftMsg(const std::string& picture, const std::string& textHtml)
{
    // Unlike AddLabaMsg, this text is added without passing through Transform.
    Add(LabaGiftMsgLine(picture, textHtml));
}

void TvlkWebChat::AddInterestMsg(const TChatUser& sender, const TChatUser& receiver, int32_t funWordNumber)
{
    const auto texts = TPhraseLibrary::GetInterestingStrs(funWordNumber);
    // The library entry for funWordNumber must hold at least two strings; the first two become the
    // line's two texts.
    Add(InterestMsgLine(sender, receiver, texts[0], texts[1]));
}

void TvlkWebChat::AddOutRoomMsg(int32_t number, const std::string& nick)
{
    // With DisReceComeAndOut set, leave-room lines are dropped.
    if (!DisReceComeAndOut)
        Add(OutRoomMsgLine({number, nick}));
}

void TvlkWebChat::AddMicStateMsg(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState)
{
    Add(MicStateMsgLine(actor, target, newState, oldState, UserID));
}

void TvlkWebChat::AddWeekStarMsg(const std::string& html)
{
    Add(WeekStarLine(html));
}

void TvlkWebChat::AddKingInRoomMsg(int32_t number, const std::string& nick, const std::string& picture)
{
    Add(KingInRoomLine({number, nick}, picture));
}

void TvlkWebChat::AddQueenInRoomMsg(int32_t number, const std::string& nick, const std::string& picture)
{
    Add(QueenInRoomLine({number, nick}, picture));
}

void TvlkWebChat::AddAtfdMsg(const TChatUser& attacker, const TChatUser& receiver, int32_t troops,
                             const std::string& castle, double time)
{
    Add(AtfdLine(attacker, receiver, troops, castle, time));
}

void TvlkWebChat::AddAtfdDefenseMsg(const TChatUser& first, const TChatUser& second, const std::string& castle,
                                    int32_t troopsSent, int32_t totalTroops, double time)
{
    Add(AtfdDefenseLine(first, second, castle, troopsSent, totalTroops, time));
}

void TvlkWebChat::AddAtfdTimeOutMsg(const std::string& castle)
{
    Add(AtfdTimeOutLine(castle));
}

void TvlkWebChat::AddSealAddMsg(const std::string& actorNick, double time, const std::string& sealPicture,
                                const std::string& targetNick)
{
    Add(SealAddLine(actorNick, time, sealPicture, targetNick));
}

void TvlkWebChat::AddSealDelMsg(bool expired, const std::string& actorNick, double time, const std::string& sealPicture,
                                const std::string& targetNick)
{
    Add(SealDelLine(expired, actorNick, time, sealPicture, targetNick));
}

// The pictures went with the lines; their movies need not run for this view any more.
void TvlkWebChat::Emptied()
{
    // Runs both after a member's clear and at the line limit; the cache is asked to detach
    // everything attached under this view.
    TMovieCache::Instance().Detach(this);
}

// Each frame of an animated picture replaces the document's resource under the picture's source.
void TvlkWebChat::LinePictures(const QStringList& sources)
{
    for (const QString& source : sources)
        TMovieCache::Instance().Attach(source, this, [this, source](const QPixmap& frame) {
            document()->addResource(QTextDocument::ImageResource, QUrl(source), frame);
            viewport()->update();
        });
}

void TvlkWebChat::ClickLink(const QString& href, QPoint screen)
{
    // An href that does not parse as a chat link is ignored.
    const auto link = ParseChatLink(href.toStdString());
    if (!link)
        return;
    // ResolveLinkClick turns the link and UserID into one action and a number, a user or a room
    // depending on the action.
    const TLinkClick click = ResolveLinkClick(*link, UserID);
    switch (click.action) {
    case TLinkAction::None: break;
    case TLinkAction::SelectUser: {
        // OnGetUserNick is asked only when it is set and the number is non-zero; otherwise
        // SelectedUserNick gets an empty name.
        const std::string nick = SelectedUserNick(click.number, OnGetUserNick && click.number != 0
                                                                    ? OnGetUserNick(click.number)
                                                                    : "");
        if (OnSelectUser)
            OnSelectUser(this, click.number, nick);
        // The operation menu opens at the given screen point only when the resolved click asks for
        // it and OperatePop is set.
        if (click.popMenu && OperatePop)
            OperatePop(click.number, screen);
        break;
    }
    case TLinkAction::EnterRoom:
        // Each callback is optional; when it is not set, the click does nothing.
        if (OnClickInRoom)
            OnClickInRoom(click.number);
        break;
    case TLinkAction::RequestVideo:
        if (OnReqVideo)
            OnReqVideo(click.number);
        break;
    case TLinkAction::Welcome:
        if (OnClickWelcome)
            OnClickWelcome(click.number);
        break;
    }
}

void TvlkWebChat::enterEvent(QEnterEvent* event)
{
    // The base handler runs first, then the optional callback.
    TqmrWebView::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TvlkWebChat::leaveEvent(QEvent* event)
{
    TqmrWebView::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}

// Link targets are "link[...]", which is no address: the click is taken from the anchor itself.
void TvlkWebChat::mousePressEvent(QMouseEvent* event)
{
    // Only a left press records the anchor under the mouse; any other button clears it, so no
    // click follows its release.
    pressedAnchor_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    TqmrWebView::mousePressEvent(event);
}

void TvlkWebChat::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag that selected text is no click; the base class then selects the link itself.
    const QString pressed = std::exchange(pressedAnchor_, QString());
    // pressedAnchor_ is cleared whatever the outcome. A click needs a left release, a press that
    // found an anchor, no selection and the same anchor under the release point, so pressing on
    // one name and releasing on another does nothing.
    const bool click = event->button() == Qt::LeftButton && !pressed.isEmpty() && !textCursor().hasSelection() &&
                       anchorAt(event->position().toPoint()) == pressed;
    // The flag is set only around the base handler, so any anchorClicked it emits during the
    // release is ignored by the constructor's connection.
    inMouseRelease_ = true;
    TqmrWebView::mouseReleaseEvent(event);
    inMouseRelease_ = false;
    // The link is dispatched after the base handler has finished, with the screen point where the
    // button was released.
    if (click)
        ClickLink(pressed, event->globalPosition().toPoint());
}

} // namespace vlk
