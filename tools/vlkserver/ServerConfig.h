#pragma once
// vlkserver's configuration: the accounts and rooms it starts with and what the hall hands every
// member at log-in. Read from a JSON file and checked whole before anything starts.
#include "hall/HallMessages.h"
#include "shell/UserLevels.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vlk::server {

// A configuration that cannot be used; the text names the offending field.
class TConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TAccount {
    // Numbers above this one are left to guests, who go by a number of their own in the rooms.
    static constexpr int32_t kMaxNumber = 1999999999;
    static constexpr int32_t kDefaultRoomLimit = 3;

    int32_t Number = 0;
    std::string PasswordDigest; // 32 lower-case hexadecimal digits
    std::string Nickname;
    uint8_t Level = kMemberLevel;
    int32_t RoomLimit = kDefaultRoomLimit;
    bool Hidden = false;
    int32_t Coins = 0;
    int32_t Points = 0;
    std::vector<int32_t> Friends; // member numbers: who may watch this member's friends-only private mic
};

struct TRoomLink {
    std::string Caption;
    std::string Url;
};

// One line of a room's script, played as if its speaker had sent it.
struct TScriptLine {
    enum class TKind { Chat, FunWord, Dice, Announce, Mic };
    static constexpr uint32_t kMaxDelay = 3600000;

    TKind Kind = TKind::Chat;
    uint32_t AfterMs = 0; // after the previous line, or after the start for the first
    int32_t From = 0;     // the speaker: chat, fun word, dice
    int32_t To = 0;       // the receiver of a chat line or fun word; 0: everybody
    bool Whisper = false;
    std::string Text; // the chat line or the announcement
    std::string FontName = "宋体";
    uint32_t FontSize = 10;
    uint32_t FontColor = 0; // Windows colour value 0x00BBGGRR
    uint8_t FontStyle = 0;  // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t FunWord = 0;
    int16_t Mic = 0; // the public mic the speaker takes
};

// A conversation the room plays each time StartWhen enters it; no lines: none.
struct TScriptConfig {
    int32_t StartWhen = 0;
    std::vector<TScriptLine> Lines;
};

struct TRoomConfig {
    int32_t Number = 0;
    std::string Name;
    int32_t Line = 1;
    std::string Password; // clear text; empty for an open room
    std::string Notice;
    std::string Welcome;
    int16_t Type = 0;
    int32_t Owner = 0;
    int16_t PublicMics = 3;
    int16_t MaxUsers = 200;
    int32_t MinCoins = 0;
    int32_t ChatInterval = 3;
    int32_t GiftInterval = 100;
    int32_t GiftsPerStep = 1;
    int32_t ChatPermissions = 15;
    static constexpr int32_t kMaxFreeMicSeconds = 1440 * 60;
    int32_t FreeMicMinutes = 0; // the time a public mic holder is allowed, as the room record tells it; 0: no limit
    // The same time to the second (tests and demos want a short mic); freeMicMinutes' by default.
    int32_t FreeMicSeconds = 0;
    bool MicQueue = true; // users wait for a public mic in a queue, whose head moves up by itself
    std::string TextStyle;
    std::vector<TRoomLink> Links;
    std::vector<int32_t> Admins; // member numbers; the owner is not among them
    std::vector<int32_t> Muted;  // member numbers whose chat lines the room drops
    TScriptConfig Script;
};

struct TServerConfig {
    static constexpr int32_t kLines = 3;

    std::string Listen = "127.0.0.1";
    uint32_t ListenAddress = 0; // network order, resolved from Listen
    uint16_t HttpPort = 8080;
    std::string Title = "vlkchat 聊天大厅";
    std::string SecondUrl; // the hall page address unless the file names another
    // Per line (index line - 1): the UDP ports of its media server and of its relay.
    std::vector<uint16_t> MediaPorts{21011, 21022, 21033};
    std::vector<uint16_t> RelayPorts{21012, 21023, 21034};
    // The relay ports named to watchers in 1502: the relay's own, unless a forwarder stands in front
    // of it (a NAT, or the tests' lossy hop).
    std::vector<uint16_t> AnnouncedRelayPorts{21012, 21023, 21034};
    std::string ChatFilter;
    std::vector<TAccount> Accounts;
    std::vector<TRoomConfig> Rooms;
    std::vector<TStarPair> WeekStars;
    std::vector<TStarPair> MonthStars;
    int32_t King = 0;
    int32_t Queen = 0;
    // Links the hall page follows by itself once loaded, one every 2 s as the hall takes room links
    // no faster (demos and tests; not read from the file).
    std::vector<std::string> PageLinks;

    std::string HallPageUrl() const;
    const TRoomConfig* FindRoom(int32_t number) const;
};

// 32 lower-case hexadecimal digits, as an MD5 digest travels; LowerCase makes any case comparable.
bool IsPasswordDigest(std::string_view text);
std::string LowerCase(std::string text);

// Throws TConfigError for text that is not a valid configuration.
TServerConfig ParseServerConfig(std::string_view json);
// Throws TConfigError also when the file cannot be read.
TServerConfig LoadServerConfig(const std::string& path);

} // namespace vlk::server
