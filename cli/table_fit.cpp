#include "table_fit.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

#include "output/trajectory.h"

namespace veldra_cli {

namespace {

constexpr int kCells = veldra::kCorrectionCells;
constexpr int kColumns = veldra::kCorrectionColumns;
constexpr int kRows = veldra::kCorrectionRows;
// Factors stay within (0, 2]; a cell the data would push below this is held there.
constexpr double kLowestFactor = 1e-3;
constexpr double kHighestFactor = 2.0;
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
veldra::CorrectionTable Solve(const std::vector<FitShot>& shots, const std::vector<bool>& use,
                              const veldra::CorrectionTable& start, double apexWeight,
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
    if (apexWeight > 0.0 && s.measuredApexYards) {
      AddRow(normal, rhs, apexRow, *s.measuredApexYards - s.rawApexYards * startFactor,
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
  veldra::CorrectionTable fitted = start;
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

}  // namespace

float PredictedCarry(const FitShot& s, const veldra::CorrectionTable& table) {
  return veldra::ScaleByFactor(s.rawCarryYards,
                               veldra::LookupCorrectionFactor(table, s.speedMph, s.spinRpm));
}

float PredictedApex(const FitShot& s, const veldra::CorrectionTable& table) {
  return static_cast<float>(s.rawApexYards * static_cast<double>(veldra::LookupCorrectionFactor(
                                                 table, s.speedMph, s.spinRpm)));
}

void FitErrors::Add(const FitShot& s, const veldra::CorrectionTable& table) {
  const double carry = PredictedCarry(s, table) - s.measuredCarryYards;
  carrySquares += carry * carry;
  ++carryCount;
  if (s.measuredApexYards) {
    const double apex = PredictedApex(s, table) - *s.measuredApexYards;
    apexSquares += apex * apex;
    ++apexCount;
  }
}

std::optional<double> FitErrors::CarryRmse() const {
  if (carryCount == 0) return std::nullopt;
  return std::sqrt(carrySquares / carryCount);
}

std::optional<double> FitErrors::ApexRmse() const {
  if (apexCount == 0) return std::nullopt;
  return std::sqrt(apexSquares / apexCount);
}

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

FitResult FitTable(const std::vector<FitShot>& shots, const veldra::CorrectionTable& start,
                   double apexWeight, std::optional<double> smoothness, int folds) {
  FitResult result;
  std::vector<bool> touched(kCells, false);
  for (const FitShot& s : shots) {
    for (const auto& entry : CellWeights(s.speedMph, s.spinRpm)) touched[entry.first] = true;
  }
  result.touchedCells = static_cast<int>(std::count(touched.begin(), touched.end(), true));

  const int n = static_cast<int>(shots.size());
  const int k = std::min(folds, n);
  // Cross-validated errors of one smoothness weight: each fold predicted by the others' fit.
  auto crossValidate = [&](double weight) {
    FitErrors errors;
    for (int fold = 0; fold < k; ++fold) {
      std::vector<bool> use(shots.size());
      for (int i = 0; i < n; ++i) use[i] = i % k != fold;
      const veldra::CorrectionTable table = Solve(shots, use, start, apexWeight, weight, nullptr);
      for (int i = 0; i < n; ++i) {
        if (!use[i]) errors.Add(shots[i], table);
      }
    }
    return errors;
  };
  auto objective = [&](const FitErrors& e) { return e.carrySquares + apexWeight * e.apexSquares; };

  if (smoothness) {
    result.smoothness = *smoothness;
  } else {
    result.smoothness = 1.0;  // what a single shot gets: nothing to validate against
    if (k >= 2) {
      double best = INFINITY;
      for (int step = 0; step < kSmoothnessSteps; ++step) {
        const double weight = SmoothnessCandidate(step);
        const double value = objective(crossValidate(weight));
        if (value < best) {
          best = value;
          result.smoothness = weight;
        }
      }
    }
  }
  if (k >= 2) {
    const FitErrors cv = crossValidate(result.smoothness);
    result.carryRmseCv = cv.CarryRmse();
    result.apexRmseCv = cv.ApexRmse();
  }
  result.table = Solve(shots, std::vector<bool>(shots.size(), true), start, apexWeight,
                       result.smoothness, &result.pinnedCells);
  return result;
}

}  // namespace veldra_cli
