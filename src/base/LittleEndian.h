#pragma once
// Little-endian integers in byte buffers: the wire's and the platform records'
// byte order.
#include <cstdint>
#include <vector>

namespace vlk {

inline uint16_t LoadU16Le(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t LoadU32Le(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

// The low `bytes` bytes of `value`, low byte first.
inline void AppendLe(std::vector<uint8_t> &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace vlk
