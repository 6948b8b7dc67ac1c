// vlkserver's standard input: commands line by line, complaints on the error stream, and the end of
// the input, after which the server serves on without reading it.
#include "Console.h"

#include "base/PollLoop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vlk;
using namespace vlk::server;

namespace {

// The console writes to two string streams, so each case can check what was printed and what was
// complained, and announcements are collected in order.
struct ConsoleTest : ::testing::Test {
    std::ostringstream out, err;
    TConsole console{out, err};
    std::vector<std::string> announced;

    ConsoleTest()
    {
        console.OnAnnounce = [this](const std::string& text) { announced.push_back(text); };
    }
};

// The mic command: a room the lines host (here 501), a user number and on or off.
TEST_F(ConsoleTest, MicCommandPutsAUserOnAMicOrTakesItOff)
{
    struct TMic {
        int32_t room, user;
        bool on;
        bool operator==(const TMic&) const = default;
    };
    std::vector<TMic> mics;
    console.OnMic = [&](int32_t room, int32_t user, bool on) {
        mics.push_back({room, user, on});
        // Only room 501 is accepted, so another room shows the console's refusal message while the
        // handler is still called with the parsed values.
        return room == 501;
    };
    const struct {
        const char* name;
        const char* input;
        std::vector<TMic> mics;
        const char* err;
    } cases[] = {
        {"on", "mic 501 10001 on\n", {{501, 10001, true}}, ""},
        {"off, spaced out", "mic  501\t2000000001   off \n", {{501, 2000000001, false}}, ""},
        {"room no line hosts", "mic 999 10001 on\n", {{999, 10001, true}}, "vlkserver: mic: room 999 refused"},
        {"neither on nor off", "mic 501 10001 yes\n", {}, "vlkserver: mic needs a room, a user and on or off"},
        {"user missing", "mic 501 on\n", {}, "vlkserver: mic needs"},
        {"number with a sign", "mic 501 -5 on\n", {}, "vlkserver: mic needs"},
        {"number past 32 bits", "mic 501 4294967297 on\n", {}, "vlkserver: mic needs"},
        {"a word too many", "mic 501 10001 on now\n", {}, "vlkserver: mic needs"},
    };
    // err and mics are reset per case, so each case is judged on its own single line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        err.str("");
        mics.clear();
        console.Feed(c.input);
        EXPECT_EQ(mics, c.mics);
        // rfind(prefix, 0) == 0 checks that err starts with the expected text; the next check
        // makes an empty expectation mean no complaint at all.
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(err.str().empty(), std::string(c.err).empty()) << err.str();
    }
}

// The micopen command: a room, a public mic from 0 and on or off.
TEST_F(ConsoleTest, MicOpenCommandOpensOrClosesAPublicMic)
{
    struct TOpen {
        int32_t room;
        int16_t panel;
        bool open;
        bool operator==(const TOpen&) const = default;
    };
    std::vector<TOpen> opens;
    console.OnMicOpen = [&](int32_t room, int16_t panel, bool open) {
        opens.push_back({room, panel, open});
        // Panels 0 to 2 exist in room 501; panel 3 is parsed and passed on but refused.
        return room == 501 && panel < 3;
    };
    const struct {
        const char* name;
        const char* input;
        std::vector<TOpen> opens;
        const char* err;
    } cases[] = {
        {"close the first", "micopen 501 0 off\n", {{501, 0, false}}, ""},
        {"open the third", "micopen 501 2 on\n", {{501, 2, true}}, ""},
        {"no such mic", "micopen 501 3 on\n", {{501, 3, true}}, "vlkserver: micopen: room 501 has no public mic 3\n"},
        {"a negative mic", "micopen 501 -1 on\n", {}, "vlkserver: micopen needs a room, a public mic and on or off"},
        {"beyond 16 bits", "micopen 501 40000 on\n", {}, "vlkserver: micopen needs"},
        {"room 0", "micopen 0 1 on\n", {}, "vlkserver: micopen needs"},
        {"no switch", "micopen 501 1\n", {}, "vlkserver: micopen needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        err.str("");
        opens.clear();
        console.Feed(c.input);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(err.str().empty(), std::string(c.err).empty()) << err.str();
    }
}

TEST_F(ConsoleTest, CommandsRunLineByLineAndMistakesAreToldOnTheErrorStream)
{
    // Each case is one Feed. They show trailing spaces and CR trimmed while inner spacing is kept,
    // several lines in one read run in order, and an overlong line (kMaxLine characters of text
    // after the command word, so over the limit) dropped while the next line still runs.
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> announced;
        const char* out; // the start of what is printed
        const char* err;
    } cases[] = {
        {"announcement", "announce  今晚 八点  \r\n", {"今晚 八点"}, "", ""},
        {"help", "help\n", {}, "commands:\n  announce TEXT", ""},
        {"blank lines", "\n  \t\n", {}, "", ""},
        {"announcement without text", "announce \n", {}, "", "vlkserver: announce needs a text"},
        {"text that is not UTF-8", "announce \xB9\xAB\xB8\xE6\n", {}, "", "vlkserver: announce: the text is not UTF-8"},
        {"unknown command", "shout hello\n", {}, "", "vlkserver: unknown command \"shout\"; help lists the commands\n"},
        {"several lines at once", "announce 一\nannounce 二\n", {"一", "二"}, "", ""},
        {"a line too long, then a good one",
         "announce " + std::string(TConsole::kMaxLine, 'x') + "\nannounce 好\n",
         {"好"},
         "",
         "vlkserver: command line longer than 4096 bytes ignored\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        err.str("");
        announced.clear();
        console.Feed(c.input);
        EXPECT_EQ(announced, c.announced);
        // Only the start of out is compared, since help prints a longer list than the first entry.
        EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(err.str().empty(), std::string(c.err).empty()) << err.str();
    }
}

TEST_F(ConsoleTest, ALineSplitAcrossReadsRunsOnceWholeAndTheLastRunsAtTheEnd)
{
    // Feed keeps an unfinished line between calls and runs it only when its newline arrives;
    // Finish runs the last line that never got one.
    console.Feed("anno");
    console.Feed("unce 分");
    EXPECT_TRUE(announced.empty());
    console.Feed("开\nannounce 末行");
    EXPECT_EQ(announced, std::vector<std::string>{"分开"});
    console.Finish();
    EXPECT_EQ(announced, (std::vector<std::string>{"分开", "末行"}));
}

TEST_F(ConsoleTest, ReadingStopsAtTheEndOfTheInput)
{
    // The first pipe carries one line and is then closed, so the console reaches end of input; the
    // second later takes over the first's descriptor number.
    int first[2], second[2];
    ASSERT_EQ(pipe(first), 0);
    ASSERT_EQ(pipe(second), 0);
    const std::string line = "announce 一\n";
    ASSERT_EQ(write(first[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    close(first[1]);
    PollLoop loop;
    console.Watch(loop, first[0]);
    // One bounded run of the loop, enough to read the line and the end of input.
    loop.RunFor(50);
    EXPECT_EQ(announced, std::vector<std::string>{"一"});

    // Other input behind the same descriptor number: a console still watching it would read it.
    ASSERT_EQ(dup2(second[0], first[0]), first[0]);
    // Written after the dup2, so the text is readable under the old descriptor number.
    const std::string later = "announce 二\n";
    ASSERT_EQ(write(second[1], later.data(), later.size()), static_cast<ssize_t>(later.size()));
    loop.RunFor(50);
    // Still only the first line: after end of input the console no longer watches that descriptor.
    EXPECT_EQ(announced, std::vector<std::string>{"一"});
    for (int fd : {first[0], second[0], second[1]})
        close(fd);
}

} // namespace
