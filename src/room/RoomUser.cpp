/*
 * Derives what a room user shows: the role's picture, colour and rank win over the level's
 * whenever the role data says its kind replaces the level, and the entered-line fields are packed
 * into one record.
 */
#include "room/RoomUser.h"

namespace vlk {

std::string TRoomUser::ShownPicture() const
{
    return RoleData().ReplacesLevel() ? RolePicture() : LevelPicture();
}

uint32_t TRoomUser::ShownColor() const
{
    return RoleData().ReplacesLevel() ? RoleColor() : LevelColor();
}

int16_t TRoomUser::ShownRank() const
{
    return RoleData().ReplacesLevel() ? RoleRank() : LevelRank();
}

TEnteringUser TRoomUser::Entering() const
{
    // The braces fill TEnteringUser in member order, so the field order here must follow that
    // type's declaration.
    return {UserNumber(),   Nickname(),  Level(),       RoomRole(), LevelTitle(),
            LevelPicture(), RoleTitle(), RolePicture(), Hidden()};
}

} // namespace vlk
