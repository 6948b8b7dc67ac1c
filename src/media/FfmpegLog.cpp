#include "media/FfmpegLog.h"

#include "base/WarningLimiter.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>
#include <string_view>

namespace vlk {

namespace {

void ToDebugLog(void* context, int level, const char* format, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Never destroyed: a static limiter would write its summary after the debug log has gone.
    static TWarningLimiter* limiter = new TWarningLimiter(spdlog::level::debug);
    limiter->Write(static_cast<uint64_t>(level), "ffmpeg: {}", text);
}

} // namespace

void RouteFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ToDebugLog); });
}

} // namespace vlk
