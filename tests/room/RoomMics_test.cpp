// The local user's mics in a room: leaving the room leaves the mic first, and users on public mics
// have their media address asked for.
#include "room/support/RoomSessionFixture.h"

#include "room/MicMessagesOut.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"

using namespace vlk;
using namespace vlk::test;

TEST_F(RoomFixture, LeavingWhileHoldingAMicLeavesTheMicFirst)
{
    struct Case {
        uint8_t state;
        int panel;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {0, -1, {TLeaveRoom::kCode}},
        {1, 0, {TLeaveMic::kCode, TLeaveRoom::kCode}},
        {3, -1, {TLeaveMic::kCode, TLeaveRoom::kCode}}, // a private mic
    };
    for (const Case& c : cases) {
        TFakeRoomView view;
        std::vector<int32_t> codes;
        TMemoryChannel peer;
        peer.channel.OnReceive = [&](uint32_t, uint16_t, const uint8_t* d, size_t n) {
            std::vector<uint8_t> plain(d, d + n);
            Cipher().Decrypt(plain, n);
            codes.push_back(CommandCode(plain.data(), plain.size()));
        };
        auto* ep = new TMemoryUDP;
        TRoomSession room("/app/", 0, view, view, {}, std::unique_ptr<TUDP>(ep));
        room.EnterRoom(TLocalUserInfo(), Room(1));
        room.Mics().SetMyMic(c.state, c.panel);
        room.Leave();
        room.Leave(); // once only
        for (const auto& d : ep->sent)
            peer.Deliver(kClient, kClientPort, d.bytes);
        codes.erase(codes.begin()); // the enter command
        EXPECT_EQ(codes, c.codes) << int(c.state);
    }
}

TEST_F(RoomFixture, TheMicStateIsKeptInTheLocalUsersRecord)
{
    session.Mics().SetMyMic(micstate::kPublic, 2);
    EXPECT_EQ(session.LocalUser().MicState(), micstate::kPublic);
    EXPECT_EQ(session.Mics().MyPanelIndex(), 2);
    session.Mics().SetMyMic(0, -1);
    EXPECT_FALSE(session.Mics().HoldsMic());
}

TEST_F(RoomFixture, UsersArrivingOnAPublicMicHaveTheirMediaAddressAskedFor)
{
    TRoomUser singer, listener;
    singer.SetUserNumber(20001);
    singer.SetMicState(micstate::kPublic);
    listener.SetUserNumber(20002);
    Send(TUserListPage({singer, listener}));
    Tick();
    std::vector<uint32_t> asked;
    for (const auto& m : atServer)
        if (const auto request = ParseAs<TMicAddressRequest>(m.data(), m.size()))
            asked.push_back(request->User());
    EXPECT_EQ(asked, std::vector<uint32_t>{20001});
}
