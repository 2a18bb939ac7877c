// SVG plots for people who tune ball flight: flights in side and top view, and a gapping
// chart of the clubs. Every mark carries its value in yards (data-* attributes) and every
// panel its axis mapping, so a test can check that the marks sit where the numbers say.
#pragma once

#include <string>
#include <vector>

#include "output/correction_table.h"
#include "shot_result.h"

namespace veldra_cli {

struct PlotShot {
  std::string label;
  ShotResult result;
};

struct ClubBar {
  std::string code;
  double carryYards, apexYards;
};

// Writes the flights into one SVG: height and lateral against downrange, yards, with the
// landing and the apex marked, points after the landing faded, and the summary as caption.
// Throws std::runtime_error when the file cannot be written.
void WriteFlightPlot(const std::string& path, const std::vector<PlotShot>& shots);

// Writes the carry and apex of each club as bars.
void WriteGappingPlot(const std::string& path, const std::vector<ClubBar>& clubs);

// A shot's place in the correction table.
struct TableMark {
  std::string label;
  double speedMph, spinRpm;
};

// Writes a heat map of after - before over the table's grid (spin across, speed up), with the
// shots' (speed, spin) marked. Every cell carries its change (data-change).
void WriteTableChangePlot(const std::string& path, const veldra::CorrectionTable& before,
                          const veldra::CorrectionTable& after, const std::vector<TableMark>& marks,
                          const std::string& title);

}  // namespace veldra_cli
