// The subcommands that read CSV files of shots: compare with measured shots, and batch.
#pragma once

#include <string>

#include "report.h"
#include "table_file.h"

namespace veldra_cli {

enum class Progress { Auto, Always, Never };

// Lists the club table with each club's mouse launch at full power without scatter and its
// carry and apex in the given conditions, stated in every format; plotPath: a gapping chart.
int RunClubs(const ShotInput& conditions, const LoadedTable& table, Format format, Units units,
             const std::string& plotPath, const veldra::SurfaceParameters* surface = nullptr);

// Computes every shot of a measured-shot CSV with the given correction table and prints model
// against measured, then the mean error and RMSE of carry and apex (table), the same per shot
// (CSV), or all of it with carry_rmse_yd and apex_rmse_yd (JSON). Returns the exit status: 0,
// or 2 if a row was malformed.
// Lateral, descent angle and hang time are compared too when the file has lateral_yd,
// descent_deg and hang_time_s. A shot whose flight is not finite is flagged and counts as
// failed (exit 2).
int RunCompare(const std::string& csvPath, const std::string& plotPath, Format format,
               const LoadedTable& table, bool allowExtreme,
               const veldra::SurfaceParameters* surface = nullptr);

// Computes every shot of a CSV on `jobs` threads and writes summaries and metrics as CSV or
// JSON Lines to outputPath ("-" for standard output) in input order, the same bytes for any
// number of jobs. Memory is bounded by a window of 64 shots per job. Returns the exit status.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs, const LoadedTable& table, Units units,
             bool allowExtreme, const veldra::SurfaceParameters* surface = nullptr);

}  // namespace veldra_cli
