#pragma once
// IRoomMediaView: what the room's mic rules ask of the room window's media side: the audio/video
// panels (public ones by index, private ones by their user), the local sender, the control frame,
// and the dialogs the mics open. Without one the room has no panels and no sender.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vlk {

// A panel: public panels by index (0 to PanelCount() - 1), private panels by the user they show.
struct TMediaPanel {
    enum class TKind : uint8_t { Public, Private };
    TKind Kind = TKind::Public;
    int32_t Key = 0;

    static TMediaPanel Public(int index) { return {TKind::Public, index}; }
    static TMediaPanel Private(int32_t number) { return {TKind::Private, number}; }
    bool operator==(const TMediaPanel&) const = default;
};

// The condition of a paid private mic: the gift a viewer gives and how many.
struct TPaidMicCondition {
    int32_t Gift = 0;
    int32_t Count = 0;
};

// A user watching the local user's private mic.
struct TMicViewer {
    int32_t Number = 0;
    std::string Nickname;
};

class IRoomMediaView {
public:
    virtual ~IRoomMediaView() = default;

    // Panels. A public panel shows nobody while its broadcaster is 0; the public panels asked for
    // are always below PanelCount(), the private ones always created and not yet freed.
    virtual int PanelCount() const = 0;
    virtual int32_t BroadcasterId(const TMediaPanel& panel) const = 0;
    virtual bool ReceiverActive(const TMediaPanel& panel) const = 0;
    // own: the local user's stream, shown from the sender; otherwise received from the address
    // (network order) and port. The window adds the member's media settings.
    virtual void StartAV(const TMediaPanel& panel, int32_t user, bool own, uint32_t address, uint16_t port) = 0;
    virtual void ClearAV(const TMediaPanel& panel) = 0;
    virtual void SetPanelMode(const TMediaPanel& panel, int mode) = 0;
    virtual void SetAudioOn(const TMediaPanel& panel, bool on) = 0;
    virtual void SetAVOn(const TMediaPanel& panel, bool on) = 0;
    // The mic time left, in milliseconds.
    virtual void SetMicTime(const TMediaPanel& panel, int32_t msLeft) = 0;
    // Whether recording started.
    virtual bool StartRecording(const TMediaPanel& panel) = 0;
    // A floating private panel for the user; k private panels were open before it (its place).
    virtual void CreatePrivatePanel(int32_t number, int k) = 0;
    virtual void FreePrivatePanel(int32_t number) = 0;

    // The local sender.
    virtual void SenderStart(uint32_t address, uint16_t port) = 0;
    virtual void SenderStop() = 0;
    virtual void SenderStopAll() = 0;
    virtual bool SenderRunning() const = 0;
    virtual void SenderSetAudio(bool on) = 0;
    virtual void SenderVideoEnabled(bool on) = 0;
    // The panel's receiver shows the sender's own stream.
    virtual void AddMonitor(const TMediaPanel& panel) = 0;
    virtual void RemoveMonitor(const TMediaPanel& panel) = 0;

    // The control frame.
    virtual bool MicClosed() const = 0;
    virtual bool Muted() const = 0;
    virtual bool RecordAllowed() const = 0;
    // Bit k offers mic kind k.
    virtual void SetMicMenuMask(uint8_t mask) = 0;

    // Dialogs. The paid-mic condition: nothing when cancelled.
    virtual std::optional<TPaidMicCondition> AskPaidMicCondition() = 0;
    // A yes/no question with a caption that does not block the room; yes is called on yes, never
    // after the room was left.
    virtual void Confirm(const std::string& caption, const std::string& text, std::function<void()> yes) = 0;
    // Someone asks to watch the local user's confirm-mode private mic; the dialog stays open while
    // the room runs and answers later, never after the room was left.
    virtual void AskConnection(int32_t requester, const std::string& nickname,
                               std::function<void(bool accept)> answer) = 0;
    // The viewers of the local user's private mic; ban forbids one of them to watch.
    virtual void ShowViewers(const std::vector<TMicViewer>& viewers, std::function<void(int32_t number)> ban) = 0;

    // The gift frame: who receives the next gift.
    virtual void SetGiftReceiver(int32_t number, const std::string& nickname) = 0;
};

} // namespace vlk
