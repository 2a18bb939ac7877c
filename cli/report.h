// Renders shots for people (an aligned table) and machines (CSV, JSON).
#pragma once

#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "shot_result.h"
#include "table_file.h"

namespace veldra_cli {

enum class Format { Table, Csv, Json };

// A float as its shortest round-trip decimal ("281.05725").
std::string FloatText(float value);

// The double nearest a float's shortest decimal, so JSON shows 281.05725 and not the float's
// full binary expansion.
double JsonFloat(float value);

// A shot's launch and conditions, and its block's summary, as JSON objects.
nlohmann::json InputJson(const ShotInput& input);
nlohmann::json SummaryJson(const ShotResult& result);

// The flight metrics as JSON (null when no flight was computed) and as key=value pairs.
nlohmann::json MetricsJson(const ShotResult& result);
std::string MetricsCsv(const veldra::FlightMetrics& metrics);

// The correction table a result was computed with, as JSON: source and hash.
nlohmann::json TableJson(const LoadedTable& table);

// The summary and every valid point of a shot, with its input and the correction table, in
// the chosen format.
void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result, Format format,
               const LoadedTable& table);

}  // namespace veldra_cli
