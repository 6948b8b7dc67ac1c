/*
 * Reads operator commands from a descriptor and runs them. Watch reads bytes on the poll loop and
 * hands them to Feed, which cuts them into lines; Finish runs a last line that has no line end
 * once the input is over. pending_ and skipping_ carry a partial or oversized line from one Feed
 * call to the next. Run picks the command by its first word and checks its arguments, then hands
 * the work to OnAnnounce, OnMic or OnMicOpen. Any of these may be unset: announce then only logs,
 * and the mic commands report a refusal.
 */
#include "Console.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"
#include "base/PollLoop.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <unistd.h>

namespace vlk::server {

namespace {

constexpr char kHelp[] =
    "commands:\n"
    "  announce TEXT   a system announcement to everybody in every room (at most 1000 bytes in GBK)\n"
    "  mic ROOM USER on|off\n"
    "                  puts USER (a member's number, or a guest's number in the rooms), who is in\n"
    "                  ROOM, on a free public mic or takes the user's mic (a USER not in ROOM: on\n"
    "                  the media server alone): only a user on a mic may send a stream\n"
    "  micopen ROOM MIC on|off\n"
    "                  opens or closes public mic MIC (from 0) of ROOM; closing takes its holder down\n"
    "  help            this list\n";

// Strips spaces, tabs and carriage returns at both ends, so lines ending in CRLF parse like LF
// lines; an all-blank text gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A whole decimal number from least that fits 32 bits.
std::optional<int32_t> Number(std::string_view text, int32_t least = 1)
{
    int32_t value = 0;
    // The whole text must be the number: "12x" fails because end stops before the x, and a value
    // beyond 32 bits fails with result_out_of_range. With the default least, "0" is refused too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least)
        return std::nullopt;
    return value;
}

// The Trimmed call after each word swallows runs of separators, so "7  42\ton" gives three words.
// The caller passes text already trimmed, so the first word is never empty.
std::vector<std::string_view> Words(std::string_view arguments)
{
    std::vector<std::string_view> words;
    while (!arguments.empty()) {
        const auto space = arguments.find_first_of(" \t");
        words.push_back(arguments.substr(0, space));
        arguments = space == std::string_view::npos ? std::string_view{} : Trimmed(arguments.substr(space));
    }
    return words;
}

// Three words whose last is on or off.
bool Switch(const std::vector<std::string_view>& words)
{
    // Callers check this before reading words[0] to words[2], which keeps those reads in range.
    return words.size() == 3 && (words[2] == "on" || words[2] == "off");
}

} // namespace

TConsole::TConsole(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void TConsole::Watch(PollLoop& loop, int fd)
{
    // The callback captures this and loop by reference, so the console and the loop must outlive
    // the watch.
    loop.Watch(fd, [this, &loop, fd] {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            Feed({buffer, static_cast<size_t>(n)});
            return;
        }
        // An interrupted or would-block read is not an end: the next readiness tries again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        // At its end the descriptor stays readable; watching it further would spin the loop.
        if (n < 0)
            DebugLog().warn("standard input: {}; commands are no longer read", std::strerror(errno));
        // Both the end of input (n == 0) and a read error land here; the partial line is then run
        // by Finish.
        loop.Unwatch(fd);
        Finish();
    });
}

void TConsole::Feed(std::string_view bytes)
{
    for (char c : bytes) {
        if (c == '\n') {
            if (!skipping_)
                Run(pending_);
            // Each newline starts a fresh line, which also ends the skipping of an oversized one.
            pending_.clear();
            skipping_ = false;
        } else if (!skipping_ && pending_.size() == kMaxLine) {
            err_ << "vlkserver: command line longer than " << kMaxLine << " bytes ignored" << std::endl;
            pending_.clear();
            skipping_ = true;
        } else if (!skipping_) {
            pending_ += c;
        }
    }
}

void TConsole::Finish()
{
    // An empty pending_ is harmless here, since Run ignores blank lines.
    if (!skipping_)
        Run(pending_);
    pending_.clear();
    skipping_ = false;
}

void TConsole::Run(std::string_view line)
{
    line = Trimmed(line);
    if (line.empty())
        return;
    const auto space = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, space);
    // Without a separator the command has no arguments, and rest is empty.
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(space));
    if (command == "help") {
        out_ << kHelp << std::flush;
    } else if (command == "announce") {
        if (rest.empty())
            err_ << "vlkserver: announce needs a text: announce TEXT" << std::endl;
        else if (!IsValidUtf8(rest))
            err_ << "vlkserver: announce: the text is not UTF-8" << std::endl;
        else {
            const std::string text(rest);
            DebugLog().info("announcement to every room: {}", text);
            // The announcement is logged even when no one receives it.
            if (OnAnnounce)
                OnAnnounce(text);
        }
    } else if (command == "mic") {
        RunMic(rest);
    } else if (command == "micopen") {
        RunMicOpen(rest);
    } else {
        err_ << "vlkserver: unknown command \"" << command << "\"; help lists the commands" << std::endl;
    }
}

void TConsole::RunMic(std::string_view arguments)
{
    const auto words = Words(arguments);
    // Room and user must both be at least 1, the default least of Number.
    const auto room = Switch(words) ? Number(words[0]) : std::nullopt;
    const auto user = Switch(words) ? Number(words[1]) : std::nullopt;
    if (!room || !user) {
        err_ << "vlkserver: mic needs a room, a user and on or off: mic ROOM USER on|off" << std::endl;
        return;
    }
    // Switch allowed only "on" or "off", so anything but "on" means off.
    const bool on = words[2] == "on";
    // An unset callback is reported the same way as a refusal by the rooms.
    if (!OnMic || !OnMic(*room, *user, on)) {
        err_ << "vlkserver: mic: room " << *room << " refused: no such room, " << *user
             << " is not in it, or no public mic is free" << std::endl;
        return;
    }
    DebugLog().info("mic: {} {} a mic of room {}", *user, on ? "holds" : "leaves", *room);
}

void TConsole::RunMicOpen(std::string_view arguments)
{
    const auto words = Words(arguments);
    const auto room = Switch(words) ? Number(words[0]) : std::nullopt;
    // The mic number may be 0. The bound checked below is tested before the cast, so 40000 is
    // refused instead of wrapping to a negative int16_t.
    const auto panel = Switch(words) ? Number(words[1], 0) : std::nullopt;
    if (!room || !panel || *panel > std::numeric_limits<int16_t>::max()) {
        err_ << "vlkserver: micopen needs a room, a public mic and on or off: micopen ROOM MIC on|off" << std::endl;
        return;
    }
    const bool open = words[2] == "on";
    if (!OnMicOpen || !OnMicOpen(*room, static_cast<int16_t>(*panel), open)) {
        err_ << "vlkserver: micopen: room " << *room << " has no public mic " << *panel << std::endl;
        return;
    }
    DebugLog().info("micopen: public mic {} of room {} {}", *panel, *room, open ? "opened" : "closed");
}

} // namespace vlk::server
