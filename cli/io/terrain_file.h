// A terrain file: a hole as a heightfield on a regular grid of the shot's frame (downrange
// along the target line, lateral + right, the tee at (0, 0)), with the surface of each point.
//
// JSON (a file named *.json):
//   {"origin_downrange_yd": 0, "origin_lateral_yd": -20, "spacing_yd": 10,
//    "heights_ft": [[0, 0, 0, 0, 0], [1, 1, 2, 1, 1], ...],
//    "surfaces": [["rough", "fairway", "fairway", "fairway", "rough"], ...],
//    "stimp_ft": 11}
// Row i of heights_ft lies at origin_downrange_yd + i * spacing, its column j at
// origin_lateral_yd + j * spacing; downrange_spacing_yd and lateral_spacing_yd give the two
// steps apart in place of spacing_yd. "surfaces" (the same shape) or "surface" (one name for
// every point) may be left out: the shot's own --surface then holds everywhere. stimp_ft is the
// greens' reading (only with a green).
//
// CSV (a file named *.csv): a header naming downrange_yd, lateral_yd, height_ft and, if the
// file gives surfaces, surface and stimp_ft (a green's reading, empty elsewhere); then one row
// per point of the grid, in any order, every point once. Lines starting with # are comments.
//
// Between the points the height is bilinear and the normal follows that surface's gradient;
// the surface is the nearest point's. Outside the grid the ground goes on level at the height
// of its nearest edge, so a ball that rolls off the mapped part keeps a ground under it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "veldra/core.h"

namespace veldra_cli {

// A grid of more points than this on either side is refused: 1000 x 1000 points hold a 5 km
// hole at 5 m, and keep the file's memory in bounds.
constexpr std::size_t kMostTerrainPoints = 1000;

struct TerrainGrid {
  std::string path;  // as given
  double originDownrangeYards = 0.0, originLateralYards = 0.0;
  double downrangeSpacingYards = 1.0, lateralSpacingYards = 1.0;
  std::size_t rows = 0, columns = 0;  // rows by downrange, columns by lateral
  std::vector<double> heightsYards;   // rows * columns, row after row
  // The file's surfaces, one per distinct name and reading, and each point's index into them;
  // both empty when the file names none.
  std::vector<veldra_surface> surfaces;
  std::vector<std::string> surfaceNames;  // "green-firm, Stimp 11 ft": as outputs name them
  std::vector<std::optional<double>> surfaceStimpFeet;  // a green's reading, none for the others
  std::vector<unsigned> surfaceOf;

  // The ground at a point: its height (yd above the tee), its upward normal (downrange, up,
  // lateral) and its surface (null when the file names none).
  void Sample(double downrangeYards, double lateralYards, double& heightYards, double normal[3],
              const veldra_surface** surface) const;
  double HeightYards(double downrangeYards, double lateralYards) const;
  // The surface's name at a point as outputs name it; "" when the file names none.
  std::string SurfaceNameAt(double downrangeYards, double lateralYards) const;
  double LastDownrangeYards() const { return originDownrangeYards + static_cast<double>(rows - 1) * downrangeSpacingYards; }
  double LastLateralYards() const { return originLateralYards + static_cast<double>(columns - 1) * lateralSpacingYards; }
};

// Reads a .json or .csv terrain file. Throws std::runtime_error naming the file, the line (CSV)
// or the entry (JSON row and column) and what was expected. warnings receives what is allowed
// but suspicious (a tee not at height 0).
TerrainGrid ReadTerrainFile(const std::string& path, std::vector<std::string>* warnings = nullptr);

// The core's terrain callback over a TerrainGrid (user), the grid shifted by offset: the core's
// point (d, l) is read at (d + offsetDownrange, l + offsetLateral), its height less
// offsetHeight. Always 0: the grid has ground everywhere.
struct TerrainView {
  const TerrainGrid* grid;
  double offsetDownrangeYards = 0.0, offsetLateralYards = 0.0, offsetHeightYards = 0.0;
};
int VELDRA_CORE_CALL TerrainCallback(void* user, double downrangeYards, double lateralYards,
                                     veldra_terrain_sample* sample);

}  // namespace veldra_cli
