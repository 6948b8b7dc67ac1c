#pragma once
// One chat line as the room hands it to the chat frame: who to whom, how, when and what.
#include "chat/ChatLines.h"

#include <cstdint>
#include <string>

namespace vlk {

struct TChatMessage {
    TChatUser sender;
    TChatUser receiver; // number 0: everybody ("大家")
    bool whisper = false;
    bool autoReply = false;
    uint8_t further = 0;
    std::string time; // "H:mm:ss" as the sender wrote it
    std::string html; // our own editor's markup: sanitised on receipt
    TChatFont font;
};

} // namespace vlk
