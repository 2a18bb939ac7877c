#include "table_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "shot_result.h"
#include "table_file.h"

namespace veldra_cli {

namespace {

// One measured shot prepared for the fit: where it reads the table and its uncorrected values.
struct FitShot {
  double speedMph = 0.0, spinRpm = 0.0;  // as the correction lookup takes them
  float rawCarryYards = 0.0f;            // before the factor
  double rawApexYards = 0.0;
  double measuredCarryYards = 0.0;
  double measuredApexYards = NAN;  // NaN: not measured
};

// The factors of a table, row by row.
struct FactorGrid {
  double Factors[VELDRA_TABLE_ROWS * VELDRA_TABLE_COLUMNS];
};

std::vector<std::pair<int, double>> CellWeights(double speedMph, double spinRpm);

constexpr int kRows = VELDRA_TABLE_ROWS;
constexpr int kColumns = VELDRA_TABLE_COLUMNS;
constexpr int kCells = kRows * kColumns;
// Factors stay within the library's bounds; a cell the data would push beyond is held there.
constexpr double kLowestFactor = VELDRA_FACTOR_MIN;
constexpr double kHighestFactor = VELDRA_FACTOR_MAX;
// The pull toward the starting table on the cells the shots touch, relative to the smoothness
// weight: weak enough that the data decide those cells. It grows tenfold per cell of distance
// from them, so cells far from every shot stay where they were.
constexpr double kPullPerSmoothness = 1e-2;
constexpr double kPullFloor = 1e-6;
constexpr double kPullGrowthPerCell = 10.0;
// Penalty that holds a pinned cell at its bound.
constexpr double kPinWeight = 1e10;
// Smoothness weights tried by the cross-validation, yd^2 per squared second difference: 1e-4
// to 1e6 in half decades.
constexpr int kSmoothnessSteps = 21;
double SmoothnessCandidate(int step) { return std::pow(10.0, -4.0 + 0.5 * step); }

float FractionFloat(double x) {
  double whole;
  return static_cast<float>(std::modf(x, &whole));
}

// The lookup's blend fraction as a weight: its float, and 0 or 1 where the lookup takes a
// corner as it stands.
double BlendWeight(double position) {
  const float fraction = FractionFloat(position);
  if (fraction >= 1.0f) return 1.0;
  if (fraction <= 0.0f) return 0.0;
  return static_cast<double>(fraction);
}

// Adds weight * (a . delta - target)^2 to the normal equations.
void AddRow(Eigen::MatrixXd& normal, Eigen::VectorXd& rhs,
            const std::vector<std::pair<int, double>>& a, double target, double weight) {
  for (const auto& [i, ai] : a) {
    rhs(i) += weight * ai * target;
    for (const auto& [j, aj] : a) normal(i, j) += weight * ai * aj;
  }
}

// The least-squares change of every cell from start, over the shots whose `use` is true.
FactorGrid Solve(const std::vector<FitShot>& shots, const std::vector<bool>& use,
                              const FactorGrid& start, double apexWeight,
                              double smoothness, int* pinnedCount) {
  Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(kCells, kCells);
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(kCells);
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (!use[k]) continue;
    const FitShot& s = shots[k];
    const auto weights = CellWeights(s.speedMph, s.spinRpm);
    double startFactor = 0.0;
    for (const auto& [cell, w] : weights) startFactor += w * start.Factors[cell];
    std::vector<std::pair<int, double>> carryRow, apexRow;
    for (const auto& [cell, w] : weights) {
      carryRow.emplace_back(cell, static_cast<double>(s.rawCarryYards) * w);
      apexRow.emplace_back(cell, s.rawApexYards * w);
    }
    AddRow(normal, rhs, carryRow,
           s.measuredCarryYards - static_cast<double>(s.rawCarryYards) * startFactor, 1.0);
    if (apexWeight > 0.0 && std::isfinite(s.measuredApexYards)) {
      AddRow(normal, rhs, apexRow, s.measuredApexYards - s.rawApexYards * startFactor,
             apexWeight);
    }
  }
  // Second differences of the change along the speed rows and along the spin columns.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int cell = r * kColumns + c;
      if (r >= 1 && r + 1 < kRows) {
        AddRow(normal, rhs, {{cell - kColumns, 1.0}, {cell, -2.0}, {cell + kColumns, 1.0}}, 0.0,
               smoothness);
      }
      if (c >= 1 && c + 1 < kColumns) {
        AddRow(normal, rhs, {{cell - 1, 1.0}, {cell, -2.0}, {cell + 1, 1.0}}, 0.0, smoothness);
      }
    }
  }
  // The pull toward the start is weak on the cells the shots touch and grows per cell of
  // distance from them: the data move their own cells and, through the smoothness, their
  // neighbours a little; cells far from every shot stay where they were.
  std::vector<int> distance(kCells, kRows + kColumns);
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (!use[k]) continue;
    for (const auto& entry : CellWeights(shots[k].speedMph, shots[k].spinRpm)) {
      const int r = entry.first / kColumns, c = entry.first % kColumns;
      for (int cell = 0; cell < kCells; ++cell) {
        const int d = std::max(std::abs(cell / kColumns - r), std::abs(cell % kColumns - c));
        distance[cell] = std::min(distance[cell], d);
      }
    }
  }
  for (int cell = 0; cell < kCells; ++cell) {
    const double pull = (kPullPerSmoothness * smoothness + kPullFloor) *
                        std::pow(kPullGrowthPerCell, distance[cell]);
    normal(cell, cell) += std::min(pull, kPinWeight);
  }
  // Cells pushed out of (0, 2] are held at the bound and the rest solved again.
  std::vector<double> pinnedAt(kCells, 0.0);
  std::vector<bool> pinned(kCells, false);
  FactorGrid fitted = start;
  for (int round = 0; round < 20; ++round) {
    Eigen::MatrixXd system = normal;
    Eigen::VectorXd right = rhs;
    for (int cell = 0; cell < kCells; ++cell) {
      if (!pinned[cell]) continue;
      system(cell, cell) += kPinWeight;
      right(cell) += kPinWeight * (pinnedAt[cell] - start.Factors[cell]);
    }
    const Eigen::VectorXd change = system.ldlt().solve(right);
    bool moved = false;
    for (int cell = 0; cell < kCells; ++cell) {
      fitted.Factors[cell] = start.Factors[cell] + change(cell);
      if (pinned[cell]) {
        fitted.Factors[cell] = pinnedAt[cell];
        continue;
      }
      if (!(fitted.Factors[cell] >= kLowestFactor) || fitted.Factors[cell] > kHighestFactor) {
        pinned[cell] = true;
        pinnedAt[cell] = fitted.Factors[cell] > kHighestFactor ? kHighestFactor : kLowestFactor;
        moved = true;
      }
    }
    if (!moved) break;
  }
  if (pinnedCount != nullptr) *pinnedCount = static_cast<int>(std::count(pinned.begin(), pinned.end(), true));
  return fitted;
}

FactorGrid GridOf(const veldra_table* table) {
  FactorGrid grid{};
  for (int i = 0; i < kCells; ++i) grid.Factors[i] = Factor(table, i / kColumns, i % kColumns);
  return grid;
}

std::shared_ptr<veldra_table> TableOf(const FactorGrid& grid) {
  std::shared_ptr<veldra_table> table = NewTable();
  veldra_table_copy(table.get(), nullptr);
  for (int i = 0; i < kCells; ++i) veldra_table_set_factor(table.get(), i / kColumns, i % kColumns, grid.Factors[i]);
  return table;
}

// A shot's carry and apex as the table corrects them: the raw values times the factor the
// lookup reads, stored in single precision as the summary stores them.
double LookedUp(const FitShot& s, const veldra_table* table) {
  double factor = 1.0;
  veldra_table_lookup(table, s.speedMph, s.spinRpm, &factor);
  return factor;
}

float PredictedCarry(const FitShot& s, const veldra_table* table) {
  return static_cast<float>(static_cast<double>(s.rawCarryYards) * LookedUp(s, table));
}

float PredictedApex(const FitShot& s, const veldra_table* table) {
  return static_cast<float>(s.rawApexYards * LookedUp(s, table));
}

// Squared errors of shots against a table.
struct FitErrors {
  double carrySquares = 0.0, apexSquares = 0.0;
  int carryCount = 0, apexCount = 0;
  void Add(const FitShot& s, const veldra_table* table) {
    const double carry = PredictedCarry(s, table) - s.measuredCarryYards;
    carrySquares += carry * carry;
    ++carryCount;
    if (std::isfinite(s.measuredApexYards)) {
      const double apex = PredictedApex(s, table) - s.measuredApexYards;
      apexSquares += apex * apex;
      ++apexCount;
    }
  }
  double CarryRmse() const { return carryCount > 0 ? std::sqrt(carrySquares / carryCount) : NAN; }
  double ApexRmse() const { return apexCount > 0 ? std::sqrt(apexSquares / apexCount) : NAN; }
};

std::vector<std::pair<int, double>> CellWeights(double speedMph, double spinRpm) {
  const double rowPosition = speedMph / 10, columnPosition = spinRpm / 1000;
  const int r0 = std::min(static_cast<int>(rowPosition), kRows - 1);
  const int r1 = std::min(r0 + 1, kRows - 1);
  const int c0 = std::min(static_cast<int>(columnPosition), kColumns - 1);
  const int c1 = std::min(c0 + 1, kColumns - 1);
  const double fs = BlendWeight(rowPosition), fw = BlendWeight(columnPosition);
  const std::pair<int, double> corners[] = {
      {r0 * kColumns + c0, (1 - fs) * (1 - fw)}, {r1 * kColumns + c0, fs * (1 - fw)},
      {r0 * kColumns + c1, (1 - fs) * fw}, {r1 * kColumns + c1, fs * fw}};
  std::vector<std::pair<int, double>> weights;
  for (const auto& [cell, w] : corners) {
    if (w == 0.0) continue;
    auto same = std::find_if(weights.begin(), weights.end(),
                             [&](const auto& entry) { return entry.first == cell; });
    if (same != weights.end()) {
      same->second += w;
    } else {
      weights.emplace_back(cell, w);
    }
  }
  return weights;
}

}  // namespace

int FitTable(const veldra_fit_shot* measured, std::size_t count, const veldra_table* startTable,
             const veldra_fit_options& options, veldra_table* fittedTable,
             veldra_fit_report& report, veldra_error& error) {
  std::memset(&report, 0, sizeof report);
  std::memset(&error, 0, sizeof error);
  if (count == 0) return VELDRA_ERROR_NO_DATA;
  // The uncorrected flight of every shot: its carry and apex with every factor 1.
  FactorGrid unit{};
  for (double& factor : unit.Factors) factor = 1.0;
  const std::shared_ptr<veldra_table> unitTable = TableOf(unit);
  Workspace work;
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  std::vector<FitShot> shots;
  for (std::size_t i = 0; i < count; ++i) {
    const veldra_fit_shot& m = measured[i];
    veldra_shot_result flight{};
    const int status = veldra_shot(work.get(), &m.launch, &m.conditions, unitTable.get(), nullptr,
                                   block.data(), &flight);
    if (status != VELDRA_OK || !std::isfinite(m.measured_carry_yd)) {
      error.line = static_cast<int>(i) + 1;
      std::snprintf(error.message, sizeof error.message, "the flight gives no finite carry or apex");
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    FitShot s;
    s.speedMph = m.launch.ball_speed_mph;
    s.spinRpm = block[VELDRA_FIELD_SPIN];  // the spin the flight started with
    s.rawCarryYards = static_cast<float>(flight.carry_yd);
    s.rawApexYards = flight.apex_yd;
    s.measuredCarryYards = m.measured_carry_yd;
    s.measuredApexYards = m.measured_apex_yd;
    shots.push_back(s);
  }
  const FactorGrid start = GridOf(startTable);
  const double apexWeight = options.apex_weight;

  std::vector<bool> touched(kCells, false);
  for (const FitShot& s : shots) {
    for (const auto& entry : CellWeights(s.speedMph, s.spinRpm)) touched[entry.first] = true;
  }
  report.touched_cells = static_cast<int>(std::count(touched.begin(), touched.end(), true));
  report.shots = static_cast<int>(count);

  const int n = static_cast<int>(shots.size());
  const int k = std::min(options.folds, n);
  // Cross-validated errors of one smoothness weight: each fold predicted by the others' fit.
  auto crossValidate = [&](double weight) {
    FitErrors errors;
    for (int fold = 0; fold < k; ++fold) {
      std::vector<bool> use(shots.size());
      for (int i = 0; i < n; ++i) use[i] = i % k != fold;
      const std::shared_ptr<veldra_table> table = TableOf(Solve(shots, use, start, apexWeight, weight, nullptr));
      for (int i = 0; i < n; ++i) {
        if (!use[i]) errors.Add(shots[i], table.get());
      }
    }
    return errors;
  };
  auto objective = [&](const FitErrors& e) { return e.carrySquares + apexWeight * e.apexSquares; };

  if (options.smoothness > 0.0) {
    report.smoothness = options.smoothness;
  } else {
    report.smoothness = 1.0;  // what a single shot gets: nothing to validate against
    if (k >= 2) {
      double best = INFINITY;
      for (int step = 0; step < kSmoothnessSteps; ++step) {
        const double weight = SmoothnessCandidate(step);
        const double value = objective(crossValidate(weight));
        if (value < best) {
          best = value;
          report.smoothness = weight;
        }
      }
    }
  }
  report.carry_rmse_cv_yd = report.apex_rmse_cv_yd = NAN;
  if (k >= 2) {
    const FitErrors cv = crossValidate(report.smoothness);
    report.carry_rmse_cv_yd = cv.CarryRmse();
    report.apex_rmse_cv_yd = cv.ApexRmse();
  }
  const FactorGrid fitted = Solve(shots, std::vector<bool>(shots.size(), true), start, apexWeight,
                                  report.smoothness, &report.pinned_cells);
  const std::shared_ptr<veldra_table> result = TableOf(fitted);
  FitErrors before, after;
  for (const FitShot& s : shots) {
    before.Add(s, startTable);
    after.Add(s, result.get());
  }
  report.carry_rmse_before_yd = before.CarryRmse();
  report.carry_rmse_after_yd = after.CarryRmse();
  report.apex_rmse_before_yd = before.ApexRmse();
  report.apex_rmse_after_yd = after.ApexRmse();
  veldra_table_copy(fittedTable, result.get());
  return VELDRA_OK;
}

}  // namespace veldra_cli
