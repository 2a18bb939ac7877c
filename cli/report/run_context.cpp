/*
 * Describes the circumstances of a run, such as model, surface, terrain and column map, as table
 * lines, CSV comments, JSON members or a caption. The four public forms test the same fields and
 * leave out what was not set; the classic model counts as not set and is not named. SurfaceText
 * and TerrainText supply the wording for people, whereas CSV and JSON get separate keys and
 * values.
 */
#include "report/run_context.h"

#include <cmath>

#include "io/fields.h"
#include "io/inputs.h"
#include "io/text.h"
#include "veldra/core.h"

namespace veldra_cli {

namespace {

// A path as a line may hold it: UTF-8, no control character.
std::string PathText(const std::string& path) { return LineText(path); }

// The surface, on a green its reading, and the file that set its values:
// "green-firm, Stimp 12 ft, file soft.json".
std::string SurfaceText(const RunContext& c) {
  // Reading and file are each added only when present, so a bare surface gives its name alone,
  // with no trailing comma.
  return c.surface + (c.stimpFeet ? ", Stimp " + Shortest(*c.stimpFeet) + " ft" : "") +
         (c.surfaceFile.empty() ? "" : ", file " + PathText(c.surfaceFile));
}

// "landing 30 ft up, slope 2 % falling right (90 deg)"; "file hole.json (...)".
std::string TerrainText(const TerrainContext& t) {
  // Without a plane the terrain came from a file, and the height and slope fields are not
  // consulted.
  if (!t.plane) return "file " + PathText(t.file) + (t.fileSummary.empty() ? "" : " (" + t.fileSummary + ")");
  const double h = t.landingHeightFeet;
  // The sign becomes a word and the number is printed without it: -30 gives "landing 30 ft down".
  // Exactly zero has its own wording, as neither "up" nor "down" would fit.
  std::string text = h == 0.0 ? "landing at the tee's height"
                              : "landing " + Shortest(std::fabs(h)) + " ft " + (h > 0.0 ? "up" : "down");
  // A level plane has no direction of fall, so the stored direction is left out whatever it holds.
  if (t.slopePct == 0.0) return text + ", level";
  return text + ", slope " + Shortest(t.slopePct) + " % " + SlopeDirectionText(t.slopeDirectionDeg);
}

CommentPairs TerrainPairs(const TerrainContext& t) {
  if (!t.plane) return {{"terrain_file", PathText(t.file)}};
  return {{"landing_height_ft", Shortest(t.landingHeightFeet)},
          {"slope_pct", Shortest(t.slopePct)},
          {"slope_direction_deg", Shortest(t.slopeDirectionDeg)}};
}

}  // namespace

std::string SlopeDirectionText(double directionDeg) {
  // fmod keeps the sign of its input, so a negative remainder needs a full turn added. -90 becomes
  // 270 and reads "falling left (-90 deg)"; 450 becomes 90 and reads "falling right (450 deg)".
  // The brackets show the direction as it was given.
  double d = std::fmod(directionDeg, 360.0);
  if (d < 0.0) d += 360.0;
  const std::string given = " (" + Shortest(directionDeg) + " deg)";
  if (d == 0.0) return "falling away from the tee" + given;
  if (d == 90.0) return "falling right" + given;
  if (d == 180.0) return "rising away from the tee" + given;
  if (d == 270.0) return "falling left" + given;
  // Any other angle has no plain word, so the text explains the convention instead: 45 gives
  // "falling toward 45 deg" and how to read it.
  return "falling toward " + Shortest(directionDeg) + " deg (0 away from the tee, 90 right)";
}

// Each line ends in its own newline, and a classic run with nothing else set gives an empty
// string, so the caller can print the result without testing it.
std::string ContextLines(const RunContext& c) {
  std::string lines;
  if (c.model != VELDRA_MODEL_CLASSIC) lines += "Model       " + ModelName(c.model) + "\n";
  if (!c.surface.empty()) lines += "Surface     " + SurfaceText(c) + "\n";
  if (c.terrain) lines += "Terrain     " + TerrainText(*c.terrain) + "\n";
  if (!c.columnMap.empty()) lines += "Columns     " + PathText(c.columnMap) + "\n";
  return lines;
}

std::string ContextComment(const RunContext& c) {
  CommentPairs pairs;
  if (c.model != VELDRA_MODEL_CLASSIC) pairs.emplace_back("model", ModelName(c.model));
  if (!c.surface.empty()) pairs.emplace_back("surface", c.surface);
  if (c.stimpFeet) pairs.emplace_back("stimp_ft", Shortest(*c.stimpFeet));
  if (!c.surfaceFile.empty()) pairs.emplace_back("surface_file", PathText(c.surfaceFile));
  if (!c.columnMap.empty()) pairs.emplace_back("column_map", PathText(c.columnMap));
  // The terrain gets a comment line of its own after the other pairs, and none at all when the run
  // has no terrain.
  return CommentLine(pairs) + (c.terrain ? CommentLine(TerrainPairs(*c.terrain)) : "");
}

void AddContextJson(nlohmann::json& object, const RunContext& c) {
  if (c.model != VELDRA_MODEL_CLASSIC) object["model"] = ModelName(c.model);
  if (!c.surface.empty()) object["surface"] = c.surface;
  // Stored as a number, unlike the CSV comment's text, so a JSON reader need not parse it.
  if (c.stimpFeet) object["stimp_ft"] = *c.stimpFeet;
  // JSON escapes what it holds: the path itself, as UTF-8 (JSON holds nothing else).
  if (!c.surfaceFile.empty()) object["surface_file"] = AsUtf8(c.surfaceFile);
  if (!c.columnMap.empty()) object["column_map"] = AsUtf8(c.columnMap);
  // Uses the same keys as TerrainPairs, so a name changed in one must be changed in the other. As
  // there, a plane gives three numbers and a file only its path.
  if (c.terrain && c.terrain->plane) {
    object["landing_height_ft"] = c.terrain->landingHeightFeet;
    object["slope_pct"] = c.terrain->slopePct;
    object["slope_direction_deg"] = c.terrain->slopeDirectionDeg;
  } else if (c.terrain) {
    object["terrain_file"] = AsUtf8(c.terrain->file);
  }
}

// Each part puts "; " before itself only if something is already there, so the caption neither
// begins nor ends with a separator, whichever parts are present.
std::string ContextCaption(const RunContext& c) {
  std::string caption;
  if (c.model != VELDRA_MODEL_CLASSIC) caption = "model " + ModelName(c.model);
  if (!c.surface.empty()) caption += (caption.empty() ? "" : "; ") + std::string("surface ") + SurfaceText(c);
  // A file's grid and surfaces are the table's to list; the caption names the file alone.
  if (c.terrain) {
    // Works on a copy, as the context is const and other outputs still need the summary. With it
    // cleared, TerrainText drops the bracketed part.
    TerrainContext brief = *c.terrain;
    brief.fileSummary.clear();
    caption += (caption.empty() ? "" : "; ") + std::string("terrain ") + TerrainText(brief);
  }
  if (!c.columnMap.empty()) caption += (caption.empty() ? "" : "; ") + std::string("column map ") + PathText(c.columnMap);
  return caption;
}

}  // namespace veldra_cli
