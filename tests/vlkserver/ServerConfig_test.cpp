// vlkserver's configuration file: defaults, the shipped sample, and an error naming the field for
// every kind of bad value.
#include "ServerConfig.h"

#include "support/LogCapture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

using namespace vlk;
using namespace vlk::server;
using nlohmann::json;

namespace {

json MinimalConfig()
{
    return json::parse(R"({
      "accounts": [{"number": 10001, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小明"},
                   {"number": 10002, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小红"}],
      "rooms": [{"number": 501, "name": "音乐大厅", "line": 1}, {"number": 502, "name": "K歌之王", "line": 2}]
    })");
}

// The retired top-level field is accepted, but it must be reported exactly once. The capture is
// created before parsing so that it sees that warning.
TEST(ServerConfigTest, AConfigurationWithTheRetiredHallWideMediaValueStillLoads)
{
    json j = MinimalConfig();
    j["mediaValue"] = 7;
    vlk::test::LogCapture log;
    EXPECT_NO_THROW(ParseServerConfig(j.dump()));
    EXPECT_EQ(log.Count("mediaValue is no longer used"), 1u);
}

// With only relayPorts given, the announced list copies it. Once announcedRelayPorts is also
// given, that list is used as it stands.
TEST(ServerConfigTest, TheAnnouncedRelayPortsFollowTheRelayPortsUnlessGiven)
{
    json j = MinimalConfig();
    j["relayPorts"] = {22012, 22023, 22034};
    // The expected vector is wrapped in parentheses because its braces hold commas, which would
    // otherwise split the EXPECT_EQ macro arguments.
    EXPECT_EQ(ParseServerConfig(j.dump()).AnnouncedRelayPorts, (std::vector<uint16_t>{22012, 22023, 22034}));
    j["announcedRelayPorts"] = {23012, 23023, 23034};
    EXPECT_EQ(ParseServerConfig(j.dump()).AnnouncedRelayPorts, (std::vector<uint16_t>{23012, 23023, 23034}));
}

// Checks every default that the minimal configuration leaves to the parser.
TEST(ServerConfigTest, MinimalConfigTakesTheDefaults)
{
    const TServerConfig c = ParseServerConfig(MinimalConfig().dump());
    EXPECT_EQ(c.Listen, "127.0.0.1");
    EXPECT_EQ(c.ListenAddress, inet_addr("127.0.0.1"));
    EXPECT_EQ(c.HttpPort, 8080);
    EXPECT_EQ(c.HallPageUrl(), "http://127.0.0.1:8080/hall.html");
    EXPECT_EQ(c.SecondUrl, c.HallPageUrl());
    // There is one media port and one relay port for each of the three lines, in line order.
    EXPECT_EQ(c.MediaPorts, (std::vector<uint16_t>{21011, 21022, 21033}));
    EXPECT_EQ(c.RelayPorts, (std::vector<uint16_t>{21012, 21023, 21034}));
    EXPECT_EQ(c.AnnouncedRelayPorts, c.RelayPorts);
    EXPECT_EQ(c.King, 0);
    ASSERT_EQ(c.Accounts.size(), 2u);
    EXPECT_EQ(c.Accounts[0].Level, kMemberLevel);
    EXPECT_EQ(c.Accounts[0].RoomLimit, TAccount::kDefaultRoomLimit);
    EXPECT_FALSE(c.Accounts[0].Hidden);
    EXPECT_TRUE(c.Accounts[0].Friends.empty());
    // ASSERT rather than EXPECT, so that a missing room stops the test before the next lines
    // dereference a null pointer.
    ASSERT_NE(c.FindRoom(502), nullptr);
    EXPECT_TRUE(c.FindRoom(502)->MicQueue);
    EXPECT_EQ(c.FindRoom(502)->Line, 2);
    EXPECT_EQ(c.FindRoom(502)->Password, "");
    // A room number that no room has gives nullptr rather than an error.
    EXPECT_EQ(c.FindRoom(999), nullptr);
}

// Loads the sample file from the source tree, which VLK_SOURCE_DIR points at. Editing that file's
// accounts, rooms or stars can break these expectations.
TEST(ServerConfigTest, ShippedSampleIsValid)
{
    const auto path = std::filesystem::path(VLK_SOURCE_DIR) / "data/vlkserver.json";
    const TServerConfig c = LoadServerConfig(path.string());
    ASSERT_EQ(c.Accounts.size(), 3u);
    EXPECT_EQ(c.Accounts[0].Number, 10001);
    EXPECT_EQ(c.Accounts[0].Nickname, "小明");
    EXPECT_EQ(c.Accounts[0].PasswordDigest, "e14fcd72fc01736928c70c08a0328de5"); // 123456
    EXPECT_EQ(c.Accounts[2].PasswordDigest, "2121d81000784cbd8761223a18abdfeb"); // 888888
    ASSERT_NE(c.FindRoom(502), nullptr);
    EXPECT_EQ(c.FindRoom(502)->Password, "8888");
    EXPECT_EQ(c.FindRoom(503)->Line, 3);
    EXPECT_EQ(c.FindRoom(501)->Admins, std::vector<int32_t>{10002});
    // The demo's conversation starts when the client logs in as 10001, the last to come.
    EXPECT_EQ(c.FindRoom(501)->Script.StartWhen, 10001);
    EXPECT_FALSE(c.FindRoom(501)->Script.Lines.empty());
    EXPECT_TRUE(c.FindRoom(501)->Muted.empty());
    EXPECT_EQ(c.FindRoom(503)->Muted, std::vector<int32_t>{10003});
    EXPECT_EQ(c.King, 10001);
    EXPECT_EQ(c.Queen, 10002);
    EXPECT_FALSE(c.WeekStars.empty());
}

// A file that cannot be read must be reported as TConfigError, the same type as a parse or
// validation failure.
TEST(ServerConfigTest, UnreadableFileIsAnError)
{
    EXPECT_THROW(LoadServerConfig("/nonexistent/vlkserver.json"), TConfigError);
}

// One refused configuration. The name labels failures, change edits the base JSON, and error is
// the prefix the message must begin with.
struct BadConfig {
    const char* name;
    std::function<void(json&)> change;
    const char* error; // the start of the message: the field and what is wrong with it
};

// The base configuration with the case's change is refused with the case's error.
void ExpectRefused(json config, const BadConfig& c)
{
    // Each failure report then carries the case's name, so one broken case among dozens can be
    // identified.
    SCOPED_TRACE(c.name);
    // config is taken by value, so the change edits this case's own copy only.
    c.change(config);
    try {
        ParseServerConfig(config.dump());
        // This is reached only when parsing did not throw, which means the bad value was accepted.
        ADD_FAILURE() << "accepted";
    } catch (const TConfigError& e) {
        // rfind with position 0 can only match at the start, so this checks for a prefix. For
        // example, "accounts: missing" matches a message that begins with it but not one that
        // merely contains it later. Exceptions of any other type are not caught here and fail the
        // test.
        EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
}

TEST(ServerConfigTest, BadConfigsNameTheField)
{
    // Doubled, this gives 52 single-byte characters, two over the 50-byte room-name limit.
    const std::string longName(26, 'x');
    // The cases run in order against a fresh base. Only the room-name case captures by reference,
    // because it needs longName.
    const BadConfig cases[] = {
        {"not an object", [](json& j) { j = json::array(); }, "configuration: expected an object"},
        {"unknown top-level field", [](json& j) { j["titel"] = "x"; }, "titel: unknown field"},
        {"accounts missing", [](json& j) { j.erase("accounts"); }, "accounts: missing"},
        {"rooms not a list", [](json& j) { j["rooms"] = 5; }, "rooms: expected a list"},
        {"listen is a host name", [](json& j) { j["listen"] = "localhost"; }, "listen: expected the dotted"},
        {"listen is the any address", [](json& j) { j["listen"] = "0.0.0.0"; }, "listen: expected the dotted"},
        {"http port out of range", [](json& j) { j["httpPort"] = 70000; }, "httpPort: must lie between 1 and 65535"},
        {"http port as text", [](json& j) { j["httpPort"] = "80"; }, "httpPort: expected a whole number"},
        {"media ports for two lines",
         [](json& j) {
             // Only two ports are given for three lines, so the count check fails before any
             // single port is examined.
             j["mediaPorts"] = {21011, 21022};
         },
         "mediaPorts: expected one port for each"},
        {"relay port 0",
         [](json& j) {
             // Port 0 is outside the accepted range. The error names index 0.
             j["relayPorts"] = {0, 21023, 21034};
         },
         "relayPorts[0]: expected a port"},
        {"media port of a room server",
         [](json& j) {
             // The error names the port's index and the port itself. Here that is index 1 and port
             // 20022.
             j["mediaPorts"] = {21011, 20022, 21033};
         },
         "mediaPorts[1]: port 20022 is taken by another server"},
        {"relay on a media port",
         [](json& j) {
             j["relayPorts"] = {21012, 21023, 21011};
         },
         "relayPorts[2]: port 21011 is taken by another server"},
        {"chat filter not a pattern", [](json& j) { j["chatFilter"] = "(坏话"; },
         "chatFilter: not a valid regular expression"},
        {"account number 0", [](json& j) { j["accounts"][0]["number"] = 0; }, "accounts[0].number: must lie between"},
        {"account number among the guests'", [](json& j) { j["accounts"][0]["number"] = 2000000000; },
         "accounts[0].number: must lie between 1 and 1999999999"},
        {"account number twice", [](json& j) { j["accounts"][1]["number"] = 10001; },
         "accounts[1].number: account 10001 is listed twice"},
        {"clear password", [](json& j) { j["accounts"][0]["passwordMd5"] = "123456"; },
         "accounts[0].passwordMd5: expected the MD5"},
        {"digest not hexadecimal", [](json& j) { j["accounts"][1]["passwordMd5"] = std::string(32, 'g'); },
         "accounts[1].passwordMd5"},
        {"nickname missing", [](json& j) { j["accounts"][0].erase("nickname"); }, "accounts[0].nickname: missing"},
        {"nickname of 32 GBK bytes", [](json& j) { j["accounts"][0]["nickname"] = "一二三四五六七八九十一二三四五六"; },
         "accounts[0].nickname: longer than 30 bytes in GBK"},
        {"level above 255", [](json& j) { j["accounts"][0]["level"] = 256; }, "accounts[0].level"},
        {"hidden as a number", [](json& j) { j["accounts"][0]["hidden"] = 1; },
         "accounts[0].hidden: expected true or false"},
        {"account field misspelt", [](json& j) { j["accounts"][1]["nickame"] = "x"; },
         "accounts[1].nickame: unknown field"},
        {"room line 4", [](json& j) { j["rooms"][1]["line"] = 4; }, "rooms[1].line: must lie between 1 and 3"},
        {"room line missing", [](json& j) { j["rooms"][0].erase("line"); }, "rooms[0].line: missing"},
        {"room number twice", [](json& j) { j["rooms"][1]["number"] = 501; },
         "rooms[1].number: room 501 is listed twice"},
        {"empty room name", [](json& j) { j["rooms"][0]["name"] = ""; }, "rooms[0].name: must not be empty"},
        {"room name of 52 bytes", [&](json& j) { j["rooms"][0]["name"] = longName + longName; },
         "rooms[0].name: longer than 50"},
        {"room password of 21 characters", [](json& j) { j["rooms"][0]["password"] = std::string(21, '8'); },
         "rooms[0].password: longer than 20"},
        {"room password misspelt", [](json& j) { j["rooms"][0]["pasword"] = "8888"; },
         "rooms[0].pasword: unknown field"},
        {"gift interval not a step", [](json& j) { j["rooms"][0]["giftInterval"] = 99; },
         "rooms[0].giftInterval: must be 200"},
        {"17 public mics", [](json& j) { j["rooms"][0]["publicMics"] = 17; }, "rooms[0].publicMics"},
        {"five links",
         [](json& j) {
             // Five valid entries, one over the limit of four, so only the count can be what is
             // refused.
             j["rooms"][0]["links"] = json::array({{{"caption", "a"}, {"url", "b"}},
                                                   {{"caption", "a"}, {"url", "b"}},
                                                   {{"caption", "a"}, {"url", "b"}},
                                                   {{"caption", "a"}, {"url", "b"}},
                                                   {{"caption", "a"}, {"url", "b"}}});
         },
         "rooms[0].links: more than 4 entries"},
        {"link without url",
         [](json& j) {
             // A link with a caption but no url. The error path descends into the entry's field.
             j["rooms"][0]["links"] = json::array({{{"caption", "官网"}}});
         },
         "rooms[0].links[0].url: missing"},
        {"admin without account",
         [](json& j) {
             // The first admin exists; the second has no account, so the error indexes [1].
             j["rooms"][0]["admins"] = json::array({10002, 10009});
         },
         "rooms[0].admins[1]: no account 10009"},
        {"admin as text", [](json& j) { j["rooms"][0]["admins"] = json::array({"10002"}); },
         "rooms[0].admins[0]: expected a member number"},
        {"admin twice",
         [](json& j) {
             // A duplicate is reported at its second occurrence, index 1.
             j["rooms"][1]["admins"] = json::array({10002, 10002});
         },
         "rooms[1].admins[1]: 10002 is listed twice"},
        {"owner as admin",
         [](json& j) {
             // The owner set here is also listed as an admin, which is refused.
             j["rooms"][1]["owner"] = 10001;
             j["rooms"][1]["admins"] = json::array({10001});
         },
         "rooms[1].admins[0]: the owner is not an admin as well"},
        {"owner without account", [](json& j) { j["rooms"][1]["owner"] = 10009; }, "rooms[1].owner: no account 10009"},
        {"king without account", [](json& j) { j["king"] = 99999; }, "king: no account 99999"},
        {"queen negative", [](json& j) { j["queen"] = -1; }, "queen: must lie between"},
        {"week star without account",
         [](json& j) {
             // The first star is valid, so the error points at the second entry's user.
             j["weekStars"] = json::array({{{"user", 10002}, {"gift", 1}}, {{"user", 4}, {"gift", 1}}});
         },
         "weekStars[1].user: no account 4"},
        {"month star without gift",
         [](json& j) {
             // Month stars share the week stars' shape, and gift is required.
             j["monthStars"] = json::array({{{"user", 10001}}});
         },
         "monthStars[0].gift: missing"},
        {"muted without account",
         [](json& j) {
             // Muted members are checked against the accounts just as admins are.
             j["rooms"][0]["muted"] = json::array({10002, 10009});
         },
         "rooms[0].muted[1]: no account 10009"},
        {"muted twice",
         [](json& j) {
             j["rooms"][0]["muted"] = json::array({10002, 10002});
         },
         "rooms[0].muted[1]: 10002 is listed twice"},
        {"muted as text", [](json& j) { j["rooms"][1]["muted"] = json::array({"10002"}); },
         "rooms[1].muted[0]: expected a member number"},
        {"101 muted",
         [](json& j) {
             // 101 entries that are all the same member. The expected message shows that the count
             // limit is reported rather than the duplicate at index 1.
             j["rooms"][0]["muted"] = json::array();
             for (int i = 0; i < 101; ++i)
                 j["rooms"][0]["muted"].push_back(10001);
         },
         "rooms[0].muted: more than 100 entries"},
        {"friend without account",
         [](json& j) {
             // Friends must be existing accounts, and the error names the first unknown one by
             // index.
             j["accounts"][0]["friends"] = {10002, 10009};
         },
         "accounts[0].friends[1]: no account 10009"},
        {"friend listed twice",
         [](json& j) {
             // A friend listed twice is reported at its second occurrence.
             j["accounts"][1]["friends"] = {10001, 10001};
         },
         "accounts[1].friends[1]: 10001 is listed twice"},
        {"mic queue as a number", [](json& j) { j["rooms"][1]["micQueue"] = 1; },
         "rooms[1].micQueue: expected true or false"},
    };
    // Each case starts from a fresh minimal configuration, so no change leaks into the next case.
    for (const auto& c : cases)
        ExpectRefused(MinimalConfig(), c);
}

// Room 501 gets five script lines, one of each kind in this order: chat, whisper with a font, fun
// word, dice and announcement. The bad-script cases refer to these lines by index.
json ScriptConfig()
{
    json j = MinimalConfig();
    j["rooms"][0]["muted"] = json::array({10002});
    j["rooms"][0]["script"] = json::parse(R"({"startWhen": 10001, "lines": [
        {"afterMs": 1500, "from": 10001, "text": "大家好"},
        {"afterMs": 800, "from": 10001, "to": 10002, "whisper": true, "text": "悄悄话",
         "font": {"name": "黑体", "size": 12, "color": 255, "style": 3}},
        {"afterMs": 700, "from": 10002, "to": 10001, "funWord": 4005},
        {"afterMs": 600, "from": 10002, "dice": true},
        {"afterMs": 500, "announce": "公告"}]})");
    return j;
}

TEST(ServerConfigTest, ScriptAndMutedMembersAreRead)
{
    const TServerConfig c = ParseServerConfig(ScriptConfig().dump());
    const TRoomConfig& room = c.Rooms[0];
    EXPECT_EQ(room.Muted, std::vector<int32_t>{10002});
    // A room without a script gets an empty list of lines.
    EXPECT_TRUE(c.Rooms[1].Script.Lines.empty());
    EXPECT_EQ(room.Script.StartWhen, 10001);
    const auto& lines = room.Script.Lines;
    // ASSERT before indexing, so a short list stops the test instead of reading past the end.
    ASSERT_EQ(lines.size(), 5u);
    using K = TScriptLine::TKind;
    EXPECT_EQ(lines[0].Kind, K::Chat);
    EXPECT_EQ(lines[0].AfterMs, 1500u);
    // A line without "to" gets 0, meaning no receiver. The whisper case shows that 0 is refused
    // when whisper is true.
    EXPECT_EQ(lines[0].To, 0);
    EXPECT_FALSE(lines[0].Whisper);
    EXPECT_EQ(lines[0].Text, "大家好");
    // A line without a font takes the defaults checked here: 宋体, size 10, colour 0, style 0.
    EXPECT_EQ(lines[0].FontName, "宋体");
    EXPECT_EQ(lines[0].FontSize, 10u);
    EXPECT_EQ(lines[0].FontColor, 0u);
    EXPECT_EQ(lines[0].FontStyle, 0);
    EXPECT_TRUE(lines[1].Whisper);
    EXPECT_EQ(lines[1].To, 10002);
    EXPECT_EQ(lines[1].FontName, "黑体");
    EXPECT_EQ(lines[1].FontSize, 12u);
    EXPECT_EQ(lines[1].FontColor, 255u);
    EXPECT_EQ(lines[1].FontStyle, 3);
    EXPECT_EQ(lines[2].Kind, K::FunWord);
    EXPECT_EQ(lines[2].FunWord, 4005);
    EXPECT_EQ(lines[2].From, 10002);
    EXPECT_EQ(lines[3].Kind, K::Dice);
    EXPECT_EQ(lines[4].Kind, K::Announce);
    EXPECT_EQ(lines[4].Text, "公告");
}

TEST(ServerConfigTest, FriendsMicQueueAndScriptMicsAreRead)
{
    json j = ScriptConfig();
    j["accounts"][0]["friends"] = {10002};
    j["rooms"][0]["micQueue"] = false;
    // Appends a sixth line, so back() below refers to it. Mic 2 is accepted while mic 3 is refused
    // as beyond "3 public mics", so mics are counted from 0.
    j["rooms"][0]["script"]["lines"].push_back(json::parse(R"({"afterMs": 100, "from": 10001, "mic": 2})"));
    const TServerConfig c = ParseServerConfig(j.dump());
    EXPECT_EQ(c.Accounts[0].Friends, std::vector<int32_t>{10002});
    EXPECT_FALSE(c.Rooms[0].MicQueue);
    // This is the appended mic line.
    const TScriptLine& line = c.Rooms[0].Script.Lines.back();
    EXPECT_EQ(line.Kind, TScriptLine::TKind::Mic);
    EXPECT_EQ(line.From, 10001);
    EXPECT_EQ(line.Mic, 2);
}

// The mic time can be given in minutes or seconds.
TEST(ServerConfigTest, MicTimeInSecondsOrMinutes)
{
    json j = ScriptConfig();
    j["rooms"][0]["freeMicMinutes"] = 3;
    // Three minutes is converted to 3 × 60 = 180 seconds.
    EXPECT_EQ(ParseServerConfig(j.dump()).Rooms[0].FreeMicSeconds, 180);
    j["rooms"][0]["freeMicSeconds"] = 7;
    // When both fields are given, freeMicSeconds wins (7), and FreeMicMinutes still keeps its own
    // value of 3.
    const TServerConfig c = ParseServerConfig(j.dump());
    EXPECT_EQ(c.Rooms[0].FreeMicSeconds, 7);
    EXPECT_EQ(c.Rooms[0].FreeMicMinutes, 3);
}

TEST(ServerConfigTest, BadScriptsNameTheField)
{
    // 1001 ASCII bytes, whose GBK length is the same, one over the 1000-byte limit for text and
    // announcements.
    const std::string text1001(1001, 'x');
    // Returns a reference into the case's JSON, so each lambda below edits line i of room 501's
    // script in place.
    auto line = [](json& j, size_t i) -> json& { return j["rooms"][0]["script"]["lines"][i]; };
    const BadConfig cases[] = {
        {"script not an object", [](json& j) { j["rooms"][0]["script"] = json::array(); },
         "rooms[0].script: expected an object"},
        {"script without lines", [](json& j) { j["rooms"][0]["script"].erase("lines"); },
         "rooms[0].script.lines: missing"},
        {"script with no line", [](json& j) { j["rooms"][0]["script"]["lines"] = json::array(); },
         "rooms[0].script.lines: must not be empty"},
        {"script field misspelt", [](json& j) { j["rooms"][0]["script"]["loop"] = true; },
         "rooms[0].script.loop: unknown field"},
        {"start without account", [](json& j) { j["rooms"][0]["script"]["startWhen"] = 10009; },
         "rooms[0].script.startWhen: no account 10009"},
        {"line without delay", [&](json& j) { line(j, 0).erase("afterMs"); },
         "rooms[0].script.lines[0].afterMs: missing"},
        {"delay of 0", [&](json& j) { line(j, 0)["afterMs"] = 0; },
         "rooms[0].script.lines[0].afterMs: must lie between 1 and 3600000"},
        {"text and dice in one line", [&](json& j) { line(j, 0)["dice"] = true; },
         "rooms[0].script.lines[0]: expected exactly one of"},
        {"line that does nothing", [&](json& j) { line(j, 3).erase("dice"); },
         "rooms[0].script.lines[3]: expected exactly one of"},
        {"chat line without speaker", [&](json& j) { line(j, 0).erase("from"); },
         "rooms[0].script.lines[0].from: missing"},
        {"speaker without account", [&](json& j) { line(j, 3)["from"] = 10009; },
         "rooms[0].script.lines[3].from: no account 10009"},
        {"receiver without account", [&](json& j) { line(j, 1)["to"] = 10009; },
         "rooms[0].script.lines[1].to: no account 10009"},
        {"muted speaker", [&](json& j) { line(j, 0)["from"] = 10002; },
         "rooms[0].script.lines[0].from: 10002 is muted in this room"},
        {"empty text", [&](json& j) { line(j, 0)["text"] = ""; }, "rooms[0].script.lines[0].text: must not be empty"},
        {"text of 1001 bytes", [&](json& j) { line(j, 0)["text"] = text1001; },
         "rooms[0].script.lines[0].text: longer than 1000 bytes in GBK"},
        {"whisper to everybody", [&](json& j) { line(j, 1).erase("to"); },
         "rooms[0].script.lines[1].to: a whispered line needs a receiver"},
        {"font name of 16 GBK bytes", [&](json& j) { line(j, 1)["font"]["name"] = "一二三四五六七八"; },
         "rooms[0].script.lines[1].font.name: longer than 15"},
        {"colour beyond 24 bits", [&](json& j) { line(j, 1)["font"]["color"] = 0x1000000; },
         "rooms[0].script.lines[1].font.color: must lie between"},
        {"font field misspelt", [&](json& j) { line(j, 1)["font"]["colour"] = 255; },
         "rooms[0].script.lines[1].font.colour: unknown field"},
        {"font on a dice line", [&](json& j) { line(j, 3)["font"] = json::object(); },
         "rooms[0].script.lines[3].font: unknown field"},
        {"fun word out of the menu", [&](json& j) { line(j, 2)["funWord"] = 4025; },
         "rooms[0].script.lines[2].funWord: must lie between 4001 and 4024"},
        {"fun word to oneself", [&](json& j) { line(j, 2)["to"] = 10002; },
         "rooms[0].script.lines[2].to: a fun word goes to someone else"},
        {"dice false", [&](json& j) { line(j, 3)["dice"] = false; }, "rooms[0].script.lines[3].dice: expected true"},
        {"a mic and the dice", [&](json& j) { line(j, 3)["mic"] = 0; },
         "rooms[0].script.lines[3]: expected exactly one of text, funWord, dice, announce and mic"},
        {"a mic beyond the room's",
         [&](json& j) {
             // The dice is removed first, so mic is the line's only action. Mic 3 is then beyond
             // the room's mics 0 to 2.
             line(j, 3).erase("dice");
             line(j, 3)["mic"] = 3;
         },
         "rooms[0].script.lines[3].mic: the room has 3 public mics"},
        {"a negative mic",
         [&](json& j) {
             // Again the dice is removed so that only the mic is judged. -1 fails the 0 to 15
             // range check rather than the room's mic count.
             line(j, 3).erase("dice");
             line(j, 3)["mic"] = -1;
         },
         "rooms[0].script.lines[3].mic: must lie between 0 and 15"},
        {"announcement with a speaker", [&](json& j) { line(j, 4)["from"] = 10001; },
         "rooms[0].script.lines[4].from: unknown field"},
        {"announcement of 1001 bytes", [&](json& j) { line(j, 4)["announce"] = text1001; },
         "rooms[0].script.lines[4].announce: longer than 1000"},
    };
    // Each case gets a fresh script configuration.
    for (const auto& c : cases)
        ExpectRefused(ScriptConfig(), c);
}

// None of these texts is valid JSON. Each must give a TConfigError that starts with "not valid
// JSON".
TEST(ServerConfigTest, TextThatIsNotJsonIsAnError)
{
    // The inputs are empty text, an unclosed object, a trailing comma, and leading bytes that are
    // not JSON.
    for (const char* text : {"", "{", "{\"accounts\": [], }", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        try {
            ParseServerConfig(text);
            ADD_FAILURE() << "accepted";
        } catch (const TConfigError& e) {
            // The parser's own failures reach the caller as TConfigError carrying this prefix.
            EXPECT_EQ(std::string(e.what()).rfind("not valid JSON", 0), 0u) << e.what();
        }
    }
}

} // namespace
