#pragma once
// TqmrWebEdit: the rich-text editor under the chat editor. The member's font applies to the whole
// text; whatever is pasted or dropped arrives as plain text, so markup copied elsewhere is shown
// literally and never interpreted.
#include "chat/ChatLines.h"
#include "chat/ui/SurfaceMenu.h"

#include <QTextEdit>

namespace vlk {

class TqmrWebEdit : public QTextEdit, public TSurfaceMenu {
    Q_OBJECT
public:
    explicit TqmrWebEdit(QWidget* parent = nullptr);

    const TChatFont& Font() const { return font_; }
    void SetFont(const TChatFont& font);

    void ClearAll();
    void CutSelection() { cut(); }
    void CopySelection() { copy(); }
    void PasteClipboard() { paste(); }
    void DeleteSelection() { textCursor().removeSelectedText(); }
    void SelectAll() { selectAll(); }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyFont();

    TChatFont font_{"宋体", 13, 0, 0};
};

} // namespace vlk
