// Chat HTML from other members cut down to what our editor writes: hostile lines against the
// exact fragments that survive.
#include "chat/ChatSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vlk {
namespace {

// Feeds chat HTML to TChatSanitizer::Sanitize and compares the exact output, so any change in
// escaping, quoting, attribute order or spacing makes a row fail. The sanitizer is built from a
// program directory, and only pictures inside that directory's Picture/Emotion folder survive. The
// tables cover what is kept, what is dropped with or without its content, how character references
// are decoded and written again, the size and colour limits, tags cut short by a '<' or by a quote
// still open, and the time taken on long hostile lines.
const std::string kApp = "/opt/vlkchat/";
// The only picture source the tables expect to survive: a file directly inside the emoticon folder
// under kApp.
const std::string kFace = "/opt/vlkchat/Picture/Emotion/0123456789abcdefABCDEF0123456789.gif";

struct Case {
    const char* name;
    std::string html;
    std::string expected;
};

// One sanitizer built from kApp serves every row, and each row's name goes into the failure
// message.
void Check(const Case* begin, const Case* end)
{
    const TChatSanitizer sanitizer(kApp);
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(sanitizer.Sanitize(c->html), c->expected) << c->name;
}

TEST(ChatSanitizer, KeepsWhatOurEditorWrites)
{
    const Case cases[] = {
        {"plain text", "hello 你好", "hello 你好"},
        {"styling tags, names lower-cased", "<B>b</B><i>i</i><u>u</u><br><BR/>", "<b>b</b><i>i</i><u>u</u><br><br>"},
        {"font attributes", "<FONT color=#FF0000 size=\"+2\" face='宋体'>x</FONT>",
         "<font color=\"#FF0000\" size=\"+2\" face=\"宋体\">x</font>"},
        {"safe style declarations",
         "<span style=\"font-weight: bold; color:#00ff00; font-family: Arial, 宋体\">x</span>",
         "<span style=\"font-weight:bold;color:#00ff00;font-family:Arial, 宋体;\">x</span>"},
        {"emoticon picture", "<img src=\"" + kFace + "\">", "<img src=\"" + kFace + "\">"},
        {"emoticon picture as a file address", "<IMG src=\"file://" + kFace + "\" >", "<img src=\"" + kFace + "\">"},
        {"references read and written anew", "a &lt;b&gt; &amp; &#20320; &#x4F60; &nbsp;&#160;\u00A0",
         "a &lt;b&gt; &amp; 你 你 &nbsp;&nbsp;&nbsp;"},
        {"stray markup characters are escaped", "1 < 2 > 0 & \"q\" <3 &nope",
         "1 &lt; 2 &gt; 0 &amp; &quot;q&quot; &lt;3 &amp;nope"},
        {"unclosed tags are closed", "<b><i>x", "<b><i>x</i></b>"},
        {"misnested tags stay balanced", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        {"stray closing tags go", "</b>x</font>", "x"},
        {"other tags go, their text stays", "<p>para</p><div class=x>d</div><a href=\"http://e.vil\">link</a>",
         "paradlink"},
    };
    Check(std::begin(cases), std::end(cases));
}

// Script, style, iframe and svg elements are dropped together with their content, and a script
// that is never closed takes the rest of the line with it. A picture survives only when its source
// is a file inside the emoticon folder with no "..", percent escapes, query or brackets. A style
// attribute is kept on span and font but not on b, and only its allowed declarations remain. A tag
// cut off at the end of the line comes out as escaped text.
TEST(ChatSanitizer, DropsHostileMarkup)
{
    const Case cases[] = {
        {"script with content", "a<script>alert(1)</script>b", "ab"},
        {"script in odd case, never closed", "a<ScRiPt >alert(1)", "a"},
        {"style element", "<style>body{background:url(http://e.vil)}</style>x", "x"},
        {"iframe", "<iframe src=\"http://e.vil\"></iframe>x", "x"},
        {"event attributes", "<b onclick=\"alert(1)\" onmouseover=x>x</b>", "<b>x</b>"},
        {"event attribute on a picture", "<img src=\"" + kFace + "\" onerror=\"alert(1)\">",
         "<img src=\"" + kFace + "\">"},
        {"remote picture", "<img src=\"http://e.vil/track.gif\">x", "x"},
        {"protocol-relative picture", "<img src=\"//e.vil/x.gif\">", ""},
        {"picture outside the emoticon folder", "<img src=\"/etc/passwd\">", ""},
        {"picture climbing out of the emoticon folder", "<img src=\"/opt/vlkchat/Picture/Emotion/../../secret.gif\">",
         ""},
        {"picture of a lookalike folder", "<img src=\"/opt/vlkchat/Picture/EmotionX/a.gif\">", ""},
        {"picture of the folder itself", "<img src=\"/opt/vlkchat/Picture/Emotion/\">", ""},
        {"encoded picture path", "<img src=\"/opt/vlkchat/Picture/Emotion/%2e%2e/x.gif\">", ""},
        {"picture without source", "<img>", ""},
        {"picture path with a query or brackets", "<img src=\"/opt/vlkchat/Picture/Emotion/a.gif?x=(1)\">", ""},
        {"javascript picture", "<img src=\"javascript:alert(1)\">", ""},
        {"style expression", "<span style=\"width:expression(alert(1))\">x</span>", "<span>x</span>"},
        {"style url", "<font style=\"color:red;background-color:url(http://e.vil)\">x</font>",
         "<font style=\"color:red;\">x</font>"},
        {"style escapes and comments", "<span style=\"col\\6f r:red; color:/**/red; font-family:'a'\">x</span>",
         "<span>x</span>"},
        {"style of other properties", "<span style=\"position:fixed;display:none;color:blue\">x</span>",
         "<span style=\"color:blue;\">x</span>"},
        {"style on a bold tag", "<b style=\"color:red\">x</b>", "<b>x</b>"},
        {"attribute breaking out", "<font color='red\" onclick=\"alert(1)'>x</font>", "<font>x</font>"},
        {"colour that is not a colour", "<font color=\"red;background:url(x)\" size=\"99999\">x</font>",
         "<font>x</font>"},
        {"entity-encoded values", "<font face=\"&quot;&gt;&lt;script&gt;\">x</font>", "<font>x</font>"},
        {"comment hiding markup", "a<!-- <script>alert(1)</script> -->b<!-- never closed", "ab"},
        {"declarations and processing instructions", "<!DOCTYPE html><?xml x?>t", "t"},
        {"unterminated tag", "x<b onclick=\"alert(1)", "x&lt;b onclick=&quot;alert(1)"},
        {"unterminated attribute quote", "<font color=\"red>x", "&lt;font color=&quot;red&gt;x"},
        {"svg with script", "<svg><script>alert(1)</script></svg>x", "x"},
        {"links and forms", "<a href=\"javascript:alert(1)\">c</a><form><input value=x></form>", "c"},
    };
    Check(std::begin(cases), std::end(cases));
}

// References are decoded first and then written again. Only &lt; &gt; &amp; &quot; &#39; and
// &nbsp; are written out as references. Numbers that name no character become U+FFFD, and unknown
// names stay text with their '&' escaped. Direction overrides and isolates are removed everywhere,
// including inside attribute values, while U+200E and U+200F are kept.
TEST(ChatSanitizer, TextComesOutAsItIsSeen)
{
    const Case cases[] = {
        {"a letter spelt as a reference", "b&#97;d B&#X41;D", "bad BAD"},
        {"markup spelt as references stays text", "&#60;script&#62;x&#x3C;/script&#x3e;",
         "&lt;script&gt;x&lt;/script&gt;"},
        {"quotes spelt either way", "&#34;&quot;&#39;&apos;'", "&quot;&quot;&#39;&#39;&#39;"},
        {"numbers naming no character", "&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
        {"names the views do not read are text", "&copy; &fjlig;", "&amp;copy; &amp;fjlig;"},
        {"a reference without its semicolon is text", "b&#97d", "b&amp;#97d"},
        {"overrides and isolates go", "a\u202Eb\u202Ac\u2066d\u2069e", "abcde"},
        {"spelt as references too", "&#x202E;x&#8238;y&#x2067;z", "xyz"},
        {"and in a font's style and face", "<font style=\"font:i\u202Eic bold 10pt\" face=\"\u2066x\">t</font>",
         "<font style=\"font:iic bold 10pt;\" face=\"x\">t</font>"},
        {"direction marks stay", "a\u200Eb\u200Fc", "a\u200Eb\u200Fc"},
        {"a nearby character stays", "\u2026\u2030", "\u2026\u2030"},
        {"broken bytes joined around dropped markup", "\xE2<p>\x80\xAE</p>", "\uFFFD\uFFFD\uFFFD"},
    };
    Check(std::begin(cases), std::end(cases));
}

// Pixel sizes are capped at 24px, point sizes are raised to at least 8pt, and 12.5pt comes out as
// 12pt. Sizes in percent, em or keywords drop only that declaration. The font element's size
// attribute is clamped too: 7 becomes 6, 0 becomes 1, +5 becomes +3 and -9 becomes -2. A colour
// value that is not a colour is removed.
TEST(ChatSanitizer, SizesAndColoursAreBoundToOurFontDialog)
{
    const Case cases[] = {
        {"a huge size in pixels", "<span style=\"font-size:99999px\">x</span>",
         "<span style=\"font-size:24px;\">x</span>"},
        {"a tiny size in points", "<span style=\"font-size: 2pt\">x</span>", "<span style=\"font-size:8pt;\">x</span>"},
        {"a size in the range", "<span style=\"font-size:12.5pt\">x</span>",
         "<span style=\"font-size:12pt;\">x</span>"},
        {"relative sizes grow when nested", "<span style=\"font-size:900%;color:red\">x</span>",
         "<span style=\"color:red;\">x</span>"},
        {"size keywords", "<span style=\"font-size:larger\">x</span><span style=\"font-size:xxx-large\">y</span>",
         "<span>x</span><span>y</span>"},
        {"sizes in em", "<span style=\"font-size:40em\">x</span>", "<span>x</span>"},
        {"the shorthand's size", "<font style=\"font: italic 700 99999pt Arial\">x</font>",
         "<font style=\"font:italic 700 24pt Arial;\">x</font>"},
        {"a shorthand without a size in points", "<font style=\"font: larger Arial\">x</font>", "<font>x</font>"},
        {"a shorthand with a relative size", "<font style=\"font: bold 50em Arial\">x</font>", "<font>x</font>"},
        {"font element sizes",
         "<font size=7>a</font><font size=\"0\">b</font><font size=\"+5\">c</font><font size=-9>d</font>",
         "<font size=\"6\">a</font><font size=\"1\">b</font><font size=\"+3\">c</font><font size=\"-2\">d</font>"},
        {"colours that are no colours", "<span style=\"color:99999px;background-color:12pt Arial\">x</span>",
         "<span>x</span>"},
        {"colours", "<span style=\"color:#FF0000;background-color:white\">x</span>",
         "<span style=\"color:#FF0000;background-color:white;\">x</span>"},
    };
    Check(std::begin(cases), std::end(cases));
}

// A '<' inside a tag turns everything before it into text: "<b" is escaped, and the <i> that
// follows opens normally and is closed at the end. A quote still open at the '>' escapes the whole
// tag, and the </font> that follows is then dropped as a stray closing tag.
TEST(ChatSanitizer, ATagHoldsNoOtherTagAndItsQuotesCloseInside)
{
    const Case cases[] = {
        {"a '<' inside a tag name", "<b<i>x", "&lt;b<i>x</i>"},
        {"a '<' inside an attribute", "<b x=<i>y", "&lt;b x=<i>y</i>"},
        {"a quote still open at the '>'", "<font face=\"a>b\">x</font>", "&lt;font face=&quot;a&gt;b&quot;&gt;x"},
    };
    Check(std::begin(cases), std::end(cases));
}

// Lines of 65535 bytes, the most a message can carry, built to make a careless parser rescan the
// rest of the line at each step.
TEST(ChatSanitizer, HostileLinesTakeTimeInProportionToTheirLength)
{
    constexpr size_t kLength = 65535;
    // Appends only whole units while they fit, so a line never exceeds the length. For example,
    // the 6-byte unit "<b x=\"" fits 10922 times, which gives 65532 bytes.
    auto repeat = [](const std::string& unit, size_t length) {
        std::string line;
        while (line.size() + unit.size() <= length)
            line += unit;
        return line;
    };
    struct Hostile {
        const char* name;
        std::string html;
    };
    const std::vector<Hostile> lines = {
        {"tag names never closed", repeat("<a", kLength)},
        {"attributes never closed", repeat("<b a", kLength)},
        {"quotes never closed", repeat("<b x=\"", kLength)},
        {"elements dropped with their content", repeat("<script></script>", kLength)},
        {"closing tags of what is not open", repeat("<b>", kLength / 2) + repeat("</i>", kLength / 2)},
        {"comments and references", repeat("<!-->&#x202E;&amp", kLength)},
    };
    const TChatSanitizer sanitizer(kApp);
    // The best of a few runs, so a busy machine does not decide the outcome.
    auto best = [&](const std::string& html) {
        // Starts at the largest duration, so the first run always replaces it.
        auto fastest = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const std::string clean = sanitizer.Sanitize(html);
            fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
            // Caps how much the output can grow. The widest escape in these lines turns one byte
            // into six ('"' into &quot;).
            EXPECT_LE(clean.size(), 8 * html.size());
        }
        return fastest;
    };
    // Plain markup of the same length sets the pace of this build (sanitizers slow it down many times).
    const auto baseline = best(repeat("<b>text</b> &amp; more ", kLength));
    // Twenty times the plain-markup time, but never under 50 ms, so a very fast baseline does not
    // make the limit flaky. A 1 ms baseline gives 50 ms, and a 4 ms baseline gives 80 ms.
    const auto bound = std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50), 20 * baseline);
    for (const Hostile& line : lines) {
        // Each line must really be nearly full length. The longest unit is 17 bytes, so at most 16
        // bytes are left unused, and the closing-tag line comes to 65530 bytes.
        ASSERT_GE(line.html.size(), kLength - 20) << line.name;
        const auto took = best(line.html);
        EXPECT_LT(took, bound) << line.name << ": "
                               << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
    }
}

TEST(ChatSanitizer, ProgramDirectoryWithoutTrailingSlash)
{
    // kFace starts with "/opt/vlkchat/", so the sanitizer must add the separator itself when it
    // builds the emoticon folder path.
    const TChatSanitizer sanitizer("/opt/vlkchat");
    EXPECT_EQ(sanitizer.Sanitize("<img src=\"" + kFace + "\">"), "<img src=\"" + kFace + "\">");
}

} // namespace
} // namespace vlk
