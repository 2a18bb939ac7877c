// Filling a veldra_error: where (line and column from 1, 0 where neither applies) and why.
#pragma once

#include <cstddef>

#include "veldra/core.h"

namespace veldra {

// printf-style message, cut to the message's 255 bytes. Returns false, for "return SetError(...)".
#if defined(__GNUC__)
__attribute__((format(printf, 4, 5)))
#endif
bool SetError(veldra_error& error, int line, int column, const char* format, ...);

// The same formatting into any buffer (always terminated when capacity > 0), in the C
// locale's digits whatever locale the host has set. Returns the length the whole text needs.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
std::size_t FormatText(char* text, std::size_t capacity, const char* format, ...);

}  // namespace veldra
