// The figures a panel tells about the stream it receives: a fresh stream, a lossy one, one whose
// pictures were all skipped, and counts beyond 32 bits.
#include "media/StreamFigures.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

TAVCounters Fresh()
{
    TAVCounters c;
    c.videoCacheMs = 1000;
    c.audioCacheMs = 1000;
    return c;
}

TAVCounters Lossy()
{
    TAVCounters c = Fresh();
    c.videoChannel = {
        .received = 1210, .duplicates = 10, .gaps = 12, .resendRequests = 20, .repaired = 10, .givenUp = 2};
    c.video.shown = 90;
    c.video.waiting = 5;
    c.video.late = 3;
    c.video.lastDelayMs = 4;
    c.video.maxDelayMs = 40;
    c.video.holdBackMs = 150;
    c.audioChannel = {.received = 300, .duplicates = 0, .gaps = 4, .resendRequests = 6, .repaired = 4, .givenUp = 0};
    c.audio.played = 296;
    c.audio.late = 1;
    c.audio.lastDelayMs = 2;
    return c;
}

TAVCounters PicturesSkipped()
{
    TAVCounters c = Lossy();
    c.video.shown = 0;
    c.video.waiting = 20;
    c.audio.played = 0;
    return c;
}

TAVCounters Long()
{
    TAVCounters c = Lossy();
    c.videoChannel.received = 5'000'000'010;
    c.audioCacheMs = 1500;
    return c;
}

TEST(StreamFigures, TextPerCounters)
{
    const struct {
        const char* what;
        TAVCounters counters;
        const char* text;
    } cases[] = {
        {"fresh", Fresh(),
         "视频：收到 0 包，丢失 0，补回 0，放弃 0，晚放 0，跳过 0 帧\n"
         "声音：收到 0 包，丢失 0，补回 0，放弃 0，晚放 0\n"
         "播放延迟：视频 尚无，声音 尚无"},
        // Duplicates are not counted as received; the picture's delay takes its hold-back for the
        // sound and the last release's lateness.
        {"lossy", Lossy(),
         "视频：收到 1200 包，丢失 12，补回 10，放弃 2，晚放 3，跳过 5 帧\n"
         "声音：收到 300 包，丢失 4，补回 4，放弃 0，晚放 1\n"
         "播放延迟：视频 1154 毫秒，声音 1002 毫秒"},
        {"pictures skipped", PicturesSkipped(),
         "视频：收到 1200 包，丢失 12，补回 10，放弃 2，晚放 3，跳过 20 帧\n"
         "声音：收到 300 包，丢失 4，补回 4，放弃 0，晚放 1\n"
         "播放延迟：视频 尚无，声音 尚无"},
        {"long", Long(),
         "视频：收到 5000000000 包，丢失 12，补回 10，放弃 2，晚放 3，跳过 5 帧\n"
         "声音：收到 300 包，丢失 4，补回 4，放弃 0，晚放 1\n"
         "播放延迟：视频 1154 毫秒，声音 1502 毫秒"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamFiguresText(c.counters), c.text) << c.what;
}

} // namespace
} // namespace vlk
