// Correction tables as CSV files: read and checked by the library's parser, printed by its
// formatter and identified by its hash; the command line reads the files and writes them
// atomically.
#pragma once

#include <memory>
#include <string>

#include "veldra/core.h"

namespace veldra_cli {

// The grid the factors stand on: rows of ball speed, columns of spin.
constexpr double kTableSpeedStepMph = 10.0;
constexpr double kTableSpinStepRpm = 1000.0;
constexpr double kTableTopSpeedMph = (VELDRA_TABLE_ROWS - 1) * kTableSpeedStepMph;
constexpr double kTableTopSpinRpm = (VELDRA_TABLE_COLUMNS - 1) * kTableSpinStepRpm;

// A table with its identity ("sha256:" and 16 hex digits) and where it came from (the built-in
// table's label, or the file's path).
struct LoadedTable {
  std::shared_ptr<const veldra_table> storage;  // empty for the built-in table
  const veldra_table* table = nullptr;          // what the library takes; null: the built-in one
  std::string hash;
  std::string source;
};

// The table a shot of the model flies when given none: the one the library was built with for
// the classic model, factors of 1 for the measured one. Its table pointer stays null, so that a
// shot file's rows of either model each fly their own.
LoadedTable BuiltInTable(int model);

// Reads a table file; throws std::runtime_error naming the line and column of a fault.
// allowExtreme also takes factors outside the plausible ones (but inside the library's bounds).
LoadedTable ReadCorrectionTable(const std::string& path, bool allowExtreme = false);

// A table of the caller's own (a fitted one), with its hash; source names it.
LoadedTable OwnTable(std::shared_ptr<const veldra_table> table, const std::string& source);

// A table of factors the library allocates nothing for: veldra_table_size() bytes.
std::shared_ptr<veldra_table> NewTable();

// The factor of row (speed) and column (spin).
double Factor(const veldra_table* table, int row, int column);

// The table as CSV (the format it is read in; printing and reading it changes no bit).
std::string FormatCorrectionTable(const veldra_table* table);

// "built-in (sha256:...)" or "FILE (sha256:...)", for reports.
std::string Describe(const LoadedTable& table);

// "# correction_table=sha256:...,source=FILE\n", the CSV comment naming the table (CommentLine).
std::string TableComment(const LoadedTable& table);

}  // namespace veldra_cli
