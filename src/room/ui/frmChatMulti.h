#pragma once
// A room's window inside the hall: one per room tab. It owns the room session and shows the room's
// name and notice, the chat frame with its two screens and the editor, and the three user lists
// ("朋友", "管理", "麦序") with their search box and the user menu.
#include "room/RoomSession.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;

namespace vlk {

class TEmotion;
class TFrameChat;
class TSubMenu;
class TUserView;
class TvlkChatCFG;

class TfrmChatMulti : public QWidget, private IRoomHallLink {
    Q_OBJECT
public:
    // emotion: the emoticon catalogue (null: none); it outlives the window.
    TfrmChatMulti(const TvlkChatCFG& cfg, TUserManageSources sources, const TEmotion* emotion,
                  QWidget* parent = nullptr);
    ~TfrmChatMulti() override;

    // Takes the two records of the hall's handshake (raw bytes, as the hall received them) and enters.
    void EnterRoom(const std::string& localUserInfo, const std::string& roomInfo);
    // Arranges the lists and the lines as the member's layout setting says.
    void ApplyLayout();
    void AddToFavourites() { session_->Admin().AddToFavourites(); }

    int32_t RoomID() const { return session_->Room().RoomNumber(); }
    TRoomSession& Session() { return *session_; }
    TUserView* UserView(TUserListKind kind) const;
    TFrameChat* FrameChat() const { return frameChat; }

    // Set by the hall.
    std::function<void(TfrmChatMulti* room, int32_t roomId, const QString& reason)> OnExitRoom;
    std::function<void(TfrmChatMulti* room)> OnAttention;
    // A link to another room was clicked in the chat; a link to this room changes nothing.
    std::function<void(int32_t roomId)> OnGoToRoom;

private:
    // IRoomHallLink
    void ExitRoom(const std::string& reason) override;
    void Attention() override;

    void FormCreate();
    TUserView* MakeUserView(const char* name, TUserListKind kind);
    void WireFrameChat();

    const TvlkChatCFG& cfg_;
    std::unique_ptr<TRoomSession> session_;

    QLabel* lblRoomName;
    QLabel* lblRoomNotice;
    QSplitter* pnlBody;
    TFrameChat* frameChat;
    QWidget* pnlUsers;
    QLineEdit* bsEditSearch;
    QTabWidget* pgcUser;
    TUserView* uvUser;
    TUserView* uvManager;
    TUserView* uvMicOrder;
    TSubMenu* mnuUser;
};

} // namespace vlk
