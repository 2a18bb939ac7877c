// The fit behind veldra_fit: the bounded solve against brute force, the lookup's weights, and
// the guarantees a tuner relies on (recovery of a known table, untouched cells bit for bit,
// never worse than the start, clamping, cross-validation by group, argument checks).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "calibration/box_qp.h"
#include "calibration/fit.h"
#include "capi/capi_internal.h"
#include "core_inputs.h"
#include "prepared_workspace.h"
#include "shot/trajectory.h"
#include "veldra/core.h"

namespace {

using veldra_test::Launch;

// Stands for a reading that was not taken as well as for bad input: the fit accepts a shot whose
// measured apex is NaN, but refuses a NaN speed, carry or option.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Cells are numbered row by row, 13 to a row, so cell 100 is row 7, column 9 (70 mph, 9000 rpm).
// The tests below index Factors with the same r * 13 + c.
constexpr int kCells = veldra::kCorrectionCells;

// ---------------------------------------------------------------- the bounded solve

// The exact minimiser of 0.5 x'Hx - g'x in the box by trying every active set: each variable
// free, at its lower or at its upper bound.
std::vector<double> BruteForce(int n, const std::vector<double>& H, const std::vector<double>& g,
                               const std::vector<double>& lower, const std::vector<double>& upper) {
  // Starting from x = 0 with value 0 means a candidate has to be strictly better than zero to
  // replace it. The caller must therefore pass a box that contains 0, or the result may lie
  // outside it.
  std::vector<double> best(n, 0.0);
  double bestValue = 0.0;  // x = 0 is feasible
  int sets = 1;
  // Three states per variable give 3^n sets. The 6 variables of the test below make 729 small
  // solves per trial, so this is practical for small n alone.
  for (int i = 0; i < n; ++i) sets *= 3;
  for (int code = 0; code < sets; ++code) {
    std::vector<int> state(n);
    // The base-3 digits of code are the states, the lowest digit first: code 5 = 2 + 1*3 puts
    // variable 0 at its upper bound, variable 1 at its lower and leaves the others free.
    for (int i = 0, c = code; i < n; ++i, c /= 3) state[i] = c % 3;  // 0 free, 1 lower, 2 upper
    std::vector<double> x(n, 0.0);
    std::vector<int> free;
    for (int i = 0; i < n; ++i) {
      if (state[i] == 1) x[i] = lower[i];
      if (state[i] == 2) x[i] = upper[i];
      if (state[i] == 0) free.push_back(i);
    }
    // Gaussian elimination on the free block.
    const int m = static_cast<int>(free.size());
    // One row per free variable, stored row by row, with the right-hand side as the extra last
    // column; H itself is indexed by column, i + j * n. With no free variable the array is empty,
    // the loops below do nothing and x stays at a corner of the box.
    std::vector<double> a(m * (m + 1));
    for (int r = 0; r < m; ++r) {
      double rhs = g[free[r]];
      for (int j = 0; j < n; ++j) {
        // A variable held at a bound is a known number, so its share of Hx moves to the right-hand
        // side. What is left is the condition that the gradient Hx - g is zero for each free
        // variable.
        if (state[j] != 0) rhs -= H[free[r] + j * n] * x[j];
      }
      for (int c = 0; c < m; ++c) a[r * (m + 1) + c] = H[free[r] + free[c] * n];
      a[r * (m + 1) + m] = rhs;
    }
    for (int p = 0; p < m; ++p) {
      for (int r = p + 1; r < m; ++r) {
        // There is no row exchange. That needs H to be positive definite: every block of free
        // variables is then positive definite too and no pivot reaches zero.
        const double f = a[r * (m + 1) + p] / a[p * (m + 1) + p];
        for (int c = p; c <= m; ++c) a[r * (m + 1) + c] -= f * a[p * (m + 1) + c];
      }
    }
    // Back substitution runs from the last row up, because each row needs the x of the free
    // variables after it.
    for (int p = m - 1; p >= 0; --p) {
      double v = a[p * (m + 1) + m];
      for (int c = p + 1; c < m; ++c) v -= a[p * (m + 1) + c] * x[free[c]];
      x[free[p]] = v / a[p * (m + 1) + p];
    }
    bool feasible = true;
    // The bounded variables pass by construction, so this drops the sets whose free variables
    // leave the box. The signs of the multipliers need no check: a wrong set that is feasible
    // loses on its value, since the minimiser's own set is also tried.
    for (int i = 0; i < n; ++i) feasible = feasible && x[i] >= lower[i] && x[i] <= upper[i];
    if (!feasible) continue;
    double value = 0.0;
    for (int i = 0; i < n; ++i) {
      double hx = 0.0;
      for (int j = 0; j < n; ++j) hx += H[i + j * n] * x[j];
      // Summed over i this is 0.5 x'Hx - g'x, with hx the i-th entry of Hx.
      value += x[i] * (0.5 * hx - g[i]);
    }
    if (value < bestValue) bestValue = value, best = x;
  }
  return best;
}

TEST(BoxQp, FindsTheBoundedMinimumOfRandomProblems) {
  // Ill-conditioned, coupled problems whose unconstrained minimum lies far outside the box, so
  // that holding the first violators at their bounds and solving again is not the answer.
  constexpr int kSize = 6;
  // An absolute tolerance; the bounds themselves are between 0.05 and 1 in size.
  constexpr double kTolerance = 1e-9;
  // The seed fixes the engine's numbers, but the standard leaves the distributions' algorithms to
  // the library, so the trials may differ between standard libraries. The checks must hold for
  // other draws as well.
  std::mt19937_64 random(3);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> box(0.05, 1.0);
  // One solver serves the 200 trials, so anything left over from an earlier solve would show as a
  // wrong answer in a later one.
  veldra::BoxQp qp(kSize);
  int bounded = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> A(kSize * kSize), H(kSize * kSize, 0.0), g(kSize), lower(kSize), upper(kSize);
    for (double& v : A) v = normal(random);
    for (int i = 0; i < kSize; ++i) {
      for (int j = 0; j < kSize; ++j) {
        // H = A'A is symmetric and has no negative eigenvalue, but may be nearly singular.
        for (int k = 0; k < kSize; ++k) H[i + j * kSize] += A[k + i * kSize] * A[k + j * kSize];
      }
      // Lifts every eigenvalue by 1e-3, which makes the minimiser unique. Without it two different
      // answers could have the same value, and BruteForce could meet a zero pivot.
      H[i + i * kSize] += 1e-3;
      g[i] = 5.0 * normal(random);
      // The lower bounds are below zero and the upper ones above it, which gives BruteForce the
      // feasible x = 0 it starts from.
      lower[i] = -box(random);
      upper[i] = box(random);
    }
    bool variable[kSize];
    // In every fifth trial variable 2 is taken out of the problem, 40 trials of the 200.
    for (int i = 0; i < kSize; ++i) variable[i] = trial % 5 != 0 || i != 2;
    std::vector<double> fixedLower = lower, fixedUpper = upper;
    for (int i = 0; i < kSize; ++i) {
      // BruteForce knows no mask, so a variable left out is given the box [0, 0]. Solve gets the
      // original bounds and the mask, and must come to the same answer.
      if (!variable[i]) fixedLower[i] = fixedUpper[i] = 0.0;
    }
    const std::vector<double> expected = BruteForce(kSize, H, g, fixedLower, fixedUpper);
    double x[kSize];
    ASSERT_TRUE(qp.Solve(H.data(), g.data(), lower.data(), upper.data(), variable, x));
    for (int i = 0; i < kSize; ++i) {
      EXPECT_NEAR(x[i], expected[i], kTolerance) << "trial " << trial << ", variable " << i;
      // Compared exactly: a bounded variable has to be the bound's own double, not a value near
      // it. A variable held out at 0 is not counted, as neither of its bounds is 0.
      if (x[i] == lower[i] || x[i] == upper[i]) ++bounded;
      if (!variable[i]) {
        EXPECT_EQ(x[i], 0.0);
      }
    }
  }
  EXPECT_GT(bounded, 200) << "the trials should exercise the bounds";
}

// ---------------------------------------------------------------- the lookup's weights

TEST(FitWeights, ReproduceTheLookupAlsoOutsideTheGrid) {
  // About two and a half float epsilons (1.2e-7 each), relative to the lookup's value. The sum of
  // the weights does not pass through the lookup and is held to 1e-12.
  constexpr double kFloatRelative = 3e-7;
  veldra::CorrectionTable table;
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> factor(0.6, 1.6);
  // The factors differ from cell to cell so that a weight on the wrong cell changes the blend. In
  // a table of equal factors, any weights that sum to 1 would pass.
  for (double& f : table.Factors) f = factor(random);
  // The speeds lie below the grid, on a row, between rows, on the last row (220) and beyond it;
  // the spins cover the same cases around 0 and 12000.
  for (double speed : {-15.0, 0.0, 45.0, 100.0, 133.7, 219.9, 220.0, 231.0}) {
    for (double spin : {-300.0, 0.0, 900.0, 2600.0, 3000.0, 11999.0, 12000.0, 14500.0}) {
      veldra::CellWeight weights[4];
      // Writes at most four weights and returns how many; entries from n on are not read.
      const int n = veldra::CellWeights(speed, spin, weights);
      double blended = 0.0, total = 0.0;
      for (int i = 0; i < n; ++i) {
        ASSERT_GE(weights[i].cell, 0);
        ASSERT_LT(weights[i].cell, kCells);
        blended += weights[i].weight * table.Factors[weights[i].cell];
        total += weights[i].weight;
      }
      const double lookup = veldra::LookupCorrectionFactor(table, speed, spin);
      EXPECT_NEAR(total, 1.0, 1e-12) << speed << " mph, " << spin << " rpm";
      EXPECT_NEAR(blended, lookup, kFloatRelative * lookup) << speed << " mph, " << spin << " rpm";
    }
  }
}

// ---------------------------------------------------------------- the fit

// A table in the library's opaque form.
struct Table {
  // Copying from NULL yields the built-in table, so a new Table is already filled and has the
  // factors that a fit with a NULL start begins from.
  Table() { veldra_table_copy(&value, nullptr); }
  veldra_table value;
  veldra_table* get() { return &value; }
  const double* factors() const { return value.Correction.Factors; }
};

// The built-in table with a smooth bump of +5 % around 130 mph and 5000 rpm.
Table Bumped() {
  Table t;
  for (int r = 0; r < VELDRA_TABLE_ROWS; ++r) {
    for (int c = 0; c < VELDRA_TABLE_COLUMNS; ++c) {
      // Row r is r * 10 mph and column c is c * 1000 rpm. At row 13, column 5 both offsets are 0
      // and the factor grows by the full 5 %; at row 16, column 5, ds is 1 and the growth is 0.05
      // * exp(-1), about 1.8 %.
      const double ds = (r * 10.0 - 130.0) / 30.0, dw = (c * 1000.0 - 5000.0) / 2500.0;
      t.value.Correction.Factors[r * 13 + c] *= 1.0 + 0.05 * std::exp(-(ds * ds + dw * dw));
    }
  }
  return t;
}

// The carry and apex the library computes for a measured shot's launch and air with table.
veldra_shot_result Flown(void* work, const veldra_fit_shot& s, const veldra_table* table) {
  veldra_shot_input input = veldra_default_shot_input();
  input.launch = s.launch;
  input.conditions = s.conditions;
  input.table = table;
  veldra_shot_result result = veldra_default_shot_result();
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
  // stand in a function that returns one.
  EXPECT_EQ(veldra_shot(work, &input, nullptr, &result), VELDRA_OK);
  return result;
}

// Shots over the table's range whose measured carry and apex are what the library computes
// with `truth` (plus Gaussian noise of noiseYards), humidity varied.
std::vector<veldra_fit_shot> ShotsFlownWith(const veldra_table* truth, double noiseYards,
                                            unsigned seed, int speeds = 26, int spins = 24) {
  // One workspace serves all the flights of the set, one after another.
  veldra_test::PreparedWorkspace work;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-0.45, 0.45);
  std::normal_distribution<double> noise(0.0, noiseYards);
  std::vector<veldra_fit_shot> shots;
  // The defaults give 26 * 24 = 624 shots, at 42 to 209.5 mph and 950 to 11530 rpm before jitter,
  // so every shot lies inside the grid.
  for (int i = 0; i < speeds; ++i) {
    for (int j = 0; j < spins; ++j) {
      veldra_fit_shot s = veldra_default_fit_shot();
      // The jitters are drawn in this order: the speed's, then the spin's.
      const double speed = 42.0 + i * 6.7 + jitter(random);
      // C++ leaves the order in which arguments are evaluated open. With the speed's jitter drawn
      // inside this call as well, the two draws could change places between compilers and the
      // shots with them. The spin's jitter is at most 45 rpm either way.
      s.launch = Launch(speed, 12.0 + (i + j) % 9, 0.0, 950.0 + j * 460.0 + 100.0 * jitter(random), 0.0);
      s.conditions.humidity_pct = 20.0 + 10.0 * (j % 7);
      const veldra_shot_result result = Flown(work.memory, s, truth);
      // Without noise the measured carry is the library's own result to the last bit, which the
      // test expecting an error of exactly 0 relies on.
      s.measured_carry_yd = result.carry_yd + (noiseYards > 0 ? noise(random) : 0.0);
      s.measured_apex_yd = result.apex_yd;
      shots.push_back(s);
    }
  }
  return shots;
}

// What one call of veldra_fit returned and wrote. The table starts as the built-in one, so after a
// failed fit it holds that and no result; tests must look at status first.
struct Fit {
  int status;
  Table table;
  veldra_fit_report report;
  veldra_error error;
};

// A NULL start means the built-in table. The status is handed back unchecked, so each test asserts
// it before reading the table or the report.
Fit RunFit(const std::vector<veldra_fit_shot>& shots, const veldra_table* start = nullptr,
           veldra_fit_options options = veldra_default_fit_options()) {
  Fit f{};
  f.report = veldra_default_fit_report();
  f.error = veldra_default_error();
  f.status = veldra_fit(shots.data(), shots.size(), start, &options, f.table.get(), &f.report,
                        &f.error);
  return f;
}

// The 30 shots are measured with the built-in table and fitted from it. The error before the fit
// is 0 only if the fit flies each shot exactly as veldra_shot does; flights that ignored the
// varied humidity would leave a difference.
TEST(Fit, SeesTheFlightsOfTheCoreHumidityIncluded) {
  // Measured carries that are the core's own give no error with the same table.
  const std::vector<veldra_fit_shot> shots = ShotsFlownWith(nullptr, 0.0, 4, 6, 5);
  const Fit fit = RunFit(shots);
  ASSERT_EQ(fit.status, VELDRA_OK) << fit.error.message;
  EXPECT_EQ(fit.report.carry_rmse_before_yd, 0.0);
  EXPECT_EQ(fit.report.apex_rmse_before_yd, 0.0);
}

// The truth is the built-in table with its bump and the fit starts without the bump, so it has to
// find up to 5 % per cell from the carries and apexes.
TEST(Fit, RecoversAKnownTableFromItsShots) {
  Table truth = Bumped();
  const std::vector<veldra_fit_shot> shots = ShotsFlownWith(truth.get(), 0.0, 14);
  const Fit fit = RunFit(shots);
  ASSERT_EQ(fit.status, VELDRA_OK) << fit.error.message;
  constexpr double kCellRelative = 1e-5;
  // The cross-validated limit is ten times the in-sample one, since each held-out shot is
  // predicted by a fit that did not see it.
  constexpr double kCarryRmseYards = 0.01;
  constexpr double kCvRmseYards = 0.1;
  bool touched[kCells] = {};
  for (const veldra_fit_shot& s : shots) {
    veldra::CellWeight w[4];
    const int n = veldra::CellWeights(s.launch.ball_speed_mph, s.launch.spin_rpm, w);
    // Collects the cells that some shot reads. The others are skipped below, because no
    // measurement says what their factor should be.
    for (int i = 0; i < n; ++i) touched[w[i].cell] = true;
  }
  double worst = 0.0;
  for (int c = 0; c < kCells; ++c) {
    if (!touched[c]) continue;
    // At the peak of the bump the starting table is off by 1/1.05 - 1, about -4.8 %, so a fit that
    // left its start alone would miss the limit of 1e-5 by far.
    const double relative = std::fabs(fit.table.factors()[c] / truth.factors()[c] - 1.0);
    worst = std::max(worst, relative);
    EXPECT_LT(relative, kCellRelative) << "cell " << c << ": fitted " << fit.table.factors()[c]
                                       << ", truth " << truth.factors()[c];
  }
  EXPECT_GT(fit.report.touched_cells, 200);
  EXPECT_LE(fit.report.carry_rmse_after_yd, kCarryRmseYards) << fit.report.carry_rmse_after_yd;
  EXPECT_LE(fit.report.carry_rmse_cv_yd, kCvRmseYards) << fit.report.carry_rmse_cv_yd;
  std::printf("recovery: %d touched cells, worst relative error %.2g, carry RMSE %.2g yd, "
              "cross-validated %.2g yd, smoothness %g\n", fit.report.touched_cells, worst,
              fit.report.carry_rmse_after_yd, fit.report.carry_rmse_cv_yd, fit.report.smoothness);
}

TEST(Fit, CellsNoShotReadsKeepTheirBits) {
  // A start whose factors have all 17 digits, and shots in one corner of it.
  Table start;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> factor(0.9, 1.1);
  // Cell c goes back to its row and column, c / 13 and c % 13.
  for (int c = 0; c < kCells; ++c) veldra_table_set_factor(start.get(), c / 13, c % 13, factor(random));
  std::vector<veldra_fit_shot> corner;
  // The table from Bumped() is a temporary that lives until the shots have been made. The vector
  // comes back by value and holds launches and measurements, no pointer to that table.
  for (const veldra_fit_shot& s : ShotsFlownWith(Bumped().get(), 1.0, 2)) {
    // Keeps the 9 speeds from about 156 mph up and the 7 spins up to about 3710 rpm, 63 shots, so
    // most of the table is read by none of them.
    if (s.launch.ball_speed_mph > 150.0 && s.launch.spin_rpm < 4000.0) corner.push_back(s);
  }
  ASSERT_GT(corner.size(), 10u);
  const Fit fit = RunFit(corner, start.get());
  ASSERT_EQ(fit.status, VELDRA_OK) << fit.error.message;
  bool touched[kCells] = {};
  for (const veldra_fit_shot& s : corner) {
    veldra::CellWeight w[4];
    // The lowest spin generated is 950 - 45 = 905 rpm, so the floor of 900 leaves these spins as
    // they are.
    const int n = veldra::CellWeights(s.launch.ball_speed_mph, std::max(900.0, s.launch.spin_rpm), w);
    for (int i = 0; i < n; ++i) touched[w[i].cell] = true;
  }
  int moved = 0, kept = 0;
  for (int c = 0; c < kCells; ++c) {
    if (touched[c]) {
      // Counts the cells that changed. A single touched cell may keep its value, so the test asks
      // for more than zero and not for all of them.
      moved += fit.table.factors()[c] != start.factors()[c];
    } else {
      ++kept;
      // Compares bytes, not values. Writing a factor through a shorter text or recomputing it as
      // start times a ratio could change its last bit, and a tolerance would hide that.
      EXPECT_EQ(std::memcmp(&fit.table.factors()[c], &start.factors()[c], sizeof(double)), 0)
          << "cell " << c << ": " << fit.table.factors()[c] << " against " << start.factors()[c];
    }
  }
  // The count the fit reports must agree with the set of cells worked out here from the weights.
  EXPECT_EQ(kCells - kept, fit.report.touched_cells);
  EXPECT_GT(moved, 0) << "the data moved their own cells";
}

TEST(Fit, NeverEndsWorseThanItsStartOnItsShots) {
  // 35 shots flown with the bumped table and 3 yd of noise. The fits below start from the built-in
  // table, so there is a real error to reduce.
  const std::vector<veldra_fit_shot> base = ShotsFlownWith(Bumped().get(), 3.0, 8, 7, 5);
  struct Case {
    const char* name;
    double carryScale;   // measured carries multiplied
    int typoShot;        // -1 or a shot whose carry reads 2750 yd
    double smoothness;   // 0: cross-validated
    int pins;            // 1: some cell must end at a bound, -1: none may, 0: either
  };
  // The scaled carries ask for factors beyond what a cell may hold, so some cell must stop at a
  // bound. The typing error pins a cell for sure only when little smoothness ties that cell to its
  // neighbours.
  const Case cases[] = {
      {"noisy shots", 1.0, -1, 0.0, -1},
      {"three times the carry", 3.0, -1, 0.0, 1},
      {"a thousandth of the carry", 0.001, -1, 0.0, 1},
      {"a carry typed as 2750 yd", 1.0, 4, 0.0, 0},
      {"a carry typed as 2750 yd, little smoothness", 1.0, 4, 1e-3, 1},
      {"tiny smoothness", 1.0, -1, 1e-300, 0},
      {"huge smoothness", 1.0, -1, 1e12, -1},
      {"tiny smoothness, three times the carry", 3.0, -1, 1e-12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<veldra_fit_shot> shots = base;
    // The scale comes first, so that a mistyped carry is exactly 2750 whatever the case's scale.
    for (veldra_fit_shot& s : shots) s.measured_carry_yd *= c.carryScale;
    if (c.typoShot >= 0) shots[static_cast<std::size_t>(c.typoShot)].measured_carry_yd = 2750.0;
    veldra_fit_options options = veldra_default_fit_options();
    options.smoothness = c.smoothness;
    const Fit fit = RunFit(shots, nullptr, options);
    ASSERT_EQ(fit.status, VELDRA_OK) << fit.error.message;
    // Equality is allowed: a fit that finds nothing better may return its start.
    EXPECT_LE(fit.report.carry_rmse_after_yd, fit.report.carry_rmse_before_yd)
        << fit.report.carry_rmse_after_yd << " yd after, " << fit.report.carry_rmse_before_yd
        << " yd before";
    for (int cell = 0; cell < kCells; ++cell) {
      // The limits belong to the range, as a pinned cell sits on one of them. Every cell is
      // checked, whether a shot reads it or not.
      ASSERT_GE(fit.table.factors()[cell], VELDRA_FACTOR_MIN);
      ASSERT_LE(fit.table.factors()[cell], VELDRA_FACTOR_MAX);
    }
    if (c.pins > 0) {
      EXPECT_GT(fit.report.pinned_cells, 0);
    } else if (c.pins < 0) {
      EXPECT_EQ(fit.report.pinned_cells, 0);
    }
    std::printf("%s: carry RMSE %.3f -> %.3f yd, smoothness %g, %d pinned\n", c.name,
                fit.report.carry_rmse_before_yd, fit.report.carry_rmse_after_yd,
                fit.report.smoothness, fit.report.pinned_cells);
  }
}

TEST(Fit, ShotsOutsideTheGridReadItsEdgeAndAreCounted) {
  // Nine shots inside the grid, at most 56 mph and 2000 rpm, so none of them reads the last row.
  // Any change there comes from the shots added below.
  std::vector<veldra_fit_shot> shots = ShotsFlownWith(nullptr, 0.0, 6, 3, 3);
  const veldra_launch outside[] = {Launch(230.0, 9.0, 0.0, 2500.0, 0.0),
                                   Launch(150.0, 20.0, 0.0, 13500.0, 0.0),
                                   Launch(240.0, 8.0, 0.0, 12500.0, 0.0)};
  for (const veldra_launch& launch : outside) {
    veldra_fit_shot s = veldra_default_fit_shot();
    s.launch = launch;
    s.measured_carry_yd = 300.0;
    // No apex was measured; the shot still counts through its carry.
    s.measured_apex_yd = kNaN;
    shots.push_back(s);
  }
  const Fit fit = RunFit(shots);
  ASSERT_EQ(fit.status, VELDRA_OK) << fit.error.message;
  // One shot is too fast, one spins too much and one is both. The last counts once, and the nine
  // inside the grid do not count.
  EXPECT_EQ(fit.report.clamped_shots, 3);
  EXPECT_EQ(fit.report.shots, static_cast<int>(shots.size()));
  // The 230 mph shot moved the 220 mph row's cells.
  double changed = 0.0;
  for (int c = 0; c < 13; ++c) {
    // Row 22 is 220 mph, the last, and its first cell is 286. The comparison is with the built-in
    // table the fit started from.
    changed += std::fabs(fit.table.factors()[22 * 13 + c] - veldra::CarryCorrectionTable.Factors[22 * 13 + c]);
  }
  EXPECT_GT(changed, 0.0);
}

TEST(Fit, CrossValidatesByGroupSoDuplicatesDoNotFoolIt) {
  // Two sessions concatenated: every shot twice. The copies must stay on one side of every
  // split, so the cross-validated error stays that of the single file and the table predicts
  // held-out shots as well as the single file's does.
  Table truth = Bumped();
  const std::vector<veldra_fit_shot> once = ShotsFlownWith(truth.get(), 3.0, 21, 9, 6);
  std::vector<veldra_fit_shot> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  const Fit single = RunFit(once), doubled = RunFit(twice);
  ASSERT_EQ(single.status, VELDRA_OK) << single.error.message;
  ASSERT_EQ(doubled.status, VELDRA_OK) << doubled.error.message;
  constexpr double kCvRatioLow = 0.8, kCvRatioHigh = 1.25;
  // If a shot and its copy fell on different sides of a split, the fit would have seen the
  // held-out shot's very noise. The doubled file's error would then drop well below the single
  // file's and the ratio with it.
  const double ratio = doubled.report.carry_rmse_cv_yd / single.report.carry_rmse_cv_yd;
  EXPECT_GT(ratio, kCvRatioLow) << doubled.report.carry_rmse_cv_yd << " yd against "
                                << single.report.carry_rmse_cv_yd << " yd";
  EXPECT_LT(ratio, kCvRatioHigh) << doubled.report.carry_rmse_cv_yd << " yd against "
                                 << single.report.carry_rmse_cv_yd << " yd";
  // Held-out shots of the same truth, other noise.
  const std::vector<veldra_fit_shot> heldOut = ShotsFlownWith(truth.get(), 3.0, 77, 9, 6);
  // Flies the held-out shots through veldra_shot itself, so the score does not depend on what the
  // fit says in its report.
  auto rmse = [&](const Table& table) {
    veldra_test::PreparedWorkspace work;
    double squares = 0.0;
    for (const veldra_fit_shot& s : heldOut) {
      const veldra_shot_result r = Flown(work.memory, s, &table.value);
      squares += (r.carry_yd - s.measured_carry_yd) * (r.carry_yd - s.measured_carry_yd);
    }
    return std::sqrt(squares / static_cast<double>(heldOut.size()));
  };
  // The held-out carries have 3 yd of noise of their own, which no table can predict, so both
  // errors stay near 3 yd or above and 5 % is a small allowance.
  constexpr double kHeldOutSlack = 1.05;
  EXPECT_LE(rmse(doubled.table), kHeldOutSlack * rmse(single.table))
      << rmse(doubled.table) << " yd against " << rmse(single.table) << " yd";
  // Explicit groups hold too: all shots of one group on one side.
  std::vector<veldra_fit_shot> grouped = once;
  // Numbers the groups 1 to 7 in turn: shots 0, 7 and 14 are all in group 1.
  for (std::size_t i = 0; i < grouped.size(); ++i) grouped[i].group = static_cast<int>(i % 7) + 1;
  const Fit byGroup = RunFit(grouped);
  ASSERT_EQ(byGroup.status, VELDRA_OK);
  EXPECT_TRUE(std::isfinite(byGroup.report.carry_rmse_cv_yd));
  // One group: nothing to validate against.
  for (veldra_fit_shot& s : grouped) s.group = 3;
  const Fit oneGroup = RunFit(grouped);
  ASSERT_EQ(oneGroup.status, VELDRA_OK);
  // A single group is no error: the status stays OK and the missing figure is NaN, which a caller
  // has to test for before printing or comparing it.
  EXPECT_TRUE(std::isnan(oneGroup.report.carry_rmse_cv_yd));
}

TEST(Fit, MayWriteOverItsStart) {
  const std::vector<veldra_fit_shot> shots = ShotsFlownWith(Bumped().get(), 1.0, 3, 5, 4);
  const Fit apart = RunFit(shots);
  Table inPlace;
  const veldra_fit_options options = veldra_default_fit_options();
  // The same table is start and result. The fit must not read a start factor after writing over
  // it, or the bytes would differ from the fit kept apart.
  ASSERT_EQ(veldra_fit(shots.data(), shots.size(), inPlace.get(), &options, inPlace.get(), nullptr,
                       nullptr),
            VELDRA_OK);
  // Equal bytes also require the fit to be deterministic, since the two results come from separate
  // runs.
  EXPECT_EQ(std::memcmp(&apart.table.value, &inPlace.value, sizeof inPlace.value), 0);
}

TEST(Fit, RefusesBadArgumentsAndWritesNothing) {
  const std::vector<veldra_fit_shot> good = ShotsFlownWith(nullptr, 0.0, 1, 2, 2);
  auto with = [&](void (*change)(veldra_fit_shot&)) {
    std::vector<veldra_fit_shot> shots = good;
    change(shots[2]);
    return shots;
  };
  // A filled start whose factor was overwritten behind the library's back.
  Table garbage;
  // The constructor has filled this table, so the refusal is for the factor's range and not for a
  // table that was never prepared.
  garbage.value.Correction.Factors[7] = 1e-71;
  auto options = [](double apexWeight, double smoothness, int folds) {
    veldra_fit_options o = veldra_default_fit_options();
    o.apex_weight = apexWeight;
    o.smoothness = smoothness;
    o.folds = folds;
    return o;
  };
  struct Case {
    const char* name;
    std::vector<veldra_fit_shot> shots;
    veldra_fit_options options;
    const veldra_table* start;
    int status, line;
  };
  const veldra_fit_options defaults = veldra_default_fit_options();
  // Finite numbers can be refused too: 1e308 is a valid double, but its square overflows, so such
  // a carry would turn a sum of squares into infinity.
  const Case cases[] = {
      {"no shots", {}, defaults, nullptr, VELDRA_ERROR_NO_DATA, 0},
      {"NaN speed", with([](veldra_fit_shot& s) { s.launch.ball_speed_mph = kNaN; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"infinite humidity", with([](veldra_fit_shot& s) { s.conditions.humidity_pct = INFINITY; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"NaN carry", with([](veldra_fit_shot& s) { s.measured_carry_yd = kNaN; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"carry 1e308", with([](veldra_fit_shot& s) { s.measured_carry_yd = 1e308; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"carry -1e308", with([](veldra_fit_shot& s) { s.measured_carry_yd = -1e308; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"infinite apex", with([](veldra_fit_shot& s) { s.measured_apex_yd = INFINITY; }), defaults, nullptr, VELDRA_ERROR_OUT_OF_RANGE, 3},
      {"negative apex weight", good, options(-1.0, 0.0, 5), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"NaN apex weight", good, options(kNaN, 0.0, 5), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"negative smoothness", good, options(0.0, -1.0, 5), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"NaN smoothness", good, options(0.0, kNaN, 5), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"huge smoothness", good, options(0.0, 1e13, 5), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"one fold", good, options(0.0, 0.0, 1), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"negative folds", good, options(0.0, 0.0, -3), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"too many folds", good, options(0.0, 0.0, 101), nullptr, VELDRA_ERROR_OUT_OF_RANGE, 0},
      {"start holding a factor outside the range", good, defaults, garbage.get(), VELDRA_ERROR_OUT_OF_RANGE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    veldra_table fitted;
    // A known byte pattern in a raw veldra_table, whose memory no constructor fills. Any byte the
    // fit writes before it fails then shows up below.
    std::memset(&fitted, 0x5A, sizeof fitted);
    veldra_fit_report report = veldra_default_fit_report();
    veldra_error error = veldra_default_error();
    EXPECT_EQ(veldra_fit(c.shots.data(), c.shots.size(), c.start, &c.options, &fitted, &report, &error),
              c.status);
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_NE(error.message[0], '\0');
    for (std::size_t i = 0; i < sizeof fitted; ++i) {
      ASSERT_EQ(reinterpret_cast<const unsigned char*>(&fitted)[i], 0x5A) << "written on failure";
    }
  }
  Table fitted;
  // A count of 3 with no array is a missing argument, unlike the empty list above, which is
  // reported as no data.
  EXPECT_EQ(veldra_fit(nullptr, 3, nullptr, nullptr, fitted.get(), nullptr, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(veldra_fit(good.data(), good.size(), nullptr, nullptr, nullptr, nullptr, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(veldra_fit(good.data(), good.size(), nullptr, nullptr, fitted.get(), nullptr, nullptr), VELDRA_OK)
      << "NULL options: the defaults";
  // Options of zeros are the defaults too (0 folds: 5).
  const veldra_fit_options zero = options(0.0, 0.0, 0);
  veldra_fit_report report = veldra_default_fit_report();
  EXPECT_EQ(veldra_fit(good.data(), good.size(), nullptr, &zero, fitted.get(), &report, nullptr), VELDRA_OK);
  EXPECT_EQ(report.shots, 4);
  // A start no table call filled is refused before anything is read, fitted untouched.
  std::vector<unsigned char> unfilled(veldra_table_size(), 0);
  veldra_table untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  EXPECT_EQ(veldra_fit(good.data(), good.size(), reinterpret_cast<const veldra_table*>(unfilled.data()),
                       nullptr, &untouched, nullptr, nullptr),
            VELDRA_ERROR_NOT_PREPARED);
  for (std::size_t i = 0; i < sizeof untouched; ++i) {
    ASSERT_EQ(reinterpret_cast<const unsigned char*>(&untouched)[i], 0x5A) << "written on failure";
  }
}

}  // namespace
