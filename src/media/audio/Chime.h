#pragma once
// The set-up tool's test sound: a short two-note chime, 16 kHz mono, made in code so that no sound
// file has to ship with the program.
#include <cstdint>
#include <vector>

namespace vlk {

inline constexpr int kChimeMs = 1200;

// Two bell-like notes (E6 then C6, each a fundamental with two soft partials and an exponential
// decay) that start and end in silence and peak at about -6 dBFS.
// Thread: any. Locks: none.
std::vector<int16_t> MakeChime();

} // namespace vlk
