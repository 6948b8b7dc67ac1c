// Any 16-bit samples through the IMC encoder: every block it writes must decode in libavcodec's
// imc decoder without a refusal or a warning (a warning means the decoder derived another bit
// allocation than the encoder and read past the block).
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"

#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace {

int warnings = 0;

void CountWarnings(void*, int level, const char*, va_list)
{
    if (level <= AV_LOG_WARNING)
        ++warnings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_callback(CountWarnings);
    std::vector<int16_t> pcm(size / 2);
    if (!pcm.empty())
        std::memcpy(pcm.data(), data, pcm.size() * 2);
    vlk::TImcEncoder encoder;
    auto blocks = encoder.Encode(pcm);
    const auto tail = encoder.Flush();
    blocks.insert(blocks.end(), tail.begin(), tail.end());
    vlk::TImcDecoder decoder;
    std::vector<int16_t> out;
    warnings = 0;
    if (decoder.Decode(blocks, out) != vlk::TImcDecodeStatus::Ok || warnings != 0)
        __builtin_trap();
    return 0;
}
