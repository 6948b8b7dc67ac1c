/*
 * Builds the announcement of an entering user by filling a template. UserEnterText picks the title
 * and picture by role or level, looks up the template by that picture and replaces its tags.
 * UserEnterMessage adds the welcome link, and WelcomeText strips the markup.
 */
#include "chat/UserEnter.h"

#include "chat/ChatLines.h"
#include "chat/ChatLink.h"
#include "shell/TextHelpers.h"
#include "shell/vlkTypeCFG.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace vlk {
namespace {

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view tag)
{
    // Letters are compared case-insensitively, so "[user]" in a template matches "[USER]".
    if (text.size() - at < tag.size())
        return false;
    for (size_t i = 0; i < tag.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(tag[i])))
            return false;
    return true;
}

struct TTagValue {
    std::string_view tag;
    std::string value;
};

// One pass over the template, so a title or nick holding "[USER]" stays text. Longer tags first.
std::string FillTemplate(std::string_view templ, const std::vector<TTagValue>& values)
{
    std::string out;
    size_t at = 0;
    while (at < templ.size()) {
        // The first matching tag in the list wins, so "[ROLEGIF]" must come before "[ROLE]";
        // otherwise it would be read as "[ROLE]" followed by "GIF]".
        const auto hit = std::find_if(values.begin(), values.end(),
                                      [&](const TTagValue& v) { return StartsWithNoCase(templ, at, v.tag); });
        if (hit == values.end()) {
            out += templ[at++];
            continue;
        }
        // The value is appended and the scan jumps past the tag, so text inside a value is never
        // matched again.
        out += hit->value;
        at += hit->tag.size();
    }
    return out;
}

} // namespace

std::string UserEnterText(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath,
                          bool withPicture)
{
    const int32_t number = user.number;
    const std::string link = "<a href=\"" + LinkTarget(UserLinkValue(number)) + "\">" +
                             UserDisplay({number, Trim(user.nick)}) + "</a>";
    const uint8_t role = user.roomRole;
    const uint8_t level = user.level;
    // Role 5 to 12 picks the title only when the level is outside 1 to 4: role 6 with level 0 uses
    // the role title, and role 6 with level 2 uses the level title.
    const bool byRole = role >= 5 && role <= 12 && !(level >= 1 && level <= 4);
    const std::string title = Trim(byRole ? user.roleTitle : user.levelTitle);
    const std::string picture = PlainFileName(byRole ? user.rolePicture : user.levelPicture);

    // The template is looked up by the chosen picture's plain file name. Without a configuration,
    // or when it gives no template, the default one is used.
    std::string templ = levels ? levels->GetRoleTemplate(levels->IndexOfRole(picture)) : std::string();
    if (templ.empty())
        templ = kDefaultRoleTemplate;
    const std::string pictureTag = withPicture && !picture.empty()
                                       ? PictureTag(appPath + "Picture/Rate/" + picture + ".gif")
                                       : std::string();
    return FillTemplate(templ, {{"[ROLEGIF]", pictureTag},
                                {"[STEALTH]", user.hidden ? "隐身" : ""},
                                {"[ROLE]", EscapeHtml(title)},
                                {"[USER]", link}});
}

std::string UserEnterMessage(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath)
{
    return UserEnterText(user, levels, appPath, true) + "&nbsp;<a href=\"" +
           LinkTarget(std::string(LinkKindText(TLinkKind::Welcome)) + std::to_string(user.number)) +
           "\"><font color=\"#0000FF\">欢迎</font></a>";
}

std::string WelcomeText(const TEnteringUser& user, const TvlkTypeCFG* levels, const std::string& appPath)
{
    // Tags are stripped after building, so the user link keeps only its visible text.
    return StripTags(UserEnterText(user, levels, appPath, false));
}

} // namespace vlk
