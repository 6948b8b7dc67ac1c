// Gifts and seals of a room.
#include "room/support/RoomSessionFixture.h"

#include "room/GiftMessagesOut.h"
#include "room/RoomGifts.h"

using namespace vlk;
using namespace vlk::test;

// atServer is emptied first so only this call's output counts; the clear goes out with requester 0
// while its envelope carries user number 10001, the same number passed as the seal's owner.
TEST_F(RoomFixture, AnExpiredSealIsClearedInTheSystemsName)
{
    atServer.clear();
    session.Gifts().ClearExpiredSeal(10001, 7);
    Pump();
    ASSERT_EQ(atServer.size(), 1u);
    const auto clear = ParseAs<TClearSeal>(atServer[0].data(), atServer[0].size());
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->Requester(), 0u);
    EXPECT_EQ(clear->User(), 10001u);
    EXPECT_EQ(clear->SealNumber(), 7u);
    EXPECT_EQ(clear->UserNumber(), 10001) << "sent under the local user's identity";
}
