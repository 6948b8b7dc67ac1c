#pragma once
// TEnteringUser: what the chat shows of a user entering the room; the room fills it from its
// user record.
#include <cstdint>
#include <string>

namespace vlk {

struct TEnteringUser {
    int32_t number = 0;
    std::string nick;
    uint8_t level = 0;
    uint8_t roomRole = 0;
    std::string levelTitle;
    std::string levelPicture;
    std::string roleTitle;
    std::string rolePicture;
    bool hidden = false;
};

} // namespace vlk
