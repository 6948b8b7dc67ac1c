// The room's dispatch table: every command a server sends reaches the handlers registered for it,
// and nothing it sends, short, unknown or making a handler throw, stops the room.
#include "room/RoomDispatch.h"

#include "base/ManualClock.h"
#include "room/RoomCommands.h"
#include "room/SessionMessagesIn.h"
#include "room/support/RoomSessionFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace vlk;
using namespace vlk::test;

namespace {

// Every command a room server sends to the room window.
using TRoomServerCodes = std::integer_sequence<
    int32_t, 8000, 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008, 8009, 8010, 8011, 18011, 8013, 8014, 8016, 8020,
    8028, 8032, 8033, 8034, 8035, 8041, 8098, 8888, 9005, 9013, 9014, 9015, 9018, 9019, 9020, 9082, 9083, 9084, 10022,
    10140, 11107, 19002, 19004, 19010, 19013, 19014, 19015, 19020, 19112, 20019, 20021, 20023, 20031, 20090, 20091,
    20092, 20097, 20111, 20121, 20122, 20219, 20221, 21098, 21099, 21100, 21101, 21106, 30002, 30012, 30032, 30034,
    30036, 80002, 80005, 80008, 80011, 80016, 80019, 80022, 80026, 80102, 80104, 80106, 80108, 81014, 81015, 81020>;

// Expands the code pack into a vector, so the single list in TRoomServerCodes serves both the
// runtime checks through kServerCodes and the compile-time registration of one TAnyMessage handler
// per code in the throwing test.
template <int32_t... Codes>
std::vector<int32_t> List(std::integer_sequence<int32_t, Codes...>)
{
    return {Codes...};
}

const std::vector<int32_t> kServerCodes = List(TRoomServerCodes());

// Any message of one code, whatever it holds.
template <int32_t C>
struct TAnyMessage : TMessage {
    // A least length of 8 covers only the envelope word and the code, so any message of code C
    // parses as this type; the 4096-byte messages of the throwing test therefore always reach its
    // handler.
    static constexpr int32_t kCode = C;
    static constexpr size_t kMinLength = 8;
    TAnyMessage(const void* data, size_t size) : TMessage(data, size) {}
};

// The envelope and the code, then zeros.
TMessage Raw(int32_t code, size_t length)
{
    // Every caller passes at least 8 bytes, room for the envelope word at 0 and the code at 4;
    // every byte after those stays zero.
    TRecord bytes(length);
    bytes.setI32(0, kEnvelopeMagic);
    bytes.setI32(4, code);
    return TMessage(bytes.data(), bytes.size());
}

void Dispatch(TRoomDispatch& dispatch, const TMessage& message)
{
    dispatch.Dispatch(message.data(), message.size());
}

// A room with two other members present, whose chat lines show whether the room still works.
struct LiveRoom : RoomClient {
    // Two members are registered so that the chat line sent by ExpectTheRoomGoesOn comes from a
    // sender the room already holds, 20002.
    LiveRoom()
    {
        for (int32_t number : {10001, 20002}) {
            TRoomUser user;
            user.SetUserNumber(number);
            user.SetNickname("user" + std::to_string(number));
            session.Users().AddUser(user);
        }
    }
    // A keep-alive answer takes its tag and a public line from another member reaches the screen.
    void ExpectTheRoomGoesOn(uint32_t tag)
    {
        // The acknowledgement goes first and the chat second; after two ticks the session's tag
        // must equal the one sent, the newest chat line must carry the text, and no exit may be
        // recorded, so a room left broken by an earlier step fails here.
        Send(Ack(tag));
        TPublicChat chat("还在");
        chat.SetSender(20002);
        Send(chat);
        Tick(2);
        EXPECT_EQ(session.Tag().value, tag);
        ASSERT_FALSE(view.chat.empty());
        EXPECT_NE(view.chat.back().find("还在"), std::string::npos);
        EXPECT_TRUE(view.exits.empty());
    }
};

} // namespace

TEST(RoomDispatchTable, EveryCodeOfTheTableIsACodeTheServerSends)
{
    LiveRoom room;
    // Codes() is what the table registers; the non-empty check keeps the loop from passing with
    // nothing to check.
    const std::vector<int32_t> codes = room.session.Dispatch().Codes();
    EXPECT_FALSE(codes.empty());
    for (int32_t code : codes)
        EXPECT_NE(std::find(kServerCodes.begin(), kServerCodes.end(), code), kServerCodes.end()) << code;
}

TEST(RoomDispatchTable, EveryCodeOneByteShortIsDroppedAndTheRoomGoesOn)
{
    LogCapture log(spdlog::level::debug);
    LiveRoom room;
    const std::vector<int32_t> codes = room.session.Dispatch().Codes();
    for (int32_t code : codes) {
        const size_t length = room.session.Dispatch().MinLength(code);
        // A minimum above 8 means the message one byte short still holds the envelope and its
        // code, so the drop is counted under that code.
        ASSERT_GT(length, 8u) << code;
        room.Send(Raw(code, length - 1));
        room.Tick();
        EXPECT_EQ(log.Count("room command " + std::to_string(code) + " of " + std::to_string(length - 1) +
                            " bytes does not parse"),
                  1u)
            << code;
    }
    // None of the refused messages may add a line to the system view.
    EXPECT_TRUE(room.view.system.empty());
    room.ExpectTheRoomGoesOn(77);
}

TEST(RoomDispatchTable, HandlersThatThrowOnEveryCodeDoNotStopTheRoom)
{
    LogCapture log;
    LiveRoom room;
    // A test controller whose handlers all fail, registered after the room's own.
    [&]<int32_t... Codes>(std::integer_sequence<int32_t, Codes...>)
    {
        (room.session.Dispatch().On<TAnyMessage<Codes>>([](const TAnyMessage<Codes>&) {
            // Odd codes throw an int and even codes a std::runtime_error, so dispatch has to catch
            // exceptions of any type, not only those derived from std::exception, and log the same
            // line for both.
            if (Codes % 2)
                throw 42;
            throw std::runtime_error("a test controller's fault");
        }),
         ...);
    }
    (TRoomServerCodes());
    for (int32_t code : kServerCodes) {
        // One 4096-byte message per code, each ticked through on its own before the next is sent.
        room.Send(Raw(code, 4096));
        room.Tick();
    }
    for (int32_t code : kServerCodes)
        EXPECT_EQ(log.Count("room command " + std::to_string(code) + " failed in its handler"), 1u) << code;
    // This sends 10022 and 9013, both in the list, so their throwing test handlers fail a second
    // time.
    room.ExpectTheRoomGoesOn(78);
    EXPECT_EQ(log.Count("failed in its handler"), kServerCodes.size())
        << "the last two messages failed again within the log interval: counted, not written";
}

TEST(RoomDispatchTable, ACodeNobodyHandlesIsLoggedOnce)
{
    LogCapture log(spdlog::level::info);
    LiveRoom room;
    // Each of the three codes arrives three times, nine messages for the nine ticks; 8005 and 8008
    // come from the server list yet have no room handler here, 99999 is unknown, and each code's
    // line must appear only once.
    for (int i = 0; i < 3; ++i)
        for (int32_t code : {8005, 8008, 99999})
            room.Send(Raw(code, 64));
    room.Tick(9);
    for (int32_t code : {8005, 8008, 99999})
        EXPECT_EQ(log.Count("room command " + std::to_string(code) + " has no handler"), 1u) << code;
    room.ExpectTheRoomGoesOn(79);
}

class RoomDispatchTest : public ::testing::Test {
protected:
    // clock is declared before scope, so it is constructed first and scope installs a clock
    // already standing at 5000; the drop limiter in the test below reads time through it.
    RoomDispatchTest() : clock(5000), scope(clock) {}
    ManualClock clock;
    ClockScope scope;
    TRoomDispatch dispatch;
    std::vector<std::string> calls;
};

TEST_F(RoomDispatchTest, HandlersOfACodeRunInOrderEvenPastOneThatThrows)
{
    LogCapture log;
    // Three handlers on one code run in registration order: the second throws and is logged with
    // its what() text, and the third still runs.
    dispatch.On<TKeepAliveAck>(
        [&](const TKeepAliveAck& ack) { calls.push_back("first " + std::to_string(ack.Tag().value)); });
    dispatch.On<TKeepAliveAck>([&](const TKeepAliveAck&) { throw std::runtime_error("broken"); });
    dispatch.On<TKeepAliveAck>([&](const TKeepAliveAck&) { calls.push_back("third"); });
    TKeepAliveAck ack;
    ack.SetTag({5, 5});
    Dispatch(dispatch, ack);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 5", "third"}));
    EXPECT_EQ(log.Count("room command 10022 failed in its handler: broken"), 1u);
    // Handles and MinLength follow from the registrations alone, without any message sent.
    EXPECT_TRUE(dispatch.Handles(roomcmd::kKeepAliveAck));
    EXPECT_EQ(dispatch.MinLength(roomcmd::kKeepAliveAck), TKeepAliveAck::kMinLength);
}

TEST_F(RoomDispatchTest, DropLinesAreRateLimitedPerCodeAndCountWhatTheyLeftOut)
{
    LogCapture log(spdlog::level::debug);
    dispatch.On<TKeepAliveAck>([&](const TKeepAliveAck&) { calls.push_back("parsed"); });
    dispatch.On<TEnterAck>([&](const TEnterAck&) { calls.push_back("parsed"); });
    // TKeepAliveAck::kMinLength is 26, as the 25 in the summary below shows, so each of these acks
    // is one byte short.
    const TMessage shortAck = Raw(roomcmd::kKeepAliveAck, TKeepAliveAck::kMinLength - 1);
    for (int i = 0; i < 5; ++i)
        Dispatch(dispatch, shortAck);
    Dispatch(dispatch, Raw(roomcmd::kEnterAck, 9));
    // The first short ack and the 9-byte enter ack each log a line; the other four acks fall
    // inside the ack code's period and are held back.
    EXPECT_EQ(log.Count("does not parse"), 2u) << "one line for each code";
    // One step before the period ends the sixth ack is still held; at the period the seventh
    // brings a summary of the five held, four from the burst plus the sixth, and then its own
    // line.
    clock.Advance(TWarningLimiter::kPeriod - 1);
    Dispatch(dispatch, shortAck);
    EXPECT_EQ(log.Count("does not parse"), 2u);
    clock.Advance(1);
    Dispatch(dispatch, shortAck);
    EXPECT_EQ(log.Count("5 more like this in 10 s not logged: room command 10022 of 25 bytes does not parse"), 1u);
    EXPECT_EQ(log.Count("does not parse"), 4u) << "the summary and the new period's first line";
    // No handler ran for any of the short messages.
    EXPECT_TRUE(calls.empty());
}
