// The subcommands that read CSV files of shots: compare with measured shots, and batch.
#pragma once

#include <string>

#include "report.h"

namespace veldra_cli {

enum class Progress { Auto, Always, Never };

// Computes every shot of a measured-shot CSV and prints model against measured, then the mean
// error and RMSE of carry and apex. Returns the exit status: 0, or 2 if a row was malformed.
int RunCompare(const std::string& csvPath, const std::string& plotPath);

// Computes every shot of a CSV on `jobs` threads and writes summaries and metrics as CSV or
// JSON Lines to outputPath ("-" for standard output) in input order, the same bytes for any
// number of jobs. Memory is bounded by a window of 64 shots per job. Returns the exit status.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs);

}  // namespace veldra_cli
