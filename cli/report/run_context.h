// What a command's outputs were computed with beyond the launch, the conditions and the
// correction table: the ground phase's surface, the green's Stimp reading, and the column map
// the shot file was read through. Every output of every format names them, from here.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veldra_cli {

// The ground the ball lands on, as outputs state it: a plane or a terrain file.
struct TerrainContext {
  bool plane = true;
  double landingHeightFeet = 0.0, slopePct = 0.0, slopeDirectionDeg = 0.0;
  std::string file;         // the terrain file's path
  std::string fileSummary;  // "21 x 9 points 10 yd apart, ...; surfaces fairway-medium, rough"
};

// "falling right (90 deg)": where a plane falls, from the target line.
std::string SlopeDirectionText(double directionDeg);

struct RunContext {
  std::string surface;              // the surface's name; empty: no ground phase
  std::optional<double> stimpFeet;  // on a green only: the reading its roll took
  std::string columnMap;            // the map's path; empty: the file's own columns
  std::string surfaceFile;          // the surface file's path; empty: the named surface alone
  std::optional<TerrainContext> terrain;  // none: level ground at the tee's height
  // The flight model the run's shots take (VELDRA_MODEL_*); stated only when it is not the
  // classic one, so that a run naming the default prints what a run without it prints.
  int model = 0;
};

// Table lines aligned under "Correction  table ...", one per fact that applies:
//   "Model       measured\n" (not for the classic model),
//   "Surface     green-firm, Stimp 12 ft\n" (", file soft.json" after a surface file),
//   "Terrain     landing 30 ft up, slope 2 % falling right (90 deg)\n" (or "file hole.json ..."),
//   "Columns     map.json\n"; "" when none does.
std::string ContextLines(const RunContext& context);

// A CSV comment line "# model=measured,surface=green-firm,stimp_ft=12,surface_file=soft.json,column_map=map.json\n"
// of those that apply, and the terrain's own line "# landing_height_ft=30,slope_pct=2,
// slope_direction_deg=90\n" (or "# terrain_file=hole.json\n"); "" when none does.
std::string ContextComment(const RunContext& context);

// model (not the classic one), surface, stimp_ft, surface_file, column_map and the terrain (landing_height_ft, slope_pct,
// slope_direction_deg or terrain_file) added to a JSON object, those that apply only.
void AddContextJson(nlohmann::json& object, const RunContext& context);

// For a plot's caption: "model measured; surface green-firm, Stimp 12 ft; column map map.json"; "" when none.
std::string ContextCaption(const RunContext& context);

}  // namespace veldra_cli
