// Calibration of the correction table from measured shots: the fit behind veldra_fit.
//
// A shot's corrected carry is its uncorrected carry times the bilinear factor, which is linear
// in the four cells around the shot's (speed, spin). The fit is a regularised least-squares
// problem in the change of every cell some shot reads from the starting table: the squared
// carry errors (and apex errors, weighted), a smoothness penalty on the second differences of
// the change along both axes among those cells, and a weak pull of each cell toward its start;
// cells no shot reads keep their factors. The factors' bounds make it a bounded problem, solved
// exactly (BoxQp). The smoothness weight is chosen by cross-validation over groups of shots
// unless given.
#pragma once

#include <cstddef>

#include "table/correction_table.h"
#include "table/lookup.h"
#include "veldra/core.h"

namespace veldra {

// The smoothness weights the cross-validation tries: 1e-4 to 1e6 in half decades.
constexpr int kSmoothnessCandidates = 21;
double SmoothnessCandidate(int index);

// Highest smoothness and apex weight the fit takes, and the largest measurement it believes.
constexpr double kSmoothnessMax = 1e12;
constexpr double kApexWeightMax = 1e6;
constexpr double kMeasurementMaxYards = 1e6;
constexpr int kFoldsDefault = 5;
constexpr int kFoldsMax = 100;

// veldra_fit without the NULL checks; throws std::bad_alloc when memory runs out.
int FitCorrectionTable(const veldra_fit_shot* shots, std::size_t count,
                       const CorrectionTable& start, const veldra_fit_options& options,
                       CorrectionTable& fitted, veldra_fit_report& report, veldra_error& error);

}  // namespace veldra
