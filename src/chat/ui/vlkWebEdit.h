#pragma once
// TvlkWebEdit: the chat editor. Enter (or Ctrl+Enter) sends, emoticons go in as their pictures,
// and ChatMsg is the text as it will be sent: our own markup with pictures back to codes.
#include "chat/ui/qmrWebEdit.h"

#include <functional>
#include <string>

class QMenu;

namespace vlk {

class TEmotion;
struct TEmotionInfo;

class TvlkWebEdit : public TqmrWebEdit {
    Q_OBJECT
public:
    // emotion may be null; it outlives the editor.
    explicit TvlkWebEdit(const TEmotion* emotion, QWidget* parent = nullptr);

    bool EnterSend = true;
    // Returning true empties the editor.
    std::function<bool(const std::string& message, const TChatFont& font)> OnSendMsg;

    std::string ChatMsg() const;
    // Sends ChatMsg when it is not empty.
    void SendMessage();
    void InsertLineBreak();
    void InsertEmotion(const TEmotionInfo& face);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TEmotion* emotion_;
    QMenu* menu_;
};

} // namespace vlk
