#include "media/StreamFigures.h"

#include <spdlog/fmt/fmt.h>

namespace vlk {

namespace {

std::string ChannelLine(const char* name, const TChannelFigures& channel, uint64_t late)
{
    // Received counts every copy; a duplicate is not another packet of the stream.
    return fmt::format("{}：收到 {} 包，丢失 {}，补回 {}，放弃 {}，晚放 {}", name,
                       channel.received - channel.duplicates, channel.gaps, channel.repaired, channel.givenUp, late);
}

// The delay of the last release, or "尚无" while nothing has been played.
std::string Delay(bool played, uint32_t ms)
{
    return played ? fmt::format("{} 毫秒", ms) : std::string("尚无");
}

} // namespace

std::string StreamFiguresText(const TAVCounters& c)
{
    const uint32_t videoDelay = c.videoCacheMs + c.video.holdBackMs + c.video.lastDelayMs;
    const uint32_t audioDelay = c.audioCacheMs + c.audio.lastDelayMs;
    return ChannelLine("视频", c.videoChannel, c.video.late) + fmt::format("，跳过 {} 帧\n", c.video.waiting) +
           ChannelLine("声音", c.audioChannel, c.audio.late) + "\n" + "播放延迟：视频 " +
           Delay(c.video.shown > 0, videoDelay) + "，声音 " + Delay(c.audio.played > 0, audioDelay);
}

} // namespace vlk
