// The subcommands that read CSV files of shots: compare with measured shots, and batch.
#pragma once

#include <string>

#include "report.h"

namespace veldra_cli {

enum class Progress { Auto, Always, Never };

// Computes every shot of a measured-shot CSV and prints model against measured, then the mean
// error and RMSE of carry and apex. Returns the exit status: 0, or 2 if a row was malformed.
int RunCompare(const std::string& csvPath, const std::string& plotPath);

// Computes every shot of a CSV and writes summaries and metrics as CSV or JSON Lines to
// outputPath ("-" for standard output), one row at a time. Returns the exit status.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress);

}  // namespace veldra_cli
