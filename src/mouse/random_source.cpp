#include "mouse/random_source.h"

#include <ctime>

namespace veldra {

namespace {

uint32_t RandomState = 1;

int64_t PlatformCalendarSeconds() {
#if defined(_WIN32)
  return static_cast<int64_t>(_time64(nullptr));
#else
  return static_cast<int64_t>(std::time(nullptr));
#endif
}

CalendarClock CurrentClock = &PlatformCalendarSeconds;

}  // namespace

void SeedRandom(uint32_t seed) { RandomState = seed; }

int NextRandom() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<int>((RandomState >> 16) & 0x7FFFu);
}

int64_t CalendarSeconds() { return CurrentClock(); }

CalendarClock SetCalendarClockForTesting(CalendarClock clock) {
  const CalendarClock previous = CurrentClock;
  CurrentClock = clock != nullptr ? clock : &PlatformCalendarSeconds;
  return previous;
}

}  // namespace veldra
