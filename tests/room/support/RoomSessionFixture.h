/*
 * Runs a real room session against a scripted server end, with memory endpoints and a manual
 * clock. TFakeRoomView records each callback the session makes as a short string or counter.
 * RoomClient holds the clock, the view, the client endpoint owned by the session, and the server
 * channel. Its constructor enters the room and pumps until both sides are idle. Send encrypts and
 * delivers a server message, Tick advances time, and Codes lists the command codes the server
 * received.
 */
#pragma once
// A room session against a scripted room server over memory endpoints, on the manual clock: the
// messages go through the real channel, cipher and receive queue.
#include "room/RoomSession.h"

#include "base/ManualClock.h"
#include "net/Encrypt.h"
#include "net/Envelope.h"
#include "net/support/MemoryUDP.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk::test {

inline const uint32_t kServer = inet_addr("127.0.0.7");
inline const uint32_t kClient = inet_addr("127.0.0.8");
inline constexpr uint16_t kClientPort = 5100;

// Serves as both the frame view and the hall link, so one object takes every callback. Tests
// compare the vectors below, and the ignored callbacks record nothing.
struct TFakeRoomView : IChatFrameView, IRoomHallLink {
    std::vector<std::string> exits;
    std::vector<std::string> lines;  // private HTML
    std::vector<std::string> system; // "kind/screen text"
    std::vector<std::string> users;  // "+number" entering, "-number" leaving
    void ExitRoom(const std::string& reason) override { exits.push_back(reason); }
    void AddPrivateHTML(const std::string& html) override { lines.push_back(html); }
    void AddUserEnter(const TEnteringUser& user) override { users.push_back("+" + std::to_string(user.number)); }
    void AddWeekStar(const std::string&) override {}
    void AddKingInRoom(int32_t, const std::string&, const std::string&) override {}
    void AddQueenInRoom(int32_t, const std::string&, const std::string&) override {}
    void AddUserLeft(int32_t number, const std::string&) override { users.push_back("-" + std::to_string(number)); }
    // Screens by their system-line numbers: 0 private, 1 public.
    void AddSystem(int kind, TChatScreen screen, const std::string& text) override
    {
        // The kind comes first, then the screen, then the text: kind 3 on the private screen with
        // text "hi" gives "3/0 hi".
        system.push_back(std::to_string(kind) + (screen == TChatScreen::Private ? "/0 " : "/1 ") + text);
    }
    void SelectTarget(int32_t number, const std::string&) override { targets.push_back(number); }
    std::vector<int32_t> targets;
    std::vector<std::string> chat;     // "pri|pub sender>receiver w? text (time)"
    std::vector<TChatFont> chatFonts;  // the font of each chat line
    std::vector<std::string> funWords; // "sender>receiver number pri?"
    std::vector<std::string> dice;
    std::vector<std::string> laba;
    std::vector<std::string> notices;
    int attention = 0;
    static std::string Chat(const char* screen, const TChatMessage& m)
    {
        // For sender 10001, receiver 10002, a whisper, html "hi" and time "t", this gives
        // "10001>10002 w hi (t)" after the screen prefix.
        return std::string(screen) + " " + std::to_string(m.sender.number) + ">" + std::to_string(m.receiver.number) +
               (m.whisper ? " w " : " ") + m.html + " (" + m.time + ")";
    }
    void AddChatPrivate(const TChatMessage& m) override
    {
        chat.push_back(Chat("pri", m));
        chatFonts.push_back(m.font);
    }
    void AddChatPublic(const TChatMessage& m) override
    {
        chat.push_back(Chat("pub", m));
        chatFonts.push_back(m.font);
    }
    void AddFunWord(const TChatUser& s, const TChatUser& r, int32_t number, bool isPrivate) override
    {
        // Sender 10001, receiver 10002, number 7 and private give "10001>10002 7 pri"; a public
        // fun word has no suffix.
        funWords.push_back(std::to_string(s.number) + ">" + std::to_string(r.number) + " " + std::to_string(number) +
                           (isPrivate ? " pri" : ""));
    }
    void AddDice(const std::string& prefix, int32_t a, int32_t b) override
    {
        dice.push_back(prefix + " " + std::to_string(a) + "," + std::to_string(b));
    }
    void AddLabaText(const std::string& html) override { laba.push_back(html); }
    std::vector<std::string> micStates; // "actor>user new<-previous"
    void AddMicState(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState) override
    {
        micStates.push_back(std::to_string(actor.number) + ">" + std::to_string(target.number) + " " +
                            std::to_string(newState) + "<-" + std::to_string(oldState));
    }
    void Attention() override { ++attention; }
    void ShowNotice(const std::string& caption, const std::string& text) override
    {
        notices.push_back(caption + ":" + text);
    }
};

// Builds a room record field by field at byte offsets: number 501, a name, the given line at 94, a
// notice with markup and a CRLF break, a two-space text at 347, a style, and kServer at 1240.
inline TRoomInfo Room(int16_t line)
{
    TRoomInfo room;
    room.setI32(0, 501);
    room.setText(4, 50, "音乐大厅");
    room.setI16(94, line);
    room.setText(96, 250, "公告<b>加粗</b>\r\n第二行");
    room.setText(347, 250, "  ");
    room.setText(1134, 100, "color:red");
    room.setU32(1240, kServer);
    return room;
}

inline TLocalUserInfo Me()
{
    TLocalUserInfo me;
    me.setI32(0, 10001);
    me.SetNickname("小明");
    return me;
}

// One room window's session, entered, and the server's end of its channel.
struct RoomClient {
    // Declared before the session, so the clock exists before the session is constructed and
    // outlives it.
    ManualClock clock{100000};
    ClockScope scope{clock};
    TFakeRoomView view;
    // The session takes ownership of this endpoint through the unique_ptr. The raw pointer stays
    // valid as long as the session lives and lets Pump read what the client sent.
    TMemoryUDP* endpoint = new TMemoryUDP;
    TRoomSession session;
    TMemoryChannel server;
    std::vector<std::vector<uint8_t>> atServer; // plain messages, in arrival order

    explicit RoomClient(const TLocalUserInfo& me = Me(), const TRoomInfo& room = Room(2),
                        TUserManageSources sources = {})
        : session("/app/", 42, view, view, std::move(sources), std::unique_ptr<TUDP>(endpoint))
    {
        // Decrypts each datagram in place before storing it, so atServer holds plain messages that
        // tests can parse.
        server.channel.OnReceive = [this](uint32_t, uint16_t, const uint8_t* d, size_t n) {
            std::vector<uint8_t> plain(d, d + n);
            Cipher().Decrypt(plain, n);
            atServer.push_back(plain);
        };
        session.EnterRoom(me, room);
        Pump();
    }
    void Pump()
    {
        // Repeats until neither side has anything queued, because each delivery can trigger a
        // reply, and that reply can trigger another.
        while (!endpoint->sent.empty() || !server.endpoint->sent.empty()) {
            // std::exchange empties the queue before delivery, so messages sent during delivery
            // are picked up on the next pass.
            for (const auto& d : std::exchange(endpoint->sent, {}))
                server.Deliver(kClient, kClientPort, d.bytes);
            for (const auto& d : std::exchange(server.endpoint->sent, {}))
                endpoint->DoReadPack(kServer, 20022, d.bytes.size(), d.bytes.data());
        }
    }
    void Send(const TMessage& m)
    {
        std::vector<uint8_t> block(m.data(), m.data() + m.size());
        // Sends the length that Encrypt returns, not the plain size, because the cipher can change
        // the block's length.
        const size_t n = Cipher().Encrypt(block, block.size());
        server.channel.Send(kClient, kClientPort, true, n, block.data());
        Pump();
    }
    void Tick(int n = 1)
    {
        // Tick(3) advances three queue intervals before one pump, so several queued sends can
        // become due together.
        for (int i = 0; i < n; ++i)
            clock.Advance(TRoomSession::kQueueInterval);
        Pump();
    }
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const auto& m : atServer)
            codes.push_back(CommandCode(m.data(), m.size()));
        return codes;
    }
    static TKeepAliveAck Ack(uint32_t value)
    {
        TKeepAliveAck ack;
        // Passes the value and its low 16 bits: 70000 gives {70000, 4464}.
        ack.SetTag({value, static_cast<uint16_t>(value)});
        return ack;
    }
};

// Joins gtest's Test with RoomClient, so each test starts with a fresh session that has already
// entered the room.
struct RoomFixture : ::testing::Test, RoomClient {};

} // namespace vlk::test
