// What veldra batch writes for a shot: a CSV row under its header, or a JSON line.
#pragma once

#include <iosfwd>

#include "shot_csv.h"
#include "shot_result.h"
#include "table_file.h"
#include "units.h"

namespace veldra_cli {

// The CSV header: the inputs, the summary and metrics, the table, and with ground the surface,
// roll, total, rest, bounces, time to rest and spin-back.
void WriteBatchHeader(std::ostream& out, Units units, bool ground);

// One shot as a CSV row (the header's columns) or, with jsonLines, a JSON line.
void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& result,
                    bool jsonLines, const LoadedTable& table, Units units, bool ground);

}  // namespace veldra_cli
