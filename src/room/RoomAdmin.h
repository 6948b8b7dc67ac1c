#pragma once
// TRoomAdmin: what the local user asks of the room server about the room itself and its members,
// and the server's answers.
#include "room/RoomCore.h"

namespace vlk {

class TFavouritesResult;
class TRoomDispatch;

namespace roomtext {
inline constexpr char kGuestCannotCollect[] = "游客不能收藏房间！";
} // namespace roomtext

class TRoomAdmin {
public:
    explicit TRoomAdmin(IRoomCore& core) : core_(core) {}
    void Register(TRoomDispatch& dispatch);

    // The hall's collect button: guests are refused, others ask the server (19019).
    void AddToFavourites();

private:
    void OnFavouritesResult(const TFavouritesResult& result);

    IRoomCore& core_;
};

} // namespace vlk
