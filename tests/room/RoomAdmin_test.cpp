// The room's administration requests and answers.
#include "room/support/RoomSessionFixture.h"

#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/RoomAdmin.h"
#include "shell/UserLevels.h"

using namespace vlk;
using namespace vlk::test;

// A guest gets one refusal line and no request leaves; a member sends one TAddToFavourites, and
// answers with result 0 and then 1 give the success line and then the failure line, both naming
// room 501.
TEST(RoomFavourites, GuestsAreRefusedOthersAskTheServerAndReadItsAnswer)
{
    TLocalUserInfo guest = Me();
    guest.SetLevel(kGuestLevel);
    RoomClient asGuest(guest);
    // Clearing atServer after construction leaves only what AddToFavourites itself sends, so
    // empty() and Codes() see nothing from entering the room.
    asGuest.atServer.clear();
    asGuest.session.Admin().AddToFavourites();
    asGuest.Pump();
    EXPECT_TRUE(asGuest.atServer.empty());
    EXPECT_EQ(asGuest.view.system, std::vector<std::string>{std::string("1/0 ") + roomtext::kGuestCannotCollect});

    RoomClient member;
    member.atServer.clear();
    member.session.Admin().AddToFavourites();
    member.Pump();
    EXPECT_EQ(member.Codes(), std::vector<int32_t>{TAddToFavourites::kCode});
    for (int32_t result : {0, 1}) {
        TFavouritesResult answer;
        answer.SetRoomNumber(501);
        answer.SetResult(result);
        member.Send(answer);
        // Each answer is handled on its own Tick, so the two lines come out in the order the
        // answers were sent.
        member.Tick();
    }
    EXPECT_EQ(member.view.system, (std::vector<std::string>{"1/0 收藏501房间成功！", "1/0 收藏501房间失败！"}));
}
