#pragma once
// TfrmPriMicMng ("私麦管理"): who watches the local member's private mic, one row "number nickname"
// each. "删除" takes the last selected row off the list and hands its number to OnDelete (the room
// bans that viewer). It does not block the room window and frees itself when closed.
#include <QDialog>

#include <cstdint>
#include <functional>

class QListWidget;
class QPushButton;

namespace vlk {

class TfrmPriMicMng : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPriMicMng(QWidget* parent = nullptr);

    void AddViewer(int32_t number, const QString& nickName);

    std::function<void(int32_t number)> OnDelete;

    void btnDeleteClick();

private:
    QListWidget* LsbPriMicMng;
    QPushButton* btnDelete;
    QPushButton* btnClose;
};

} // namespace vlk
