/*
 * Reads the system clock in whole seconds, widened to 64 bits on either platform.
 */
#include "mouse/random_source.h"

#include <ctime>

namespace veldra {

int64_t CalendarSeconds() {
#if defined(_WIN32)
  return static_cast<int64_t>(_time64(nullptr));
#else
  return static_cast<int64_t>(std::time(nullptr));
#endif
}

}  // namespace veldra
