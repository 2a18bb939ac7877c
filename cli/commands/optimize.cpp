// veldra optimize: the launch angle and spin that carry (or run) a ball speed farthest, over a
// grid of launch x spin refined around its best, within the limits a fitter sets, with the band
// of launches nearly as good and the golfer's own shots on a contour plot.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/options.h"
#include "io/fields.h"
#include "io/output_file.h"
#include "io/shot_csv.h"
#include "io/text.h"
#include "plots/plot.h"
#include "report/report.h"

namespace veldra_cli {

namespace {

// A club's head speed and the smash factor (ball speed over head speed) a strike gives: a
// driver's best is about 1.5, a wedge's about 1.2.
constexpr Plausible kClubSpeedRange{-1, 0, 160, "mph"};
constexpr Plausible kSmashRange{-1, 0.5, 1.6, ""};
// What a fitter may ask the band to hold: within 0.01 to 50 % of the best.
constexpr Plausible kWithinRange{-1, 0.01, 50, "%"};
// Grids beyond this many launches take minutes and tell nothing a finer refinement does not.
constexpr double kMostLaunches = 200000;
// The refinement splits a step of the grid into this many around the best launch.
constexpr int kRefineDivisions = 10;
// Shots handed to the library at a time: it advances several flights of one call together.
constexpr std::size_t kShotsPerCall = 64;

// Carry takes carryYards and Total takes totalYards as the value to maximise. A launch whose
// chosen value is not finite cannot win.
enum class Objective { Carry, Total };

// One input the optimiser varies: from, to and step, or one value given.
struct Axis {
  const char* option;  // "--vla", "--spin"
  const char* name;    // "launch", "spin"
  const char* unit;    // "deg", "rpm"
  // Read only while fixed is empty. Problem must have passed first: Values and the launch count
  // divide by step, so it has to be above 0, with to above from.
  double from, to, step;
  // Set by Run from --vla or --spin. When it holds a value, the axis has that one value in both
  // the grid and the refinement, and from, to and step are ignored.
  std::optional<double> fixed;
  std::vector<double> Values() const;
};

// Lists the axis in ascending order from its start. The end is included only when a whole number
// of steps reaches it: 0 to 10 by 3 gives 0, 3, 6 and 9.
std::vector<double> Axis::Values() const {
  if (fixed) return {*fixed};
  std::vector<double> values;
  // The factor just above 1 rescues quotients that rounding leaves a hair short. From 0 to 0.3 by
  // 0.1 the division gives 2.9999999999999996, which floor would cut to 2, losing the last value;
  // nudged it gives 3, plus 1 for the start, so four values. The default spin axis gives 7000 /
  // 250 + 1 = 29.
  const double count = std::floor((to - from) / step * (1.0 + 1e-12)) + 1.0;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    // Each value from the start, rounded to 1e-9, so 0.1 steps give 13.4 and not 13.400000000000002.
    values.push_back(std::round((from + i * step) * 1e9) / 1e9);
  }
  return values;
}

// One launch of the grid and what it did.
struct Launch {
  // The two inputs of the launch, filled by Grid. The rest, except refined, is filled by Fly.
  double vlaDeg = 0.0, spinRpm = 0.0;
  // Set by Fly even for a launch it then skips, so Run can tell a flight that is not finite from
  // one that did not land. Run counts the former and lets them change the exit code.
  bool finite = false;
  // These stay NaN for a launch that did not land, and totalYards also where no total was
  // computed. The JSON and CSV writers turn NaN into null or an empty field.
  double carryYards = NAN, totalYards = NAN, apexYards = NAN, descentDeg = NAN;
  bool meets = false;        // finite, landed, within the limits
  double objective = NAN;    // carry or total where it meets them
  bool refined = false;      // of the refinement around the best
};

// Holds what the command line parser writes into and what Run then reads. The parser keeps the
// addresses of these members, so the object must stay in place from registration until Run has
// finished.
struct OptimizeCommand {
  ShotInput base;
  CommandOptions options;
  Objective objective = Objective::Carry;
  // Used together: Run multiplies them into base.ballSpeedMph, after which the rest of the command
  // sees only a ball speed.
  double clubSpeedMph = 0.0, smash = 0.0;
  // Kept for their count(), which tells an option that was given from one left at its default. The
  // numbers alone cannot: 0 may be either.
  CLI::Option *speedOption = nullptr, *clubSpeedOption = nullptr, *smashOption = nullptr;
  CLI::Option *vlaOption = nullptr, *spinOption = nullptr;
  double fixedVla = 0.0, fixedSpin = 0.0;
  // The two limits apply only when their options were given, so the 0.0 here does not mean an apex
  // of at most 0 yards. withinPct has a real default and is applied to the band in any case.
  double maxApexYards = 0.0, minDescentDeg = 0.0, withinPct = 1.0;
  CLI::Option *maxApexOption = nullptr, *minDescentOption = nullptr;
  // The defaults give 36 launch angles and, with the spin axis below, 29 spins: 1044 launches
  // before the refinement.
  Axis vla{"--vla", "launch", "deg", 0.0, 35.0, 1.0, std::nullopt};
  Axis spin{"--spin", "spin", "rpm", 1000.0, 8000.0, 250.0, std::nullopt};
  std::string shotsPath;
  int jobs = 1;
};

const char* ObjectiveName(Objective o) { return o == Objective::Carry ? "carry" : "total"; }

// Every launch computed on `jobs` threads, each with its own workspace, a few shots a call;
// each launch is a function of itself alone, so the threads do not show in the results.
void Fly(std::vector<Launch>& launches, const OptimizeCommand& c, const veldra_table* table,
         const veldra_surface* surface, const veldra_terrain* terrain) {
  // The index of the next launch not yet handed out. Each fetch_add claims a separate run of 64,
  // so no two threads write the same Launch and the vector needs no lock.
  std::atomic<std::size_t> next{0};
  // No more threads than there are calls to make: 130 launches make (130 + 63) / 64 = 3 calls, so
  // --jobs 16 starts 3 threads. The outer max keeps one thread, and so one failure slot, even for
  // an empty vector.
  const std::size_t threads = std::max<std::size_t>(
      1, std::min<std::size_t>(static_cast<std::size_t>(c.jobs), (launches.size() + kShotsPerCall - 1) / kShotsPerCall));
  // One slot per thread, sized before any thread starts, so the references handed out stay valid
  // and no two threads share a slot.
  std::vector<std::exception_ptr> failures(threads);
  // An exception that left a thread's function would end the program, so it is caught here and
  // carried to the calling thread in the slot.
  auto work = [&](std::exception_ptr& failure) {
    try {
      Workspace workspace;
      std::vector<ShotInput> inputs;
      // With 130 launches the runs start at 0, 64 and 128. A claim at or past the end finishes the
      // loop, so the counter running beyond the size does no harm.
      for (std::size_t first = next.fetch_add(kShotsPerCall); first < launches.size();
           first = next.fetch_add(kShotsPerCall)) {
        const std::size_t end = std::min(first + kShotsPerCall, launches.size());
        // Refills the inputs from the base conditions for each call. The last run may be shorter:
        // with 130 launches it holds 2.
        inputs.assign(end - first, c.base);
        for (std::size_t i = first; i < end; ++i) {
          // Angle and spin are the two inputs that differ between launches; ball speed, conditions
          // and the rest come from base.
          inputs[i - first].vlaDeg = launches[i].vlaDeg;
          inputs[i - first].spinRpm = launches[i].spinRpm;
        }
        const std::vector<ShotResult> results = ComputeShots(inputs, workspace, table, surface, terrain,
                                                             Listed::Summary);
        // Results are matched to launches by position, so inputs and results must stay in the same
        // order.
        for (std::size_t i = first; i < end; ++i) {
          const ShotResult& r = results[i - first];
          Launch& l = launches[i];
          l.finite = Finite(r);
          // A launch skipped here keeps its NaN values and meets = false, which keeps it out of
          // Best and the band.
          if (!l.finite || NoLanding(r) || !r.metrics.landed) continue;
          l.carryYards = r.carryYards;
          // Without a ground, or where the result's own landed flag is false, the total stays NaN.
          // That fails the launch under --objective total, but under carry it merely leaves the
          // total blank.
          l.totalYards = r.hasGround && r.landed ? r.totalYards : NAN;
          l.apexYards = r.apexYards;
          l.descentDeg = r.metrics.descentAngleDeg;
          const double value = c.objective == Objective::Carry ? l.carryYards : l.totalYards;
          // Both limits are inclusive, and one that was not given passes. A NaN apex or descent
          // fails a limit that was given, because a comparison with NaN is false.
          l.meets = std::isfinite(value) &&
                    (c.maxApexOption->count() == 0 || l.apexYards <= c.maxApexYards) &&
                    (c.minDescentOption->count() == 0 || l.descentDeg >= c.minDescentDeg);
          if (l.meets) l.objective = value;
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
  };
  // A single thread's work runs on the calling thread, with no thread started.
  if (threads == 1) {
    work(failures[0]);
  } else {
    std::vector<std::thread> running;
    // std::thread copies its arguments, so std::ref is needed for the failure to reach the vector.
    // The copied lambda captures by reference, so the copies still share one counter and one
    // vector of launches.
    for (std::size_t t = 0; t < threads; ++t) running.emplace_back(work, std::ref(failures[t]));
    for (std::thread& thread : running) thread.join();
  }
  // Looked at only after the joins, when no thread can still be writing. If several failed, the
  // one in the lowest slot is reported.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The launches of a grid over the axes' values, launch angle fastest.
std::vector<Launch> Grid(const std::vector<double>& vlas, const std::vector<double>& spins, bool refined) {
  std::vector<Launch> grid;
  grid.reserve(vlas.size() * spins.size());
  // Spin is the outer loop, so a launch sits at spin index x number of angles + angle index. In
  // the default grid index 40 is spin 1250 and launch 4. Run fills the plot's values in this
  // order, so a change here must be matched there.
  for (double s : spins) {
    for (double v : vlas) {
      Launch l;
      l.vlaDeg = v;
      l.spinRpm = s;
      l.refined = refined;
      grid.push_back(l);
    }
  }
  return grid;
}

// The best launch that meets the limits: the first of the greatest objective, or none.
const Launch* Best(const std::vector<Launch>& launches) {
  // The result points into the vector passed in, so it holds only while that vector lives and is
  // not resized.
  const Launch* best = nullptr;
  for (const Launch& l : launches) {
    // The strict comparison keeps the first of equals. As Grid lists them, a tie goes to the lower
    // spin and then to the lower launch angle.
    if (l.meets && (best == nullptr || l.objective > best->objective)) best = &l;
  }
  return best;
}

// The values of an axis one step either side of the best, in tenths of the step, within the
// axis's bounds.
std::vector<double> Around(const Axis& axis, double best) {
  if (axis.fixed) return {*axis.fixed};
  std::vector<double> values;
  // A step of 1 deg is refined by 0.1 deg and one of 250 rpm by 25 rpm.
  const double fine = axis.step / kRefineDivisions;
  // Up to 21 values: a best of 12 with step 1 gives 11.0 to 13.0. At i = 0 the best comes back
  // unchanged, since Values rounded it the same way, so the refined grid contains the coarse best.
  for (int i = -kRefineDivisions; i <= kRefineDivisions; ++i) {
    const double value = std::round((best + i * fine) * 1e9) / 1e9;
    // At a bound the outer half is dropped: a best of 0 on an axis from 0 by 1 leaves 0 to 1.0, 11
    // values. The 1e-9 slack keeps a value that rounding puts just past the bound.
    if (value >= axis.from - 1e-9 && value <= axis.to + 1e-9) values.push_back(value);
  }
  return values;
}

// Why the grid's launches all fail the limits: the nearest any came to each.
std::string NoneMeets(const OptimizeCommand& c, const std::vector<Launch>& grid) {
  // Starting at the infinities lets the first landed launch replace both. They are not printed as
  // they stand, since the function returns earlier when nothing landed.
  double lowestApex = INFINITY, steepestDescent = -INFINITY;
  int landed = 0;
  for (const Launch& l : grid) {
    // Fly fills the carry only for launches that landed, so a finite carry serves as the test for
    // landing.
    if (!std::isfinite(l.carryYards)) continue;
    ++landed;
    lowestApex = std::min(lowestApex, l.apexYards);
    steepestDescent = std::max(steepestDescent, l.descentDeg);
  }
  std::string why = "no launch of the grid (" + std::to_string(grid.size()) + ") meets ";
  if (landed == 0) {
    return "no launch of the grid (" + std::to_string(grid.size()) + ") lands" +
           (c.objective == Objective::Total ? " and comes to rest" : "") + "; nothing to optimise";
  }
  std::string limits;
  // The two extremes are sought separately and may belong to different launches. With both limits
  // given, each may look reachable on its own although no single launch meets both.
  if (c.maxApexOption->count() > 0) {
    limits += "--max-apex " + Shortest(c.maxApexYards) + " yd (the lowest apex is " + Fixed(lowestApex, 2) + " yd)";
  }
  if (c.minDescentOption->count() > 0) {
    limits += (limits.empty() ? "" : " with ") + std::string("--min-descent ") + Shortest(c.minDescentDeg) +
              " deg (the steepest descent is " + Fixed(steepestDescent, 2) + " deg)";
  }
  // Reached when launches landed and no limit was given, so what failed them is the objective
  // itself: they have a carry but no total.
  if (limits.empty()) limits = "the objective (no " + std::string(ObjectiveName(c.objective)) + " computed)";
  return why + limits + "; no optimum reported";
}

std::string AxisText(const Axis& a) {
  if (a.fixed) return std::string(a.name) + " fixed at " + Shortest(*a.fixed) + " " + a.unit;
  return std::string(a.name) + " " + Shortest(a.from) + " to " + Shortest(a.to) + " " + a.unit + " by " +
         Shortest(a.step);
}

nlohmann::json AxisJson(const Axis& a) {
  if (a.fixed) return {{"fixed", *a.fixed}};
  return {{"from", a.from}, {"to", a.to}, {"step", a.step}};
}

// A value of a launch for JSON and CSV: the float the block holds, as the other commands
// write it, or null (empty) where the launch has none.
nlohmann::json JsonValue(double value, bool blockFloat) {
  // JSON has no NaN or infinity, so a missing value is written as null.
  if (!std::isfinite(value)) return nullptr;
  // Callers pass true for carry and apex, and false for total and descent. True narrows the value
  // to float before it is written. CsvValue must be called with the same choice for the two
  // formats to agree.
  return blockFloat ? JsonFloat(static_cast<float>(value)) : JsonNumber(value);
}
std::string CsvValue(double value, bool blockFloat) {
  if (!std::isfinite(value)) return "";
  return blockFloat ? CsvFloat(static_cast<float>(value)) : CsvNumber(value);
}

// The golfer's shots from a shot file: their launches as the plot marks them.
std::vector<LaunchMark> ReadShotMarks(const OptimizeCommand& c, const ColumnMap* map, int& malformed) {
  std::vector<LaunchMark> marks;
  // Without --shots no reader is opened, and the empty list leaves the plot without marks.
  if (c.shotsPath.empty()) return marks;
  HeldNotesReader held(c.shotsPath, false, c.options.allowExtreme, map);
  ShotCsvReader& reader = held.Reader();
  ShotRow row;
  std::string error;
  // Next also returns true for a row it could not read, with error filled. Such a row is reported
  // and counted, and reading goes on with the next one.
  while (reader.Next(row, error)) {
    // Notes held for the row are printed before its complaint, which keeps the messages in the
    // order of the file.
    std::cerr << held.TakeNotes();
    if (!error.empty()) {
      std::cerr << "veldra optimize: --shots " << error << "\n";
      ++malformed;
      continue;
    }
    marks.push_back({row.label.empty() ? "line " + std::to_string(row.line) : row.label, row.input.vlaDeg,
                     row.input.spinRpm, row.input.ballSpeedMph, row.measuredCarryYards});
  }
  // Picks up notes left after the last row, which the loop no longer prints.
  std::cerr << held.TakeNotes();
  return marks;
}

// "" when the options hold together, else the complaint.
std::string Problem(OptimizeCommand& c) {
  // The checks run in order and the first complaint wins. Run must have set the fixed values of
  // the axes before this, since several checks read them.
  if (c.speedOption->count() == 0 && c.clubSpeedOption->count() == 0) {
    return "give the ball speed (--speed MPH) or the club speed and smash factor (--club-speed MPH --smash F)";
  }
  if (c.clubSpeedOption->count() > 0 && c.smashOption->count() == 0) {
    return "--club-speed needs --smash, the ball speed over the club speed (a driver about 1.48)";
  }
  if (c.smashOption->count() > 0 && c.clubSpeedOption->count() == 0) return "--smash needs --club-speed";
  if (c.objective == Objective::Total && c.options.Surface() == nullptr) {
    return "--objective total needs a ground to roll on: give --surface (or a terrain file that names its "
           "surfaces)";
  }
  if (c.vla.fixed && c.spin.fixed) {
    return "--vla and --spin both fixed: nothing left to optimise (veldra shot flies that launch)";
  }
  for (Axis* a : {&c.vla, &c.spin}) {
    if (a->fixed) continue;
    const std::string o = a == &c.vla ? "--vla" : "--spin";
    // Written as a negation so that NaN is refused too. It must come before the count of launches
    // below, which divides by the step.
    if (!(a->step > 0.0)) return o + "-step " + Shortest(a->step) + " must be above 0";
    if (!(a->to > a->from)) return o + "-max " + Shortest(a->to) + " must lie above " + o + "-min " + Shortest(a->from);
  }
  // Counted in double, so that even an enormous grid is compared with the limit without
  // overflowing an integer. A fixed axis counts as one value.
  const double launches = (c.vla.fixed ? 1.0 : std::floor((c.vla.to - c.vla.from) / c.vla.step) + 1.0) *
                          (c.spin.fixed ? 1.0 : std::floor((c.spin.to - c.spin.from) / c.spin.step) + 1.0);
  if (launches > kMostLaunches) {
    return "the grid holds " + Fixed(launches, 0) + " launches; at most " + Fixed(kMostLaunches, 0) +
           " (take a larger --vla-step or --spin-step: the best is refined by a tenth of a step anyway)";
  }
  // A contour plot needs both axes to vary; with one fixed there is a single row or column of
  // values.
  if (!c.options.plot.empty() && (c.vla.fixed || c.spin.fixed)) {
    return "--plot draws the objective over launch and spin: leave both free (with " +
           std::string(c.vla.fixed ? "--vla" : "--spin") + " fixed, veldra sweep --param " +
           (c.vla.fixed ? "spin" : "vla") + " draws the other)";
  }
  return "";
}

int Run(OptimizeCommand& c) {
  // These come first because the range checks, Problem and the grid all decide by whether an axis
  // is fixed.
  if (c.vlaOption->count() > 0) c.vla.fixed = c.fixedVla;
  if (c.spinOption->count() > 0) c.spin.fixed = c.fixedSpin;
  if (!InputsAccepted("optimize", c.options, c.base)) return 1;
  // A ball speed made of a club speed and a smash factor is checked as the one given.
  if (c.smashOption->count() > 0 && !c.options.allowExtreme) {
    // --smash is registered without AddNumber, so its range is checked here by hand.
    const std::string range = CheckRange(c.smash, kSmashRange);
    if (!range.empty()) {
      std::cerr << "veldra optimize: --smash " << range << " (--allow-extreme computes it anyway)\n";
      return 1;
    }
  }
  // A club speed of 100 mph with a smash factor of 1.48 gives 148 mph. This replaces the base
  // value after InputsAccepted has run, hence the separate range check on the product below.
  if (c.clubSpeedOption->count() > 0) c.base.ballSpeedMph = c.clubSpeedMph * c.smash;
  if (c.clubSpeedOption->count() > 0 && !c.options.allowExtreme) {
    const std::string range = CheckRange(c.base.ballSpeedMph, kBallSpeedRange);
    if (!range.empty()) {
      std::cerr << "veldra optimize: --club-speed x --smash gives a ball speed " << range
                << " (--allow-extreme computes it anyway)\n";
      return 1;
    }
  }
  // The bounds of a grid are plain options without a range of their own, so they are held here to
  // the ranges that --vla and --spin have. A fixed axis is skipped, as its bounds are not used.
  for (const Axis* a : {&c.vla, &c.spin}) {
    if (a->fixed || c.options.allowExtreme) continue;
    const Plausible& range = a == &c.vla ? kVlaRange : kSpinRange;
    const std::string o = a == &c.vla ? "--vla" : "--spin";
    for (const auto& [suffix, value] : {std::pair{"-min", a->from}, std::pair{"-max", a->to}}) {
      const std::string problem = CheckRange(value, range);
      if (!problem.empty()) {
        std::cerr << "veldra optimize: " << o << suffix << " " << problem << " (--allow-extreme computes it anyway)\n";
        return 1;
      }
    }
  }
  std::string problem = Problem(c);
  // Asked before anything is computed: a plot written to the path of the shot file would replace
  // the golfer's shots.
  if (problem.empty() && !c.shotsPath.empty() && !c.options.plot.empty()) {
    RefuseInputAsOutput(c.options.plot, {c.shotsPath});
  }
  if (!problem.empty()) {
    std::cerr << "veldra optimize: " << problem << "\n";
    return 1;
  }
  const LoadedTable table = LoadTable(c.options.table, c.options.model, c.options.allowExtreme);
  const std::optional<ColumnMap> map = LoadColumnMap(c.options.columns);
  ApplyDebug(c.options);
  int malformed = 0;
  // Read before the grid is flown, so complaints about the file come ahead of the long
  // computation. The map is passed as a pointer, null when no column map was loaded.
  const std::vector<LaunchMark> shots = ReadShotMarks(c, map ? &*map : nullptr, malformed);
  const veldra_surface* surface = c.options.Surface();
  const veldra_terrain* terrain = c.options.terrain.Terrain("optimize");
  const RunContext context = c.options.Context();

  const std::vector<double> vlas = c.vla.Values(), spins = c.spin.Values();
  std::vector<Launch> grid = Grid(vlas, spins, false);
  Fly(grid, c, table.table, surface, terrain);
  int notFinite = 0;
  for (const Launch& l : grid) notFinite += l.finite ? 0 : 1;
  const Launch* coarseBest = Best(grid);
  // With no launch that meets the limits there is nothing to refine around. The exit code is 2,
  // where refused options give 1.
  if (coarseBest == nullptr) {
    std::cerr << "veldra optimize: " << NoneMeets(c, grid) << "\n";
    return 2;
  }
  // With both axes free and the best away from the bounds, this adds 21 x 21 = 441 launches.
  const std::vector<double> fineVlas = Around(c.vla, coarseBest->vlaDeg), fineSpins = Around(c.spin, coarseBest->spinRpm);
  std::vector<Launch> refined = Grid(fineVlas, fineSpins, true);
  Fly(refined, c, table.table, surface, terrain);
  for (const Launch& l : refined) notFinite += l.finite ? 0 : 1;
  // The best of both: the refinement holds the grid's best, so it is never worse.
  const Launch* fineBest = Best(refined);
  // On a tie the coarse launch is kept, so its refined flag stays false and the CSV marks the
  // coarse row as best. The launch is copied, not pointed to.
  const Launch best = fineBest != nullptr && fineBest->objective > coarseBest->objective ? *fineBest : *coarseBest;

  // The band: the grid's launches within withinPct of the best.
  const double floorValue = best.objective * (1.0 - c.withinPct / 100.0);
  double bandVla[2] = {INFINITY, -INFINITY}, bandSpin[2] = {INFINITY, -INFINITY};
  int bandCount = 0;
  // Runs parallel to grid, index by index; the CSV rows and the plot both read it that way.
  std::vector<char> inBand(grid.size(), 0);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const Launch& l = grid[i];
    // With a best of 250 yd and --within 1 the floor is 247.5 yd: a launch of 247.6 is in the band
    // and one of 247.4 is not. Launches that fail the limits are left out however far they go.
    if (!l.meets || l.objective < floorValue) continue;
    inBand[i] = 1;
    ++bandCount;
    bandVla[0] = std::min(bandVla[0], l.vlaDeg);
    bandVla[1] = std::max(bandVla[1], l.vlaDeg);
    bandSpin[0] = std::min(bandSpin[0], l.spinRpm);
    bandSpin[1] = std::max(bandSpin[1], l.spinRpm);
  }
  // The band of a best launch between grid points may hold none of them: the best alone then.
  if (bandCount == 0) {
    // This happens when the refinement gains more than the band allows: a coarse best of 247.0
    // under a refined best of 250 lies below the 247.5 floor. bandCount stays 0, so the report
    // still says that no grid launch is in the band.
    bandVla[0] = bandVla[1] = best.vlaDeg;
    bandSpin[0] = bandSpin[1] = best.spinRpm;
  }

  // Gathered here but printed after the report and the plot.
  std::vector<std::string> warnings;
  for (const Axis* a : {&c.vla, &c.spin}) {
    if (a->fixed) continue;
    const double value = a == &c.vla ? best.vlaDeg : best.spinRpm;
    const double* band = a == &c.vla ? bandVla : bandSpin;
    const std::string o = a == &c.vla ? "--vla" : "--spin";
    // A best on the edge is the stronger finding, so the warning about the band is given only when
    // the best itself lies inside.
    if (value <= a->from + 1e-9 || value >= a->to - 1e-9) {
      warnings.push_back("the best " + std::string(a->name) + " " + Shortest(value) + " " + a->unit +
                         " lies on the grid's edge: the optimum may lie beyond it (widen " + o + "-min or " + o +
                         "-max)");
    } else if (band[0] <= a->from + 1e-9 || band[1] >= a->to - 1e-9) {
      // When the band touches both ends, the lower one is named.
      warnings.push_back("the band reaches the grid's edge in " + std::string(a->name) + ": it may go on beyond " +
                         Shortest(band[0] <= a->from + 1e-9 ? a->from : a->to) + " " + a->unit);
    }
  }

  const char* objective = ObjectiveName(c.objective);
  const Format format = c.options.format;
  const std::string speedText = Fixed(c.base.ballSpeedMph, 2) + " mph" +
                                (c.clubSpeedOption->count() > 0
                                     ? " (club speed " + Fixed(c.clubSpeedMph, 2) + " mph x smash " + Shortest(c.smash) + ")"
                                     : "");
  auto limitsText = [&] {
    std::string text;
    if (c.maxApexOption->count() > 0) text += "apex at most " + Fixed(c.maxApexYards, 2) + " yd";
    if (c.minDescentOption->count() > 0) {
      text += (text.empty() ? "" : ", ") + std::string("descent at least ") + Fixed(c.minDescentDeg, 2) + " deg";
    }
    return text;
  };
  nlohmann::json conditions = InputJson(c.base);
  // The ball speed is reported in a field of its own, and launch and spin are what the search
  // varies, so they do not belong among the fixed conditions. The horizontal angle and the spin
  // axis are dropped with them.
  for (const char* key : {"ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg"}) conditions.erase(key);
  // With the default steps this reads "0.1 deg and 25 rpm". A fixed axis is left out, and Problem
  // has made sure that at least one is free.
  std::string refinement;
  if (!c.vla.fixed) refinement = Shortest(c.vla.step / kRefineDivisions) + " deg";
  if (!c.spin.fixed) {
    refinement += (refinement.empty() ? "" : " and ") + Shortest(c.spin.step / kRefineDivisions) + " rpm";
  }
  if (format == Format::Table) {
    std::printf("Optimum     %s at ball speed %s\n%s", objective, speedText.c_str(), ConditionsLine(c.base, Units::Imperial).c_str());
    std::printf("Correction  table %s\n%s", Describe(table).c_str(), ContextLines(context).c_str());
    const std::string gridText = AxisText(c.vla) + " x " + AxisText(c.spin) + ": " + std::to_string(grid.size()) +
                                 " launches, refined by " + refinement + " around the best (" +
                                 std::to_string(refined.size()) + " more)";
    std::printf("Grid        %s\n", gridText.c_str());
    if (!limitsText().empty()) std::printf("Limits      %s\n", limitsText().c_str());
    std::printf("\nBest        launch %s deg, spin %s rpm\n", Fixed(best.vlaDeg, 2).c_str(), Fixed(best.spinRpm, 0).c_str());
    // The strings are temporaries that last until printf returns, so their c_str() pointers must
    // not be kept beyond the call.
    std::printf("            carry %s yd, total %s, apex %s yd, descent %s deg\n", Fixed(best.carryYards, 2).c_str(),
                std::isfinite(best.totalYards) ? (Fixed(best.totalYards, 2) + " yd").c_str() : "- (no surface)",
                Fixed(best.apexYards, 2).c_str(), Fixed(best.descentDeg, 2).c_str());
    std::printf("Band        within %s %% of the best %s (at least %s yd): launch %s to %s deg, spin %s to %s rpm "
                "(%d of the grid's %zu launches)\n",
                Shortest(c.withinPct).c_str(), objective, Fixed(floorValue, 2).c_str(), Shortest(bandVla[0]).c_str(),
                Shortest(bandVla[1]).c_str(), Shortest(bandSpin[0]).c_str(), Shortest(bandSpin[1]).c_str(), bandCount,
                grid.size());
    if (!c.shotsPath.empty()) {
      // Without a readable shot these remain infinite, which is why the ranges are printed only
      // when shots is not empty.
      double v[2] = {INFINITY, -INFINITY}, s[2] = {INFINITY, -INFINITY};
      for (const LaunchMark& m : shots) {
        v[0] = std::min(v[0], m.vlaDeg), v[1] = std::max(v[1], m.vlaDeg);
        s[0] = std::min(s[0], m.spinRpm), s[1] = std::max(s[1], m.spinRpm);
      }
      std::printf("Shots       %zu from %s", shots.size(), MessageText(c.shotsPath).c_str());
      if (!shots.empty()) {
        std::printf(": launch %s to %s deg, spin %s to %s rpm", Fixed(v[0], 2).c_str(), Fixed(v[1], 2).c_str(),
                    Fixed(s[0], 0).c_str(), Fixed(s[1], 0).c_str());
      }
      std::printf("\n");
    }
  } else if (format == Format::Csv) {
    std::printf("%s", CommentLine({{"optimize", objective}, {"ball_speed_mph", Shortest(c.base.ballSpeedMph)},
                                   {"within_pct", Shortest(c.withinPct)}})
                          .c_str());
    std::printf("# conditions %s\n%s%s", conditions.dump().c_str(), TableComment(table).c_str(),
                ContextComment(context).c_str());
    CommentPairs limits;
    if (c.maxApexOption->count() > 0) limits.emplace_back("max_apex_yd", Shortest(c.maxApexYards));
    if (c.minDescentOption->count() > 0) limits.emplace_back("min_descent_deg", Shortest(c.minDescentDeg));
    if (!limits.empty()) std::printf("%s", CommentLine(limits).c_str());
    std::printf("grid,vla_deg,spin_rpm,finite,meets_limits,in_band,best,carry_yd,total_yd,apex_yd,descent_deg\n");
    auto row = [&](const Launch& l, bool band) {
      // The refined grid repeats the coarse best, so angle and spin alone would mark two rows;
      // comparing refined as well picks the right one. Exact equality works because best is a copy
      // of one of these launches.
      const bool isBest = l.vlaDeg == best.vlaDeg && l.spinRpm == best.spinRpm && l.refined == best.refined;
      std::printf("%s,%s,%s,%d,%d,%d,%d,%s,%s,%s,%s\n", l.refined ? "refined" : "coarse", CsvNumber(l.vlaDeg).c_str(),
                  CsvNumber(l.spinRpm).c_str(), l.finite ? 1 : 0, l.meets ? 1 : 0, band ? 1 : 0, isBest ? 1 : 0,
                  CsvValue(l.carryYards, true).c_str(), CsvValue(l.totalYards, false).c_str(),
                  CsvValue(l.apexYards, true).c_str(), CsvValue(l.descentDeg, false).c_str());
    };
    for (std::size_t i = 0; i < grid.size(); ++i) row(grid[i], inBand[i] != 0);
    // The band is defined over the coarse grid, so refined rows carry 0 in in_band even where they
    // reach the floor.
    for (const Launch& l : refined) row(l, false);
  } else {
    nlohmann::json doc = {
        {"objective", objective},
        {"model", ModelName(c.base.model)},
        {"ball_speed_mph", c.base.ballSpeedMph},
        {"conditions", conditions},
        {"correction_table", TableJson(table)},
        {"grid",
         {{"vla_deg", AxisJson(c.vla)},
          {"spin_rpm", AxisJson(c.spin)},
          {"launches", grid.size()},
          {"refined", {{"vla_step_deg", c.vla.fixed ? nlohmann::json(nullptr) : nlohmann::json(c.vla.step / kRefineDivisions)},
                       {"spin_step_rpm", c.spin.fixed ? nlohmann::json(nullptr) : nlohmann::json(c.spin.step / kRefineDivisions)},
                       {"launches", refined.size()}}}}},
        {"best",
         {{"vla_deg", best.vlaDeg},
          {"spin_rpm", best.spinRpm},
          {"carry_yd", JsonValue(best.carryYards, true)},
          {"total_yd", JsonValue(best.totalYards, false)},
          {"apex_yd", JsonValue(best.apexYards, true)},
          {"descent_deg", JsonValue(best.descentDeg, false)}}},
        {"band",
         {{"vla_deg", {bandVla[0], bandVla[1]}},
          {"spin_rpm", {bandSpin[0], bandSpin[1]}},
          {"within_pct", c.withinPct},
          {"at_least_yd", JsonNumber(floorValue)},
          {"launches", bandCount}}}};
    if (c.clubSpeedOption->count() > 0) {
      doc["club_speed_mph"] = c.clubSpeedMph;
      doc["smash"] = c.smash;
    }
    // Created as an object so that the limits key is present as {} when no limit was given.
    nlohmann::json limits = nlohmann::json::object();
    if (c.maxApexOption->count() > 0) limits["max_apex_yd"] = c.maxApexYards;
    if (c.minDescentOption->count() > 0) limits["min_descent_deg"] = c.minDescentDeg;
    doc["limits"] = limits;
    AddContextJson(doc, context);
    doc["model"] = ModelName(c.base.model);  // stated for either model: the optimum is the model's
    if (!c.shotsPath.empty()) {
      nlohmann::json marks = nlohmann::json::array();
      for (const LaunchMark& m : shots) {
        marks.push_back({{"label", m.label},
                         {"ball_speed_mph", m.ballSpeedMph},
                         {"vla_deg", m.vlaDeg},
                         {"spin_rpm", m.spinRpm},
                         {"measured_carry_yd", m.measuredCarryYards ? nlohmann::json(*m.measuredCarryYards) : nullptr}});
      }
      doc["shots"] = {{"file", AsUtf8(c.shotsPath)}, {"launches", marks}};
    }
    std::cout << doc.dump(2) << "\n";
  }
  if (!c.options.plot.empty()) {
    OptimumPlot plot;
    plot.objective = objective;
    plot.vlas = vlas;
    plot.spins = spins;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const Launch& l = grid[i];
      // Taken from the carry or total, not from objective, which is NaN outside the limits. The
      // plot thus has values there too, with meets telling which launches qualify.
      const double value = c.objective == Objective::Carry ? l.carryYards : l.totalYards;
      plot.values.push_back(std::isfinite(value) ? value : NAN);
      plot.meets.push_back(l.meets ? 1 : 0);
    }
    plot.inBand = inBand;
    plot.fineVlas = fineVlas;
    plot.fineSpins = fineSpins;
    for (const Launch& l : refined) {
      const double value = c.objective == Objective::Carry ? l.carryYards : l.totalYards;
      // Marks refined launches that have a value but break a limit. One without a value gets 0, so
      // this does not mean that the launch qualifies.
      plot.fineOutside.push_back(std::isfinite(value) && !l.meets ? 1 : 0);
    }
    plot.bestVlaDeg = best.vlaDeg;
    plot.bestSpinRpm = best.spinRpm;
    plot.bestValue = best.objective;
    plot.withinPct = c.withinPct;
    plot.limits = limitsText();
    plot.shots = shots;
    const std::string title = std::string("Best launch and spin for ") + objective + " at " + Fixed(c.base.ballSpeedMph, 1) +
                              " mph ball speed: " + Fixed(best.vlaDeg, 1) + " deg, " + Fixed(best.spinRpm, 0) +
                              " rpm, " + Fixed(best.objective, 1) + " yd";
    WriteOptimumPlot(c.options.plot, plot, title, context);
  }
  // Warnings and counts go to stderr, so the CSV or JSON on stdout can still be parsed.
  for (const std::string& w : warnings) std::cerr << "veldra optimize: warning: " << w << "\n";
  if (notFinite > 0) {
    std::cerr << "veldra optimize: " << notFinite << " launch(es) give a flight that is not finite; left out\n";
  }
  if (malformed > 0) std::cerr << "veldra optimize: " << malformed << " malformed row(s) of --shots skipped\n";
  // The report has been written by now; 2 tells a script that some launches or rows were left out
  // of it.
  return notFinite > 0 || malformed > 0 ? 2 : 0;
}

}  // namespace

Command AddOptimizeCommand(CLI::App& app) {
  // Shared with the function returned at the end, which keeps the object alive after this one
  // returns. The parser fills it in between.
  const auto c = std::make_shared<OptimizeCommand>();
  CLI::App* command = app.add_subcommand(
      "optimize", "Find the launch angle and spin that carry (or run) a ball speed farthest, and the band "
                  "of launches nearly as good");
  AddNumber(*command, c->options, "--speed", c->base.ballSpeedMph, "Ball speed, mph", kBallSpeedRange);
  // AddNumber puts its option at the end of ranged, so the pointer must be taken before the next
  // AddNumber call. The same holds for each such line below.
  c->speedOption = c->options.ranged.back().option;
  AddNumber(*command, c->options, "--club-speed", c->clubSpeedMph,
            "Club head speed, mph (with --smash, instead of --speed)", kClubSpeedRange);
  c->clubSpeedOption = c->options.ranged.back().option;
  // CLI11 makes an exclusion mutual, so --speed and --club-speed refuse each other in either
  // order.
  c->clubSpeedOption->excludes(c->speedOption);
  // Checked when given (it has no default to check otherwise).
  c->smashOption = command->add_option("--smash", c->smash,
                                       "Smash factor: ball speed over club speed, with --club-speed (a driver "
                                       "about 1.48; " + Describe(kSmashRange) + ")")
                       ->check(kDecimal)
                       ->excludes(c->speedOption);
  const std::map<std::string, Objective> objectives = {{"carry", Objective::Carry}, {"total", Objective::Total}};
  command->add_option("--objective", c->objective, "What to maximise: carry, or total (carry and roll; needs --surface)")
      ->transform(OneOf(objectives))
      ->option_text("carry|total")
      ->default_str("carry");
  AddNumber(*command, c->options, "--vla", c->fixedVla, "Keep the launch angle at this, degrees, and optimise the spin",
            kVlaRange);
  c->vlaOption = c->options.ranged.back().option;
  AddNumber(*command, c->options, "--spin", c->fixedSpin, "Keep the spin at this, rpm, and optimise the launch angle",
            kSpinRange);
  c->spinOption = c->options.ranged.back().option;
  c->spinOption->excludes(c->vlaOption);
  // The bounds and steps are written straight into the axes, whose initial values become the
  // defaults shown in the help.
  command->add_option("--vla-min", c->vla.from, "Lowest launch angle of the grid, degrees")->check(kDecimal)->capture_default_str();
  command->add_option("--vla-max", c->vla.to, "Highest launch angle of the grid, degrees")->check(kDecimal)->capture_default_str();
  command->add_option("--vla-step", c->vla.step, "Launch angle step of the grid, degrees (the best is refined by a tenth)")
      ->check(kDecimal)->capture_default_str();
  command->add_option("--spin-min", c->spin.from, "Lowest spin of the grid, rpm")->check(kDecimal)->capture_default_str();
  command->add_option("--spin-max", c->spin.to, "Highest spin of the grid, rpm")->check(kDecimal)->capture_default_str();
  command->add_option("--spin-step", c->spin.step, "Spin step of the grid, rpm (the best is refined by a tenth)")
      ->check(kDecimal)->capture_default_str();
  // A fixed value and a grid for the same input contradict each other. get_option throws for a
  // name it does not know, so this has to follow the registrations above and use the same
  // spelling.
  for (const char* name : {"--vla-min", "--vla-max", "--vla-step"}) command->get_option(name)->excludes(c->vlaOption);
  for (const char* name : {"--spin-min", "--spin-max", "--spin-step"}) command->get_option(name)->excludes(c->spinOption);
  AddNumber(*command, c->options, "--max-apex", c->maxApexYards, "Only launches whose apex is at most this, yards",
            kMeasuredApexRange);
  c->maxApexOption = c->options.ranged.back().option;
  AddNumber(*command, c->options, "--min-descent", c->minDescentDeg,
            "Only launches that come down at least this steeply, degrees (greens hold 40 and more)",
            kMeasuredDescentRange);
  c->minDescentOption = c->options.ranged.back().option;
  AddNumber(*command, c->options, "--within", c->withinPct,
            "The band: the grid's launches within this per cent of the best", kWithinRange);
  command->add_option("--shots", c->shotsPath,
                      "The golfer's own shots (a shot CSV; see veldra-columns(5)), marked on the plot by their launch and "
                      "listed in the report")
      ->check(CLI::ExistingFile);
  AddColumnMap(*command, c->options.columns);
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is not known; one thread is used then.
  c->jobs = hardwareThreads > 0 ? static_cast<int>(hardwareThreads) : 1;
  command->add_option("--jobs,-j", c->jobs, "Threads computing launches (default: the machine's); the result is the "
                                            "same for any number")
      ->check(CLI::Range(1, 1024))->capture_default_str();
  AddConditions(*command, c->options, c->base);
  AddModel(*command, c->options);
  AddFormat(*command, c->options, false);
  AddCommon(*command, c->options);
  AddSurface(*command, c->options);
  AddTerrain(*command, c->options, false);
  AddPlot(*command, c->options.plot,
          "Also draw the objective over launch and spin as a contour plot, the best and the band marked and "
          "--shots on it, into this SVG file");
  // The function runs after parsing, when the members hold what the user gave. Its copy of the
  // shared pointer keeps them valid.
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
