// The subcommands that read CSV files of shots: compare with measured shots, and batch.
#pragma once

#include <string>

#include "report.h"
#include "table_file.h"

namespace veldra_cli {

enum class Progress { Auto, Always, Never };

// Computes every shot of a measured-shot CSV with the given correction table and prints model
// against measured, then the mean error and RMSE of carry and apex (table), the same per shot
// (CSV), or all of it with carry_rmse_yd and apex_rmse_yd (JSON). Returns the exit status: 0,
// or 2 if a row was malformed.
int RunCompare(const std::string& csvPath, const std::string& plotPath, Format format,
               const LoadedTable& table);

// Computes every shot of a CSV on `jobs` threads and writes summaries and metrics as CSV or
// JSON Lines to outputPath ("-" for standard output) in input order, the same bytes for any
// number of jobs. Memory is bounded by a window of 64 shots per job. Returns the exit status.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs, const LoadedTable& table);

}  // namespace veldra_cli
