/*
 * Handles the request to collect the room. AddToFavourites refuses guests with a private notice
 * and otherwise sends the request carrying the room identity. Register hooks the server's
 * TFavouritesResult, whose outcome is shown as a private system line naming the room number.
 */
#include "room/RoomAdmin.h"

#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/RoomDispatch.h"
#include "room/RoomUser.h"

#include <string>

namespace vlk {

void TRoomAdmin::Register(TRoomDispatch& dispatch)
{
    dispatch.On<TFavouritesResult>([this](const TFavouritesResult& m) { OnFavouritesResult(m); });
}

void TRoomAdmin::AddToFavourites()
{
    const TLocalUserInfo& me = core_.LocalUser();
    if (IsGuestUser(me.Level(), me.RoomRole())) {
        core_.AddSystem(1, TChatScreen::Private, roomtext::kGuestCannotCollect);
        return;
    }
    core_.Send(TAddToFavourites(core_.Identity()));
}

void TRoomAdmin::OnFavouritesResult(const TFavouritesResult& result)
{
    core_.AddSystem(1, TChatScreen::Private,
                    "收藏" + std::to_string(result.RoomNumber()) +
                        (result.Result() == 0 ? "房间成功！" : "房间失败！"));
}

} // namespace vlk
