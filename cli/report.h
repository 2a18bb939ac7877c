// Renders shots for people (an aligned table) and machines (CSV, JSON).
#pragma once

#include <iosfwd>
#include <string>

#include "shot_result.h"

namespace veldra_cli {

enum class Format { Table, Csv, Json };

// A float as its shortest round-trip decimal ("281.05725").
std::string FloatText(float value);

// The summary and every valid point of a shot, with its input, in the chosen format.
void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result, Format format);

}  // namespace veldra_cli
