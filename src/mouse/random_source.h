// The scatter's random source: the classic C-runtime linear congruential generator, our own
// copy so that a given second gives the same draws on every platform and compiler.
#pragma once

#include <cstdint>

namespace veldra {

constexpr int kRandMax = 32767;

// Sets the generator's process-wide state to the seed.
void SeedRandom(uint32_t seed);

// Next draw, 0 to 32767: state = state * 214013 + 2531011 (mod 2^32), draw = bits 16..30.
int NextRandom();

// Current calendar time in whole seconds since 1970 (_time64 on Windows).
int64_t CalendarSeconds();

}  // namespace veldra
