// The mouse export's debug records: the synthesised launch and a refused club index.
#pragma once

#include <cstdint>

#include "launch_data.h"

namespace veldra {

// Longest text LogLaunchData composes, terminating NUL included.
constexpr int kLaunchTextCapacity = 256;

// Composes the five-line launch record into text (no allocation); returns its length.
int FormatLaunchData(const LaunchData& launch, char (&text)[kLaunchTextCapacity]);

// Composes the launch record and hands it to DebugLog in one piece.
void LogLaunchData(const LaunchData& launch);

// Writes the one-line notice of a club index outside the table (when debug output is on).
void LogRejectedClub(int32_t clubIndex);

}  // namespace veldra
