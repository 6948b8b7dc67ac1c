#pragma once
// The line that announces a user entering the room: the level's (or role's) template from
// UserLevel.ini with the user's picture, title, hidden mark and link, then a "欢迎" link that
// lets the member welcome the user with the same words.
#include "chat/EnteringUser.h"

#include <cstdint>
#include <string>

namespace vlk {

class TvlkTypeCFG;

// The announcement. withPicture false leaves the level picture out (the welcome text sent to the
// room). levels may be null: the default template. appPath with its trailing '/'.
std::string UserEnterText(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath,
                          bool withPicture);
// The announcement followed by the welcome link, the message of the public screen's system line.
std::string UserEnterMessage(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath);
// What a click on the welcome link sends to the room: the announcement as plain text.
std::string WelcomeText(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath);

} // namespace vlk
