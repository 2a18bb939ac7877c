// What a command's outputs were computed with beyond the launch, the conditions and the
// correction table: the ground phase's surface, the green's Stimp reading, and the column map
// the shot file was read through. Every output of every format names them, from here.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veldra_cli {

struct RunContext {
  std::string surface;              // the surface's name; empty: no ground phase
  std::optional<double> stimpFeet;  // on a green only: the reading its roll took
  std::string columnMap;            // the map's path; empty: the file's own columns
  std::string surfaceFile;          // the surface file's path; empty: the named surface alone
};

// Table lines aligned under "Correction  table ...", one per fact that applies:
//   "Surface     green-firm, Stimp 12 ft\n" (", file soft.json" after a surface file),
//   "Columns     map.json\n"; "" when none does.
std::string ContextLines(const RunContext& context);

// A CSV comment line "# surface=green-firm,stimp_ft=12,surface_file=soft.json,column_map=map.json\n"
// of those that apply; "" when none does.
std::string ContextComment(const RunContext& context);

// surface, stimp_ft, surface_file and column_map added to a JSON object, those that apply only.
void AddContextJson(nlohmann::json& object, const RunContext& context);

// For a plot's caption: "surface green-firm, Stimp 12 ft; column map map.json"; "" when none.
std::string ContextCaption(const RunContext& context);

}  // namespace veldra_cli
