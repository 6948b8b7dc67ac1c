#include "Console.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"
#include "base/PollLoop.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace vlk::server {

namespace {

constexpr char kHelp[] =
    "commands:\n"
    "  announce TEXT   a system announcement to everybody in every room (at most 1000 bytes in GBK)\n"
    "  help            this list\n";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

TConsole::TConsole(std::ostream& out, std::ostream& err) : out_(out), err_(err)
{
}

void TConsole::Watch(PollLoop& loop, int fd)
{
    loop.Watch(fd, [this, &loop, fd] {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            Feed({buffer, static_cast<size_t>(n)});
            return;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        // At its end the descriptor stays readable; watching it further would spin the loop.
        if (n < 0)
            DebugLog().warn("standard input: {}; commands are no longer read", std::strerror(errno));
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
            if (OnAnnounce)
                OnAnnounce(text);
        }
    } else {
        err_ << "vlkserver: unknown command \"" << command << "\"; help lists the commands" << std::endl;
    }
}

} // namespace vlk::server
