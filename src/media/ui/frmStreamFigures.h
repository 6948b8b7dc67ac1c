#pragma once
// TfrmStreamFigures ("连接状况"): a small window beside a panel with the figures of the stream it
// receives, refreshed by the panel while open. It does not block the room and frees itself when
// closed.
#include <QDialog>

class QLabel;

namespace vlk {

class TfrmStreamFigures : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStreamFigures(QWidget* parent = nullptr);

    // The broadcaster's nick name for the caption.
    void SetNick(const QString& nick);
    // Empty figures: the panel receives nothing now (its picture and sound are switched off).
    void SetFigures(const QString& figures);

private:
    QLabel* lblFigures;
};

} // namespace vlk
