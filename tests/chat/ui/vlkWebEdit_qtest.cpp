// The chat editor: what it sends (emoticons as codes, breaks, typed markup as text), Enter and
// Ctrl+Enter, pasted markup that stays text, and the member's font on the whole text.
#include "chat/Emotion.h"
#include "chat/ui/vlkWebEdit.h"
#include "support/TestDir.h"

#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QtTest>

#include <filesystem>

using namespace vlk;
using vlk::test::TestDir;

namespace {

// The editor with the paste step of the clipboard and of drops open to the test.
class PasteEdit : public TvlkWebEdit {
public:
    using TqmrWebEdit::insertFromMimeData;
    using TvlkWebEdit::TvlkWebEdit;
};

// Copies only the emotion pictures next to the editor; every accepted message is appended to sent.
struct EditScene {
    TestDir dir;
    std::unique_ptr<TEmotion> emotion;
    std::unique_ptr<PasteEdit> edit;
    QStringList sent;

    EditScene()
    {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() / "Picture");
        fs::copy(fs::path(VLK_BIN_DIR) / "Picture/Emotion", dir.path() / "Picture/Emotion",
                 fs::copy_options::recursive);
        emotion = std::make_unique<TEmotion>(dir.appPath());
        edit = std::make_unique<PasteEdit>(emotion.get());
        edit->resize(300, 60);
        // Returning true accepts the send; a refusing callback makes the editor keep its text.
        edit->OnSendMsg = [this](const std::string& message, const TChatFont&) {
            sent << QString::fromStdString(message);
            return true;
        };
    }
    // The i-th face of the first loaded group; at() throws if there is no such face.
    const TEmotionInfo& Face(size_t i) const { return emotion->Groups().at(0).Faces.at(i); }
};

} // namespace

class vlkWebEditTest : public QObject {
    Q_OBJECT
private slots:
    void anEmoticonAloneIsSentAsItsCode()
    {
        EditScene s;
        s.edit->InsertEmotion(s.Face(0));
        // An emoticon picture is sent as its id in braces.
        QCOMPARE(QString::fromStdString(s.edit->ChatMsg()), "{" + QString::fromStdString(s.Face(0).id) + "}");
        s.edit->insertPlainText("你好");
        s.edit->InsertEmotion(s.Face(1));
        s.edit->InsertEmotion(s.Face(1));
        const QString code1 = "{" + QString::fromStdString(s.Face(1).id) + "}";
        QCOMPARE(QString::fromStdString(s.edit->ChatMsg()),
                 "{" + QString::fromStdString(s.Face(0).id) + "}你好" + code1 + code1);
        s.edit->SendMessage();
        QCOMPARE(s.sent.size(), 1);
        // An accepted send empties the editor.
        QVERIFY(s.edit->document()->isEmpty());
    }

    void enterSendsOrBreaksTheLine()
    {
        EditScene s;
        s.edit->insertPlainText("一");
        // With EnterSend off, Enter breaks the line, sent as <BR>, and Ctrl+Enter sends.
        s.edit->EnterSend = false;
        QTest::keyClick(s.edit.get(), Qt::Key_Return);
        s.edit->insertPlainText("二");
        QVERIFY(s.sent.isEmpty());
        QCOMPARE(QString::fromStdString(s.edit->ChatMsg()), QString("一<BR>二"));
        QTest::keyClick(s.edit.get(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(s.sent, QStringList{"一<BR>二"});

        s.edit->EnterSend = true;
        s.edit->insertPlainText("三");
        // The keypad's Enter sends too.
        QTest::keyClick(s.edit.get(), Qt::Key_Enter);
        QCOMPARE(s.sent, (QStringList{"一<BR>二", "三"}));
        // Nothing to send: Enter sends nothing and leaves the editor as it is.
        QTest::keyClick(s.edit.get(), Qt::Key_Return);
        QCOMPARE(s.sent.size(), 2);
        // A refused send keeps the text.
        s.edit->OnSendMsg = [](const std::string&, const TChatFont&) { return false; };
        s.edit->insertPlainText("四");
        QTest::keyClick(s.edit.get(), Qt::Key_Return);
        // The callback refused, so "四" stays in the editor.
        QCOMPARE(s.edit->toPlainText(), QString("四"));
    }

    void pastedMarkupStaysText()
    {
        EditScene s;
        QMimeData data;
        // The HTML form is ignored and only the plain text is inserted, so the picture reference
        // never reaches the document.
        data.setHtml("<b>粗</b><img src=\"/etc/passwd\">");
        data.setText("<b>粗</b>\n<img src=x>");
        s.edit->insertFromMimeData(&data);
        QCOMPARE(s.edit->toPlainText(), QString("<b>粗</b>\n<img src=x>"));
        // ChatMsg turns '<' and '>' into entities and the newline into <BR>.
        QCOMPARE(QString::fromStdString(s.edit->ChatMsg()), QString("&lt;b&gt;粗&lt;/b&gt;<BR>&lt;img src=x&gt;"));
        QVERIFY(!s.edit->document()->toHtml().contains("<img"));
    }

    void theFontCoversTheWholeText()
    {
        EditScene s;
        s.edit->insertPlainText("字");
        // 0x0000FF is shown as red, and the style flags 1|4 give bold and underline but not
        // italic.
        s.edit->SetFont({"黑体", 16, 0x0000FF, 1 | 4});
        s.edit->insertPlainText("体");
        // Every fragment of the first line is checked, including "字", typed before SetFont, so the
        // font applies to the whole text.
        for (QTextBlock::iterator it = s.edit->document()->begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QCOMPARE(f.foreground().color(), QColor(Qt::red));
            QCOMPARE(f.fontPointSize(), 16.0);
            QVERIFY(f.font().bold());
            QVERIFY(f.fontUnderline());
            QVERIFY(!f.fontItalic());
        }
        // ClearAll keeps the font: new text still comes out red.
        s.edit->ClearAll();
        s.edit->insertPlainText("新");
        QCOMPARE(s.edit->document()->begin().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    }

    void theContextMenuHasTheEditorsCommands()
    {
        EditScene s;
        QStringList captions;
        for (QAction* a : s.edit->PopupMenu->actions())
            captions << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(captions, (QStringList{"剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "-", "全选(&A)"}));
    }
};

QTEST_MAIN(vlkWebEditTest)

#include "vlkWebEdit_qtest.moc"
