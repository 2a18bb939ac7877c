// The empirical carry correction table: 23 x 13 factors by ball speed (rows, 0 to 220 mph in
// steps of 10) and spin rate (columns, 0 to 12000 rpm in steps of 1000), row after row.
#pragma once

namespace veldra {

constexpr int kCorrectionRows = 23;     // 0 to 220 mph in steps of 10
constexpr int kCorrectionColumns = 13;  // 0 to 12000 rpm in steps of 1000
constexpr int kCorrectionCells = kCorrectionRows * kCorrectionColumns;

struct CorrectionTable {
  double Factors[kCorrectionCells];  // cell row * 13 + column; about 0.94 to 1.024 built in
};

// The table built into the library: data/correction-table.csv unless the build was given
// another file (VELDRA_CORRECTION_TABLE). The exports always compute with it.
extern const CorrectionTable CarryCorrectionTable;

// Its identity, "sha256:" and 16 hex digits of its printed CSV text, and where it came from
// ("built-in" or the file's name).
extern const char CarryCorrectionTableHash[];
extern const char CarryCorrectionTableSource[];

}  // namespace veldra
