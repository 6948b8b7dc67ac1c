#include "chat/ChatSanitizer.h"

#include "base/Gbk.h"
#include "chat/CharacterReference.h"
#include "chat/ChatFontConfig.h"
#include "chat/Emotion.h"
#include "shell/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

namespace vlk {
namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// HTML's white space between a tag's name and attributes.
bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements whose content is not text a member meant to show; the content goes with them.
constexpr std::array<std::string_view, 11> kDropWithContent = {"script", "style",    "iframe", "object",
                                                               "embed",  "textarea", "title",  "noscript",
                                                               "xmp",    "template", "svg"};

// The kept elements that enclose text; "br" and "img" are kept too and enclose nothing.
constexpr std::array<std::string_view, 5> kContainers = {"font", "span", "b", "i", "u"};

bool IsKept(std::string_view name)
{
    return std::find(kContainers.begin(), kContainers.end(), name) != kContainers.end() || name == "br" ||
           name == "img";
}

// Embeddings and overrides (U+202A..U+202E) and isolates (U+2066..U+2069) in UTF-8: in another
// member's text they could turn the time and the names of a line around.
size_t BidiControlLength(std::string_view text)
{
    if (text.size() < 3 || text[0] != '\xE2')
        return 0;
    const auto second = static_cast<unsigned char>(text[1]), third = static_cast<unsigned char>(text[2]);
    const bool embedding = second == 0x80 && third >= 0xAA && third <= 0xAE;
    const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;
    return embedding || isolate ? 3 : 0;
}

// An attribute's value without bidirectional controls: a font's face or style would carry them into
// the line as well.
std::string WithoutBidiControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t bidi = BidiControlLength(text.substr(i))) {
            i += bidi;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// A colour: "#" + 3 or 6 hex digits, or a colour name.
bool SafeColour(std::string_view v)
{
    if (v.size() > 1 && v[0] == '#') {
        const auto hex = v.substr(1);
        return (hex.size() == 3 || hex.size() == 6) &&
               std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    return !v.empty() && v.size() <= 20 && std::all_of(v.begin(), v.end(), IsAsciiAlpha);
}

// The font element's size 1 to 7, or relative to 3 with a sign: bound to 1..6, the steps that
// span our font dialog's 8 to 24 points.
std::optional<std::string> BoundFontElementSize(std::string_view v)
{
    const char sign = !v.empty() && (v[0] == '+' || v[0] == '-') ? v[0] : 0;
    if (sign)
        v.remove_prefix(1);
    if (v.empty() || v.size() > 2 || !std::all_of(v.begin(), v.end(), IsAsciiDigit))
        return std::nullopt;
    int step = 0;
    for (char c : v)
        step = step * 10 + (c - '0');
    if (!sign)
        return std::to_string(std::clamp(step, 1, 6));
    return std::string(1, sign) + std::to_string(std::min(step, sign == '+' ? 3 : 2));
}

// A CSS font size in points or pixels, bound to our font dialog's sizes. Relative sizes (em, %,
// larger) and keywords are refused: nested, they would grow without bound.
std::optional<std::string> BoundCssFontSize(std::string_view v)
{
    size_t digits = 0;
    while (digits < v.size() && IsAsciiDigit(v[digits]))
        ++digits;
    size_t unit = digits;
    if (unit < v.size() && v[unit] == '.')
        while (++unit < v.size() && IsAsciiDigit(v[unit])) {
        }
    const std::string suffix = Lower(v.substr(unit));
    if (digits == 0 || digits > 9 || (suffix != "pt" && suffix != "px"))
        return std::nullopt;
    int64_t points = 0;
    for (size_t i = 0; i < digits; ++i)
        points = points * 10 + (v[i] - '0');
    return std::to_string(BoundChatFontSize(points)) + suffix;
}

// The font shorthand with its size bound. A shorthand always names a size; one whose size is not
// a number in points or pixels is refused.
std::optional<std::string> BoundFontShorthand(std::string_view v)
{
    std::string out;
    bool sized = false;
    size_t at = 0;
    while (at < v.size()) {
        const size_t end = std::min(v.find(' ', at), v.size());
        const std::string_view word = v.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        std::string kept(word);
        if (!sized && (IsAsciiDigit(word[0]) || word[0] == '.') &&
            !std::all_of(word.begin(), word.end(), IsAsciiDigit)) {
            const auto size = BoundCssFontSize(word);
            if (!size)
                return std::nullopt;
            kept = *size;
            sized = true;
        }
        out += (out.empty() ? "" : " ") + kept;
    }
    if (!sized)
        return std::nullopt;
    return out;
}

} // namespace

bool IsSafeCssValue(std::string_view v)
{
    if (Trim(v).empty() || v.size() > 100)
        return false;
    return std::all_of(v.begin(), v.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || IsAsciiAlpha(c) || IsAsciiDigit(c) || c == ' ' || c == '#' || c == '.' || c == ',' ||
               c == '%' || c == '-' || c == '_';
    });
}

constexpr std::array<std::string_view, 8> kStyleProperties = {"color",       "background-color", "font",
                                                              "font-family", "font-size",        "font-weight",
                                                              "font-style",  "text-decoration"};

std::string SafeStyle(std::string_view style)
{
    std::string out;
    size_t at = 0;
    while (at <= style.size()) {
        const size_t semi = std::min(style.find(';', at), style.size());
        const std::string_view decl = style.substr(at, semi - at);
        at = semi + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = Lower(Trim(decl.substr(0, colon)));
        const std::string value = Trim(decl.substr(colon + 1));
        if (std::find(kStyleProperties.begin(), kStyleProperties.end(), name) == kStyleProperties.end())
            continue;
        if (!IsSafeCssValue(value))
            continue;
        std::optional<std::string> bound = value;
        if (name == "color" || name == "background-color")
            bound = SafeColour(value) ? bound : std::nullopt;
        else if (name == "font-size")
            bound = BoundCssFontSize(value);
        else if (name == "font")
            bound = BoundFontShorthand(value);
        if (bound)
            out += name + ":" + *bound + ";";
    }
    return out;
}

namespace {

struct Attribute {
    std::string name; // lower case
    std::string value;
};

struct Tag {
    std::string name; // lower case
    bool closing = false;
    std::vector<Attribute> attributes;
    size_t end = 0; // index just past '>'
};

// The tag starting at html[lt] == '<', or nullopt when this '<' does not open a tag. A tag runs
// to the next '>' and holds no other '<'; a quote must close before that '>'. So reading a tag
// never looks past the next '<', and each byte of the line is read a bounded number of times.
std::optional<Tag> ReadTag(std::string_view html, size_t lt)
{
    size_t gt = lt + 1;
    while (gt < html.size() && html[gt] != '>' && html[gt] != '<')
        ++gt;
    if (gt >= html.size() || html[gt] != '>')
        return std::nullopt;
    const std::string_view body = html.substr(0, gt);
    size_t i = lt + 1;
    Tag tag;
    tag.end = gt + 1;
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    if (i >= body.size() || !IsAsciiAlpha(body[i]))
        return std::nullopt;
    const size_t nameStart = i;
    while (i < body.size() && !IsHtmlSpace(body[i]) && body[i] != '/')
        ++i;
    tag.name = Lower(body.substr(nameStart, i - nameStart));
    while (true) {
        while (i < body.size() && (IsHtmlSpace(body[i]) || body[i] == '/'))
            ++i;
        if (i >= body.size())
            return tag;
        const size_t attrStart = i;
        while (i < body.size() && !IsHtmlSpace(body[i]) && body[i] != '/' && body[i] != '=')
            ++i;
        Attribute attr{Lower(body.substr(attrStart, i - attrStart)), {}};
        while (i < body.size() && IsHtmlSpace(body[i]))
            ++i;
        if (i < body.size() && body[i] == '=') {
            ++i;
            while (i < body.size() && IsHtmlSpace(body[i]))
                ++i;
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const size_t close = body.find(body[i], i + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                attr.value = std::string(body.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const size_t valueStart = i;
                while (i < body.size() && !IsHtmlSpace(body[i]))
                    ++i;
                attr.value = std::string(body.substr(valueStart, i - valueStart));
            }
        }
        tag.attributes.push_back(std::move(attr));
    }
}

// Where the element `name` opened before `from` closes ("</name", in any case), or npos.
size_t FindClosing(std::string_view html, size_t from, std::string_view name)
{
    for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        const std::string_view candidate = html.substr(at + 2, name.size());
        if (candidate.size() == name.size() && Lower(candidate) == name)
            return at;
    }
    return std::string_view::npos;
}

// Text as the views show it, written escaped anew; bidirectional controls go. A no-break space is
// written as our editor writes it.
void AppendText(std::string& out, std::string_view text)
{
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    size_t run = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t bidi = BidiControlLength(text.substr(i));
        const bool space = text.substr(i, 2) == kNoBreakSpace;
        if (!bidi && !space) {
            ++i;
            continue;
        }
        out += EscapeHtml(text.substr(run, i - run));
        if (space)
            out += "&nbsp;";
        i += space ? kNoBreakSpace.size() : bidi;
        run = i;
    }
    out += EscapeHtml(text.substr(run));
}

} // namespace

TChatSanitizer::TChatSanitizer(const std::string& appPath)
    : emotionFolder_((std::filesystem::path(appPath) / TEmotion::kFolder).lexically_normal().generic_string())
{
    if (emotionFolder_.empty() || emotionFolder_.back() != '/')
        emotionFolder_ += '/';
}

std::string TChatSanitizer::Sanitize(std::string_view input) const
{
    // Whole characters only: bytes joined around what is dropped can then form no new character.
    const std::string repaired = RepairUtf8(input);
    const std::string_view html = repaired;

    // The picture's path when src names a file inside the emoticon folder, else nothing.
    auto pictureSource = [this](std::string_view src) -> std::optional<std::string> {
        if (src.substr(0, 7) == "file://")
            src.remove_prefix(7);
        // Program paths and emoticon ids need no more than these; no escapes, queries or quotes.
        const bool plain = std::all_of(src.begin(), src.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '/' ||
                   c == '.' || c == '_' || c == '-' || c == ' ';
        });
        if (src.empty() || src[0] != '/' || !plain)
            return std::nullopt;
        const std::string path = std::filesystem::path(src).lexically_normal().generic_string();
        if (path.size() <= emotionFolder_.size() || path.compare(0, emotionFolder_.size(), emotionFolder_) != 0)
            return std::nullopt;
        return path;
    };

    std::string out;
    out.reserve(html.size());
    std::vector<size_t> open; // indices into kContainers
    std::array<size_t, kContainers.size()> openCount{};
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            const auto reference = ReadCharacterReference(html, i);
            AppendText(out, reference ? std::string_view(reference->text) : std::string_view("&"));
            i += reference ? reference->length : 1;
            continue;
        }
        if (c != '<') {
            const size_t end = std::min(html.find_first_of("<&", i), html.size());
            AppendText(out, html.substr(i, end - i));
            i = end;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            const size_t close = html.find("-->", i + 4);
            i = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const size_t close = html.find('>', i);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        const std::optional<Tag> tag = ReadTag(html, i);
        if (!tag) {
            out += "&lt;";
            ++i;
            continue;
        }
        i = tag->end;
        if (!tag->closing &&
            std::find(kDropWithContent.begin(), kDropWithContent.end(), tag->name) != kDropWithContent.end()) {
            const size_t close = FindClosing(html, i, tag->name);
            const size_t gt = close == std::string_view::npos ? close : html.find('>', close);
            i = gt == std::string_view::npos ? html.size() : gt + 1;
            continue;
        }
        if (!IsKept(tag->name))
            continue;
        const auto container = std::find(kContainers.begin(), kContainers.end(), tag->name);
        const size_t kind = static_cast<size_t>(container - kContainers.begin());
        if (tag->closing) {
            if (container == kContainers.end() || openCount[kind] == 0)
                continue;
            // Close what was opened inside it too, so the markup stays balanced.
            size_t closed;
            do {
                closed = open.back();
                open.pop_back();
                --openCount[closed];
                out += "</" + std::string(kContainers[closed]) + ">";
            } while (closed != kind);
            continue;
        }
        std::string written = "<" + tag->name;
        bool valid = true;
        for (const Attribute& a : tag->attributes) {
            std::string value;
            if (tag->name == "img") {
                if (a.name != "src")
                    continue;
                const auto path = pictureSource(a.value);
                if (!path) {
                    valid = false;
                    break;
                }
                value = *path;
            } else if (a.name == "style" && (tag->name == "font" || tag->name == "span")) {
                value = SafeStyle(a.value);
            } else if (tag->name == "font" && a.name == "color" && SafeColour(a.value)) {
                value = a.value;
            } else if (tag->name == "font" && a.name == "size") {
                value = BoundFontElementSize(a.value).value_or("");
            } else if (tag->name == "font" && a.name == "face" && IsSafeCssValue(a.value)) {
                value = a.value;
            }
            if (!value.empty())
                written += " " + a.name + "=\"" + EscapeHtml(WithoutBidiControls(value)) + "\"";
        }
        if (tag->name == "img" && written == "<img")
            valid = false; // a picture without a source of ours shows nothing
        if (!valid)
            continue;
        out += written + ">";
        if (container != kContainers.end()) {
            open.push_back(kind);
            ++openCount[kind];
        }
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        out += "</" + std::string(kContainers[*it]) + ">";
    return out;
}

} // namespace vlk
