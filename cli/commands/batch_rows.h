// What veldra batch writes for a shot: a CSV row under its header, or a JSON line.
#pragma once

#include <iosfwd>

#include "report/run_context.h"
#include "io/shot_csv.h"
#include "report/shot_result.h"
#include "io/table_file.h"
#include "io/units.h"

namespace veldra_cli {

// The CSV header: the line and label, the inputs, finite, every quantity of the library's result
// list, the table's hash, then the surface, the green's Stimp reading, the surface file and the
// column map when they apply, pressure_hpa when the file gives pressures, and model when the
// file names models or the run's is not the classic one.
void WriteBatchHeader(std::ostream& out, Units units, const RunContext& context, bool pressure,
                      bool model);

// One shot as a CSV row (the header's columns) or, with jsonLines, a JSON line that names the
// context as its own fields.
void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& result,
                    bool jsonLines, const LoadedTable& table, Units units,
                    const RunContext& context, bool pressure, bool model);

}  // namespace veldra_cli
