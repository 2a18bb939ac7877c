#include "mouse/random_source.h"

#include <ctime>

namespace veldra {

namespace {

// The generator's state, process-wide as the C runtime's is; seeded afresh by every mouse call.
uint32_t RandomState = 1;

}  // namespace

int64_t CalendarSeconds() {
#if defined(_WIN32)
  return static_cast<int64_t>(_time64(nullptr));
#else
  return static_cast<int64_t>(std::time(nullptr));
#endif
}

void SeedRandom(uint32_t seed) { RandomState = seed; }

int NextRandom() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<int>((RandomState >> 16) & 0x7FFFu);
}

}  // namespace veldra
