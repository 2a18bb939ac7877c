// The scatter's random source: the classic C-runtime linear congruential generator, our own
// copy so that a given second gives the same draws on every platform and compiler. The state
// is the caller's: two threads drawing from their own states never meet.
#pragma once

#include <cstdint>

namespace veldra {

constexpr int kRandMax = 32767;

// Advances state and returns the next draw, 0 to 32767: state = state * 214013 + 2531011
// (mod 2^32), draw = bits 16..30. Seeding is setting the state.
inline int NextRandom(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

// Current calendar time in whole seconds since 1970 (_time64 on Windows).
int64_t CalendarSeconds();

}  // namespace veldra
