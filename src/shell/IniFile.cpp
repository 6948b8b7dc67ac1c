/*
 * Wraps a SimpleIni store. The constructor reads the whole file, converts it to UTF-8 and parses
 * it into memory, and from then on reads come from memory only. Each write or delete changes the
 * store, and then Save serialises the whole store, converts it to GBK and hands it to ReplaceFile,
 * so each call costs a full-file write. A missing file leaves the store empty, so every read gives
 * its default.
 */
#include "shell/IniFile.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"
#include "base/ReplaceFile.h"
#include "shell/TextHelpers.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <fstream>
#include <sstream>

namespace vlk {

struct TIniFile::Impl {
    Impl() { ini.SetSpaces(false); } // "key=value", as the platform writes it
    // These are SimpleIni's UTF-8, multi-key and multi-line flags, all off. With multi-key off, a
    // key holds one value per section.
    CSimpleIniA ini{false, false, false};
};

TIniFile::TIniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>())
{
    std::ifstream in(path_, std::ios::binary);
    // A missing file is not an error: the store starts empty and the first write creates the file.
    if (!in)
        return;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = FileTextToUtf8(bytes.str());
    // A parse failure is only logged, and the object stays usable.
    if (impl_->ini.LoadData(text.data(), text.size()) < 0)
        DebugLog().warn("settings file {} could not be parsed", path_);
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : def;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const
{
    // A missing key reads as the empty string and goes to ParseInt like any other text; anything
    // ParseInt rejects gives def.
    return ParseInt(Trim(ReadString(section, key))).value_or(def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    // Any nonzero number reads as true. Text that is not a number falls back to def through the 1
    // or 0 passed on.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    // Unlike ReadString, this tells a key with an empty value apart from a missing key.
    return impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(const std::string& section) const
{
    CSimpleIniA::TNamesDepend keys;
    impl_->ini.GetAllKeys(section.c_str(), keys);
    // GetAllKeys gives no defined order. Sorting by load order restores the file order, and keys
    // set later come after the loaded ones.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& k : keys)
        out.emplace_back(k.pItem, impl_->ini.GetValue(section.c_str(), k.pItem, ""));
    return out;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // The change stays in memory even when Save fails, so later reads see it and the next
    // successful write stores it.
    impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    return Save();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    // The true also removes the section when this was its last key.
    impl_->ini.Delete(section.c_str(), key.c_str(), true);
    return Save();
}

bool TIniFile::ReplaceSection(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& values)
{
    // Deleting the whole section first drops the keys that are not in values. SetValue then
    // recreates the section with the keys in the given order.
    impl_->ini.Delete(section.c_str(), nullptr);
    for (const auto& [key, value] : values)
        impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    return Save();
}

bool TIniFile::EraseSection(const std::string& section)
{
    impl_->ini.Delete(section.c_str(), nullptr);
    return Save();
}

bool TIniFile::Save()
{
    std::string text;
    // A negative SI_Error means serialisation failed, and the file on disk is left untouched.
    if (impl_->ini.Save(text) < 0)
        return false;
    std::string error;
    // The text is converted to GBK on the way out, so the file is written in GBK even when it was
    // read as UTF-8.
    if (!ReplaceFile(path_, Utf8ToGbk(text), error)) {
        DebugLog().warn("settings file {} could not be written: {}", path_, error);
        return false;
    }
    return true;
}

} // namespace vlk
