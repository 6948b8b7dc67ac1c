/*
 * Validates the fixed envelope at a deciphered message's start: a 32-bit little-endian magic word,
 * then a command code at byte 4 within 0..kMaxCommandCode.
 */
#include "net/Envelope.h"

#include "base/LittleEndian.h"

namespace vlk {
namespace {

int32_t LoadI32(const uint8_t* p)
{
    return static_cast<int32_t>(LoadU32Le(p));
}

} // namespace

bool EnvelopeValid(const uint8_t* data, size_t length)
{
    if (length < kEnvelopeSize || LoadI32(data) != kEnvelopeMagic)
        return false;
    const int32_t code = LoadI32(data + 4);
    return code >= 0 && code <= kMaxCommandCode;
}

int32_t CommandCode(const uint8_t* data, size_t length)
{
    // -1 marks a message too short to hold a code; the code is not range-checked here.
    return length < kEnvelopeSize ? -1 : LoadI32(data + 4);
}

} // namespace vlk
