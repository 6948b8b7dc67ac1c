#pragma once
// The commands an operator types on vlkserver's standard input: a system announcement to every
// room, putting a member on a mic or taking it off, opening or closing a public mic, and help. The input may end at any
// time (a closed terminal, /dev/null): the server goes on serving without it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vlk {
class PollLoop;
}

namespace vlk::server {

class TConsole {
public:
    // A longer line is refused whole rather than kept growing.
    static constexpr size_t kMaxLine = 4096;

    // Answers go to out, complaints about a command to err.
    TConsole(std::ostream& out, std::ostream& err);

    // The text of an announcement, for every room.
    std::function<void(const std::string& text)> OnAnnounce;
    // A user (the number the rooms know) on a public mic of the room or off its mic; false when
    // the room refuses it.
    std::function<bool(int32_t room, int32_t user, bool on)> OnMic;
    // A public mic of the room (from 0) opened or closed; false for no such room or mic.
    std::function<bool(int32_t room, int16_t panel, bool open)> OnMicOpen;

    // Reads fd on the loop whenever it is readable, and stops watching it at its end.
    void Watch(PollLoop& loop, int fd);
    // Input as it was read; each complete line runs.
    void Feed(std::string_view bytes);
    // The input has ended: a last line without its line end runs too.
    void Finish();

private:
    void Run(std::string_view line);
    void RunMic(std::string_view arguments);
    void RunMicOpen(std::string_view arguments);

    std::ostream& out_;
    std::ostream& err_;
    std::string pending_;   // the line read so far
    bool skipping_ = false; // the rest of a line that was too long
};

} // namespace vlk::server
