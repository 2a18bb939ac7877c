// Calibration of the correction table from measured shots, with the contract of the
// library's veldra_fit, over core.h alone (until the library's own fit replaces it).
//
// A shot's corrected carry is its uncorrected carry times the bilinear factor, which is linear
// in the four cells around the shot's (speed, spin). The fit is therefore a weighted,
// regularised linear least-squares problem in the change of every cell from the starting
// table: squared carry errors (and apex errors, weighted), a smoothness penalty on the second
// differences of the change along both axes, and a weak pull of every cell toward its start,
// so cells no shot touches stay where they were. The smoothness weight is chosen by k-fold
// cross-validation unless given. Factors are kept within the library's bounds.
#pragma once

#include <cstddef>

#include "veldra/core.h"

namespace veldra_cli {

// As veldra_fit: fits start (null: the built-in table) to the shots into fitted.
int FitTable(const veldra_fit_shot* shots, std::size_t count, const veldra_table* start,
             const veldra_fit_options& options, veldra_table* fitted, veldra_fit_report& report,
             veldra_error& error);

}  // namespace veldra_cli
