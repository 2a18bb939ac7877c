// A calendar clock the tests can stop: test programs are linked with the library's clock call
// wrapped (-Wl,--wrap), so the mouse export's draws can be pinned to a chosen second without
// any hook in the library itself.
#pragma once

#include <cstdint>

namespace veldra_test {

// From now on the mouse export sees this calendar second.
void FixClock(int64_t second);

// Back to the real clock.
void ReleaseClock();

// Fixes the clock for one scope.
class FixedClock {
 public:
  explicit FixedClock(int64_t second) { FixClock(second); }
  ~FixedClock() { ReleaseClock(); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

}  // namespace veldra_test
