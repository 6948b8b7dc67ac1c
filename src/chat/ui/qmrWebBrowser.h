#pragma once
// TqmrWebBrowser: the rich-text surface under the chat views. Body styling (margin, breaking of
// long words), background colour and picture, the owner's context menu and the standard edit
// commands.
#include "chat/ui/SurfaceMenu.h"

#include <QString>
#include <QTextBrowser>

namespace vlk {

class TqmrWebBrowser : public QTextBrowser, public TSurfaceMenu {
    Q_OBJECT
public:
    explicit TqmrWebBrowser(QWidget* parent = nullptr);

    const QString& background() const { return background_; }
    // A picture file shown behind the text; empty for none.
    void setBackground(const QString& file);
    const QString& bgcolor() const { return bgcolor_; }
    void setBgcolor(const QString& colour);

    // Empties the view (the clear-screen actions).
    virtual void ClearAll();
    void CopySelection() { copy(); }
    void SelectAll() { selectAll(); }
    void ScrollToEnd();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyBodyStyle();

    QString background_;
    QString bgcolor_ = "#FFFFFF";
};

} // namespace vlk
