#pragma once
// What the tests of media through a real vlkserver share: a configuration with one room on line 1
// and its media servers and relays on fixed ports of one loopback address, and members logged in
// to its hall, whose log-in answers carry their MediaValue.
#include "base/PollLoop.h"
#include "hall/HallSession.h"
#include "hall/support/FakeHallView.h"
#include "shell/TextCipher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vlk::test {

// Members firstMember.. (count of them, password 123456), room 501 on line 1. The media servers of
// lines 1, 2, 3 listen on basePort, basePort + 11, basePort + 22 and their relays one port above
// each; the media server of line 1 names announcedRelayPort for its relay (a lossy forwarder in
// front of it).
inline std::string MediaServerConfig(const std::string& address, uint16_t httpPort, uint16_t basePort,
                                     uint16_t announcedRelayPort, int32_t firstMember, int count)
{
    std::string accounts;
    for (int32_t number = firstMember; number < firstMember + count; ++number)
        accounts += std::string(accounts.empty() ? "" : ",") + R"({"number": )" + std::to_string(number) +
                    R"(, "passwordMd5": ")" + Md5Hex("123456") + R"(", "nickname": "m)" + std::to_string(number) +
                    R"("})";
    const auto port = [basePort](int offset) { return std::to_string(basePort + offset); };
    return R"({"listen": ")" + address + R"(", "httpPort": )" + std::to_string(httpPort) + R"(,
      "mediaPorts": [)" +
           port(0) + ", " + port(11) + ", " + port(22) + R"(],
      "relayPorts": [)" +
           port(1) + ", " + port(12) + ", " + port(23) + R"(],
      "announcedRelayPorts": [)" +
           std::to_string(announcedRelayPort) + ", " + port(12) + ", " + port(23) + R"(],
      "accounts": [)" +
           accounts + R"(], "rooms": [{"number": 501, "name": "音乐大厅", "line": 1}]})";
}

struct TMediaMember {
    TvlkChatCFG cfg;
    THallUserInfo user;
    TFakeHallView view;
    std::unique_ptr<THallSession> session;

    TMediaMember(uint32_t server, int32_t number)
    {
        cfg.LoadGlobal();
        cfg.ServerAddresses = {server};
        cfg.ServerCount = 1;
        user.SetUserID(number);
        user.SetPasswordDigest(Md5Hex("123456"));
        session = std::make_unique<THallSession>(cfg, user, view);
        session->Start();
    }
    bool LoggedIn() const { return !view.urls.empty(); }
};

// Runs the loop in 10 ms steps until done() or ms have passed; done() at the end.
inline bool RunUntil(PollLoop& loop, const std::function<bool()>& done, uint32_t ms)
{
    for (uint32_t waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        loop.RunFor(10);
    }
    return done();
}

} // namespace vlk::test
