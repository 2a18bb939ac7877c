// Calibration of the correction table from measured shots.
//
// A shot's corrected carry is its uncorrected carry times the bilinear factor, which is linear
// in the four cells around the shot's (speed, spin). The fit is therefore a weighted,
// regularised linear least-squares problem in the change of every cell from the starting
// table: squared carry errors (and apex errors, weighted), a smoothness penalty on the second
// differences of the change along both axes, and a weak pull of every cell toward its start,
// so cells no shot touches stay where they were. The smoothness weight is chosen by k-fold
// cross-validation unless given. Factors are kept in (0, 2].
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/correction_table.h"

namespace veldra_cli {

// One measured shot prepared for the fit: where it reads the table and its uncorrected values.
struct FitShot {
  std::string label;
  int line = 0;
  double speedMph = 0.0, spinRpm = 0.0;   // as the correction lookup takes them
  float rawCarryYards = 0.0f;             // before the factor
  double rawApexYards = 0.0;
  double measuredCarryYards = 0.0;
  std::optional<double> measuredApexYards;
};

// The bilinear weights of a shot's four cells (cell index, weight), as the lookup blends them.
std::vector<std::pair<int, double>> CellWeights(double speedMph, double spinRpm);

struct FitResult {
  veldra::CorrectionTable table;
  double smoothness = 0.0;
  std::optional<double> carryRmseCv, apexRmseCv;  // none with fewer than 2 shots
  int touchedCells = 0;
  int pinnedCells = 0;  // held at a bound of (0, 2]
};

// Fits the table to the shots; weights and options as in FitOptions.
FitResult FitTable(const std::vector<FitShot>& shots, const veldra::CorrectionTable& start,
                   double apexWeight, std::optional<double> smoothness, int folds);

// A shot's carry and apex as the table corrects them.
float PredictedCarry(const FitShot& shot, const veldra::CorrectionTable& table);
float PredictedApex(const FitShot& shot, const veldra::CorrectionTable& table);

// Squared errors of shots against a table, and their RMSE (none without shots or apexes).
struct FitErrors {
  double carrySquares = 0.0, apexSquares = 0.0;
  int carryCount = 0, apexCount = 0;
  void Add(const FitShot& shot, const veldra::CorrectionTable& table);
  std::optional<double> CarryRmse() const;
  std::optional<double> ApexRmse() const;
};

}  // namespace veldra_cli
