// Audio chunks from a peer, any bytes: libavcodec's imc decoder behind our wrapper never crashes,
// never stalls, and gives 256 samples for every whole block, refused or not.
#include "media/audio/ImcDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept across inputs, as a listener keeps it across chunks, and never destroyed: its warnings
    // summary must not outlive the debug log at exit.
    static vlk::TImcDecoder& decoder = *new vlk::TImcDecoder;
    std::vector<int16_t> pcm;
    const auto status = decoder.Decode({data, size}, pcm);
    const bool whole = size > 0 && size % vlk::TImcDecoder::kBlockBytes == 0;
    if ((status == vlk::TImcDecodeStatus::NotWholeBlocks) == whole)
        __builtin_trap();
    if (pcm.size() != (whole ? size / vlk::TImcDecoder::kBlockBytes * vlk::TImcDecoder::kBlockSamples : 0))
        __builtin_trap();
    return 0;
}
