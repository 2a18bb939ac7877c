#include "fixed_clock.h"

namespace {
bool Fixed = false;
int64_t Second = 0;
}  // namespace

// veldra::CalendarSeconds(), as the linker names it; its callers reach the wrapper.
extern "C" int64_t __real__ZN6veldra15CalendarSecondsEv();
extern "C" int64_t __wrap__ZN6veldra15CalendarSecondsEv() {
  return Fixed ? Second : __real__ZN6veldra15CalendarSecondsEv();
}

namespace veldra_test {

void FixClock(int64_t second) {
  Second = second;
  Fixed = true;
}

void ReleaseClock() { Fixed = false; }

}  // namespace veldra_test
