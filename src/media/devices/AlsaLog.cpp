#include "media/devices/AlsaLog.h"

#include "base/WarningLimiter.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace vlk {

namespace {

void ToDebugLog(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Never destroyed: a static limiter would write its summary after the debug log has gone.
    static TWarningLimiter* limiter = new TWarningLimiter(spdlog::level::debug);
    limiter->Write(static_cast<uint64_t>(line), "alsa: {}:{} ({}) {}{}{}", file ? file : "", line,
                   function ? function : "", text, error ? ": " : "", error ? snd_strerror(error) : "");
}

} // namespace

void RouteAlsaLog()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ToDebugLog); });
}

} // namespace vlk
