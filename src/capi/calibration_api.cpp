// The correction-table functions of the C interface: checks of the caller's pointers and
// arguments over the calibration module (src/calibration).
#include <cmath>
#include <cstring>
#include <vector>

#include "calibration/error.h"
#include "calibration/fit.h"
#include "shot/measured_trajectory.h"
#include "table/table_csv.h"
#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

// The table the build compiled in, as hosts hold tables: filled once, then only read.
const veldra_table& BuiltInTable() {
  // The initialisers follow the member order of veldra_table: mark, correction, model. C++
  // initialises a function's static once even when several threads make the first call together,
  // so no lock is needed.
  static const veldra_table builtin = {kTableMark, CarryCorrectionTable, VELDRA_MODEL_CLASSIC};
  return builtin;
}

// The measured model's own table, as a host holds it: what its shots given no table fly.
const veldra_table& MeasuredBuiltInTable() {
  static const veldra_table builtin = {kTableMark, UnitCorrectionTable, VELDRA_MODEL_MEASURED};
  return builtin;
}

// Each index is checked on its own because the flat index can't tell a bad pair from a good one:
// row 0 with column VELDRA_TABLE_COLUMNS would land on row 1, column 0.
bool InGrid(int row, int column) {
  return row >= 0 && row < VELDRA_TABLE_ROWS && column >= 0 && column < VELDRA_TABLE_COLUMNS;
}

// A host's error to fill (NULL: none): false when its size cannot be placed.
bool ErrorWritable(const veldra_error* error) { return error == nullptr || WritableSized(error); }

// Call this only after ErrorWritable has accepted the pointer. With a NULL error the message is
// dropped and the status alone tells the host what happened.
void Report(const veldra_error& full, veldra_error* error) {
  if (error != nullptr) WriteSized(full, error);
}

}  // namespace
}  // namespace capi
}  // namespace veldra

using namespace veldra::capi;

extern "C" {

size_t VELDRA_CORE_CALL veldra_table_size(void) { return sizeof(veldra_table); }

// The pointer leads to static storage, so the host must neither free it nor write to it; to edit
// the table, copy it with veldra_table_copy first.
const veldra_table* VELDRA_CORE_CALL veldra_table_builtin(void) {
  return &BuiltInTable();
}

// An unknown model gives NULL, which a host should test for before passing it on: the other table
// calls take a NULL table for the classic built-in one.
const veldra_table* VELDRA_CORE_CALL veldra_table_builtin_for_model(int model) {
  switch (model) {
    case VELDRA_MODEL_CLASSIC: return &BuiltInTable();
    case VELDRA_MODEL_MEASURED: return &MeasuredBuiltInTable();
    default: return nullptr;
  }
}

// The destination may be raw memory of veldra_table_size() bytes, since its mark is written here
// and not checked. A refused source leaves it untouched.
int VELDRA_CORE_CALL veldra_table_copy(veldra_table* destination, const veldra_table* source) {
  if (destination == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable* from = TableOf(source);
  if (from == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  // Read before anything is written, because the destination may overlap the source and the copy
  // below could overwrite the source's model.
  const int model = TableModelOf(source);
  // memmove rather than memcpy, so that copying a table onto itself stays defined.
  std::memmove(&destination->Correction, from, sizeof(veldra::CorrectionTable));
  destination->Mark = kTableMark;
  destination->Model = model;
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_parse(const char* text, size_t length, unsigned flags,
                                        veldra_table* table, veldra_error* error) {
  // A null text is accepted with length 0 and goes to the parser as empty input.
  if ((text == nullptr && length > 0) || table == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!ErrorWritable(error)) return VELDRA_ERROR_STRUCT_SIZE;
  // Unknown flag bits are refused instead of ignored, so a host asking for an option this build
  // lacks learns of it.
  if ((flags & ~VELDRA_PARSE_ALLOW_EXTREME) != 0) return VELDRA_ERROR_OUT_OF_RANGE;
  return Guarded([&] {
    veldra_error full = Default<veldra_error>();
    // Parsing goes into a local table, and the host's one is assigned only after success; a failed
    // parse leaves its factors, mark and model as they were.
    veldra::CorrectionTable parsed;
    int model = VELDRA_MODEL_CLASSIC;
    if (!veldra::ParseCorrectionTable(text, length, (flags & VELDRA_PARSE_ALLOW_EXTREME) != 0,
                                      parsed, model, full)) {
      Report(full, error);
      return VELDRA_ERROR_PARSE;
    }
    table->Correction = parsed;
    table->Mark = kTableMark;
    table->Model = model;
    return VELDRA_OK;
  });
}

// Meant for two calls: the first with a null buffer and capacity 0 returns
// VELDRA_ERROR_BUFFER_TOO_SMALL but sets length, the second passes a buffer of at least length + 1
// bytes.
int VELDRA_CORE_CALL veldra_table_format(const veldra_table* table, char* buffer,
                                         size_t capacity, size_t* length) {
  if (length == nullptr || (buffer == nullptr && capacity > 0)) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable* t = TableOf(table);
  if (t == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  size_t needed = 0;
  const int model = TableModelOf(table);
  if (!veldra::FormattedTableLength(*t, needed, model)) return VELDRA_ERROR_OUT_OF_RANGE;
  *length = needed;
  // The length leaves out the terminating zero: a text of 100 characters needs a capacity of 101,
  // and 100 is refused.
  if (capacity < needed + 1) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  return veldra::FormatCorrectionTable(*t, buffer, capacity, model) ? VELDRA_OK
                                                             : VELDRA_ERROR_OUT_OF_RANGE;
}

int VELDRA_CORE_CALL veldra_table_hash(const veldra_table* table,
                                       char hash[VELDRA_TABLE_HASH_CHARS]) {
  if (hash == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable* t = TableOf(table);
  if (t == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  return veldra::HashCorrectionTable(*t, hash, TableModelOf(table)) ? VELDRA_OK
                                                                    : VELDRA_ERROR_OUT_OF_RANGE;
}

int VELDRA_CORE_CALL veldra_table_factor(const veldra_table* table, int row, int column,
                                         double* factor) {
  if (factor == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable* t = TableOf(table);
  if (t == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  // The grid is stored row by row, so with C columns the cell at row 2, column 3 is element 2 * C
  // + 3. The bounds must hold before that index is formed.
  if (!InGrid(row, column)) return VELDRA_ERROR_OUT_OF_RANGE;
  *factor = t->Factors[row * VELDRA_TABLE_COLUMNS + column];
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_set_factor(veldra_table* table, int row, int column,
                                             double factor) {
  // NULL needs its own test here: TableOf would take it for the built-in table and pass it, and
  // the write below would then go through a null pointer.
  if (table == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (TableOf(table) == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  // Both checks come before the write, so a refused cell or factor leaves the table unchanged.
  if (!InGrid(row, column) || !veldra::FactorInRange(factor)) return VELDRA_ERROR_OUT_OF_RANGE;
  table->Correction.Factors[row * VELDRA_TABLE_COLUMNS + column] = factor;
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_table_lookup(const veldra_table* table, double ball_speed_mph,
                                         double spin_rpm, double* factor) {
  if (factor == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const veldra::CorrectionTable* t = TableOf(table);
  if (t == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  // NaN compares false with every number, so it has no place on the grid's axes. Infinite values
  // are not stopped here and go on to the lookup.
  if (std::isnan(ball_speed_mph) || std::isnan(spin_rpm)) return VELDRA_ERROR_OUT_OF_RANGE;
  *factor = static_cast<double>(veldra::LookupCorrectionFactor(*t, ball_speed_mph, spin_rpm));
  return VELDRA_OK;
}

int VELDRA_CORE_CALL veldra_fit(const veldra_fit_shot* shots, size_t count,
                                const veldra_table* start, const veldra_fit_options* options,
                                veldra_table* fitted, veldra_fit_report* report,
                                veldra_error* error) {
  if ((shots == nullptr && count > 0) || fitted == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // The copy of the shots allocates, so a shortage of memory inside the body comes back as
  // VELDRA_ERROR_NO_MEMORY.
  return Guarded([&] {
    veldra_fit_options chosen = Default<veldra_fit_options>();
    // All three host structs are checked before the first write to any of them, so the Report
    // calls below can rely on the error's size.
    if ((options != nullptr && !ReadSized(options, chosen)) ||
        (report != nullptr && !WritableSized(report)) || !ErrorWritable(error)) {
      return VELDRA_ERROR_STRUCT_SIZE;
    }
    // Tested ahead of the table, so that a wrong model number is reported with its message instead
    // of as a table problem.
    if (!KnownModel(chosen.model)) {
      veldra_error unknown = Default<veldra_error>();
      veldra::SetError(unknown, 0, 0, "no flight model has the number %d", chosen.model);
      Report(unknown, error);
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    const veldra::CorrectionTable* from = nullptr;
    // A table that is not prepared or belongs to another model ends the call with its status
    // alone; error and report stay unwritten.
    const int tableStatus = ModelTable(start, chosen.model, from);
    if (tableStatus != VELDRA_OK) return tableStatus;
    // The host's shots, strided by the first one's size, as the fit reads them.
    std::vector<veldra_fit_shot> full(count);
    // With no shots there may be no memory to read a size from, so the stride stays 0 and the loop
    // doesn't run.
    const size_t stride = count > 0 ? HostSize(shots) : 0;
    for (size_t i = 0; i < count; ++i) {
      // The step is counted in bytes because shots[i] would advance by this build's struct size.
      // If the host's struct takes 96 bytes, shot 2 starts at byte 192, whatever the size is here.
      const veldra_fit_shot* host = reinterpret_cast<const veldra_fit_shot*>(
          reinterpret_cast<const char*>(shots) + i * stride);
      // Every shot must declare the first one's size, or the stride would not fit the array. One
      // shot that fails a check refuses the whole batch before any fitting.
      if (HostSize(host) != stride || !ReadSized(host, full[i]) ||
          !NestedWhole(full[i].launch) || !NestedWhole(full[i].conditions)) {
        return VELDRA_ERROR_STRUCT_SIZE;
      }
    }
    veldra_error fullError = Default<veldra_error>();
    veldra_fit_report fullReport = Default<veldra_fit_report>();
    // The fit writes to a local table, so a failure leaves the host's fitted table alone, and
    // start and fitted may be the same table.
    veldra::CorrectionTable result;
    const int status = veldra::FitCorrectionTable(full.data(), count, *from, chosen, result,
                                                  fullReport, fullError);
    // Written whatever status the fit returned, unlike the table and the error; the refusals above
    // return before reaching it.
    if (report != nullptr) WriteSized(fullReport, report);
    if (status == VELDRA_OK) {
      fitted->Correction = result;
      fitted->Mark = kTableMark;
      // The model is stored with the factors so that ModelTable can later refuse the table for
      // shots of the other model.
      fitted->Model = chosen.model;
    } else {
      Report(fullError, error);
    }
    return status;
  });
}

}  // extern "C"
