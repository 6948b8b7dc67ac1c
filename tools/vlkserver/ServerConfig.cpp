/*
 * Turns the server's JSON configuration text into a TServerConfig, rejecting anything it cannot
 * use with a TConfigError that names the field. TObjectReader wraps one JSON object: every typed
 * read records its key, checks type, bounds and the GBK length a wire text allows, and Finish then
 * fails on any key no read asked for, so each reader calls Finish only after all its reads.
 * ParseServerConfig reads the top-level settings, then the accounts, then the rooms, stars, king
 * and queen. Checks that a number names an account run only once all accounts are in.
 * LoadServerConfig adds the file path in front of every error.
 */
#include "ServerConfig.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"
#include "shell/NetHelpers.h"

// pcre2.h requires this before it is included; 8 selects the 8-bit functions, which match the
// UTF-8 std::string pattern CheckChatFilter compiles.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <nlohmann/json.hpp>
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

namespace vlk::server {

namespace {

using nlohmann::json;

// Every wire text is a length byte and room for N GBK bytes; a longer value would be cut silently.
constexpr size_t kNicknameBytes = 30, kRoomNameBytes = 50, kRoomPasswordBytes = 20, kRoomTextBytes = 250;
constexpr size_t kTextStyleBytes = 100, kLinkCaptionBytes = 12, kUrlBytes = 100;
// The word filter travels in the log-in answer, which must stay below the channel's message limit.
constexpr size_t kChatFilterBytes = 60000;
constexpr size_t kMaxStars = 1000;
constexpr size_t kMaxLinks = 4;
constexpr size_t kMaxAdmins = 100, kMaxMuted = 100, kMaxFriends = 1000;
// A chat line's text and an announcement, as the room server relays them.
constexpr size_t kChatTextBytes = 1000, kFontNameBytes = 15;
constexpr size_t kMaxScriptLines = 1000;
constexpr int32_t kFirstFunWord = 4001, kLastFunWord = 4024;
constexpr int kMaxPublicMics = 16; // two bits each in the room's 32-bit mic flags
// ReadRoom first bounds giftInterval to 30..200, then accepts only the values listed here.
constexpr int32_t kGiftIntervals[] = {200, 125, 100, 70, 50, 30};
// Kept as int64_t so they can be passed straight to TObjectReader::Int as bounds, and so kMaxI32 +
// 1 in Int cannot overflow.
constexpr int64_t kMaxI32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinI32 = std::numeric_limits<int32_t>::min();

// Errors read as "field: problem", for example "rooms[1].line: must lie between 1 and 3".
[[noreturn]] void Fail(const std::string& field, const std::string& problem)
{
    throw TConfigError(field + ": " + problem);
}

// One JSON object of the file: typed fields with their defaults and bounds, and an error naming
// the field (as "rooms[1].line") for a wrong type, a value out of bounds or an unknown key.
class TObjectReader {
public:
    // An empty path marks the top-level object, whose errors then name "configuration" and whose
    // fields are named by their bare keys.
    TObjectReader(const json& value, std::string path) : value_(value), path_(std::move(path))
    {
        if (!value_.is_object())
            Fail(path_.empty() ? "configuration" : path_, "expected an object");
    }

    // For example path "rooms[1]" and key "line" give "rooms[1].line".
    std::string Field(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

    // The key is marked known before the lookup, so Finish accepts a key that is absent or null. A
    // null value counts as missing: that fails only when required, and otherwise the caller falls
    // back to its default.
    const json* Get(const char* key, bool required)
    {
        known_.insert(key);
        auto it = value_.find(key);
        if (it == value_.end() || it->is_null()) {
            if (required)
                Fail(Field(key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // The field is required exactly when no fallback is given. A fallback is returned as it is,
    // without the bounds check.
    int64_t Int(const char* key, std::optional<int64_t> fallback, int64_t min, int64_t max)
    {
        const json* v = Get(key, !fallback);
        if (!v)
            return *fallback;
        if (!v->is_number_integer())
            Fail(Field(key), "expected a whole number");
        // An unsigned value above the int32 range is replaced by kMaxI32 + 1. get<int64_t> could
        // otherwise turn a huge value into a negative number that fits a bound such as coins'
        // kMinI32..kMaxI32. Every max passed here is at most kMaxI32, so the replacement always
        // fails the check below.
        const int64_t n = v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(kMaxI32)
                              ? kMaxI32 + int64_t{1}
                              : v->get<int64_t>();
        if (n < min || n > max)
            Fail(Field(key), "must lie between " + std::to_string(min) + " and " + std::to_string(max));
        return n;
    }

    // The length is measured after conversion to GBK, the encoding the wire carries, so the limit
    // counts GBK bytes. A Chinese character takes three bytes in UTF-8 but two in GBK, so a
    // 30-byte nickname holds 15 of them. UTF-8 validity is checked first, before any conversion.
    std::string Text(const char* key, std::optional<std::string> fallback, size_t maxGbkBytes)
    {
        const json* v = Get(key, !fallback);
        if (!v)
            return *fallback;
        if (!v->is_string())
            Fail(Field(key), "expected a text");
        std::string text = v->get<std::string>();
        if (!IsValidUtf8(text))
            Fail(Field(key), "is not valid UTF-8");
        if (Utf8ToGbk(text).size() > maxGbkBytes)
            Fail(Field(key), "longer than " + std::to_string(maxGbkBytes) + " bytes in GBK");
        return text;
    }

    bool Bool(const char* key, bool fallback)
    {
        const json* v = Get(key, false);
        if (!v)
            return fallback;
        if (!v->is_boolean())
            Fail(Field(key), "expected true or false");
        return v->get<bool>();
    }

    // Returns nullptr for an absent optional list. The item limit is checked on the list as a
    // whole, before any entry is read.
    const json* Array(const char* key, bool required, size_t maxItems)
    {
        const json* v = Get(key, required);
        if (!v)
            return nullptr;
        if (!v->is_array())
            Fail(Field(key), "expected a list");
        if (v->size() > maxItems)
            Fail(Field(key), "more than " + std::to_string(maxItems) + " entries");
        return v;
    }

    // Call after reading every field: a key nobody asked for is most likely a typing error.
    void Finish() const
    {
        // known_ holds every key passed to Get, through Int, Text, Bool and Array alike, so a
        // field read only through Get still counts.
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!known_.contains(it.key()))
                Fail(Field(it.key().c_str()), "unknown field");
    }

private:
    const json& value_;
    std::string path_;
    std::set<std::string> known_;
};

// For example "accounts" and 2 give "accounts[2]".
std::string Item(const std::string& list, size_t i)
{
    return list + "[" + std::to_string(i) + "]";
}

// A list of member numbers (the account check comes once every account is known).
std::vector<int32_t> ReadNumbers(TObjectReader& r, const char* key, size_t maxItems)
{
    // Only the type and the 1..kMaxNumber range are checked here. Whether each number names an
    // account, and whether it appears twice, is left to CheckMembers.
    std::vector<int32_t> numbers;
    if (const json* list = r.Array(key, false, maxItems)) {
        for (size_t i = 0; i < list->size(); ++i) {
            const json& number = (*list)[i];
            if (!number.is_number_integer() || number.get<int64_t>() < 1 ||
                number.get<int64_t>() > TAccount::kMaxNumber)
                Fail(Item(r.Field(key), i), "expected a member number");
            numbers.push_back(number.get<int32_t>());
        }
    }
    return numbers;
}

TAccount ReadAccount(const json& value, const std::string& path)
{
    TObjectReader r(value, path);
    TAccount a;
    a.Number = static_cast<int32_t>(r.Int("number", std::nullopt, 1, TAccount::kMaxNumber));
    // Lowercased before the check, so a digest written in capital hex digits is accepted, while
    // IsPasswordDigest alone accepts only lowercase.
    a.PasswordDigest = LowerCase(r.Text("passwordMd5", std::nullopt, 32));
    if (!IsPasswordDigest(a.PasswordDigest))
        Fail(r.Field("passwordMd5"), "expected the MD5 digest of the password as 32 hexadecimal digits");
    a.Nickname = r.Text("nickname", std::nullopt, kNicknameBytes);
    if (a.Nickname.empty())
        Fail(r.Field("nickname"), "must not be empty");
    a.Level = static_cast<uint8_t>(r.Int("level", kMemberLevel, 0, 255));
    a.RoomLimit = static_cast<int32_t>(r.Int("roomLimit", TAccount::kDefaultRoomLimit, 1, 100));
    a.Hidden = r.Bool("hidden", false);
    a.Coins = static_cast<int32_t>(r.Int("coins", 0, kMinI32, kMaxI32));
    a.Points = static_cast<int32_t>(r.Int("points", 0, kMinI32, kMaxI32));
    a.Friends = ReadNumbers(r, "friends", kMaxFriends);
    r.Finish();
    return a;
}

// Each fallback is the line's current value, so a field left out keeps what the TScriptLine
// already holds.
void ReadFont(const json& value, const std::string& path, TScriptLine& line)
{
    TObjectReader r(value, path);
    line.FontName = r.Text("name", line.FontName, kFontNameBytes);
    line.FontSize = static_cast<uint32_t>(r.Int("size", line.FontSize, 6, 72));
    line.FontColor = static_cast<uint32_t>(r.Int("color", line.FontColor, 0, 0xFFFFFF));
    line.FontStyle = static_cast<uint8_t>(r.Int("style", line.FontStyle, 0, 15));
    r.Finish();
}

TScriptLine ReadScriptLine(const json& value, const std::string& path)
{
    TObjectReader r(value, path);
    TScriptLine line;
    line.AfterMs = static_cast<uint32_t>(r.Int("afterMs", std::nullopt, 1, TScriptLine::kMaxDelay));
    // What the line does is told by the one field of its kind it holds.
    const char* kinds[] = {"text", "funWord", "dice", "announce", "mic"};
    // Counts on the raw object rather than through r.Get, so counting marks no key as known. A
    // null value counts as absent, as it does in Get.
    const auto given = std::count_if(std::begin(kinds), std::end(kinds),
                                     [&](const char* k) { return value.contains(k) && !value[k].is_null(); });
    if (given != 1)
        Fail(path, "expected exactly one of text, funWord, dice, announce and mic");
    // An announce line returns before "from" is read, so it has no sender, and a "from" key in it
    // then fails in Finish as an unknown field.
    if (r.Get("announce", false)) {
        line.Kind = TScriptLine::TKind::Announce;
        line.Text = r.Text("announce", std::nullopt, kChatTextBytes);
        if (line.Text.empty())
            Fail(r.Field("announce"), "must not be empty");
        r.Finish();
        return line;
    }
    // Every kind other than announce requires a sender.
    line.From = static_cast<int32_t>(r.Int("from", std::nullopt, 1, TAccount::kMaxNumber));
    if (r.Get("text", false)) {
        line.Kind = TScriptLine::TKind::Chat;
        line.To = static_cast<int32_t>(r.Int("to", 0, 0, TAccount::kMaxNumber));
        line.Whisper = r.Bool("whisper", false);
        if (line.Whisper && line.To == 0)
            Fail(r.Field("to"), "a whispered line needs a receiver");
        line.Text = r.Text("text", std::nullopt, kChatTextBytes);
        if (line.Text.empty())
            Fail(r.Field("text"), "must not be empty");
        if (const json* font = r.Get("font", false))
            ReadFont(*font, r.Field("font"), line);
    } else if (r.Get("funWord", false)) {
        line.Kind = TScriptLine::TKind::FunWord;
        line.To = static_cast<int32_t>(r.Int("to", 0, 0, TAccount::kMaxNumber));
        line.FunWord = static_cast<int32_t>(r.Int("funWord", std::nullopt, kFirstFunWord, kLastFunWord));
        // The receiver may be 0 (the default), but never the sender.
        if (line.To == line.From)
            Fail(r.Field("to"), "a fun word goes to someone else");
    } else if (r.Get("mic", false)) {
        line.Kind = TScriptLine::TKind::Mic;
        // Only bounded by the widest room here; CheckScript holds it against this room's own
        // PublicMics.
        line.Mic = static_cast<int16_t>(r.Int("mic", std::nullopt, 0, kMaxPublicMics - 1));
    } else {
        // Exactly one kind is present and it is none of the others, so "dice" must be the one. A
        // false value fails, and so does a non-boolean one, through Bool.
        line.Kind = TScriptLine::TKind::Dice;
        if (!r.Bool("dice", false))
            Fail(r.Field("dice"), "expected true");
    }
    r.Finish();
    return line;
}

// Both startWhen and a non-empty list of lines are required. Line paths are formed as
// "…script.lines[k]".
TScriptConfig ReadScript(const json& value, const std::string& path)
{
    TObjectReader r(value, path);
    TScriptConfig script;
    script.StartWhen = static_cast<int32_t>(r.Int("startWhen", std::nullopt, 1, TAccount::kMaxNumber));
    const json* lines = r.Array("lines", true, kMaxScriptLines);
    if (lines->empty())
        Fail(r.Field("lines"), "must not be empty");
    for (size_t i = 0; i < lines->size(); ++i)
        script.Lines.push_back(ReadScriptLine((*lines)[i], Item(r.Field("lines"), i)));
    r.Finish();
    return script;
}

TRoomConfig ReadRoom(const json& value, const std::string& path)
{
    TObjectReader r(value, path);
    TRoomConfig room;
    room.Number = static_cast<int32_t>(r.Int("number", std::nullopt, 1, kMaxI32));
    room.Name = r.Text("name", std::nullopt, kRoomNameBytes);
    if (room.Name.empty())
        Fail(r.Field("name"), "must not be empty");
    // A room belongs to one of the three lines.
    room.Line = static_cast<int32_t>(r.Int("line", std::nullopt, 1, 3));
    room.Password = r.Text("password", "", kRoomPasswordBytes);
    room.Notice = r.Text("notice", "", kRoomTextBytes);
    room.Welcome = r.Text("welcome", "", kRoomTextBytes);
    room.Type = static_cast<int16_t>(r.Int("type", 0, 0, 3));
    room.Owner = static_cast<int32_t>(r.Int("owner", 0, 0, kMaxI32));
    room.PublicMics = static_cast<int16_t>(r.Int("publicMics", 3, 0, kMaxPublicMics));
    room.MaxUsers = static_cast<int16_t>(r.Int("maxUsers", 200, 1, std::numeric_limits<int16_t>::max()));
    room.MinCoins = static_cast<int32_t>(r.Int("minCoins", 0, 0, kMaxI32));
    room.ChatInterval = static_cast<int32_t>(r.Int("chatInterval", 3, 0, 3600));
    // A value such as 150 passes this range check but fails the list check below.
    room.GiftInterval = static_cast<int32_t>(r.Int("giftInterval", 100, 30, 200));
    if (std::find(std::begin(kGiftIntervals), std::end(kGiftIntervals), room.GiftInterval) == std::end(kGiftIntervals))
        Fail(r.Field("giftInterval"), "must be 200, 125, 100, 70, 50 or 30");
    room.GiftsPerStep = static_cast<int32_t>(r.Int("giftsPerStep", 1, 1, 100));
    room.ChatPermissions = static_cast<int32_t>(r.Int("chatPermissions", 15, 0, 15));
    room.FreeMicMinutes = static_cast<int32_t>(r.Int("freeMicMinutes", 0, 0, 1440));
    // The default derives from the minutes read just above, for example 2 minutes give 120
    // seconds, so this order of reads is needed.
    room.FreeMicSeconds = static_cast<int32_t>(
        r.Int("freeMicSeconds", room.FreeMicMinutes * 60, 0, TRoomConfig::kMaxFreeMicSeconds));
    room.MicQueue = r.Bool("micQueue", true);
    room.TextStyle = r.Text("textStyle", "", kTextStyleBytes);
    if (const json* links = r.Array("links", false, kMaxLinks)) {
        for (size_t i = 0; i < links->size(); ++i) {
            TObjectReader link((*links)[i], Item(r.Field("links"), i));
            room.Links.push_back(
                {link.Text("caption", std::nullopt, kLinkCaptionBytes), link.Text("url", std::nullopt, kUrlBytes)});
            link.Finish();
        }
    }
    room.Admins = ReadNumbers(r, "admins", kMaxAdmins);
    room.Muted = ReadNumbers(r, "muted", kMaxMuted);
    // Without a script, Script.Lines stays empty, which CheckScript takes as no script at all.
    if (const json* script = r.Get("script", false))
        room.Script = ReadScript(*script, r.Field("script"));
    r.Finish();
    return room;
}

std::vector<TStarPair> ReadStars(TObjectReader& r, const char* key)
{
    std::vector<TStarPair> stars;
    if (const json* list = r.Array(key, false, kMaxStars)) {
        for (size_t i = 0; i < list->size(); ++i) {
            // The path uses the bare key, which is correct because both star lists sit at the top
            // level.
            TObjectReader star((*list)[i], Item(key, i));
            stars.push_back({static_cast<int32_t>(star.Int("user", std::nullopt, 1, kMaxI32)),
                             static_cast<int32_t>(star.Int("gift", std::nullopt, 0, kMaxI32))});
            star.Finish();
        }
    }
    return stars;
}

// One UDP port per line, or the fallback.
std::vector<uint16_t> ReadLinePorts(TObjectReader& r, const char* key, const std::vector<uint16_t>& fallback)
{
    // The item limit is kLines, so a longer list fails with "more than" before the exact-count
    // check below; a shorter one fails there.
    const json* list = r.Array(key, false, TServerConfig::kLines);
    if (!list)
        return fallback;
    if (list->size() != TServerConfig::kLines)
        Fail(key, "expected one port for each of the " + std::to_string(TServerConfig::kLines) + " lines");
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& port = (*list)[i];
        if (!port.is_number_integer() || port.get<int64_t>() < 1 || port.get<int64_t>() > 65535)
            Fail(Item(key, i), "expected a port, 1 to 65535");
        ports.push_back(static_cast<uint16_t>(port.get<int64_t>()));
    }
    return ports;
}

// Every UDP port the servers bind is a different one.
void CheckUdpPorts(const TServerConfig& config)
{
    // Starts from the hall port and every line's room port, then adds the media and relay ports
    // one by one. A repeat within one list is caught as well as a clash with another server.
    // announcedRelayPorts is not among the lists checked.
    std::set<uint16_t> taken{kHallPort};
    for (int32_t line = 1; line <= TServerConfig::kLines; ++line)
        taken.insert(RoomLinePort(line));
    const std::pair<const char*, const std::vector<uint16_t>*> lists[] = {{"mediaPorts", &config.MediaPorts},
                                                                          {"relayPorts", &config.RelayPorts}};
    for (const auto& [key, ports] : lists) {
        for (size_t i = 0; i < ports->size(); ++i)
            if (!taken.insert((*ports)[i]).second)
                Fail(Item(key, i), "port " + std::to_string((*ports)[i]) + " is taken by another server");
    }
}

void CheckChatFilter(const std::string& pattern)
{
    // An empty pattern means no filter and needs no check.
    if (pattern.empty())
        return;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The pattern is compiled only to test it, with PCRE2_UTF so it is read as UTF-8, and the
    // compiled code is freed at once.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error,
                                     &offset, nullptr);
    if (code) {
        pcre2_code_free(code);
        return;
    }
    // pcre2_get_error_message fills this buffer with the reason for the failure; the offset tells
    // where in the pattern it lies.
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    Fail("chatFilter", "not a valid regular expression at offset " + std::to_string(offset) + ": " +
                           reinterpret_cast<const char*>(message));
}

// Numbers that name a member must name a configured account.
void CheckMember(const TServerConfig& config, int32_t number, const std::string& field)
{
    // Zero stands for no member, as with owner 0 or a script line's "to" of 0, and is always
    // accepted.
    if (number == 0)
        return;
    // A linear search over the accounts for each number checked.
    const bool known = std::any_of(config.Accounts.begin(), config.Accounts.end(),
                                   [&](const TAccount& a) { return a.Number == number; });
    if (!known)
        Fail(field, "no account " + std::to_string(number));
}

// Every number names an account, once.
void CheckMembers(const TServerConfig& config, const std::vector<int32_t>& numbers, const std::string& field)
{
    // A repeated number fails at its second place, for example [5, 7, 5] fails at index 2.
    std::set<int32_t> seen;
    for (size_t k = 0; k < numbers.size(); ++k) {
        CheckMember(config, numbers[k], Item(field, k));
        if (!seen.insert(numbers[k]).second)
            Fail(Item(field, k), std::to_string(numbers[k]) + " is listed twice");
    }
}

void CheckScript(const TServerConfig& config, const TRoomConfig& room, const std::string& field)
{
    // A room without script lines has nothing to check, including its startWhen.
    if (room.Script.Lines.empty())
        return;
    CheckMember(config, room.Script.StartWhen, field + ".startWhen");
    for (size_t k = 0; k < room.Script.Lines.size(); ++k) {
        const TScriptLine& line = room.Script.Lines[k];
        const std::string path = Item(field + ".lines", k);
        CheckMember(config, line.From, path + ".from");
        CheckMember(config, line.To, path + ".to");
        // The room drops what a muted member says; a script would contradict the flag its clients show.
        if (line.Kind == TScriptLine::TKind::Chat &&
            std::find(room.Muted.begin(), room.Muted.end(), line.From) != room.Muted.end())
            Fail(path + ".from", std::to_string(line.From) + " is muted in this room");
        // For example publicMics 3 allows mics 0, 1 and 2.
        if (line.Kind == TScriptLine::TKind::Mic && line.Mic >= room.PublicMics)
            Fail(path + ".mic", "the room has " + std::to_string(room.PublicMics) + " public mics");
    }
}

} // namespace

// Exactly 32 digits from 0-9 and a-f. Callers lowercase the text first, as ReadAccount does.
bool IsPasswordDigest(std::string_view text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string LowerCase(std::string text)
{
    // Each byte goes through unsigned char, because std::tolower on a negative char, such as a
    // byte of a multi-byte UTF-8 or GBK character, is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string TServerConfig::HallPageUrl() const
{
    // Depends on Listen and HttpPort, so ParseServerConfig reads both before it uses this as the
    // default of secondUrl.
    return "http://" + Listen + ":" + std::to_string(HttpPort) + "/hall.html";
}

const TRoomConfig* TServerConfig::FindRoom(int32_t number) const
{
    // Returns nullptr when no configured room has this number.
    auto it = std::find_if(Rooms.begin(), Rooms.end(), [&](const TRoomConfig& r) { return r.Number == number; });
    return it == Rooms.end() ? nullptr : &*it;
}

TServerConfig ParseServerConfig(std::string_view text)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw TConfigError(std::string("not valid JSON: ") + e.what());
    }
    // The empty path makes top-level fields read by their bare names, for example "listen".
    TObjectReader r(root, "");
    TServerConfig config;
    // 15 bytes fit the longest dotted address, 255.255.255.255.
    config.Listen = r.Text("listen", config.Listen, 15);
    config.ListenAddress = ResolveHost(config.Listen);
    // The address must read back as exactly the given text. That rules out a failed lookup (0) and
    // a host name, which may resolve to an address but does not spell it.
    if (config.ListenAddress == 0 || IPToText(config.ListenAddress) != config.Listen)
        Fail("listen", "expected the dotted IPv4 address of one local interface, such as 127.0.0.1");
    config.HttpPort = static_cast<uint16_t>(r.Int("httpPort", config.HttpPort, 1, 65535));
    config.Title = r.Text("title", config.Title, 200);
    config.SecondUrl = r.Text("secondUrl", config.HallPageUrl(), kUrlBytes);
    config.MediaPorts = ReadLinePorts(r, "mediaPorts", config.MediaPorts);
    config.RelayPorts = ReadLinePorts(r, "relayPorts", config.RelayPorts);
    // Defaults to the relay ports read just above, not to the built-in default.
    config.AnnouncedRelayPorts = ReadLinePorts(r, "announcedRelayPorts", config.RelayPorts);
    // Runs only after both bound port lists are read.
    CheckUdpPorts(config);
    // Configurations written before every session had a value of its own still load.
    if (r.Get("mediaValue", false))
        DebugLog().warn("configuration: mediaValue is no longer used: every hall session gets its own");
    config.ChatFilter = r.Text("chatFilter", "", kChatFilterBytes);
    CheckChatFilter(config.ChatFilter);

    // Account numbers must be unique. The duplicate is reported at the later of the two entries.
    const json* accounts = r.Array("accounts", true, 100000);
    std::set<int32_t> numbers;
    for (size_t i = 0; i < accounts->size(); ++i) {
        config.Accounts.push_back(ReadAccount((*accounts)[i], Item("accounts", i)));
        if (!numbers.insert(config.Accounts.back().Number).second)
            Fail(Item("accounts", i) + ".number",
                 "account " + std::to_string(config.Accounts.back().Number) + " is listed twice");
    }
    // Friends are checked only after the whole list is read, since a friend may be listed after
    // the account naming them.
    for (size_t i = 0; i < config.Accounts.size(); ++i)
        CheckMembers(config, config.Accounts[i].Friends, Item("accounts", i) + ".friends");
    // Rooms come after the accounts, so each room's owner, admins, muted members and script can be
    // checked against accounts already read.
    const json* rooms = r.Array("rooms", true, 10000);
    std::set<int32_t> roomNumbers;
    for (size_t i = 0; i < rooms->size(); ++i) {
        config.Rooms.push_back(ReadRoom((*rooms)[i], Item("rooms", i)));
        if (!roomNumbers.insert(config.Rooms.back().Number).second)
            Fail(Item("rooms", i) + ".number",
                 "room " + std::to_string(config.Rooms.back().Number) + " is listed twice");
        const TRoomConfig& room = config.Rooms.back();
        const std::string path = Item("rooms", i);
        CheckMember(config, room.Owner, path + ".owner");
        CheckMembers(config, room.Admins, path + ".admins");
        // A member listed as both owner and admin fails at that admin's index.
        for (size_t k = 0; k < room.Admins.size(); ++k)
            if (room.Admins[k] == room.Owner)
                Fail(Item(path + ".admins", k), "the owner is not an admin as well");
        CheckMembers(config, room.Muted, path + ".muted");
        CheckScript(config, room, path + ".script");
    }
    config.WeekStars = ReadStars(r, "weekStars");
    config.MonthStars = ReadStars(r, "monthStars");
    // A star must name an account; a user of 0 cannot occur, since ReadStars requires at least 1.
    for (size_t i = 0; i < config.WeekStars.size(); ++i)
        CheckMember(config, config.WeekStars[i].UserID, Item("weekStars", i) + ".user");
    for (size_t i = 0; i < config.MonthStars.size(); ++i)
        CheckMember(config, config.MonthStars[i].UserID, Item("monthStars", i) + ".user");
    // 0 means no king (and below, no queen), which CheckMember accepts.
    config.King = static_cast<int32_t>(r.Int("king", 0, 0, kMaxI32));
    CheckMember(config, config.King, "king");
    config.Queen = static_cast<int32_t>(r.Int("queen", 0, 0, kMaxI32));
    CheckMember(config, config.Queen, "queen");
    // Comes last, after every top-level key has been read.
    r.Finish();
    return config;
}

TServerConfig LoadServerConfig(const std::string& path)
{
    // Binary mode keeps the bytes unchanged for the JSON parser.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw TConfigError(path + ": cannot be read");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        return ParseServerConfig(text);
    } catch (const TConfigError& e) {
        // Adds the file path in front, giving for example "path: rooms[1].line: …".
        throw TConfigError(path + ": " + e.what());
    }
}

} // namespace vlk::server
