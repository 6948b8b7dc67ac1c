/*
 * Reads and writes Skin.ini in the skin folder through TIniFile. LoadSkins fills the selected
 * index and the skin list, LoadLoginLayout fills the 44 layout integers, and WriteSkinIndex stores
 * a new selection. Each call opens the file anew, so nothing read earlier is cached. The layout is
 * one flat array with four values per control, in TLoginControl order.
 */
#include "shell/SkinSettings.h"

#include "shell/IniFile.h"

namespace vlk {
namespace {

// Indexed by control number in TLoginControl order; the spellings are the file's key prefixes as
// they stand.
constexpr std::array<std::string_view, kLoginControlCount> kControlPrefixes{
    "lable_id_",  "lable_pwd_",      "edit_id_",     "edit_pwd_",  "lable_del_", "lable_forgotpwd_",
    "check_pwd_", "lable_register_", "btn_tourist_", "btn_login_", "btn_cancel_"};
constexpr std::array<std::string_view, 4> kEdges{"left", "top", "width", "height"};

} // namespace

TSkinSettings::TSkinSettings(std::string appPath) : appPath_(std::move(appPath)) {}

void TSkinSettings::LoadSkins()
{
    const TIniFile ini(IniPath());
    SkinIndex = ini.ReadInteger("Set", "SkinIndex", 0);
    SkinList = ini.ReadSection("Skins");
}

void TSkinSettings::LoadLoginLayout()
{
    const TIniFile ini(IniPath());
    // A missing key defaults to its own index: "edit_id_left" (i = 8) reads 8 when absent.
    for (int i = 0; i < static_cast<int>(LoginLayout.size()); ++i)
        LoginLayout[i] = ini.ReadInteger("Login", LoginLayoutKey(i), i);
}

void TSkinSettings::WriteSkinIndex(int index)
{
    SkinIndex = index;
    TIniFile(IniPath()).WriteInteger("Set", "SkinIndex", index);
}

std::string TSkinSettings::LoginLayoutKey(int i)
{
    // i / 4 picks the control and i % 4 the edge, so i = 9 gives "edit_id_top".
    return std::string(kControlPrefixes[i / 4]) + std::string(kEdges[i % 4]);
}

TLoginRect TSkinSettings::LoginRect(TLoginControl control) const
{
    // The four values of a control start at control * 4; for example, EditPwd (3) uses values 12
    // to 15.
    const int base = static_cast<int>(control) * 4;
    return {LoginLayout[base], LoginLayout[base + 1], LoginLayout[base + 2], LoginLayout[base + 3]};
}

} // namespace vlk
