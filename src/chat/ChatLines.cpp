/*
 * Turns chat events into HTML line fragments for the chat views. Each public builder fills a
 * TChatParts with up to seven part texts and the link values of part2 and part4, then hands it to
 * BuildLine. BuildLine wraps every non-empty part in its numbered span and the whole in a div
 * named after the line kind. Helpers in the unnamed namespace decide how a user appears: plain
 * display with a link, "您" for the local member, or "神秘人" when hidden. ConvertEmotion and
 * TransformMessage prepare message HTML before it is placed in a line. The builders escape plain
 * texts themselves but insert ...Html parameters as given.
 */
#include "chat/ChatLines.h"

#include "chat/ChatLink.h"
#include "chat/ChatSanitizer.h"
#include "chat/Emotion.h"
#include "chat/WordFilter.h"
#include "shell/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

namespace vlk {
namespace {

// Shorthand for the decimal text of a number; every count, number and id in the lines goes through
// it.
std::string N(int64_t value)
{
    return std::to_string(value);
}

// A user as a part: text and link value. The local member is "您" and never a link.
struct PartText {
    std::string text;
    // Empty when the part must not be a link; BuildLine then writes the text alone.
    std::string link;
};

PartText UserPart(const TChatUser& user)
{
    return {UserDisplay(user), UserLinkValue(user.number)};
}

PartText LocalOrUser(const TChatUser& user, int32_t localUserId)
{
    // The local member sees "您" with no link, so a click never selects oneself; others get
    // "nick(number)" and their UserInfo link.
    return user.number == localUserId ? PartText{"您", {}} : UserPart(user);
}

// The gift sender: "您", or "神秘人" when anonymous and the local member is not involved.
PartText GiftSender(const TGiftParties& p, int32_t localUserId)
{
    // All three conditions are needed: an anonymous gift is hidden only from bystanders, while the
    // sender sees "您" and the receiver still sees who gave it.
    if (p.sender.number != localUserId && p.anonymous && p.receiver.number != localUserId)
        return {"神秘人", {}};
    return LocalOrUser(p.sender, localUserId);
}

std::string AnonymousWord(const TGiftParties& p, int32_t localUserId, const char* word)
{
    const bool involved = p.sender.number == localUserId || p.receiver.number == localUserId;
    // "匿名" is shown only to the two parties of an anonymous gift, since bystanders already see
    // "神秘人". Example: an anonymous gift from 5 to 7, seen by 7, reads "nick(5) 匿名 给 您".
    return p.anonymous && involved ? word : "";
}

std::string TimePart(double time, bool twoDigitHour = false)
{
    return "(" + TimeText(time, twoDigitHour) + ")";
}

// Shared frame of the in-room gift lines: parts 1 to 4 name the parties, and p5 to p7 are the
// kind-specific tail (count text, total or time, room link). An empty tail part is dropped by
// BuildLine.
std::string GiftLine(const TGiftParties& p, int32_t localUserId, std::string p5, std::string p6, std::string p7)
{
    TChatParts parts;
    const PartText sender = GiftSender(p, localUserId);
    const PartText receiver = LocalOrUser(p.receiver, localUserId);
    parts.P[0] = "★礼物★：";
    parts.P[1] = sender.text;
    parts.L2 = sender.link;
    parts.P[2] = " " + AnonymousWord(p, localUserId, "匿名 ") + "给 ";
    parts.P[3] = receiver.text;
    parts.L4 = receiver.link;
    parts.P[4] = std::move(p5);
    parts.P[5] = std::move(p6);
    parts.P[6] = std::move(p7);
    return BuildLine("GiveMsg", parts);
}

std::string GiftCountText(int32_t count, const TGiftText& gift)
{
    // Example: count 3, unit "朵", name "玫瑰" gives " 送 3朵 玫瑰"; unit and name come from the
    // catalogue and are escaped.
    return " 送 " + N(count) + EscapeHtml(gift.unit) + " " + EscapeHtml(gift.name);
}

std::string AudienceWord(const TGiftText& gift)
{
    // forAdmins selects the audience word that both fireworks lines use.
    return gift.forAdmins ? "管理员" : "用户";
}

// Builds the king and queen arrival lines. Unlike PictureTag, the img tag here is written from the
// path without checking that the file exists.
std::string SeatLine(const char* className, const char* title, const TChatUser& user, const std::string& picture)
{
    TChatParts parts;
    parts.P[0] = "【系统】：";
    parts.P[1] = "<img src = \"" + EscapeHtml(picture) + "\">";
    parts.P[2] = title;
    parts.P[3] = UserDisplay(user);
    parts.P[4] = "进入房间";
    return BuildLine(className, parts);
}

// Replaces emoticon codes in one run of text outside tags. pictures is shared by all runs of one
// ConvertEmotion call, so each id is looked up in the catalogue and on disk only once. An id whose
// face or file is missing is cached as an empty string, and its code then stays as text.
std::string ConvertText(std::string_view text, const TEmotion& emotion,
                        std::unordered_map<std::string, std::string>& pictures)
{
    // Length of a whole code: the id plus its two braces.
    constexpr size_t kCode = TEmotion::kIdLength + 2;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // When no code is converted here, only one character is copied below and scanning resumes
        // at the next character, so a code that starts inside this one is still found.
        if (TEmotion::StartsWithCode(text.substr(i))) {
            const std::string_view id = text.substr(i + 1, TEmotion::kIdLength);
            // try_emplace inserts an empty entry for an unseen id; added tells whether the lookup
            // still has to be made.
            auto [it, added] = pictures.try_emplace(std::string(id));
            if (added) {
                const TEmotionInfo face = emotion.FindEmotion(id);
                std::error_code error;
                // This is the error_code form, so an unreadable path counts as no file instead of
                // throwing.
                if (!face.id.empty() && std::filesystem::is_regular_file(face.FileOrg, error))
                    it->second = "<IMG src=\"" + EscapeHtml(face.FileOrg) + "\">";
            }
            if (!it->second.empty()) {
                out += it->second;
                // Skips the whole code, braces included, because the picture replaces it.
                i += kCode;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace

// Builds one line. A part's span number is its index plus one, so it keeps that number even when
// earlier parts are empty, and empty parts get no span at all. Only part2 and part4 can be links.
// Part texts go in unescaped, so callers escape plain text first. Example: P[1] "a(5)" with L2
// "UserInfo:5" gives <span class="part2"><a href="link[UserInfo:5]">a(5)</a></span>.
std::string BuildLine(std::string_view className, const TChatParts& parts, bool trailingBreak)
{
    std::string line = "<div class=\"";
    line += className;
    line += "\">";
    for (size_t i = 0; i < parts.P.size(); ++i) {
        if (parts.P[i].empty())
            continue;
        const std::string number = N(static_cast<int64_t>(i + 1));
        // Link values are trimmed; a value that is blank after trimming leaves the part as plain
        // text.
        const std::string link = i == 1 ? Trim(parts.L2) : i == 3 ? Trim(parts.L4) : std::string();
        line += "<span class=\"part" + number + "\">";
        if (link.empty())
            line += parts.P[i];
        else
            line += "<a href=\"" + EscapeHtml(LinkTarget(link)) + "\">" + parts.P[i] + "</a>";
        line += "</span>";
    }
    if (trailingBreak)
        line += "<BR>";
    line += "</div>";
    return line;
}

std::string UserDisplay(const TChatUser& user)
{
    // The nick is escaped because it comes from other members; the number follows in brackets,
    // e.g. "(12)".
    return EscapeHtml(user.nick) + "(" + N(user.number) + ")";
}

std::string UserLinkValue(int32_t number)
{
    return std::string(LinkKindText(TLinkKind::UserInfo)) + N(number);
}

std::string PictureTag(const std::string& path)
{
    std::error_code error;
    // An empty path, or a missing or unreadable file, yields an empty string, which BuildLine
    // omits when it is the whole part.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return {};
    return "<img src=\"" + EscapeHtml(path) + "\">";
}

std::string RoomLink(int32_t room)
{
    // The room number appears twice: once as the link value ParseChatLink reads back
    // ("RoomID:12"), and once as the visible "【12房间】".
    return "<a href=\"" + LinkTarget(std::string(LinkKindText(TLinkKind::RoomID)) + N(room)) + "\">【" + N(room) +
           "房间】</a>";
}

// Uses only the fraction of the date-time, which is the time of day. The sign is dropped, and
// non-finite input gives midnight. Example: 0.75 gives 64,800,000 ms, which is 64,800 s and
// "18:00:00". With twoDigitHour, 0.25 gives "06:00:00" instead of "6:00:00".
std::string TimeText(double dateTime, bool twoDigitHour)
{
    constexpr int64_t kMsPerDay = 86'400'000;
    int64_t ms = 0;
    if (std::isfinite(dateTime)) {
        double whole = 0;
        // The modulo handles rounding up to a full day: a fraction within half a millisecond of 1
        // rounds to 86,400,000 and wraps to 0, so the hour never reaches 24.
        ms = std::llround(std::fabs(std::modf(dateTime, &whole)) * kMsPerDay) % kMsPerDay;
    }
    const int64_t seconds = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, twoDigitHour ? "%02d:%02d:%02d" : "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string ConvertEmotion(std::string_view html, const TEmotion& emotion)
{
    // One cache per call, shared by every text run of the html.
    std::unordered_map<std::string, std::string> pictures;
    // Only text between tags is converted, so tag names and attribute values never gain image
    // tags.
    return MapTextOutsideTags(html, [&](std::string_view text) { return ConvertText(text, emotion, pictures); });
}

std::string TransformMessage(std::string_view html, const TEmotion& emotion, const TWordFilter& filter)
{
    // Emoticon codes become image tags first, and the word filter then runs on that result.
    return filter.Apply(ConvertEmotion(html, emotion));
}

std::string StyleChatMessage(std::string_view messageHtml, const TChatFont& font)
{
    // A name that fails IsSafeCssValue becomes an empty family, so the style attribute keeps its
    // quoting.
    const std::string name = IsSafeCssValue(font.name) ? font.name : std::string();
    std::string out = "<font style=\"font:";
    // Each style bit contributes its keyword or nothing, and the separating spaces stay either
    // way. Example: styleBits 5 (bold, underline) at size 12 gives "font: bold 12pt;
    // text-decoration: underline ;".
    out += BitIsSet(font.styleBits, 1) ? "italic" : "";
    out += " ";
    out += BitIsSet(font.styleBits, 0) ? "bold" : "";
    out += " " + N(font.size) + "pt; text-decoration: ";
    out += BitIsSet(font.styleBits, 2) ? "underline" : "";
    out += " ";
    out += BitIsSet(font.styleBits, 3) ? "line-through" : "";
    out += "; color:" + ColorToWeb(font.colour) + "; font-family: " + name + ";\">";
    out += messageHtml;
    out += "</font>";
    return out;
}

std::string SystemMsgLine(int32_t kind, std::string_view title, std::string_view linkText, std::string_view messageHtml)
{
    TChatParts parts;
    parts.P[0] = EscapeHtml(title);
    parts.P[1] = messageHtml;
    // Only kind 4 gets a link part: part4 holds the escaped link text with the value "Pay:". Other
    // kinds show the title and message alone. The class is "SystemMsg" followed by the kind, e.g.
    // "SystemMsg4".
    if (kind == 4) {
        parts.P[3] = EscapeHtml(linkText);
        parts.L4 = LinkKindText(TLinkKind::Pay);
    }
    return BuildLine("SystemMsg" + N(kind), parts);
}

std::string ChatMsgLine(bool whisper, const TChatUser& sender, const std::string& senderPicture,
                        const TChatUser& receiver, const std::string& receiverPicture, std::string_view messageHtml,
                        const TChatFont& font, std::string_view timeText)
{
    TChatParts parts;
    parts.P[0] = PictureTag(senderPicture);
    parts.P[1] = UserDisplay(sender);
    parts.L2 = UserLinkValue(sender.number);
    parts.P[2] = " 对 " + PictureTag(receiverPicture);
    // A receiver numbered 0 shows its bare nick without "(0)". Its link value "UserInfo:0" still
    // selects it, and ResolveLinkClick opens no user menu for 0.
    parts.P[3] = receiver.number == 0 ? EscapeHtml(receiver.nick) : UserDisplay(receiver);
    parts.L4 = UserLinkValue(receiver.number);
    parts.P[4] = whisper ? " 悄悄说: " : " 说: ";
    parts.P[5] = StyleChatMessage(messageHtml, font);
    parts.P[6] = "(" + EscapeHtml(timeText) + ")";
    return BuildLine(whisper ? "WhisperMsg" : "PublicMsg", parts);
}

std::string GiftMsgLine(const TGiftParties& parties, int32_t localUserId, int32_t count, const TGiftText& gift,
                        int32_t pictureCount, int32_t total)
{
    // The tag is built once and repeated pictureCount times. No pictures are added when the file
    // is missing or pictureCount is not positive. Example: pictureCount 3 puts three copies after
    // " 送 3朵 玫瑰".
    const std::string picture = PictureTag(gift.picture);
    std::string pictures;
    for (int32_t i = 0; i < pictureCount && !picture.empty(); ++i)
        pictures += picture;
    // The total follows as "(共10朵)" in part6; part7 stays empty.
    return GiftLine(parties, localUserId, GiftCountText(count, gift) + pictures,
                    "(共" + N(total) + EscapeHtml(gift.unit) + ")", {});
}

// The timed, picture and room forms differ only in the tail: time alone, one picture then the
// time, or the time then the room link.
std::string GiftTimedMsgLine(const TGiftParties& parties, int32_t localUserId, int32_t count, const TGiftText& gift,
                             double time)
{
    return GiftLine(parties, localUserId, GiftCountText(count, gift), TimePart(time), {});
}

std::string GiftPictureMsgLine(const TGiftParties& parties, int32_t localUserId, int32_t count, const TGiftText& gift,
                               double time)
{
    return GiftLine(parties, localUserId, GiftCountText(count, gift) + PictureTag(gift.picture), TimePart(time), {});
}

std::string GiftRoomMsgLine(const TGiftParties& parties, int32_t localUserId, int32_t count, const TGiftText& gift,
                            double time, int32_t room)
{
    return GiftLine(parties, localUserId, GiftCountText(count, gift), TimePart(time), RoomLink(room));
}

std::string AllGiftMsgLine(const std::string& picture, const TGiftParties& parties, int32_t room, int32_t count,
                           const TGiftText& gift, double time)
{
    TChatParts parts;
    parts.P[0] = PictureTag(picture) + "★礼物★：";
    // Anonymity here hides the sender from every viewer, the local member included, and neither
    // party is a link.
    parts.P[1] = parties.anonymous ? "神秘人" : Trim(UserDisplay(parties.sender));
    parts.P[2] = " 在" + N(room) + "房间给 ";
    parts.P[3] = Trim(UserDisplay(parties.receiver));
    parts.P[4] = " 赠送了 " + N(count) + EscapeHtml(gift.unit) + " " + EscapeHtml(gift.name) + "，感谢他的支持！";
    parts.P[5] = TimePart(time);
    parts.P[6] = RoomLink(room);
    return BuildLine("AllGiftMsg", parts);
}

std::string FireworksMsgLine(const TChatUser& sender, bool anonymous, int32_t localUserId, int32_t count,
                             const TGiftText& gift, int32_t bonus)
{
    TChatParts parts;
    const bool local = sender.number == localUserId;
    // The local sender always sees "您"; others see "神秘人" when anonymous, and otherwise the sender
    // with a link. "匿名" is added only for a local anonymous sender, who thus learns that the line
    // was hidden from the others.
    const PartText who = local ? PartText{"您", {}} : anonymous ? PartText{"神秘人", {}} : UserPart(sender);
    parts.P[0] = "★烟花★：";
    parts.P[1] = who.text;
    parts.L2 = who.link;
    parts.P[2] = std::string(local && anonymous ? "匿名" : "") + "为本房间所有" + AudienceWord(gift) + "绽放了" +
                 N(count) + EscapeHtml(gift.unit) + EscapeHtml(gift.name) + "。";
    // The bonus part appears only for a positive share; gift.coins picks "金币" or "积分".
    if (bonus > 0)
        parts.P[3] = "您分红" + N(bonus) + (gift.coins ? "金币" : "积分") + "。";
    return BuildLine("GiveFireworks", parts);
}

std::string FireworksRoomMsgLine(const std::string& picture, const TChatUser& sender, bool anonymous,
                                 std::string_view roomName, int32_t room, int32_t count, const TGiftText& gift,
                                 double time)
{
    TChatParts parts;
    parts.P[0] = PictureTag(picture) + "★烟花★：";
    // P[1] and P[2] stay empty and are omitted. The sender sits in part4 with no link value, so it
    // is not clickable.
    parts.P[3] = anonymous ? "神秘人" : UserDisplay(sender);
    parts.P[4] = "为" + EscapeHtml(Trim(roomName)) + "(" + N(room) + ")房间所有" + AudienceWord(gift) + "绽放了" +
                 N(count) + EscapeHtml(gift.unit) + EscapeHtml(gift.name) + ",此房间星光四射，激情无限！";
    parts.P[5] = TimePart(time);
    parts.P[6] = RoomLink(room);
    return BuildLine("GiveFireworks", parts);
}

std::string LuckMsgLine(const TChatUser& winner, const std::string& winnerPicture, bool anonymous, int32_t localUserId,
                        std::string_view giftName, int32_t multiple, int32_t coins)
{
    TChatParts parts;
    const bool local = winner.number == localUserId;
    // The same choice as the fireworks line. The winner goes in part4 and is a link unless shown
    // as "您" or "神秘人".
    const PartText who = local ? PartText{"您", {}} : anonymous ? PartText{"神秘人", {}} : UserPart(winner);
    parts.P[0] = "★幸运礼物★：";
    parts.P[2] = "恭喜 " + PictureTag(winnerPicture);
    parts.P[3] = who.text;
    parts.L4 = who.link;
    parts.P[4] = std::string(" ") + (local && anonymous ? "匿名" : "") + "送出 " + EscapeHtml(giftName) + " 获得" +
                 N(multiple) + "倍奖金共" + N(coins) + "金币。";
    // The closing text differs for the local winner.
    parts.P[5] = std::string("多送多得，礼金翻倍来,") + (local ? "继续努力！" : "快来试试吧！");
    return BuildLine("GiveLuckMsg", parts);
}

std::string LuckLabaMsgLine(const std::string& picture, const TChatUser& winner, bool anonymous,
                            std::string_view giftName, int32_t multiple, int32_t coins, int32_t room, double time)
{
    TChatParts parts;
    parts.P[0] = PictureTag(picture) + "★幸运礼物★：<br>";
    parts.P[1] = "恭喜 ";
    // The trailing space belongs only to the named form, because the conditional binds before +,
    // so "神秘人" gets no space.
    parts.P[2] = anonymous ? "神秘人" : UserDisplay(winner) + " ";
    parts.P[3] = "送出的 " + EscapeHtml(giftName) + ", 赢取了" + N(multiple) + "倍奖金共" + N(coins) + "金币。";
    parts.P[4] = "大家快来试试自己的运气吧！";
    parts.P[5] = TimePart(time);
    parts.P[6] = RoomLink(room);
    return BuildLine("GiveLuckLabaMsg", parts);
}

std::string LabaMsgLine(const std::string& senderPicture, std::string_view senderText, std::string_view messageHtml,
                        uint32_t colour, std::string_view nameText, std::string_view linkValue)
{
    TChatParts parts;
    parts.P[0] = PictureTag(senderPicture) + EscapeHtml(senderText);
    // messageHtml is inserted as given; only the colour is converted here.
    parts.P[2] = "<font style=\"color:" + ColorToWeb(colour) + ";\">" + std::string(messageHtml) + "</font>";
    parts.P[3] = EscapeHtml(nameText);
    parts.L4 = linkValue;
    // The true third argument ends this div with "<BR>", unlike the other lines.
    return BuildLine("LabaMsg", parts, true);
}

std::string LabaGiftMsgLine(const std::string& picture, std::string_view textHtml)
{
    TChatParts parts;
    parts.P[0] = PictureTag(picture);
    parts.P[2] = textHtml;
    return BuildLine("AllGiftMsg", parts);
}

std::string InterestMsgLine(const TChatUser& sender, const TChatUser& receiver, std::string_view firstHtml,
                            std::string_view secondHtml)
{
    TChatParts parts;
    parts.P[1] = UserDisplay(sender);
    parts.L2 = UserLinkValue(sender.number);
    // With no first text, the line is just the sender plus the second text. Otherwise the receiver
    // is placed between the two texts as a linked part4, and the second text moves to part6,
    // leaving part5 empty.
    if (firstHtml.empty()) {
        parts.P[2] = secondHtml;
    } else {
        parts.P[2] = firstHtml;
        parts.P[3] = receiver.number == 0 ? EscapeHtml(receiver.nick) : UserDisplay(receiver);
        parts.L4 = UserLinkValue(receiver.number);
        parts.P[5] = secondHtml;
    }
    return BuildLine("InterestMsg", parts);
}

std::string OutRoomMsgLine(const TChatUser& user)
{
    TChatParts parts;
    parts.P[0] = "★系统提示★：欢送用户 ";
    parts.P[1] = UserDisplay(user);
    parts.P[2] = " 离开房间";
    return BuildLine("OutRoomMsg", parts);
}

std::string MicStateMsgLine(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState,
                            int32_t localUserId)
{
    TChatParts parts;
    parts.P[0] = "【提示】：";
    // Only the low seven bits of newState decide the private-mic range, states 2 to 5;
    // MicStateText still receives the full values.
    const int32_t state = newState & 0x7F;
    const bool privateMic = state >= 2 && state <= 5;
    // There are three cases. One user moved another (HoldMicMsg). A user changed their own mic and
    // is either the local member or not on a private mic. Or another user went onto a private mic,
    // which gets an invitation link.
    if (actor.number != target.number) {
        const PartText a = LocalOrUser(actor, localUserId);
        const PartText t = LocalOrUser(target, localUserId);
        parts.P[1] = a.text;
        parts.L2 = a.link;
        parts.P[2] = " 把 ";
        parts.P[3] = t.text;
        parts.L4 = t.link;
        parts.P[4] = " 抱上 " + MicStateText(newState);
        return BuildLine("HoldMicMsg", parts);
    }
    if (actor.number == localUserId || !privateMic) {
        const PartText a = LocalOrUser(actor, localUserId);
        parts.P[1] = a.text;
        parts.L2 = a.link;
        parts.P[2] = " 由 " + MicStateText(oldState) + " 转为上 " + MicStateText(newState);
        return BuildLine("ReqVideoMsg", parts);
    }
    parts.P[1] = UserDisplay(actor) + " ";
    parts.L2 = UserLinkValue(actor.number);
    parts.P[2] = "开始在" + MicStateText(newState) + "上主持节目啦！";
    parts.P[3] = "点击打开私麦";
    // The link value "PriMic:<number>" makes ResolveLinkClick request that user's video, unless
    // the user is the local member.
    parts.L4 = std::string(LinkKindText(TLinkKind::PriMic)) + N(actor.number);
    return BuildLine("ReqVideoMsg", parts);
}

std::string WeekStarLine(std::string_view textHtml)
{
    TChatParts parts;
    parts.P[0] = textHtml;
    return BuildLine("WeekStar", parts);
}

std::string KingInRoomLine(const TChatUser& user, const std::string& picture)
{
    return SeatLine("KingInRoom", "城主", user, picture);
}

std::string QueenInRoomLine(const TChatUser& user, const std::string& picture)
{
    return SeatLine("QueenInRoom", "城后", user, picture);
}

std::string AtfdLine(const TChatUser& attacker, const TChatUser& receiver, int32_t troops, std::string_view castle,
                     double time)
{
    TChatParts parts;
    parts.P[0] = "★攻城★：";
    parts.P[1] = UserDisplay(attacker);
    parts.P[2] = "用" + N(troops) + "个骑兵攻下了主城送给了";
    parts.P[3] = " " + UserDisplay(receiver) + " ";
    parts.P[4] = ",他们成为了" + EscapeHtml(castle) + "城的城主城后.目前拥有" + N(troops) + "兵力.";
    parts.P[5] = TimePart(time);
    return BuildLine("AtfdAtfd", parts);
}

std::string AtfdDefenseLine(const TChatUser& first, const TChatUser& second, std::string_view castle,
                            int32_t troopsSent, int32_t totalTroops, double time)
{
    TChatParts parts;
    parts.P[0] = "★攻城★：";
    parts.P[1] = UserDisplay(first);
    parts.P[2] = " 和 ";
    parts.P[3] = UserDisplay(second);
    parts.P[4] = " 向" + EscapeHtml(castle) + "城堡增派了" + N(troopsSent) + "个骑兵,";
    parts.P[5] = "他们的守城总兵力达到" + N(totalTroops) + "个骑兵.";
    parts.P[6] = TimePart(time);
    return BuildLine("AtfdDefense", parts);
}

std::string AtfdTimeOutLine(std::string_view castle)
{
    TChatParts parts;
    parts.P[0] = "★攻城★：上任城主的任期已到,现在" + EscapeHtml(castle) + "城堡是一座空城,欢迎各位勇士占城为王.";
    return BuildLine("AtfdTimeOut", parts);
}

std::string SealAddLine(std::string_view actorNick, double time, const std::string& sealPicture,
                        std::string_view targetNick)
{
    TChatParts parts;
    parts.P[0] = "★印章★ ";
    parts.P[1] = EscapeHtml(actorNick);
    parts.P[2] = "手起章落,";
    parts.P[3] = EscapeHtml(targetNick);
    parts.P[4] = "身上出现了一个大大的印章";
    parts.P[5] = "<img src=\"" + EscapeHtml(sealPicture) + "\">";
    // Seal lines use the two-digit hour, e.g. "(06:00:00)".
    parts.P[6] = TimePart(time, true);
    return BuildLine("SealAdd", parts);
}

std::string SealDelLine(bool expired, std::string_view actorNick, double time, const std::string& sealPicture,
                        std::string_view targetNick)
{
    TChatParts parts;
    parts.P[0] = "★印章★";
    // An expired seal leaves part2 empty, so no actor is shown; the wording around the target also
    // differs between the two cases.
    if (expired) {
        parts.P[2] = "印章系统有效期到,系统清除了";
        parts.P[4] = "身上的印章";
    } else {
        parts.P[1] = EscapeHtml(actorNick);
        parts.P[2] = "为";
        parts.P[4] = "清除了身上的印章";
    }
    parts.P[3] = EscapeHtml(targetNick);
    parts.P[5] = PictureTag(sealPicture);
    parts.P[6] = TimePart(time, true);
    return BuildLine("SealDel", parts);
}

} // namespace vlk
