// The word filter: matches become one "X" per UTF-16 character, in text only, and a broken or
// hostile pattern never hides or hangs the chat.
#include "chat/WordFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace vlk {
namespace {

TEST(WordFilter, MatchesBecomeXs)
{
    struct Case {
        const char* pattern;
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "bad worse bad", "bad worse bad"},
        {"bad|worse", "bad worse bad", "XXX XXXXX XXX"},
        {"坏蛋", "你是坏蛋!", "你是XX!"},
        {"\\x{1F600}", "a\xF0\x9F\x98\x80z", "aXXz"}, // outside the basic plane: two UTF-16 characters
        {"bad", "Bad bad", "Bad XXX"},                // case-sensitive like the pattern
        {"(?i)bad", "Bad bAD bad", "XXX XXX XXX"},    // every match, whatever case form came first
        {"x*", "abc", "abc"},                         // empty matches hide nothing
        {"a(?=b)", "ab ac", "Xb ac"},
        {"font|src|bad", "<font color=\"#ff0000\">bad</font><img src=\"/p/bad.gif\">",
         "<font color=\"#ff0000\">XXX</font><img src=\"/p/bad.gif\">"},
        {"b.d", "b<b>a</b>d bod", "X<b>X</b>X XXX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWordFilter(c.pattern).Apply(c.text), c.expected) << c.pattern << " / " << c.text;
}

// Words are matched as they are seen, so neither spelling a letter as a character reference nor
// splitting a word with empty tags hides it; tags and references stay intact where nothing matched.
TEST(WordFilter, TheVisibleTextIsFiltered)
{
    struct Case {
        const char* pattern;
        std::string html;
        std::string expected;
    } cases[] = {
        {"bad", "b&#97;d b&#x61;d", "XXX XXX"},
        {"bad", "ba<b></b>d <i>b</i><u>ad</u>", "XX<b></b>X <i>X</i><u>XX</u>"},
        {"bad", "b<img src=\"/p/a.gif\">ad", "X<img src=\"/p/a.gif\">XX"},
        {"a&b", "a&amp;b", "XXX"},
        {"amp|lt", "a &amp; b &lt; c", "a &amp; b &lt; c"},
        {"坏", "&#22351;&#x1F600;", "X&#x1F600;"},
        {"\\x{1F600}", "a&#x1F600;", "aXX"},
        {"bad", "unclosed <b bad", "unclosed <b bad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWordFilter(c.pattern).Apply(c.html), c.expected) << c.pattern << " / " << c.html;
}

TEST(WordFilter, BrokenPatternFiltersNothing)
{
    const TWordFilter filter("bad(");
    EXPECT_FALSE(filter.Valid());
    EXPECT_EQ(filter.Apply("bad"), "bad");
}

TEST(WordFilter, CatastrophicPatternStaysBounded)
{
    const TWordFilter filter("(a+)+(b|c)");
    const std::string text(40, 'a');
    EXPECT_EQ(filter.Apply(text + "b!"), std::string(41, 'X') + "!");
    EXPECT_EQ(filter.Apply(text), text); // gives up at the match limit instead of running for hours
}

TEST(WordFilter, InvalidUtf8TextIsStillFiltered)
{
    EXPECT_EQ(TWordFilter("bad").Apply("\xff"
                                       "bad\xfe"),
              "\xff"
              "XXX\xfe");
}

} // namespace
} // namespace vlk
