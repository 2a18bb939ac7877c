// SVG charts for people who tune ball flight, one file each under plots/ over svg.h: flights
// in side and top view, a gapping chart of the clubs, a sweep, and the change of a fitted table.
// Every mark carries its value in yards (data-* attributes) and every panel its axis mapping,
// so a test can check that the marks sit where the numbers say. Each chart's last line names
// its context (surface, Stimp reading, column map) when there is one.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "veldra/core.h"
#include "io/terrain_file.h"
#include "report/run_context.h"
#include "report/shot_result.h"
#include "io/units.h"

namespace veldra_cli {

struct PlotShot {
  std::string label;
  ShotResult result;
  ShotInput input;  // for the caption
  // Measured landing and apex, drawn next to the model's (compare).
  std::optional<double> measuredCarryYards, measuredApexYards, measuredLateralYards;
};

struct ClubBar {
  std::string code;
  double carryYards, apexYards;
  double totalYards;  // NaN without a ground phase
};

// Writes the flights into one SVG: height against downrange (side view) and lateral against
// downrange as seen from above (right of the target line below it), yards, with the landing
// and the apex marked (and the measured ones beside them), the model's path after the landing
// faded and dashed, a legend, and each shot's summary, launch and conditions as captions. Up to
// 30 shots get distinct styles.
// Throws std::runtime_error when the file cannot be written.
// units: the plot's lengths, speeds and conditions in yards or metres (data-*-yd or -m).
// terrainFile: the heightfield the shots landed on, whose heights under the path the side view
// draws as the ground (a plane terrain's ground is drawn from the context).
// byLabel: shots of one label (a session's club) share its style, and when some label has
// several shots, or there are more labels than a page captions, each label gets one caption
// line, its legend entry, with its shots' count and medians in place of a caption per shot.
void WriteFlightPlot(const std::string& path, const std::vector<PlotShot>& shots,
                     Units units = Units::Imperial, const RunContext& context = {},
                     const TerrainGrid* terrainFile = nullptr, bool byLabel = false);

// Writes the carry and apex of each club as bars, sorted by carry with the gap between
// neighbours written; unit names the values' unit ("yd" or "m").
void WriteGappingPlot(const std::string& path, const std::vector<ClubBar>& clubs,
                      const std::string& unit = "yd", const RunContext& context = {});

// The most shots a plot draws one mark each: past it the marks are a solid patch and the
// file megabytes, so the charts that can show a spread draw its density instead.
constexpr long long kMostDrawnShots = 2000;

// A club's shots from above, and the 1 sigma ellipse of their carry x lateral spread (semi-axes
// the standard deviations along the covariance's principal axes; the major axis angleDeg from
// downrange, + toward + lateral).
struct DispersionShot {
  double carryYards, lateralYards;  // NaN: not drawn
  bool outlier;
};
struct DispersionEllipse {
  double centerCarry, centerLateral, majorSd, minorSd, angleDeg;
};
struct DispersionClub {
  std::string name;
  long long count = 0, outliers = 0;  // the shots in the statistics, and those marked
  double medianCarryYards = NAN;
  std::vector<DispersionShot> shots;
  std::optional<DispersionEllipse> ellipse;  // none below 3 shots
};

// Writes each club's shots (outliers as crosses; over kMostDrawnShots in all, a grid of their
// density) and its 1 and 2 sigma ellipses from above:
// downrange across, lateral down (right of the target line below it), one scale for both, in
// yards or metres (data-*-yd or -m).
void WriteDispersionPlot(const std::string& path, const std::vector<DispersionClub>& clubs,
                         bool keepOutliers, const RunContext& context = {},
                         Units units = Units::Imperial);

// One value of a sweep and its carry, apex, lateral and total (NaN without a ground phase).
struct SweepPoint {
  double value;
  float carry, apex, lateral;
  double total;
};

// Writes carry (and total, with a ground phase), apex and lateral against the swept value,
// each panel's axis fitted to its values, under the lines that describe the shot every value
// flies (its launch and conditions, as the table states them).
void WriteSweepPlot(const std::string& path, const std::string& parameter,
                    const std::vector<SweepPoint>& points, const std::string& unit,
                    const std::vector<std::string>& sweptShot, const RunContext& context = {});

// A shot's place in the correction table.
struct TableMark {
  std::string label;
  double speedMph, spinRpm;
};

// Writes a heat map of after - before over the table's grid (spin across, speed up), with the
// shots' (speed, spin) marked. Every cell carries its change (data-change).
void WriteTableChangePlot(const std::string& path, const veldra_table* before,
                          const veldra_table* after, const std::vector<TableMark>& marks,
                          const std::string& title, const RunContext& context = {});

// A shot of the golfer's marked where it launched.
struct LaunchMark {
  std::string label;
  double vlaDeg, spinRpm, ballSpeedMph;
  std::optional<double> measuredCarryYards;
};

// The objective of an optimiser's grid: the launch angles across, the spins up, one value a
// launch (values[spin index * vlas.size() + vla index], yards; NaN where the flight has none),
// whether each meets the limits and lies in the band, and the best launch.
struct OptimumPlot {
  std::string objective;  // "carry", "total"
  std::vector<double> vlas, spins, values;
  std::vector<char> meets, inBand;
  // The finer grid flown around the best: its launch angles and spins and, launch angle
  // fastest, whether each is a finite flight outside the limits. Where it lies, it (not the
  // coarse grid) says which launches are outside. Empty: none.
  std::vector<double> fineVlas, fineSpins;
  std::vector<char> fineOutside;
  double bestVlaDeg = 0, bestSpinRpm = 0, bestValue = 0;
  double withinPct = 1;
  std::string limits;  // "apex at most 30.00 yd"; "" without limits
  std::vector<LaunchMark> shots;
};

// Writes the objective over launch x spin as filled contours with their lines labelled, the
// launches outside the limits shaded, the band outlined, the best marked and the shots on it.
void WriteOptimumPlot(const std::string& path, const OptimumPlot& plot, const std::string& title,
                      const RunContext& context = {});

}  // namespace veldra_cli
