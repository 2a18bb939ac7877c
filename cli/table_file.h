// Correction tables as CSV files: read strictly, printed exactly, and identified by a hash.
//
// Format (the same the build reads for VELDRA_CORRECTION_TABLE, cmake/CorrectionTable.cmake):
// a header row "speed_mph,0,1000,...,12000", then 23 rows for 0 to 220 mph in steps of 10,
// each with 13 factors in (0, 2] written as plain decimals. Blank lines and # comments are
// skipped; a UTF-8 byte-order mark is accepted.
#pragma once

#include <string>

#include "output/correction_table.h"

namespace veldra_cli {

// A table with its identity: "sha256:" and 16 hex digits of its normalised text, and where it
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

// The identity of a table's normalised CSV text.
std::string TableHash(const std::string& normalisedText);

// "built-in (sha256:...)" or "FILE (sha256:...)", for reports.
std::string Describe(const LoadedTable& table);

// Writes text to path atomically: to a temporary file beside it, then renamed over it, so a
// failed run leaves no half-written file. Throws std::runtime_error.
void WriteFileAtomically(const std::string& path, const std::string& text);

}  // namespace veldra_cli
