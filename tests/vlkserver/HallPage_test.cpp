// The hall web page over real HTTP on a free loopback port.
#include "HallPage.h"

#include <gtest/gtest.h>
#include <httplib.h>

using namespace vlk::server;

namespace {

// Rooms are listed out of number order and the title and a name carry HTML characters and an
// ampersand, so tests can check sorting and escaping; only room 502 has a password.
constexpr char kConfig[] = R"({
  "title": "测试大厅 & <家>",
  "accounts": [{"number": 10001, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小明"}],
  "rooms": [{"number": 503, "name": "夜色温柔", "line": 3},
            {"number": 501, "name": "音乐<b>大厅</b>", "line": 1},
            {"number": 502, "name": "K歌之王", "line": 2, "password": "8888"}]
})";
// The passwordMd5 of account 10001, sent as the page's password parameter.
constexpr char kDigest[] = "e14fcd72fc01736928c70c08a0328de5";

struct HallPageTest : ::testing::Test {
    TServerConfig config = ParseServerConfig(kConfig);
    TAccountBook accounts{config.Accounts};
    THallPage page{config, accounts};
    std::unique_ptr<httplib::Client> client;

    HallPageTest()
    {
        // Port 0 lets the system pick a free port; Port() then gives the bound one to the client.
        page.Start("127.0.0.1", 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", page.Port());
    }
    // Fails the test but returns an empty body when no response arrives, so callers can go on
    // checking.
    std::string Get(const std::string& path, int expectedStatus = 200)
    {
        auto result = client->Get(path);
        EXPECT_TRUE(result) << path;
        if (!result)
            return {};
        EXPECT_EQ(result->status, expectedStatus) << path;
        return result->body;
    }
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Searches again one byte past each match, so overlapping occurrences count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(HallPageTest, MemberPageGreetsTheMemberAndListsEveryRoomWithItsLink)
{
    // The query the hall client sends: member number, password digest and the hidden flag.
    auto result = client->Get(std::string("/hall.html?UserID=10001&password=") + kDigest + "&IsHide=0");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string& html = result->body;
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>测试大厅 &amp; &lt;家&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("欢迎您，小明(10001)"), std::string::npos);
    EXPECT_EQ(html.find("（隐身）"), std::string::npos);
    // Rooms in number order, names escaped, one marker for the one password room.
    const size_t r501 = html.find("<a href=\"vlkroomid:501,0\">音乐&lt;b&gt;大厅&lt;/b&gt;</a>");
    const size_t r502 = html.find("<a href=\"vlkroomid:502,0\">K歌之王</a>");
    const size_t r503 = html.find("<a href=\"vlkroomid:503,0\">夜色温柔</a>");
    ASSERT_NE(r501, std::string::npos);
    ASSERT_NE(r502, std::string::npos);
    ASSERT_NE(r503, std::string::npos);
    EXPECT_LT(r501, r502);
    EXPECT_LT(r502, r503);
    // The one marker sits after room 502's link and before room 503's, so it belongs to 502.
    EXPECT_EQ(Count(html, "[密码房间]"), 1u);
    EXPECT_LT(html.find("[密码房间]"), r503);
    EXPECT_GT(html.find("[密码房间]"), r502);
    EXPECT_NE(html.find("<a href=\"webgame:GuessNumber|10001|1|2\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"gamecenter:\">"), std::string::npos);
    // No raw <b> survives anywhere: the room name's markup comes out escaped.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

TEST_F(HallPageTest, HiddenMemberIsToldSo)
{
    const std::string html = Get(std::string("/hall.html?UserID=10001&password=") + kDigest + "&IsHide=1");
    EXPECT_NE(html.find("欢迎您，小明(10001) <span class=\"hidden\">（隐身）</span>"), std::string::npos);
}

TEST_F(HallPageTest, AnythingButAMemberWithItsPasswordGetsTheGuestPage)
{
    const std::string digest = kDigest;
    // Each query lacks a known number together with its matching digest, or is malformed outright;
    // all fall back to the guest page.
    for (const std::string& query :
         std::vector<std::string>{"", "?UserID=0&password=0&IsHide=0", "?UserID=10001&password=0123&IsHide=0",
                                  "?UserID=10001", "?UserID=abc&password=x", "?UserID=99999&password=" + digest,
                                  "?UserID=-10001&password=" + digest, "?UserID=%ZZ&&=&IsHide=1"}) {
        SCOPED_TRACE(query);
        const std::string html = Get("/hall.html" + query);
        EXPECT_NE(html.find("欢迎您，游客"), std::string::npos);
        EXPECT_EQ(html.find("小明"), std::string::npos);
        EXPECT_EQ(html.find("（隐身）"), std::string::npos);
        EXPECT_NE(html.find("webgame:GuessNumber|0|1|2"), std::string::npos);
        // Six room links for three rooms: two per room on the guest page.
        EXPECT_EQ(Count(html, "vlkroomid:"), 6u);
    }
}

TEST_F(HallPageTest, MemberRegisteredMeanwhileIsGreeted)
{
    // 32 'd' characters stand as a digest; registering after the page was built shows the page
    // reads the account book on each request.
    const std::string digest(32, 'd');
    const auto number = accounts.Register("新人", digest);
    ASSERT_TRUE(number);
    const std::string html = Get("/hall.html?UserID=" + std::to_string(*number) + "&password=" + digest + "&IsHide=0");
    EXPECT_NE(html.find("欢迎您，新人(" + std::to_string(*number) + ")"), std::string::npos);
}

TEST_F(HallPageTest, OtherPathsAreNotFound)
{
    // Near misses of /hall.html, a trailing path segment among them, all get 404.
    for (const char* path : {"/", "/hall", "/hallXhtml", "/hall.html/x", "/index.html"})
        Get(path, 404);
}

TEST(HallPageStopTest, StopsRightAfterStartAndFreesThePort)
{
    // After Stop and destruction the same port can be bound again at once, while a third page on a
    // port in use makes Start throw runtime_error.
    const TServerConfig config = ParseServerConfig(kConfig);
    TAccountBook accounts(config.Accounts);
    uint16_t port = 0;
    {
        THallPage page(config, accounts);
        page.Start("127.0.0.1", 0);
        port = page.Port();
        page.Stop();
    }
    THallPage again(config, accounts);
    again.Start("127.0.0.1", port);
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/hall.html");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    THallPage busy(config, accounts);
    EXPECT_THROW(busy.Start("127.0.0.1", port), std::runtime_error);
}

} // namespace
