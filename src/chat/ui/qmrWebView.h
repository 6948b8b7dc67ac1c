#pragma once
// TqmrWebView: an append-only view of HTML lines with a line limit and a style sheet. Each line is
// one block whose format comes from the style sheet's rule for the line's class.
#include "chat/ChatLineLimit.h"
#include "chat/ui/qmrWebBrowser.h"

#include <QHash>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <string>

namespace vlk {

class TqmrWebView : public TqmrWebBrowser {
    Q_OBJECT
public:
    explicit TqmrWebView(QWidget* parent = nullptr);

    const QString& CssFile() const { return cssFile_; }
    // Only an existing, readable file is taken; otherwise the old sheet stays.
    void SetCssFile(const QString& file);
    uint16_t MaxRow() const { return limit_.MaxRow(); }
    void SetMaxRow(uint16_t maxRow) { limit_.SetMaxRow(maxRow); }

    // Appends one line; at the line limit the view is emptied first.
    void AppendHTML(const std::string& html, bool scroll);
    void ClearAll() override;

protected:
    // A new line's pictures were laid out; the chat view follows the animated ones.
    virtual void LinePictures(const QStringList& sources) {}
    // The view was emptied, by the member or at the line limit.
    virtual void Emptied() {}

private:
    struct TLineFormat {
        QTextBlockFormat block;
        QTextCharFormat chars;
    };
    const TLineFormat& LineFormat(const QString& className);

    QString cssFile_;
    TChatLineLimit limit_;
    QHash<QString, TLineFormat> formats_;
};

} // namespace vlk
