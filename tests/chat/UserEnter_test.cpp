// The entered line: the template of the user's level or role, its tags in any case, the hidden
// mark, the level picture when it exists, the welcome link, and nicks that try to be markup.
#include "chat/UserEnter.h"

#include "shell/vlkTypeCFG.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

using test::TestDir;

// Builds a level-15 user whose level and role names match the keys written to UserLevel.ini. The
// room role is left at its default, so the level template is chosen unless a case sets a role.
TEnteringUser User(int32_t number, const std::string& nick)
{
    return {.number = number,
            .nick = nick,
            .level = 15,
            .levelTitle = "普通会员",
            .levelPicture = "普通会员",
            .roleTitle = "室主",
            .rolePicture = "室主"};
}

// The ini and the level picture are written before TvlkTypeCFG is made from the folder. Only
// 普通会员.gif exists, so the role picture never resolves here.
class UserEnterTest : public ::testing::Test {
protected:
    UserEnterTest()
    {
        // The tags appear in mixed case, such as [rolegif], [Role] and [ROLEGIF], to show that
        // they match whatever their case. The space before [STEALTH] stays, and the tag itself is
        // empty unless the user is hidden.
        dir.write("UserLevel.ini", "[UserInRoom]\n普通会员=[rolegif][Role] [USER] [STEALTH]进入房间！\n"
                                   "室主=[ROLEGIF]室主 [USER] 回到了自己的房间！\n");
        dir.write("Picture/Rate/普通会员.gif", "GIF89a");
        levels = std::make_unique<TvlkTypeCFG>(dir.appPath());
    }
    // Builds the img tag expected for a picture in Picture/Rate of the test folder.
    std::string Rate(const char* name) const
    {
        return "<img src=\"" + dir.appPath() + "Picture/Rate/" + name + ".gif\">";
    }

    TestDir dir;
    std::unique_ptr<TvlkTypeCFG> levels;
};

TEST_F(UserEnterTest, TemplateOfTheLevelOrRoleIsFilled)
{
    // The link shows nick(number). The nick " 小明 " passed below appears trimmed.
    const std::string link = "<a href=\"link[UserInfo:10001]\">小明(10001)</a>";
    TEnteringUser member = User(10001, " 小明 ");
    // With the last argument true, the level picture comes first; with false, no img is added.
    EXPECT_EQ(UserEnterText(member, levels.get(), dir.appPath(), true),
              Rate("普通会员") + "普通会员 " + link + " 进入房间！");
    EXPECT_EQ(UserEnterText(member, levels.get(), dir.appPath(), false), "普通会员 " + link + " 进入房间！");

    member.hidden = true;
    // Hidden, [STEALTH] becomes 隐身, giving " 隐身进入房间！".
    EXPECT_EQ(UserEnterText(member, levels.get(), dir.appPath(), false), "普通会员 " + link + " 隐身进入房间！");

    TEnteringUser owner = User(10001, "小明");
    owner.roomRole = 10;
    // At level 15 with roomRole 10, the 室主 template is used. No img appears even with pictures on,
    // because Picture/Rate has no 室主.gif.
    EXPECT_EQ(UserEnterText(owner, levels.get(), dir.appPath(), true), "室主 " + link + " 回到了自己的房间！");
    owner.level = 2; // levels 1 to 4 are announced by their level even with a role
    EXPECT_EQ(UserEnterText(owner, levels.get(), dir.appPath(), false), "普通会员 " + link + " 进入房间！");

    TEnteringUser unknown = User(10001, "小明");
    unknown.levelPicture = "无此级别";
    unknown.levelTitle = "新人";
    // Without a level config and with a picture name that has no file, the text is built from
    // levelTitle, the link and 进入房间！, and carries no img.
    EXPECT_EQ(UserEnterText(unknown, nullptr, dir.appPath(), true), "新人 " + link + " 进入房间！");
}

TEST_F(UserEnterTest, APictureNameThatLeavesTheRateFolderGivesNoPicture)
{
    // Picture/Rate/../../evil.gif resolves to this file at the folder root. Because the file
    // exists, the missing img can only come from refusing a name that leaves the Rate folder.
    dir.write("evil.gif", "GIF89a");
    TEnteringUser member = User(10001, "小明");
    member.levelPicture = "../../evil";
    TEnteringUser owner = User(10001, "小明");
    owner.roomRole = 10;
    owner.rolePicture = "../../evil";
    for (const TEnteringUser& user : {member, owner})
        EXPECT_EQ(UserEnterText(user, levels.get(), dir.appPath(), true).find("<img"), std::string::npos);
}

TEST_F(UserEnterTest, WelcomeLinkFollowsAndTheWelcomeTextIsPlain)
{
    const TEnteringUser member = User(10001, "小明");
    const std::string message = UserEnterMessage(member, levels.get(), dir.appPath());
    // UserEnterMessage appends "&nbsp;" and a Welcome link carrying the user number after the
    // entered text.
    EXPECT_EQ(message.substr(message.find("&nbsp;")),
              "&nbsp;<a href=\"link[Welcome:10001]\"><font color=\"#0000FF\">欢迎</font></a>");
    // WelcomeText fills the same template as plain text: nick(number) with no link and no picture.
    EXPECT_EQ(WelcomeText(member, levels.get(), dir.appPath()), "普通会员 小明(10001) 进入房间！");
}

TEST_F(UserEnterTest, NicksAndTitlesStayText)
{
    // The nick and title are HTML-escaped. Bracket tags inside them are not substituted again, so
    // [USER] and [ROLE] stay literal.
    TEnteringUser user = User(10001, "<b>[USER]");
    user.levelTitle = "[ROLE]<i>";
    EXPECT_EQ(UserEnterText(user, levels.get(), dir.appPath(), false),
              "[ROLE]&lt;i&gt; <a href=\"link[UserInfo:10001]\">&lt;b&gt;[USER](10001)</a> 进入房间！");
}

} // namespace
} // namespace vlk
