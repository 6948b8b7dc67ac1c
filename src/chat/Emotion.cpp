/*
 * Loads the emoticon catalogue once, from the constructor. Load reads the XML settings file from
 * the emoticon folder under a size limit. It keeps each face that has an id and a readable still
 * picture, appends that picture to images_ in group order, and then maps each id to its group and
 * face for IsEmotion and FindEmotion. A file that cannot be read, is too large, does not parse or
 * has the wrong root leaves the catalogue empty with a logged warning. StartsWithCode checks only
 * the shape of a code, not whether the catalogue holds it.
 */
#include "chat/Emotion.h"

#include "base/DebugLog.h"
#include "base/Gbk.h"
#include "gifts/CatalogueFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <unordered_set>

namespace vlk {
namespace {

// The first n characters (code points) of valid UTF-8 text.
std::string CutCharacters(std::string_view utf8, size_t n)
{
    size_t pos = 0;
    // Each step passes one lead byte and its continuation bytes (10xxxxxx). For example, n = 2 on
    // "aé" (61 C3 A9) ends at pos 3.
    for (size_t count = 0; pos < utf8.size() && count < n; ++count) {
        ++pos;
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return std::string(utf8.substr(0, pos));
}

// Stands in for loading the still picture: the file must exist and start like a picture the
// widgets can decode (BMP, PNG, GIF or JPEG).
bool IsPictureFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<char, 8> head{};
    // A file shorter than the eight-byte head fails the read and counts as no picture.
    if (!in.read(head.data(), head.size()))
        return false;
    const std::string_view h(head.data(), head.size());
    return h.starts_with("BM") || h.starts_with("\x89PNG\r\n\x1a\n") || h.starts_with("GIF87a") ||
           h.starts_with("GIF89a") || h.starts_with("\xFF\xD8\xFF");
}

// Nothing when the file cannot be opened; at most limit + 1 bytes, so an oversized file shows.
std::optional<std::string> ReadAtMost(const std::string& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Asking for one byte past the limit lets Load tell a file of exactly kMaxFileSize bytes from
    // a larger one by the size read. A shorter file sets eof and fail but not bad, so it is
    // returned with gcount bytes.
    std::string bytes(limit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return std::nullopt;
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace

TEmotion::TEmotion(const std::string& appPath) : folder_(appPath + kFolder)
{
    Load();
}

void TEmotion::Load()
{
    const std::string path = folder_ + kFileName;
    const auto bytes = ReadAtMost(path, kMaxFileSize);
    if (!bytes) {
        DebugLog().warn("emoticons: {} cannot be read; no emoticons", path);
        return;
    }
    if (bytes->size() > kMaxFileSize) {
        DebugLog().warn("emoticons: {} is larger than {} bytes; no emoticons", path, kMaxFileSize);
        return;
    }
    const std::string text = XmlTextToUtf8(*bytes);
    pugi::xml_document doc;
    // The buffer is handed to the parser as UTF-8, so the file's text is converted first.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!parsed) {
        DebugLog().warn("emoticons: {} is not well-formed ({} at byte {}); no emoticons", path, parsed.description(),
                        parsed.offset);
        return;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "FACESETTING") != 0) {
        DebugLog().warn("emoticons: {} has the root <{}>, not <FACESETTING>; no emoticons", path, root.name());
        return;
    }
    for (const pugi::xml_node groupNode : root.children("CUSTOMFACEGROUP")) {
        TEmotionGroup group;
        group.Name = groupNode.attribute("name").as_string();
        // FirstImageIndex is where this group's pictures begin in images_, since images_ grows
        // only with kept faces, group after group.
        group.FirstImageIndex = static_cast<int>(images_.size());
        for (const pugi::xml_node faceNode : groupNode.children("FACE")) {
            TEmotionInfo face;
            face.id = CutCharacters(faceNode.attribute("id").as_string(), kIdLength);
            face.tip = CutCharacters(faceNode.attribute("tip").as_string(), kTipLength);
            face.FileOrg = CataloguePath(folder_, faceNode.child_value("FILEORG"));
            face.FileFixed = CataloguePath(folder_, faceNode.child_value("FILEFIXED"));
            // A face without an id cannot be written as a code.
            if (face.id.empty())
                continue;
            // Only the still picture is checked; FileOrg may name a missing file.
            if (!IsPictureFile(face.FileFixed)) {
                DebugLog().warn("emoticons: face {} has no still picture {}; left out", face.id, face.FileFixed);
                continue;
            }
            images_.push_back(face.FileFixed);
            group.Faces.push_back(std::move(face));
        }
        // A group is kept even when none of its faces are, so group positions follow the file.
        groups_.push_back(std::move(group));
    }
    // byId_ is filled only after all groups are loaded, so its indices point into the final
    // groups_. For example, an id in groups 0 and 2 ends up mapped to group 2.
    for (size_t g = 0; g < groups_.size(); ++g) {
        // The views refer to ids owned by groups_, which does not change while this loop runs.
        std::unordered_set<std::string_view> inGroup;
        for (size_t f = 0; f < groups_[g].Faces.size(); ++f) {
            const std::string& id = groups_[g].Faces[f].id;
            // Within a group the first face with an id counts; a later group replaces it.
            if (inGroup.insert(id).second)
                byId_[id] = {g, f};
        }
    }
}

bool TEmotion::StartsWithCode(std::string_view text)
{
    // A code is '{', then kIdLength ASCII letters or digits, then '}'. Only the first kCode bytes
    // are looked at, so more text may follow.
    constexpr size_t kCode = kIdLength + 2;
    if (text.size() < kCode || text[0] != '{' || text[kCode - 1] != '}')
        return false;
    return std::all_of(text.begin() + 1, text.begin() + kCode - 1, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool TEmotion::IsEmotion(std::string_view code) const
{
    return byId_.contains(std::string(code));
}

// An unknown code gives a default TEmotionInfo; a known one gives a copy of the stored face.
TEmotionInfo TEmotion::FindEmotion(std::string_view code) const
{
    const auto it = byId_.find(std::string(code));
    if (it == byId_.end())
        return {};
    return groups_[it->second.first].Faces[it->second.second];
}

} // namespace vlk
