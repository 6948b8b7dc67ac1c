#pragma once
// A room's window inside the hall: one per room tab. It owns the room session and shows the room's
// name and notice, the row of public audio/video panels over the chat frame with its two screens
// and the editor, and beside them the control frame over the three user lists ("朋友", "管理",
// "麦序") with their search box and the user menu. It owns the member's sender and the panels; the
// devices and media threads under them are the program's (TMediaStation).
#include "room/RoomMediaView.h"
#include "room/RoomSession.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;

namespace vlk {

class TEmotion;
class TFrameAV;
class TFrameChat;
class TFrameControl;
class TGift;
class TMediaStation;
class TSubMenu;
class TUserView;
class TvlkAVSend;
class TvlkChatCFG;

class TfrmChatMulti : public QWidget, private IRoomHallLink, private IRoomMediaView {
    Q_OBJECT
public:
    // The mic flags hold two bits for each of at most this many public mics.
    static constexpr int kMaxPublicPanels = 16;

    // emotion: the emoticon catalogue (null: none); it and media outlive the window.
    TfrmChatMulti(const TvlkChatCFG& cfg, TUserManageSources sources, const TEmotion* emotion, TMediaStation& media,
                  QWidget* parent = nullptr);
    // Takes every panel off the sender and clears it, and stops the sender, before the room is left.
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

    // The public panels, one per public mic of the room record, made on entering.
    int PanelCount() const override { return static_cast<int>(panels_.size()); }
    // nullptr for an index the room has no panel for.
    TFrameAV* PublicPanel(int index) const;
    TFrameControl* FrameControl() const { return frmControl; }
    TvlkAVSend& Sender() { return *sender_; }
    // A floating panel of a private mic, the k-th one open (each 20 pixels further), over the room
    // window, wired to the mic rules; the one already open for the user stays as it is.
    void CreatePrivatePanel(int32_t userNumber, int k) override;
    // nullptr when none is open for the user.
    TFrameAV* PrivatePanel(int32_t userNumber) const;
    // Takes the panel off the sender, clears and deletes it; nothing when none is open.
    void FreePrivatePanel(int32_t userNumber) override;
    // Starts sending the member's microphone and camera to the media server the room named: the
    // devices AVSet.ini chooses, the member's MediaValue, and the microphone only while the
    // control frame has it open.
    void StartOwnStream(uint32_t address, uint16_t port);

    // Set by the hall.
    std::function<void(TfrmChatMulti* room, int32_t roomId, const QString& reason)> OnExitRoom;
    std::function<void(TfrmChatMulti* room)> OnAttention;
    // A link to another room was clicked in the chat; a link to this room changes nothing.
    std::function<void(int32_t roomId)> OnGoToRoom;

private:
    // IRoomHallLink
    void ExitRoom(const std::string& reason) override;
    void Attention() override;

    // IRoomMediaView
    int32_t BroadcasterId(const TMediaPanel& panel) const override;
    bool ReceiverActive(const TMediaPanel& panel) const override;
    void StartAV(const TMediaPanel& panel, int32_t user, bool own, uint32_t address, uint16_t port) override;
    void ClearAV(const TMediaPanel& panel) override;
    void SetPanelMode(const TMediaPanel& panel, int mode) override;
    void SetAudioOn(const TMediaPanel& panel, bool on) override;
    void SetAVOn(const TMediaPanel& panel, bool on) override;
    void SetMicTime(const TMediaPanel& panel, int32_t msLeft) override;
    bool StartRecording(const TMediaPanel& panel) override;
    void SenderStart(uint32_t address, uint16_t port) override { StartOwnStream(address, port); }
    void SenderStop() override;
    void SenderStopAll() override;
    bool SenderRunning() const override;
    void SenderSetAudio(bool on) override;
    void SenderVideoEnabled(bool on) override;
    void AddMonitor(const TMediaPanel& panel) override;
    void RemoveMonitor(const TMediaPanel& panel) override;
    bool MicClosed() const override;
    bool Muted() const override;
    bool RecordAllowed() const override;
    void SetMicMenuMask(uint8_t mask) override;
    std::optional<TPaidMicCondition> AskPaidMicCondition() override;
    void Confirm(const std::string& caption, const std::string& text, std::function<void()> yes) override;
    void AskConnection(int32_t requester, const std::string& nickname,
                       std::function<void(bool accept)> answer) override;
    void ShowViewers(const std::vector<TMicViewer>& viewers, std::function<void(int32_t number)> ban) override;
    void SetGiftReceiver(int32_t number, const std::string& nickname) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void FormCreate();
    TUserView* MakeUserView(const char* name, TUserListKind kind);
    void WireFrameChat();
    TFrameAV* MakePanel(const QString& name);
    // The panel's events go to the mic rules, which know the panel by its index or its user.
    void WirePanel(TFrameAV* panel);
    void WireFrameControl();
    // A recording of the panel's picture ended: the report names the member it shows, as the room
    // knows them, or as the panel still names them once they left.
    void RecordStopped(const QString& fileName, uint32_t userId, const QString& nickName);
    TFrameAV* Panel(const TMediaPanel& panel) const;
    TMediaPanel PanelOf(const TFrameAV* panel) const;
    void CreatePanels(const TRoomInfo& room);
    // Puts the public panels in their row over the chat, left to right.
    void LayoutPanels();
    // Takes the panel off the sender's monitors and clears it.
    void ReleasePanel(TFrameAV* panel);

    const TvlkChatCFG& cfg_;
    TMediaStation& media_;
    // The hall's gift catalogue, or one of our own when the hall has none.
    std::unique_ptr<TGift> ownGifts_;
    const TGift* gifts_;
    std::unique_ptr<TRoomSession> session_;
    std::unique_ptr<TvlkAVSend> sender_;
    std::vector<TFrameAV*> panels_;
    std::map<int32_t, TFrameAV*> privatePanels_;

    QLabel* lblRoomName;
    QLabel* lblRoomNotice;
    QSplitter* pnlBody;
    QWidget* pnlChatSide;
    // Where the row of public panels stands; the panels themselves float over it.
    QWidget* pnlMedia;
    TFrameChat* frameChat;
    QWidget* pnlUsers;
    TFrameControl* frmControl;
    QLineEdit* bsEditSearch;
    QTabWidget* pgcUser;
    TUserView* uvUser;
    TUserView* uvManager;
    TUserView* uvMicOrder;
    TSubMenu* mnuUser;
};

} // namespace vlk
