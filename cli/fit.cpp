/*
 * Fits the cells of a correction table to measured shots by linear least squares. RunFit flies the
 * rows of a shot file, keeps raw carry and apex, and gives the shots to FitTable, which picks a
 * smoothness weight by cross-validation unless one is given and then solves over all shots. Solve
 * uses the cell weights of CellWeights while the errors come from the library's own lookup, so
 * both must map a speed and spin to the same cells. The table is written only when no row was bad.
 */
#include "fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <Eigen/Dense>
#include <nlohmann/json.hpp>

#include "output/trajectory.h"
#include "plot.h"
#include "shot_csv.h"

namespace veldra_cli {

namespace {

// Cells are numbered row by row, cell = row * kColumns + column, with rows 10 mph apart and
// columns 1000 rpm apart: row 15, column 3 is the cell of 150 mph and 3000 rpm.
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
// Keeps some pull on every cell even at a smoothness of 0, where cells no shot touches would
// otherwise have an empty row in the equations and no unique solution.
constexpr double kPullFloor = 1e-6;
constexpr double kPullGrowthPerCell = 10.0;
// Penalty that holds a pinned cell at its bound.
constexpr double kPinWeight = 1e10;
// Smoothness weights tried by the cross-validation, yd^2 per squared second difference: 1e-4
// to 1e6 in half decades.
constexpr int kSmoothnessSteps = 21;
double SmoothnessCandidate(int step) { return std::pow(10.0, -4.0 + 0.5 * step); }

// The fraction is taken in double and only then rounded to float, so a position a hair below a
// whole number, such as 2.9999999999, gives exactly 1.0f. BlendWeight then puts all the weight on
// the upper corner.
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

// Goes through the library's float lookup and scaling and not through CellWeights, so the errors
// are those the table gives when the library applies it.
float PredictedCarry(const FitShot& s, const veldra::CorrectionTable& table) {
  return veldra::ScaleByFactor(s.rawCarryYards,
                               veldra::LookupCorrectionFactor(table, s.speedMph, s.spinRpm));
}

float PredictedApex(const FitShot& s, const veldra::CorrectionTable& table) {
  return static_cast<float>(s.rawApexYards * static_cast<double>(veldra::LookupCorrectionFactor(
                                                 table, s.speedMph, s.spinRpm)));
}

// Running sums, so that folds with different tables can share one object. Apex has its own count
// because its measurement is optional.
struct Errors {
  double carrySquares = 0.0, apexSquares = 0.0;
  int carryCount = 0, apexCount = 0;
  void Add(const FitShot& s, const veldra::CorrectionTable& table) {
    const double carry = PredictedCarry(s, table) - s.measuredCarryYards;
    carrySquares += carry * carry;
    ++carryCount;
    if (s.measuredApexYards) {
      const double apex = PredictedApex(s, table) - *s.measuredApexYards;
      apexSquares += apex * apex;
      ++apexCount;
    }
  }
  std::optional<double> CarryRmse() const {
    if (carryCount == 0) return std::nullopt;
    return std::sqrt(carrySquares / carryCount);
  }
  std::optional<double> ApexRmse() const {
    if (apexCount == 0) return std::nullopt;
    return std::sqrt(apexSquares / apexCount);
  }
};

// Adds weight * (a . delta - target)^2 to the normal equations.
void AddRow(Eigen::MatrixXd& normal, Eigen::VectorXd& rhs,
            const std::vector<std::pair<int, double>>& a, double target, double weight) {
  // Each pair is added as (i, j) and as (j, i), which keeps the matrix symmetric for the LDLT
  // solve.
  for (const auto& [i, ai] : a) {
    rhs(i) += weight * ai * target;
    for (const auto& [j, aj] : a) normal(i, j) += weight * ai * aj;
  }
}

// The least-squares change of every cell from start, over the shots whose `use` is true.
veldra::CorrectionTable Solve(const std::vector<FitShot>& shots, const std::vector<bool>& use,
                              const veldra::CorrectionTable& start, double apexWeight,
                              double smoothness, int* pinnedCount) {
  // The unknowns are the changes from the start and not the factors themselves: a solution of 0 is
  // the starting table, and smoothness and pull act on the change, so a kink already in the start
  // costs nothing.
  Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(kCells, kCells);
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(kCells);
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (!use[k]) continue;
    const FitShot& s = shots[k];
    const auto weights = CellWeights(s.speedMph, s.spinRpm);
    // What the starting table predicts is subtracted from the measurement below: a raw carry of
    // 200 yd, a blended factor of 1.05 and a measured 216 yd leave 6 yd for the change to explain.
    double startFactor = 0.0;
    for (const auto& [cell, w] : weights) startFactor += w * start.Factors[cell];
    std::vector<std::pair<int, double>> carryRow, apexRow;
    for (const auto& [cell, w] : weights) {
      // The yards gained per unit change of this cell: at 200 raw yards and a weight of 0.25,
      // raising the cell by 0.01 adds 0.5 yd.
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
      // Border cells have no neighbour on one side, so they are never the middle of a difference
      // across that border. An even slope is free: changes of 0.01, 0.02 and 0.03 give 0.01 - 0.04
      // + 0.03 = 0.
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
  // Distances start above any possible in the grid, so the first shot used sets them. Held-out
  // shots are skipped here too, or their position would loosen cells that the fold has no data
  // for.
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
    // The cap stops the tenfold growth at the weight of a pin: at smoothness 1 it is reached about
    // 12 cells away.
    normal(cell, cell) += std::min(pull, kPinWeight);
  }
  // Cells pushed out of (0, 2] are held at the bound and the rest solved again.
  std::vector<double> pinnedAt(kCells, 0.0);
  std::vector<bool> pinned(kCells, false);
  veldra::CorrectionTable fitted = start;
  // A pinned cell stays pinned, and each round pins at least one more or ends the loop. Solving
  // again is needed because holding one cell shifts what its neighbours should take.
  for (int round = 0; round < 20; ++round) {
    // Pins go into fresh copies, as adding them to normal itself would pile up the penalty round
    // after round.
    Eigen::MatrixXd system = normal;
    Eigen::VectorXd right = rhs;
    for (int cell = 0; cell < kCells; ++cell) {
      if (!pinned[cell]) continue;
      system(cell, cell) += kPinWeight;
      // The solve is in changes, so the bound is turned into one: a bound of 2 over a starting
      // factor of 0.9 asks for a change of 1.1.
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
      // The negated test also catches NaN, which then fails the comparison in the next choice and
      // is held at kLowestFactor. 2.3 is held at 2 and -0.1 at 0.001.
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

// Splits a shot over the up to four grid cells around it, with weights that sum to 1 but for
// rounding. 155 mph and 2500 rpm lie at 15.5 and 2.5, so the cells of 150 and 160 mph by 2000 and
// 3000 rpm get 0.25 each. Only the upper end is clamped, so speed and spin must not be negative.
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
    // Dropping empty corners matters for more than speed: a shot at 150 mph and 2500 rpm touches
    // two cells, and the count of touched cells and the pull's distances rely on that.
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

// Counts the touched cells, settles the smoothness, measures it by cross-validation and last fits
// all shots with it, so the returned table belongs to no fold. With no shots the start comes back
// unchanged.
FitResult FitTable(const std::vector<FitShot>& shots, const veldra::CorrectionTable& start,
                   double apexWeight, std::optional<double> smoothness, int folds) {
  FitResult result;
  std::vector<bool> touched(kCells, false);
  for (const FitShot& s : shots) {
    for (const auto& entry : CellWeights(s.speedMph, s.spinRpm)) touched[entry.first] = true;
  }
  result.touchedCells = static_cast<int>(std::count(touched.begin(), touched.end(), true));

  const int n = static_cast<int>(shots.size());
  // No more folds than shots, so no fold is empty: 3 shots with 5 folds become 3 fits that each
  // leave one shot out.
  const int k = std::min(folds, n);
  // Cross-validated errors of one smoothness weight: each fold predicted by the others' fit.
  auto crossValidate = [&](double weight) {
    Errors errors;
    for (int fold = 0; fold < k; ++fold) {
      std::vector<bool> use(shots.size());
      // Folds go by place in the list and not by chance, so the same file gives the same choice
      // each time: with 7 shots and 3 folds, fold 0 holds out shots 0, 3 and 6.
      for (int i = 0; i < n; ++i) use[i] = i % k != fold;
      const veldra::CorrectionTable table = Solve(shots, use, start, apexWeight, weight, nullptr);
      for (int i = 0; i < n; ++i) {
        if (!use[i]) errors.Add(shots[i], table);
      }
    }
    return errors;
  };
  auto objective = [&](const Errors& e) { return e.carrySquares + apexWeight * e.apexSquares; };

  if (smoothness) {
    result.smoothness = *smoothness;
  } else {
    result.smoothness = 1.0;  // what a single shot gets: nothing to validate against
    if (k >= 2) {
      double best = INFINITY;
      for (int step = 0; step < kSmoothnessSteps; ++step) {
        const double weight = SmoothnessCandidate(step);
        const double value = objective(crossValidate(weight));
        // On a tie the earlier, smaller weight stays; a NaN never compares as smaller, so if no
        // candidate is usable the 1.0 above remains.
        if (value < best) {
          best = value;
          result.smoothness = weight;
        }
      }
    }
  }
  if (k >= 2) {
    const Errors cv = crossValidate(result.smoothness);
    result.carryRmseCv = cv.CarryRmse();
    result.apexRmseCv = cv.ApexRmse();
  }
  result.table = Solve(shots, std::vector<bool>(shots.size(), true), start, apexWeight,
                       result.smoothness, &result.pinnedCells);
  return result;
}

namespace {

nlohmann::json Optional(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::string Yards(const std::optional<double>& value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f yd", *value);
  return text;
}

}  // namespace

// Returns 0 once the table is written and 1 when a row was bad or none was found. Problems are
// collected and not thrown, so one run can name several bad rows.
int RunFit(const FitOptions& options) {
  // Every row must be good: a fit that quietly dropped a measurement would mislead.
  ShotCsvReader reader(options.shotsPath, true);
  std::vector<FitShot> shots;
  std::vector<std::string> problems;
  ShotRow row;
  std::string error;
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  veldra::ResultBlock block;
  while (reader.Next(row, error)) {
    if (!error.empty()) {
      problems.push_back(error);
      continue;
    }
    const veldra::LaunchData launch = MeasuredLaunch(row.input);
    const std::string where = options.shotsPath + ":" + std::to_string(row.line) + ": ";
    // Written as a negated range so that NaN is refused too. A speed beyond the grid would be
    // charged to the edge cells by the clamp in CellWeights.
    if (!(launch.BallSpeed >= 0.0 && launch.BallSpeed <= 220.0)) {
      problems.push_back(where + "ball speed " + std::to_string(launch.BallSpeed) +
                         " mph is outside the table's grid (0 to 220 mph)");
      continue;
    }
    if (!(launch.Spin <= 12000.0)) {
      problems.push_back(where + "spin " + std::to_string(launch.Spin) +
                         " rpm is outside the table's grid (0 to 12000 rpm)");
      continue;
    }
    veldra::ComputeTrajectory(launch, row.input.windSpeedFeetPerSecond, row.input.windDirectionDeg,
                              row.input.altitudeFeet, row.input.temperatureF, *work, block,
                              options.start.table);
    FitShot shot;
    shot.label = row.label.empty() ? "line " + std::to_string(row.line) : row.label;
    shot.line = row.line;
    shot.speedMph = launch.BallSpeed;
    shot.spinRpm = launch.Spin;
    // Taken as the flight before the correction: PredictedCarry and PredictedApex multiply these
    // by a table's factor, so trying another table needs no new flight.
    shot.rawCarryYards = work->Events.Carry;
    shot.rawApexYards = work->Events.Apex;
    shot.measuredCarryYards = *row.measuredCarryYards;
    shot.measuredApexYards = row.measuredApexYards;
    // One such value could spread through the shared equations into the solution of every cell.
    if (!std::isfinite(shot.rawCarryYards) || !std::isfinite(shot.rawApexYards)) {
      problems.push_back(where + "the flight gives no finite carry or apex");
      continue;
    }
    shots.push_back(shot);
  }
  if (!problems.empty() || shots.empty()) {
    for (const std::string& p : problems) std::cerr << "veldra fit: " << p << "\n";
    std::cerr << "veldra fit: " << (shots.empty() && problems.empty() ? "no shots in " + options.shotsPath
                                                                      : std::to_string(problems.size()) + " bad row(s)")
              << "; nothing written\n";
    return 1;
  }

  const FitResult fit = FitTable(shots, options.start.table, options.apexWeight,
                                 options.smoothness, options.folds);
  Errors before, after;
  for (const FitShot& s : shots) {
    before.Add(s, options.start.table);
    after.Add(s, fit.table);
  }
  std::vector<std::string> warnings;
  // Shots are counted and not measurements: the apex row of a shot is its carry row scaled by a
  // constant, so a measured apex adds nothing to tell its cells apart.
  if (static_cast<int>(shots.size()) < fit.touchedCells) {
    warnings.push_back(std::to_string(shots.size()) + " shots for " +
                       std::to_string(fit.touchedCells) +
                       " cells: the data alone do not determine the cells; the smoothness and "
                       "the pull toward the starting table decide the rest");
  }
  if (!fit.carryRmseCv) {
    warnings.push_back("fewer than 2 shots: no cross-validation; smoothness " +
                       std::to_string(fit.smoothness) + (options.smoothness ? "" : " by default"));
  }
  if (fit.pinnedCells > 0) {
    warnings.push_back(std::to_string(fit.pinnedCells) + " cell(s) held at a bound of (0, 2]");
  }

  // The cells that moved most.
  std::vector<int> order(kCells);
  for (int i = 0; i < kCells; ++i) order[i] = i;
  auto change = [&](int i) { return fit.table.Factors[i] - options.start.table.Factors[i]; };
  // Stable, so cells with equal changes keep the order of their numbers and the report does not
  // vary between runs.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::fabs(change(a)) > std::fabs(change(b)); });
  std::vector<int> moved;
  for (int i : order) {
    if (moved.size() == 10 || change(i) == 0.0) break;
    moved.push_back(i);
  }

  const std::string text = FormatCorrectionTable(fit.table);
  // The hash is of the very text written below, so it identifies the file's contents.
  const std::string fittedHash = TableHash(text);
  // The plot comes first: if it throws, the output table has not been touched yet.
  if (!options.plotPath.empty()) {
    std::vector<TableMark> marks;
    for (const FitShot& s : shots) marks.push_back({s.label, s.speedMph, s.spinRpm});
    WriteTableChangePlot(options.plotPath, options.start.table, fit.table, marks,
                         "Fitted change of the correction factors (" + std::to_string(shots.size()) +
                             " shots)");
  }
  WriteFileAtomically(options.outputPath, text);

  if (options.format == Format::Json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const FitShot& s : shots) {
      rows.push_back({{"label", s.label},
                      {"line", s.line},
                      {"ball_speed_mph", s.speedMph},
                      {"spin_rpm", s.spinRpm},
                      {"measured_carry_yd", s.measuredCarryYards},
                      {"carry_before_yd", JsonFloat(PredictedCarry(s, options.start.table))},
                      {"carry_after_yd", JsonFloat(PredictedCarry(s, fit.table))},
                      {"measured_apex_yd", Optional(s.measuredApexYards)},
                      {"apex_before_yd", JsonFloat(PredictedApex(s, options.start.table))},
                      {"apex_after_yd", JsonFloat(PredictedApex(s, fit.table))}});
    }
    nlohmann::json cells = nlohmann::json::array();
    for (int i : moved) {
      cells.push_back({{"speed_mph", (i / kColumns) * 10},
                       {"spin_rpm", (i % kColumns) * 1000},
                       {"before", options.start.table.Factors[i]},
                       {"after", fit.table.Factors[i]},
                       {"change", change(i)}});
    }
    const nlohmann::json report = {
        {"shots", rows},
        {"carry_rmse_before_yd", Optional(before.CarryRmse())},
        {"carry_rmse_after_yd", Optional(after.CarryRmse())},
        {"carry_rmse_cv_yd", Optional(fit.carryRmseCv)},
        {"apex_rmse_before_yd", Optional(before.ApexRmse())},
        {"apex_rmse_after_yd", Optional(after.ApexRmse())},
        {"apex_rmse_cv_yd", Optional(fit.apexRmseCv)},
        {"apex_weight", options.apexWeight},
        {"smoothness", fit.smoothness},
        {"smoothness_from", options.smoothness ? "option" : "cross-validation"},
        {"folds", std::min<int>(options.folds, static_cast<int>(shots.size()))},
        {"touched_cells", fit.touchedCells},
        {"pinned_cells", fit.pinnedCells},
        {"moved_cells", cells},
        {"start_table", {{"source", options.start.source}, {"hash", options.start.hash}}},
        {"fitted_table", {{"path", options.outputPath}, {"hash", fittedHash}}},
        {"warnings", warnings}};
    std::cout << report.dump(2) << "\n";
  } else {
    std::printf("Fit of %s to %zu shots from %s\n", Describe(options.start).c_str(), shots.size(),
                options.shotsPath.c_str());
    std::printf("%-16s %7s %6s | %9s %9s %9s | %9s %9s %9s\n", "shot", "mph", "spin", "measured",
                "before", "after", "apex", "before", "after");
    for (const FitShot& s : shots) {
      std::printf("%-16.16s %7.1f %6.0f | %9.2f %9.2f %9.2f |", s.label.c_str(), s.speedMph,
                  s.spinRpm, s.measuredCarryYards,
                  static_cast<double>(PredictedCarry(s, options.start.table)),
                  static_cast<double>(PredictedCarry(s, fit.table)));
      if (s.measuredApexYards) {
        std::printf(" %9.2f", *s.measuredApexYards);
      } else {
        std::printf(" %9s", "-");
      }
      std::printf(" %9.2f %9.2f\n", static_cast<double>(PredictedApex(s, options.start.table)),
                  static_cast<double>(PredictedApex(s, fit.table)));
    }
    std::printf("\ncarry RMSE: before %s, after %s, cross-validated %s\n",
                Yards(before.CarryRmse()).c_str(), Yards(after.CarryRmse()).c_str(),
                Yards(fit.carryRmseCv).c_str());
    std::printf("apex RMSE : before %s, after %s, cross-validated %s (apex weight %g)\n",
                Yards(before.ApexRmse()).c_str(), Yards(after.ApexRmse()).c_str(),
                Yards(fit.apexRmseCv).c_str(), options.apexWeight);
    std::printf("smoothness %g (%s), %d cells touched by the shots\n", fit.smoothness,
                options.smoothness ? "given" : "by cross-validation", fit.touchedCells);
    if (!moved.empty()) {
      std::printf("\ncells that moved most:\n  %7s %7s %9s %9s %9s\n", "mph", "rpm", "before",
                  "after", "change");
      for (int i : moved) {
        std::printf("  %7d %7d %9.5f %9.5f %+9.5f\n", (i / kColumns) * 10, (i % kColumns) * 1000,
                    options.start.table.Factors[i], fit.table.Factors[i], change(i));
      }
    }
    std::printf("\nfitted table written to %s (%s)\n", options.outputPath.c_str(),
                fittedHash.c_str());
  }
  // To the error stream, so JSON on standard output stays parseable. A warning does not change the
  // exit status.
  for (const std::string& w : warnings) std::cerr << "veldra fit: warning: " << w << "\n";
  return 0;
}

}  // namespace veldra_cli
