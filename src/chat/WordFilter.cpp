#include "chat/WordFilter.h"

#include "chat/CharacterReference.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vlk {
namespace {

// The text is remote; a pattern that backtracks badly must not freeze the GUI thread.
constexpr uint32_t kMatchLimit = 1'000'000;

size_t Utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++units;
        if (c >= 0xF0)
            ++units; // outside the basic plane: a surrogate pair
    }
    return units;
}

} // namespace

struct TWordFilter::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Code()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

TWordFilter::TWordFilter(std::string_view pattern) : pattern_(pattern)
{
    if (pattern.empty())
        return;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (!code)
        return;
    code_ = std::make_unique<Code>();
    code_->code = code;
    code_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(code_->context, kMatchLimit);
}

TWordFilter::~TWordFilter() = default;
TWordFilter::TWordFilter(TWordFilter&&) noexcept = default;
TWordFilter& TWordFilter::operator=(TWordFilter&&) noexcept = default;

namespace {

// A piece of an HTML fragment: a tag, or one character of text as written (a reference counts as
// the character it stands for).
struct Piece {
    size_t from = 0, to = 0; // in the fragment
    bool tag = false;
    size_t shown = 0; // where its character starts in the visible text
};

} // namespace

std::string TWordFilter::Apply(std::string_view html) const
{
    if (!code_)
        return std::string(html);
    // The visible text: the text between tags with references decoded, so neither an empty tag
    // inside a word nor a reference spelling one of its letters hides it from the pattern.
    std::vector<Piece> pieces;
    std::string visible;
    for (size_t i = 0; i < html.size();) {
        Piece piece{i, i + 1, false, visible.size()};
        if (html[i] == '<') {
            const size_t gt = html.find('>', i);
            piece.to = gt == std::string_view::npos ? html.size() : gt + 1;
            piece.tag = true;
        } else if (const auto reference = html[i] == '&' ? ReadCharacterReference(html, i) : std::nullopt) {
            piece.to = i + reference->length;
            visible += reference->text;
        } else {
            while (piece.to < html.size() && (static_cast<unsigned char>(html[piece.to]) & 0xC0) == 0x80)
                ++piece.to;
            visible.append(html.substr(i, piece.to - i));
        }
        pieces.push_back(piece);
        i = piece.to;
    }
    const std::vector<std::pair<size_t, size_t>> hidden = Matches(visible);
    std::string out;
    out.reserve(html.size());
    size_t match = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        if (piece.tag) {
            out.append(html.substr(piece.from, piece.to - piece.from));
            continue;
        }
        const size_t shownEnd = k + 1 < pieces.size() ? pieces[k + 1].shown : visible.size();
        while (match < hidden.size() && hidden[match].second <= piece.shown)
            ++match;
        if (match < hidden.size() && hidden[match].first < shownEnd)
            out.append(Utf16Length(std::string_view(visible).substr(piece.shown, shownEnd - piece.shown)), 'X');
        else
            out.append(html.substr(piece.from, piece.to - piece.from));
    }
    return out;
}

std::vector<std::pair<size_t, size_t>> TWordFilter::Matches(std::string_view text) const
{
    std::vector<std::pair<size_t, size_t>> found;
    if (text.empty())
        return found;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    size_t start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, match,
                                   code_->context);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        const size_t from = ovector[0];
        const size_t to = ovector[1];
        if (to <= from) {
            // An empty match hides nothing; step over one whole character.
            start = from + 1;
            while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                ++start;
            continue;
        }
        found.emplace_back(from, to);
        start = to;
    }
    pcre2_match_data_free(match);
    return found;
}

} // namespace vlk
