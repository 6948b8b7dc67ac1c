#pragma once
// What a room feature's controller may use of its room: sending, the users, the local user's record
// and rights, and the system lines. Controllers never see the whole session, only this.
#include "chat/ChatScreen.h"
#include "net/Message.h"
#include "room/LocalUserInfo.h"
#include "room/RoomHeader.h"
#include "room/RoomInfo.h"
#include "room/RoomRights.h"
#include "room/TrackedRequests.h"

#include <cstdint>
#include <string>

namespace vlk {

class TUserManage;

class IRoomCore {
public:
    virtual ~IRoomCore() = default;

    // Enciphers a copy and sends it reliably to the room server; nothing goes out outside the room.
    virtual void Send(const TMessage& message) = 0;
    // Sends a request that waits for an answer and tracks it under tag in the same step: unanswered
    // for ten seconds it ends with its line. Only the requests of the tracked table compile here.
    template <class M>
    void SendTracked(const M& request, int32_t tag)
    {
        static_assert(IsTrackedRequest(M::kCode), "an untracked request: use Send");
        SendAndTrack(request, tag);
    }

    virtual TUserManage& Users() = 0;
    virtual const TRoomInfo& Room() const = 0;
    virtual const TLocalUserInfo& LocalUser() const = 0;
    // The local user's record to update (balances, role, mic state, muted); a feature that changes
    // the level, the role or its rights calls RightsChanged afterwards.
    virtual TLocalUserInfo& EditLocalUser() = 0;
    // The local user's rights: level and role combined, and the crown's when the user wears it.
    virtual TRoomRights Rights() const = 0;
    // Everything that depends on the local user's rights is brought up to date.
    virtual void RightsChanged() = 0;
    // The envelope's user, room, hall key and connection tag.
    virtual TRoomIdentity Identity() const = 0;
    // The local wall clock as a date-time.
    virtual double Now() const = 0;
    virtual void AddSystem(int kind, TChatScreen screen, const std::string& text) = 0;

protected:
    virtual void SendAndTrack(const TMessage& request, int32_t tag) = 0;
};

} // namespace vlk
