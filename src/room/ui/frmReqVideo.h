#pragma once
// TfrmReqVideo ("提示"): a member asks to connect to the local member's private mic that needs
// confirmation. It stays on top without blocking the room window; "确认" accepts, "取消" and any
// other way of closing refuse. On closing it gives the answer once and frees itself.
#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace vlk {

class TfrmReqVideo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 442;
    static constexpr int kClientHeight = 92;

    using TAnswer = std::function<void(int32_t requesterId, const QString& nickName, bool accepted)>;

    // answer runs when the window closes, not when its owner destroys it with the room.
    TfrmReqVideo(int32_t requesterId, const QString& nickName, TAnswer answer, QWidget* parent = nullptr);

    // Shows a request centred over parent (the room window).
    static TfrmReqVideo* Show(int32_t requesterId, const QString& nickName, TAnswer answer, QWidget* parent);

private:
    void Answer(bool accepted);

    const int32_t requesterId_;
    const QString nickName_;
    TAnswer answer_;

    QLabel* lblMessage;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace vlk
