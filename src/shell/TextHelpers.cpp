/*
 * Text routines shared by the shell windows: trimming and integer parsing by the platform's rules,
 * tag removal and HTML escaping for server texts, a plain-file-name check, mic-state names and
 * colour conversion. Integer parsing runs in two steps: ParseNumber reads the sign, the base
 * prefix and a 64-bit magnitude, and ToSigned fits that magnitude to the target width. Tag
 * stripping and the tag-preserving mapper both scan from each '<' to the '>' after it.
 */
#include "shell/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace vlk {

std::string Trim(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    // Both loops stop when b meets e, so a text made only of spaces and control characters yields
    // an empty string.
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

namespace {

struct ParsedNumber {
    uint64_t magnitude;
    bool negative;
    bool hex;
};

// A sign may come before the prefix, as in "-$1F" or "+0x10". from_chars takes no further sign, so
// "--5" fails, and so does a magnitude beyond 64 bits, through its out-of-range error.
std::optional<ParsedNumber> ParseNumber(std::string_view text)
{
    ParsedNumber n{0, false, false};
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        n.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text[0] == '$') {
        n.hex = true;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        n.hex = true;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n.magnitude, n.hex ? 16 : 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// Hexadecimal without a sign spells a bit pattern of the target width; everything else is range-checked.
template <typename T>
std::optional<T> ToSigned(const ParsedNumber& n)
{
    using U = std::make_unsigned_t<T>;
    // For example, "$FFFFFFFF" read as int32 gives -1, while "$100000000" does not fit 32 bits and
    // fails.
    if (n.hex && !n.negative)
        return n.magnitude <= std::numeric_limits<U>::max()
                   ? std::optional<T>(static_cast<T>(static_cast<U>(n.magnitude)))
                   : std::nullopt;
    // A negative number may be one larger in magnitude: "-2147483648" fits int32, but "2147483648"
    // does not.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (n.negative ? 1 : 0);
    if (n.magnitude > limit)
        return std::nullopt;
    // Unsigned negation wraps to the two's-complement pattern, which the cast turns into the
    // negative value.
    return static_cast<T>(n.negative ? 0 - n.magnitude : n.magnitude);
}

} // namespace

std::optional<int64_t> ParseInt64(std::string_view text)
{
    const auto n = ParseNumber(text);
    return n ? ToSigned<int64_t>(*n) : std::nullopt;
}

std::optional<int32_t> ParseInt(std::string_view text)
{
    const auto n = ParseNumber(text);
    return n ? ToSigned<int32_t>(*n) : std::nullopt;
}

namespace {

std::string CutAtLineBreak(std::string text)
{
    // Only a CR LF pair cuts the text; a lone LF is kept.
    const auto crlf = text.find("\r\n");
    if (crlf != std::string::npos)
        text.resize(crlf);
    return text;
}

} // namespace

std::string StripAngleBrackets(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '<' && c != '>')
            out += c;
    // Each bracket is dropped on its own and the text between them stays, unlike StripTags.
    return CutAtLineBreak(std::move(out));
}

std::string StripTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('<', at);
        // When there is no '<', open is npos and close is set to npos too, so the rest is copied
        // as text.
        const size_t close = open == std::string_view::npos ? open : text.find('>', open);
        // A '<' with no '>' after it opens no tag: it and the rest are text.
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        // Everything from '<' to its '>' is dropped, so "a<b>c" gives "ac". A '>' before any '<'
        // is copied as text.
        at = close + 1;
    }
    return CutAtLineBreak(std::move(out));
}

std::string ServerTextToHtml(std::string_view text)
{
    // Tags are stripped before escaping, so only what survives, such as a lone '>' or an unclosed
    // '<', ends up escaped.
    return EscapeHtml(StripTags(text));
}

std::string PlainFileName(std::string_view text)
{
    std::string name = Trim(text);
    // The check runs on the trimmed name. Any ".." rejects it, even inside "a..b".
    const bool plain = name != "." && name.find("..") == std::string::npos &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                           return static_cast<uint8_t>(c) < ' ' || c == 0x7F || c == '/' || c == '\\' || c == ':';
                       });
    return plain ? name : std::string();
}

std::string MicStateText(int32_t state)
{
    // Only the low seven bits are looked at, so 129 gives the same text as 1.
    switch (state & 127) {
    case 0: return "不在麦";
    case 1: return "公麦";
    case 2: return "私麦(任何人可连接)";
    case 3: return "私麦(仅好友可连接)";
    case 4: return "私麦(需确认可连接)";
    case 5: return "私麦(收费私麦)";
    case 6: return "排麦(进入麦序)";
    default: return {};
    }
}

std::string ColorToWeb(uint32_t colour)
{
    // Swaps the red and blue bytes and drops the top byte: 0x00FF8000 becomes 0x0080FF, written
    // "#0080ff".
    const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%.6x", rgb);
    return buf;
}

uint32_t WebToColor(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '#')
            c = '$';
    const auto v = ParseInt64(s);
    // Keeps the low 24 bits, then swaps back to 0x00BBGGRR, so "#ff0000" gives 0x000000FF.
    const uint32_t rgb = v ? static_cast<uint32_t>(*v) & 0xFFFFFF : 0;
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

std::string MapTextOutsideTags(std::string_view html, const std::function<std::string(std::string_view)>& convert)
{
    std::string out;
    out.reserve(html.size());
    size_t at = 0;
    while (at < html.size()) {
        const size_t lt = html.find('<', at);
        // The text before each tag, or everything left, goes through convert. convert is also
        // called with an empty piece when the html starts with '<' or two tags touch.
        out += convert(html.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
        if (lt == std::string_view::npos)
            break;
        const size_t gt = html.find('>', lt);
        // An unclosed '<' copies the rest of the html unchanged, and the loop ends.
        const size_t end = gt == std::string_view::npos ? html.size() : gt + 1;
        out.append(html.substr(lt, end - lt));
        at = end;
    }
    return out;
}

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Both kinds of quote are escaped, so the result also fits inside a single- or
        // double-quoted attribute.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace vlk
