// A room's audio format text of any content: parsed with its fallbacks, and every record that
// parses writes back to a text that parses to the same format.
#include "media/audio/AudioFormat.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vlk::TAudioFormat format = vlk::TAudioFormat::FromText(text);
    if (vlk::TAudioFormat::FromText(format.Text()) != format)
        __builtin_trap();
    if (const auto parsed = vlk::TAudioFormat::Parse(text); parsed && *parsed != format)
        __builtin_trap();

    const std::span<const uint8_t> bytes(data, size);
    if (vlk::Base64Decode(vlk::Base64Encode(bytes)) != std::vector<uint8_t>(bytes.begin(), bytes.end()))
        __builtin_trap();
    if (const auto record = vlk::TAudioFormat::FromRecord(bytes)) {
        const auto written = record->Record();
        if (written.size() > size || !std::equal(written.begin(), written.end(), data))
            __builtin_trap();
    }
    return 0;
}
