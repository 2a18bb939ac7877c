// Correction tables as CSV files, read and printed by the library (veldra/core.h's
// veldra_table_* functions): the format and its rules are the library's, also for the table
// the build compiles in.
#pragma once

#include <string>

#include "output/correction_table.h"

namespace veldra_cli {

// A table with its identity: "sha256:" and 16 hex digits of its printed text, and where it
// came from (the built-in table's label, or the file's path).
struct LoadedTable {
  veldra::CorrectionTable table;
  std::string hash;
  std::string source;
};

// The table the library was built with.
LoadedTable BuiltInTable();

// Reads a table file; throws std::runtime_error naming the line and column of a fault.
LoadedTable ReadCorrectionTable(const std::string& path);

// The table as CSV: every factor as its shortest decimal that reads back to the same double,
// so printing and reading a table changes no bit.
std::string FormatCorrectionTable(const veldra::CorrectionTable& table);

// The table's identity: "sha256:" and 16 hex digits of its printed text.
std::string TableHash(const veldra::CorrectionTable& table);

// "built-in (sha256:...)" or "FILE (sha256:...)", for reports.
std::string Describe(const LoadedTable& table);

// Writes text to path atomically: to a temporary file beside it, then renamed over it, so a
// failed run leaves no half-written file. Throws std::runtime_error.
void WriteFileAtomically(const std::string& path, const std::string& text);

}  // namespace veldra_cli
