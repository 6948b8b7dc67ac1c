/*
 * Plays a room's configured script of timed lines. OnEntered restarts the run whenever the
 * configured member number enters, arming the one timer with the first line's delay. Each timer
 * tick plays the line at next_, advances it, and rearms the timer with the following line's delay
 * until the lines run out. Play checks that the speaker is present (announcements have no speaker)
 * and then sends each kind through the hosted room's own chat, fun word, dice, announcement or mic
 * paths, logging lines that could not take effect.
 */
#include "RoomScript.h"

#include "HostedRoom.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace vlk::server {

namespace {

// "H:mm:ss" of the server's local time, as a client writes its send time.
std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // The hour has no leading zero, so both 9:05:03 and 23:59:59 fit the 16-byte buffer.
    std::snprintf(text, sizeof text, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

TRoomScript::TRoomScript(const TScriptConfig& config, THostedRoom& room) : config_(config), room_(room)
{
    timer_.OnTimer = [this](TTimer&) { PlayNext(); };
}

void TRoomScript::OnEntered(int32_t number)
{
    if (config_.Lines.empty() || number != config_.StartWhen)
        return;
    DebugLog().info("room {}: {} entered, the script of {} lines starts{}", room_.Config().Number, number,
                    config_.Lines.size(), timer_.Enabled() ? " over" : "");
    next_ = 0;
    timer_.SetEnabled(false);
    timer_.SetInterval(config_.Lines[0].AfterMs);
    timer_.SetEnabled(true);
}

void TRoomScript::PlayNext()
{
    // Stopped on every tick and rearmed only when another line follows, so after the last line the
    // timer stays off until the next matching entry.
    timer_.SetEnabled(false);
    const size_t index = next_++;
    Play(config_.Lines[index], index);
    if (next_ < config_.Lines.size()) {
        timer_.SetInterval(config_.Lines[next_].AfterMs);
        timer_.SetEnabled(true);
    }
}

void TRoomScript::Play(const TScriptLine& line, size_t index)
{
    const int32_t room = room_.Config().Number;
    // An announcement names no speaker, so only the other kinds need theirs present.
    if (line.Kind != TScriptLine::TKind::Announce && !room_.Find(line.From)) {
        DebugLog().info("room {}: script line {} skipped, {} is not present", room, index, line.From);
        return;
    }
    switch (line.Kind) {
    case TScriptLine::TKind::Chat:
        room_.Relay({line.From, line.To, LocalTimeText(), line.Whisper, false, line.FontName, line.FontSize,
                     line.FontColor, line.FontStyle, Utf8ToGbk(line.Text)});
        break;
    case TScriptLine::TKind::FunWord:
        // Any result but kFunWordSent is logged as the receiver being absent; the line is not
        // retried.
        if (room_.FunWord(line.From, line.To, line.FunWord) != THostedRoom::kFunWordSent)
            DebugLog().info("room {}: script line {} skipped, {} is not present", room, index, line.To);
        break;
    case TScriptLine::TKind::Dice: room_.ThrowDice(line.From); break;
    case TScriptLine::TKind::Announce: room_.Announce(line.Text); break;
    case TScriptLine::TKind::Mic:
        // GrantPublic gives false when the speaker holds no public mic afterwards, e.g. the named
        // mic is taken or closed.
        if (!room_.Mics().GrantPublic(line.From, line.Mic))
            DebugLog().info("room {}: script line {} skipped, public mic {} is not free", room, index, line.Mic);
        break;
    }
}

} // namespace vlk::server
