/*
 * Overwrites the caller's error record with a position and formatted text.
 */
#include "calibration/error.h"

#include <cstdarg>
#include <cstdio>

namespace veldra {

bool SetError(veldra_error& error, int line, int column, const char* format, ...) {
  error.line = line;
  error.column = column;
  va_list arguments;
  va_start(arguments, format);
  // No argument may point into error.message: overlapping source and destination is undefined.
  std::vsnprintf(error.message, sizeof error.message, format, arguments);
  va_end(arguments);
  return false;
}

}  // namespace veldra
