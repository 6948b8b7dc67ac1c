#pragma once
// Members with a hall and a room window each, entering the rooms of a server harness and sending
// room requests from their windows.
#include "vlkserver/support/ServerHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk::test {

// One member's hall and room window (on ports 5000 and 6000 of its own host), and what the room
// window's requests carry once it has entered.
struct Member {
    TServerHarness::TClient* hall;
    TServerHarness::TClient* window;
    THallUserInfo user;
    TRoomIdentity id;
};

class RoomServerFixture : public ::testing::Test {
protected:
    explicit RoomServerFixture(const char* config) : h(config) {}

    TServerHarness h;

    // number 0 logs in as a guest.
    Member LogIn(uint8_t host, int32_t number)
    {
        Member m{&h.Client(host, 5000), &h.Client(host, 6000), {}, {}};
        m.user = h.LogIn(*m.hall, number, number == 0 ? "" : kDigest123456);
        return m;
    }

    bool Enter(Member& m, int32_t room, const std::string& password = {})
    {
        const auto id = h.Enter(*m.hall, *m.window, m.user, room, password);
        if (id)
            m.id = *id;
        return id.has_value();
    }

    // Sends the message from `from` to the room's line; what reached `from` in return.
    std::vector<std::vector<uint8_t>> Exchange(TServerHarness::TClient& from, int32_t room, const TMessage& message)
    {
        const size_t before = from.received.size();
        h.Send(from, h.LinePort(room), message);
        return {from.received.begin() + static_cast<std::ptrdiff_t>(before), from.received.end()};
    }

    // Whether a keep-alive with the identity, sent from `from`, is answered there.
    bool KeepAlive(TServerHarness::TClient& from, const TRoomIdentity& id)
    {
        const auto answers = Exchange(from, id.room, TKeepAlive(id));
        return answers.size() == 1 && ParseAs<TKeepAliveAck>(answers[0].data(), answers[0].size());
    }
    bool KeepAlive(Member& m) { return KeepAlive(*m.window, m.id); }
};

} // namespace vlk::test
