// The chat editor's message: emoticon pictures back to codes, breaks, escaping of typed markup,
// spacing, and blanks at the ends. The result must pass the chat sanitiser unchanged.
#include "chat/EditorMessage.h"

#include "chat/ChatSanitizer.h"
#include "chat/Emotion.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

using test::TestDir;
using P = TEditorPiece;

// Turns lists of editor pieces into a chat message with ChatMsgFromPieces, using an emoticon
// catalogue built in a temporary directory. A picture whose file name is a catalogued face id
// becomes "{id}", any other picture stays an img tag, and typed text is escaped. Every message is
// then run through TChatSanitizer, which must return it unchanged apart from lower-casing <BR>.
// kSmile serves as the face id, as the file name and in the expected messages.
const std::string kSmile = "B1FA4F3083A8C30051CAEE463A9D1A77";

class EditorMessageTest : public ::testing::Test {
protected:
    EditorMessageTest()
    {
        // The still picture is written because the catalogue leaves out faces that lack one (see
        // Emotion_test), and without it kSmile would not be a code.
        dir.write("Picture/Emotion/Fixed/" + kSmile + ".bmp", "BM" + std::string(60, '\0'));
        dir.write("Picture/Emotion/Emotion.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><FACESETTING><CUSTOMFACEGROUP name=\"默认\"><FACE id=\"" +
                      kSmile + "\" tip=\"微笑\"><FILEORG>" + kSmile + ".png</FILEORG><FILEFIXED>Fixed\\" + kSmile +
                      ".bmp</FILEFIXED></FACE></CUSTOMFACEGROUP></FACESETTING>");
        // Built only after both files are written, since the catalogue is read from the directory
        // when it is constructed.
        emotion = std::make_unique<TEmotion>(dir.appPath());
    }
    // The path of a face's original picture in the emoticon folder. Only its name matters here,
    // and the file itself is never written.
    std::string Picture(const std::string& id) const { return dir.appPath() + "Picture/Emotion/" + id + ".png"; }

    TestDir dir;
    std::unique_ptr<TEmotion> emotion;
};

TEST_F(EditorMessageTest, PiecesBecomeTheMessage)
{
    const std::string other = dir.appPath() + "Picture/Emotion/other.png";
    // The "spacing kept" row shows that the first space of a run stays plain and each further
    // space becomes &nbsp;. Breaks and blank text at either end are dropped, and so are the outer
    // blanks of the text that remains.
    const struct {
        const char* name;
        std::vector<P> pieces;
        std::string expected;
    } cases[] = {
        {"only an emoticon", {{P::Picture, Picture(kSmile)}}, "{" + kSmile + "}"},
        {"emoticon given as file address", {{P::Picture, "file://" + Picture(kSmile)}}, "{" + kSmile + "}"},
        {"text around an emoticon",
         {{P::Text, "你好 "}, {P::Picture, Picture(kSmile)}, {P::Text, " 朋友"}},
         "你好 {" + kSmile + "} 朋友"},
        {"unknown picture stays a picture", {{P::Picture, other}}, "<img src=\"" + other + "\">"},
        {"breaks inside", {{P::Text, "一"}, {P::Break, ""}, {P::Text, "二"}}, "一<BR>二"},
        {"blank ends dropped", {{P::Break, ""}, {P::Text, "  \t"}, {P::Text, "  hi  "}, {P::Break, ""}}, "hi"},
        {"only blanks and breaks", {{P::Text, "   "}, {P::Break, ""}, {P::Break, ""}}, ""},
        {"typed markup stays text", {{P::Text, "<b>x</b> & \"y\""}}, "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"},
        {"spacing kept", {{P::Text, "a   b"}}, "a &nbsp;&nbsp;b"},
        {"nothing", {}, ""},
    };
    const TChatSanitizer sanitizer(dir.appPath());
    for (const auto& c : cases) {
        const std::string message = ChatMsgFromPieces(c.pieces, emotion.get());
        EXPECT_EQ(message, c.expected) << c.name;
        // The sanitiser keeps all of it; it only writes tag names in lower case.
        std::string lower = message;
        // The search restarts at the same index after each replacement, which is safe because
        // "<br>" never matches "<BR>".
        for (size_t at = lower.find("<BR>"); at != std::string::npos; at = lower.find("<BR>", at))
            lower.replace(at, 4, "<br>");
        EXPECT_EQ(sanitizer.Sanitize(message), lower) << c.name;
    }
}

TEST_F(EditorMessageTest, OnlyCataloguedPictureNamesAreCodes)
{
    // A backslashed path with another folder and a .gif extension still gives the code, so only
    // the file's base name is matched.
    EXPECT_EQ(EmotionCodeOfPicture("C:\\vlk\\Picture\\Emotion\\" + kSmile + ".gif", emotion.get()), kSmile);
    EXPECT_EQ(EmotionCodeOfPicture(Picture(kSmile.substr(1)), emotion.get()), "");
    // Without a catalogue no picture becomes a code, and ChatMsgFromPieces keeps it as an img tag.
    EXPECT_EQ(EmotionCodeOfPicture(Picture(kSmile), nullptr), "");
    EXPECT_EQ(ChatMsgFromPieces({{P::Picture, Picture(kSmile)}}, nullptr), "<img src=\"" + Picture(kSmile) + "\">");
}

} // namespace
} // namespace vlk
