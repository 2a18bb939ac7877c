// The correction-table functions of the C interface: checks of the caller's pointers and
// arguments over the calibration module (src/calibration).
#include <cmath>
#include <cstring>

#include "calibration/fit.h"
#include "calibration/table_csv.h"
#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

// The table the build compiled in, as hosts hold tables: filled once, then only read.
const veldra_table& BuiltInTable() {
  // The first call copies CarryCorrectionTable into this static, and the language makes that safe
  // when several threads arrive at once. The object lives until the program ends, so its address
  // can be handed to hosts.
  static const veldra_table builtin = {CarryCorrectionTable};
  return builtin;
}

// Both indexes count from 0. Callers test them before computing row * VELDRA_TABLE_COLUMNS +
// column, because a bad column can still give an index inside the table: with 13 columns, row 0
// and column 13 give 13, the first factor of row 1.
bool InGrid(int row, int column) {
  return row >= 0 && row < VELDRA_TABLE_ROWS && column >= 0 && column < VELDRA_TABLE_COLUMNS;
}

}  // namespace
}  // namespace capi
}  // namespace veldra

using veldra::capi::BuiltInTable;
using veldra::capi::Guarded;
using veldra::capi::InGrid;
using veldra::capi::TableOf;

extern "C" {

// Hosts see veldra_table only as an opaque type, so they ask for its size at run time and allocate
// the bytes themselves.
size_t VELDRA_CORE_CALL veldra_table_size(void) { return sizeof(veldra_table); }

// The library owns the table behind this pointer: a host must neither free it nor write through
// it, and copies it with veldra_table_copy to get one it can change.
const veldra_table* VELDRA_CORE_CALL veldra_table_builtin(void) {
  return &BuiltInTable();
}

int VELDRA_CORE_CALL veldra_table_copy(veldra_table* destination, const veldra_table* source) {
  if (destination == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // A NULL source copies the built-in table. memmove allows the two to overlap, so copying a table
  // onto itself is harmless.
  std::memmove(&destination->Correction, &TableOf(source), sizeof(veldra::CorrectionTable));
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_parse(const char* text, size_t length, unsigned flags,
                                        veldra_table* table, veldra_error* error) {
  // NULL text is accepted with length 0 and reaches the parser as an empty text.
  if ((text == nullptr && length > 0) || table == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // An unknown flag bit is refused rather than ignored, so a caller learns that its request was
  // not understood.
  if ((flags & ~VELDRA_PARSE_ALLOW_EXTREME) != 0) return VELDRA_ERROR_OUT_OF_RANGE;
  return Guarded([&] {
    // The parser needs an error object to write to. When the caller passes NULL, this one takes
    // the message and is dropped on return.
    veldra_error local{};
    return veldra::ParseCorrectionTable(text, length, (flags & VELDRA_PARSE_ALLOW_EXTREME) != 0,
                                        table->Correction, error != nullptr ? *error : local)
               ? VELDRA_OK
               : VELDRA_ERROR_PARSE;
  });
}

int VELDRA_CORE_CALL veldra_table_format(const veldra_table* table, char* buffer,
                                         size_t capacity, size_t* length) {
  if (length == nullptr || (buffer == nullptr && capacity > 0)) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable& t = TableOf(table);
  size_t needed = 0;
  // The length is measured first, so a table with a factor out of range fails before *length or
  // the buffer is touched.
  if (!veldra::FormattedTableLength(t, needed)) return VELDRA_ERROR_OUT_OF_RANGE;
  *length = needed;
  // The extra byte is for the NUL, which *length leaves out: a text of 2000 characters needs a
  // capacity of 2001. As *length is already set, a call with a NULL buffer and capacity 0 returns
  // this status and tells the caller how much to allocate.
  if (capacity < needed + 1) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  return veldra::FormatCorrectionTable(t, buffer, capacity) ? VELDRA_OK
                                                            : VELDRA_ERROR_OUT_OF_RANGE;
}

int VELDRA_CORE_CALL veldra_table_hash(const veldra_table* table,
                                       char hash[VELDRA_TABLE_HASH_CHARS]) {
  if (hash == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // The hash is taken over the formatted text, so it fails on the same factors that
  // veldra_table_format refuses.
  return veldra::HashCorrectionTable(TableOf(table), hash) ? VELDRA_OK
                                                           : VELDRA_ERROR_OUT_OF_RANGE;
}

int VELDRA_CORE_CALL veldra_table_factor(const veldra_table* table, int row, int column,
                                         double* factor) {
  if (factor == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!InGrid(row, column)) return VELDRA_ERROR_OUT_OF_RANGE;
  *factor = TableOf(table).Factors[row * VELDRA_TABLE_COLUMNS + column];
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_set_factor(veldra_table* table, int row, int column,
                                             double factor) {
  // The reading functions take NULL as the built-in table, but a write has no such fallback, since
  // that table is shared and constant.
  if (table == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!InGrid(row, column) || !veldra::FactorInRange(factor)) return VELDRA_ERROR_OUT_OF_RANGE;
  table->Correction.Factors[row * VELDRA_TABLE_COLUMNS + column] = factor;
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_lookup(const veldra_table* table, double ball_speed_mph,
                                         double spin_rpm, double* factor) {
  if (factor == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // Only NaN is refused here. Infinite values and those beyond the grid go on to
  // LookupCorrectionFactor.
  if (std::isnan(ball_speed_mph) || std::isnan(spin_rpm)) return VELDRA_ERROR_OUT_OF_RANGE;
  *factor = static_cast<double>(
      veldra::LookupCorrectionFactor(TableOf(table), ball_speed_mph, spin_rpm));
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_fit(const veldra_fit_shot* shots, size_t count,
                                const veldra_table* start, const veldra_fit_options* options,
                                veldra_table* fitted, veldra_fit_report* report,
                                veldra_error* error) {
  if ((shots == nullptr && count > 0) || fitted == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra_fit_options defaults = VELDRA_FIT_OPTIONS_DEFAULT;
  return Guarded([&] {
    veldra_error localError{};
    veldra_fit_report localReport{};
    // The fit writes here and not into fitted, so start and fitted may be the same table, and a
    // failed fit leaves fitted as it was. The report and the error have no such buffer: the fit
    // writes straight into the caller's.
    veldra::CorrectionTable result;
    const int status = veldra::FitCorrectionTable(
        shots, count, TableOf(start), options != nullptr ? *options : defaults, result,
        report != nullptr ? *report : localReport, error != nullptr ? *error : localError);
    if (status == VELDRA_OK) fitted->Correction = result;
    return status;
  });
}

}  // extern "C"
