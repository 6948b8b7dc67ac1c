/*
 * Converts a libavutil error code into its message text with av_strerror.
 */
#include "media/AvError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vlk {

std::string AvErrorText(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

} // namespace vlk
