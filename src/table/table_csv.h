// Correction tables as CSV text: the one reader (the library's veldra_table_parse, the build's
// generator of the built-in table and the command line all read tables through it), the
// printer and the hash. Nothing here allocates (but for the number reading of a C++ library
// without floating-point from_chars, which may throw std::bad_alloc).
//
// The format: a header row "speed_mph,0,1000,...,12000", then the 23 rows 0 to 220 mph, each
// the speed and 13 factors. Lines end in "\n" or "\r\n"; spaces and tabs around a field are
// ignored; blank lines and lines whose first non-blank character is '#' are skipped whatever
// they hold, but for one that names the flight model the table is for, "# model=measured" or
// "# model=classic" (none: classic); a UTF-8 byte-order mark may open the text. A factor is a plain decimal
// ([+]digits[.digits]) within VELDRA_FACTOR_MIN..VELDRA_FACTOR_MAX, and within
// VELDRA_FACTOR_PLAUSIBLE_MIN..VELDRA_FACTOR_MAX unless extremes are allowed. The range is
// judged on the decimal text itself, so no rounding can let a factor past it.
#pragma once

#include <cstddef>

#include "table/correction_table.h"
#include "veldra/core.h"

namespace veldra {

// Reads text[0..length) into table (written only on success). On failure fills error: line
// and column (a CSV column, 1 for the speed) from 1, 0 where neither applies, and a message
// that quotes at most a short excerpt of the text. Linear in the length.
bool ParseCorrectionTable(const char* text, std::size_t length, bool allowExtreme,
                          CorrectionTable& table, int& model, veldra_error& error);
// The same for a classic table (the built-in one): a table that names another model is refused.
bool ParseCorrectionTable(const char* text, std::size_t length, bool allowExtreme,
                          CorrectionTable& table, veldra_error& error);

// Whether a factor is one a table may hold (NaN is not).
bool FactorInRange(double factor);
bool TableInRange(const CorrectionTable& table);

// The table's text: every factor its shortest fixed-notation decimal that reads back to the
// same double, after a line naming the model unless it is the classic one (VELDRA_MODEL_*).
// FormattedTableLength gives the length without a NUL; FormatCorrectionTable
// writes the text and a NUL into capacity bytes. Both return false when a factor is outside
// the range (a table can hold no such factor unless its memory was never filled) or the
// buffer is too small.
bool FormattedTableLength(const CorrectionTable& table, std::size_t& length,
                          int model = VELDRA_MODEL_CLASSIC);
bool FormatCorrectionTable(const CorrectionTable& table, char* buffer, std::size_t capacity,
                           int model = VELDRA_MODEL_CLASSIC);

// "sha256:" and the first 16 hex digits of the SHA-256 of the formatted text, NUL-terminated.
bool HashCorrectionTable(const CorrectionTable& table, char hash[VELDRA_TABLE_HASH_CHARS],
                         int model = VELDRA_MODEL_CLASSIC);

}  // namespace veldra
