#include "calibration/fit.h"

#include <Eigen/Core>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "calibration/box_qp.h"
#include "calibration/error.h"
#include "table/table_csv.h"
#include "launch_data.h"
#include "shot/launch.h"
#include "table/lookup.h"
#include "shot/measured_trajectory.h"
#include "shot/trajectory.h"
#include "flight/integrate.h"

namespace veldra {

namespace {

constexpr int kCells = kCorrectionCells;
constexpr int kColumns = kCorrectionColumns;
constexpr int kRows = kCorrectionRows;
constexpr double kSpeedStepMph = 10.0;
constexpr double kSpinStepRpm = 1000.0;
// The pull toward the starting table, relative to the smoothness weight: weak enough that the
// data decide the cells they read, and never zero, so the problem has one solution.
constexpr double kPullPerSmoothness = 1e-2;
constexpr double kPullFloor = 1e-6;
// The weight a fit takes when it cannot cross-validate (fewer than two groups of shots).
constexpr double kSmoothnessWithoutValidation = 1.0;

// One measured shot as the fit sees it.
struct Shot {
  double speedMph, spinRpm;  // where it reads the table
  CellWeight weights[4];
  int cellCount;
  float rawCarryYards;  // before the factor
  double rawApexYards;
  double measuredCarryYards, measuredApexYards;
  bool hasApex;
  int fold;
};

float PredictedCarry(const Shot& s, const CorrectionTable& table) {
  return ScaleByFactor(s.rawCarryYards, LookupCorrectionFactor(table, s.speedMph, s.spinRpm));
}

float PredictedApex(const Shot& s, const CorrectionTable& table) {
  return static_cast<float>(
      s.rawApexYards * static_cast<double>(LookupCorrectionFactor(table, s.speedMph, s.spinRpm)));
}

struct Errors {
  double carrySquares = 0.0, apexSquares = 0.0;
  int carryCount = 0, apexCount = 0;
  void Add(const Shot& s, const CorrectionTable& table) {
    const double carry = static_cast<double>(PredictedCarry(s, table)) - s.measuredCarryYards;
    carrySquares += carry * carry;
    ++carryCount;
    if (s.hasApex) {
      const double apex = static_cast<double>(PredictedApex(s, table)) - s.measuredApexYards;
      apexSquares += apex * apex;
      ++apexCount;
    }
  }
  double Objective(double apexWeight) const { return carrySquares + apexWeight * apexSquares; }
  double CarryRmse() const {
    return carryCount > 0 ? std::sqrt(carrySquares / carryCount) : std::nan("");
  }
  double ApexRmse() const {
    return apexCount > 0 ? std::sqrt(apexSquares / apexCount) : std::nan("");
  }
};

bool Finite(const veldra_fit_shot& s) {
  const double values[] = {s.launch.ball_speed_mph,        s.launch.vla_deg,
                           s.launch.hla_deg,               s.launch.spin_rpm,
                           s.launch.spin_axis_deg,         s.conditions.wind_speed_ft_s,
                           s.conditions.wind_direction_deg, s.conditions.altitude_ft,
                           s.conditions.temperature_f,     s.conditions.humidity_pct};
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Groups for the folds: shots with the same non-zero group, and shots with the same launch
// and conditions (a file read twice, a shot repeated), form one. Each shot's fold is set to its
// group's rank in the order the groups first appear. Returns the number of groups.
int AssignGroups(const veldra_fit_shot* input, std::vector<Shot>& shots) {
  const std::size_t n = shots.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  auto join = [&](std::size_t a, std::size_t b) {
    a = root(a);
    b = root(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  };
  std::map<int, std::size_t> byGroup;
  std::map<std::array<double, 10>, std::size_t> byLaunch;
  for (std::size_t i = 0; i < n; ++i) {
    const veldra_fit_shot& s = input[i];
    if (s.group != 0) {
      const auto found = byGroup.emplace(s.group, i);
      if (!found.second) join(found.first->second, i);
    }
    const std::array<double, 10> key = {
        s.launch.ball_speed_mph,        s.launch.vla_deg,         s.launch.hla_deg,
        s.launch.spin_rpm,              s.launch.spin_axis_deg,   s.conditions.wind_speed_ft_s,
        s.conditions.wind_direction_deg, s.conditions.altitude_ft, s.conditions.temperature_f,
        s.conditions.humidity_pct};
    const auto found = byLaunch.emplace(key, i);
    if (!found.second) join(found.first->second, i);
  }
  std::vector<int> rank(n, -1);
  int groups = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = root(i);
    if (rank[r] < 0) rank[r] = groups++;
    shots[i].fold = rank[r];
  }
  return groups;
}

// The storage of the solves, allocated once and reused across folds and weights.
class Solver {
 public:
  Solver(const CorrectionTable& start, double apexWeight, const bool* touched)
      : start_(start), apexWeight_(apexWeight), smooth_(Eigen::MatrixXd::Zero(kCells, kCells)),
        normal_(kCells, kCells), system_(kCells, kCells), rhs_(kCells), x_(kCells), qp_(kCells) {
    for (int c = 0; c < kCells; ++c) {
      lower_[c] = VELDRA_FACTOR_MIN - start.Factors[c];
      upper_[c] = VELDRA_FACTOR_MAX - start.Factors[c];
    }
    // Second differences of the change along the speed rows and along the spin columns, among
    // the cells the shots read (the variables): a difference reaching a cell that keeps its
    // factor would pull the change toward zero at the data's edge.
    auto addDifference = [&](int a, int b, int c) {
      if (!(touched[a] && touched[b] && touched[c])) return;
      const int cells[3] = {a, b, c};
      const double weights[3] = {1.0, -2.0, 1.0};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) smooth_(cells[i], cells[j]) += weights[i] * weights[j];
      }
    };
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const int cell = r * kColumns + c;
        if (r >= 1 && r + 1 < kRows) addDifference(cell - kColumns, cell, cell + kColumns);
        if (c >= 1 && c + 1 < kColumns) addDifference(cell - 1, cell, cell + 1);
      }
    }
  }

  // The data's normal equations over the shots not in fold `excluded` (-1: all of them). The
  // variables are the cells any of the shots reads, also those only held-out shots read: the
  // cross-validation judges the model the final fit solves, whose held-out cells move with
  // their neighbours through the smoothness (the shots' places are no measurement).
  void Assemble(const std::vector<Shot>& shots, int excluded) {
    normal_.setZero();
    rhs_.setZero();
    std::fill(std::begin(variable_), std::end(variable_), false);
    for (const Shot& s : shots) {
      for (int k = 0; k < s.cellCount; ++k) variable_[s.weights[k].cell] = true;
      if (s.fold == excluded) continue;
      const double startCarry = static_cast<double>(PredictedCarry(s, start_));
      AddRow(s, static_cast<double>(s.rawCarryYards), s.measuredCarryYards - startCarry, 1.0);
      if (apexWeight_ > 0.0 && s.hasApex) {
        const double startApex = static_cast<double>(PredictedApex(s, start_));
        AddRow(s, s.rawApexYards, s.measuredApexYards - startApex, apexWeight_);
      }
    }
  }

  // The fitted table for a smoothness weight over the assembled data: cells no shot of the
  // data reads keep their starting factors bit for bit. False if the solve failed.
  bool Solve(double smoothness, CorrectionTable& table) {
    system_ = normal_;
    system_.noalias() += smoothness * smooth_;
    const double pull = kPullPerSmoothness * smoothness + kPullFloor;
    for (int c = 0; c < kCells; ++c) {
      if (variable_[c]) system_(c, c) += pull;
    }
    if (!qp_.Solve(system_.data(), rhs_.data(), lower_, upper_, variable_, x_.data())) {
      return false;
    }
    table = start_;
    for (int c = 0; c < kCells; ++c) {
      if (!variable_[c]) continue;
      const double x = x_(c);
      if (x == upper_[c]) {
        table.Factors[c] = VELDRA_FACTOR_MAX;
      } else if (x == lower_[c]) {
        table.Factors[c] = VELDRA_FACTOR_MIN;
      } else {
        table.Factors[c] =
            std::min(std::max(start_.Factors[c] + x, VELDRA_FACTOR_MIN), VELDRA_FACTOR_MAX);
      }
    }
    return true;
  }

 private:
  // Adds weight * (value * (w . change) - target)^2.
  void AddRow(const Shot& s, double value, double target, double weight) {
    for (int a = 0; a < s.cellCount; ++a) {
      const double ai = value * s.weights[a].weight;
      rhs_(s.weights[a].cell) += weight * ai * target;
      for (int b = 0; b < s.cellCount; ++b) {
        normal_(s.weights[a].cell, s.weights[b].cell) += weight * ai * value * s.weights[b].weight;
      }
    }
  }

  const CorrectionTable& start_;
  double apexWeight_;
  Eigen::MatrixXd smooth_, normal_, system_;
  Eigen::VectorXd rhs_, x_;
  BoxQp qp_;
  double lower_[kCells], upper_[kCells];
  bool variable_[kCells] = {};
};

// A shot as the fit reads it, from its input and its flight's events (before the factor).
void TakeFlight(const veldra_fit_shot& in, const LaunchData& launch, const FlightEvents& events,
                Shot& s) {
  s.speedMph = launch.BallSpeed;
  s.spinRpm = launch.Spin;
  s.cellCount = CellWeights(s.speedMph, s.spinRpm, s.weights);
  s.rawCarryYards = events.Carry;
  s.rawApexYards = events.Apex;
  const bool hasApex = !std::isnan(in.measured_apex_yd);
  s.measuredCarryYards = in.measured_carry_yd;
  s.measuredApexYards = hasApex ? in.measured_apex_yd : 0.0;
  s.hasApex = hasApex;
}

// Classic flights in the lanes of a queue, each ended just past its landing (only the carry
// and the apex are read), a lane taking the next shot as soon as its own flight ends.
void FlyClassic(const veldra_fit_shot* input, std::size_t first, std::size_t end, Shot* shots) {
  struct Lane {
    SampleTable samples;
    FlightEvents events;
    LaunchData launch;
    std::size_t shot;
  };
  const auto lanes = std::make_unique<Lane[]>(kQueueLanes);
  FlightQueue queue;
  std::size_t next = first;
  auto start = [&](int l) {
    Lane& lane = lanes[l];
    lane.shot = next;
    lane.launch = MonitorLaunch(input[next].launch);
    FlightInput flight = FlightInputOf(lane.launch, ConditionsOf(input[next].conditions));
    flight.StopHeight = 0.0;
    queue.Start(l, flight, lane.samples, lane.events);
    ++next;
  };
  for (int l = 0; l < kQueueLanes && next < end; ++l) start(l);
  for (unsigned ended = queue.Advance(); ended != 0; ended = queue.Advance()) {
    for (int l = 0; l < kQueueLanes; ++l) {
      if ((ended & (1u << l)) == 0) continue;
      const Lane& lane = lanes[l];
      TakeFlight(input[lane.shot], lane.launch, lane.events, shots[lane.shot]);
      if (next < end) start(l);
    }
  }
}

// Flights of another model, one at a time, whole.
void FlyModel(int model, const CorrectionTable& start, const veldra_fit_shot* input,
              std::size_t first, std::size_t end, Shot* shots) {
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  for (std::size_t i = first; i < end; ++i) {
    const LaunchData launch = MonitorLaunch(input[i].launch);
    ComputeModelTrajectory(model, launch, ConditionsOf(input[i].conditions), *work, block, start);
    TakeFlight(input[i], launch, work->Events, shots[i]);
  }
}

// The flights of the shots before the first bad one, in tasks of a few lanes' worth that the
// host may run on its threads, a round of tasks between reports of progress. The flights
// take nearly all of a fit's time; the solves after them the rest.
constexpr std::size_t kShotsPerTask = 64;
constexpr std::size_t kTasksPerRound = 128;
constexpr double kFlightsShare = 0.95;

class FlightTasks {
 public:
  FlightTasks(const veldra_fit_shot* input, Shot* shots, std::size_t count,
              const veldra_fit_options& options, const CorrectionTable& start)
      : input_(input), shots_(shots), count_(count), options_(options), start_(start) {}

  // Flies every shot; false when memory ran out in a task.
  bool Run() {
    const std::size_t tasks = (count_ + kShotsPerTask - 1) / kShotsPerTask;
    for (std::size_t round = 0; round < tasks; round += kTasksPerRound) {
      const std::size_t roundTasks = std::min(kTasksPerRound, tasks - round);
      state_.assign(roundTasks, kNotRun);
      first_ = round;
      if (options_.run_tasks == nullptr ||
          options_.run_tasks(options_.user, roundTasks, &Task, this) != 0) {
        // The host's threads did not take them all: the rest here.
        for (std::size_t t = 0; t < roundTasks; ++t) {
          if (state_[t] == kNotRun) Task(this, t);
        }
      }
      for (const char state : state_) {
        if (state != kDone) return false;
      }
      Progress(kFlightsShare * static_cast<double>(round + roundTasks) / static_cast<double>(tasks));
    }
    return true;
  }

  void Progress(double fraction) const {
    if (options_.progress != nullptr) options_.progress(options_.user, fraction);
  }

 private:
  static constexpr char kNotRun = 0, kDone = 1, kFailed = 2;

  static void VELDRA_CORE_CALL Task(void* context, std::size_t index) {
    FlightTasks& self = *static_cast<FlightTasks*>(context);
    if (index >= self.state_.size()) return;  // no task of this round: the host's mistake
    // A host's task runs outside the library's guard: nothing may leave it.
    try {
      const std::size_t first = (self.first_ + index) * kShotsPerTask;
      const std::size_t end = std::min(self.count_, first + kShotsPerTask);
      if (self.options_.model == VELDRA_MODEL_CLASSIC) {
        FlyClassic(self.input_, first, end, self.shots_);
      } else {
        FlyModel(self.options_.model, self.start_, self.input_, first, end, self.shots_);
      }
      self.state_[index] = kDone;
    } catch (...) {
      self.state_[index] = kFailed;
    }
  }

  const veldra_fit_shot* input_;
  Shot* shots_;
  std::size_t count_;
  const veldra_fit_options& options_;
  const CorrectionTable& start_;
  std::size_t first_ = 0;     // the round's first task
  std::vector<char> state_;  // each task of the round: not run, done, failed
};

}  // namespace

double SmoothnessCandidate(int index) { return std::pow(10.0, -4.0 + 0.5 * index); }

int FitCorrectionTable(const veldra_fit_shot* input, std::size_t count,
                       const CorrectionTable& startTable, const veldra_fit_options& options,
                       CorrectionTable& fitted, veldra_fit_report& report, veldra_error& error) {
  const double apexWeight = options.apex_weight;
  if (!(apexWeight >= 0.0 && apexWeight <= kApexWeightMax)) {
    SetError(error, 0, 0, "apex weight %g is outside 0 to %g", apexWeight, kApexWeightMax);
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  if (!(options.smoothness >= 0.0 && options.smoothness <= kSmoothnessMax)) {
    SetError(error, 0, 0, "smoothness %g is outside 0 (chosen by cross-validation) to %g",
             options.smoothness, kSmoothnessMax);
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  const int folds = options.folds == 0 ? kFoldsDefault : options.folds;
  if (folds < 2 || folds > kFoldsMax) {
    SetError(error, 0, 0, "%d folds: the cross-validation takes 2 to %d (0: %d)", options.folds,
             kFoldsMax, kFoldsDefault);
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  if (count == 0) {
    SetError(error, 0, 0, "no shots to fit");
    return VELDRA_ERROR_NO_DATA;
  }
  if (count > static_cast<std::size_t>(INT_MAX - 1)) {
    SetError(error, 0, 0, "more shots than the fit counts");
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  if (!TableInRange(startTable)) {
    SetError(error, 0, 0, "the starting table holds a factor outside %g to %g", VELDRA_FACTOR_MIN,
             VELDRA_FACTOR_MAX);
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  const CorrectionTable start = startTable;  // fitted may be the start

  // The inputs are checked in order first; the flights, the bulk of the fit's time, are then
  // flown in tasks, and a failure is the first shot's in order that fails either way.
  std::size_t firstBad = count;
  for (std::size_t i = 0; i < count && firstBad == count; ++i) {
    const veldra_fit_shot& in = input[i];
    if (!Finite(in) || !(std::fabs(in.measured_carry_yd) <= kMeasurementMaxYards) ||
        (!std::isnan(in.measured_apex_yd) &&
         !(std::fabs(in.measured_apex_yd) <= kMeasurementMaxYards))) {
      firstBad = i;
    }
  }
  std::vector<Shot> shots(count);
  FlightTasks flights(input, shots.data(), firstBad, options, start);
  if (!flights.Run()) throw std::bad_alloc();
  int clamped = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const veldra_fit_shot& in = input[i];
    const int line = static_cast<int>(i) + 1;
    if (i == firstBad) {
      if (!Finite(in)) {
        SetError(error, line, 0, "shot %d: a launch or condition value is not finite", line);
      } else if (!(std::fabs(in.measured_carry_yd) <= kMeasurementMaxYards)) {
        SetError(error, line, 0, "shot %d: the measured carry %g yd is not a measurement", line,
                 in.measured_carry_yd);
      } else {
        SetError(error, line, 0, "shot %d: the measured apex %g yd is not a measurement", line,
                 in.measured_apex_yd);
      }
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    const Shot& s = shots[i];
    if (!std::isfinite(s.rawCarryYards) || !std::isfinite(s.rawApexYards)) {
      SetError(error, line, 0, "shot %d: the flight gives no finite carry or apex", line);
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    const double lastSpeed = (kRows - 1) * kSpeedStepMph, lastSpin = (kColumns - 1) * kSpinStepRpm;
    if (s.speedMph < 0.0 || s.speedMph > lastSpeed || s.spinRpm < 0.0 || s.spinRpm > lastSpin) {
      ++clamped;
    }
  }
  bool touched[kCells] = {};
  for (const Shot& s : shots) {
    for (int k = 0; k < s.cellCount; ++k) touched[s.weights[k].cell] = true;
  }

  const int groups = AssignGroups(input, shots);
  const int k = std::min(folds, groups);
  for (Shot& s : shots) s.fold = k >= 2 ? s.fold % k : 0;
  const bool given = options.smoothness > 0.0;
  std::vector<double> candidates;
  if (given) {
    candidates.push_back(options.smoothness);
  } else if (k >= 2) {
    for (int i = 0; i < kSmoothnessCandidates; ++i) candidates.push_back(SmoothnessCandidate(i));
  } else {
    candidates.push_back(kSmoothnessWithoutValidation);
  }

  Solver solver(start, apexWeight, touched);
  CorrectionTable table;
  // Cross-validation: each fold predicted by the fit to the others, for every weight.
  std::vector<Errors> cv(candidates.size());
  if (k >= 2) {
    for (int fold = 0; fold < k; ++fold) {
      solver.Assemble(shots, fold);
      for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (!solver.Solve(candidates[c], table)) {
          cv[c].carrySquares = INFINITY;
          continue;
        }
        for (const Shot& s : shots) {
          if (s.fold == fold) cv[c].Add(s, table);
        }
      }
      flights.Progress(kFlightsShare + (1.0 - kFlightsShare) * (fold + 1) / (k + 1));
    }
  }
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return cv[a].Objective(apexWeight) < cv[b].Objective(apexWeight);
  });

  // The fit to all shots with the best weight that does not end worse than the start on
  // them (the exact bounded solve never does, short of round-off in the single-precision
  // lookup).
  Errors before;
  for (const Shot& s : shots) before.Add(s, start);
  solver.Assemble(shots, -1);
  std::size_t chosen = order.front();
  bool found = false;
  Errors after;
  for (std::size_t c : order) {
    if (!solver.Solve(candidates[c], table)) continue;
    Errors e;
    for (const Shot& s : shots) e.Add(s, table);
    if (e.Objective(apexWeight) <= before.Objective(apexWeight)) {
      chosen = c;
      found = true;
      after = e;
      break;
    }
  }
  if (!found) {
    if (given) {
      SetError(error, 0, 0,
               "smoothness %g ends worse than the starting table on its own shots; take "
               "another or let the cross-validation choose",
               options.smoothness);
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    table = start;  // nothing improves on the start
    after = before;
  }

  int pinned = 0;
  for (int c = 0; c < kCells; ++c) {
    if (touched[c] && (table.Factors[c] == VELDRA_FACTOR_MIN || table.Factors[c] == VELDRA_FACTOR_MAX)) {
      ++pinned;
    }
  }
  fitted = table;
  report.smoothness = candidates[chosen];
  report.carry_rmse_before_yd = before.CarryRmse();
  report.carry_rmse_after_yd = after.CarryRmse();
  report.apex_rmse_before_yd = before.ApexRmse();
  report.apex_rmse_after_yd = after.ApexRmse();
  if (k >= 2) {
    report.carry_rmse_cv_yd = cv[chosen].CarryRmse();
    report.apex_rmse_cv_yd = cv[chosen].ApexRmse();
  } else {
    report.carry_rmse_cv_yd = std::nan("");
    report.apex_rmse_cv_yd = std::nan("");
  }
  report.shots = static_cast<int>(count);
  report.touched_cells = static_cast<int>(std::count(std::begin(touched), std::end(touched), true));
  report.pinned_cells = pinned;
  report.clamped_shots = clamped;
  flights.Progress(1.0);
  return VELDRA_OK;
}

}  // namespace veldra
