// The report of veldra fit: every shot's carry and apex before and after, the errors, the
// weights used and the cells that moved most, as a table or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/file_conditions.h"
#include "io/dialect.h"
#include "io/fields.h"
#include "report/progress.h"
#include "report/run_context.h"
#include "report/shot_result.h"
#include "io/table_file.h"
#include "io/units.h"

namespace veldra_cli {

struct FitOptions {
  std::string shotsPath;
  std::string outputPath;            // the fitted table, written atomically
  std::string plotPath;              // heat map of the change; empty: none
  std::string columnsPath;           // a column map for the shot file; empty: our columns
  CsvDialect dialect;                // the shot file's separator and decimal mark
  LoadedTable start;                 // the starting table
  double apexWeight = 0.0;           // weight of squared apex errors against carry errors
  std::optional<double> smoothness;  // yd^2 per squared second difference; none: by CV
  int folds = 5;                     // folds of the cross-validation
  int jobs = 1;                      // threads flying the shots
  Format format = Format::Table;
  Units units = Units::Imperial;     // the report's lengths and speeds (the table stays the library's)
  bool strict = false;               // --strict: a bad row stops the fit with nothing written
  std::string progressText;          // --progress: auto|always|never
  Progress progress = Progress::Auto;  // phases on standard error
  FileConditions conditions;  // the file's conditions where it has no columns for them
  int model = 0;  // --model: VELDRA_MODEL_CLASSIC, the only one whose table the library fits
  // What the outputs name besides the table: a fit flies without a ground phase, so only the
  // column map applies.
  RunContext Context() const { return {"", std::nullopt, columnsPath, "", std::nullopt}; }
};

// One measured shot of the file, and the model's carry and apex before and after the fit.
struct FittedShot {
  std::string label;
  std::int64_t line = 0;
  ShotInput input;
  double measuredCarryYards = 0.0;
  std::optional<double> measuredApexYards;
  float carryBefore = 0, carryAfter = 0, apexBefore = 0, apexAfter = 0;
};

// Prints the report to standard output in options.format.
void PrintFitReport(const FitOptions& options, const std::vector<FittedShot>& shots,
                    const veldra_fit_report& fit, const veldra_table* fitted,
                    const std::string& fittedHash, const std::vector<std::string>& warnings);

}  // namespace veldra_cli
