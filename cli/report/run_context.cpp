#include "report/run_context.h"

#include "io/fields.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

// A path as a line may hold it: UTF-8, no control character.
std::string PathText(const std::string& path) { return LineText(path); }

// The surface, on a green its reading, and the file that set its values:
// "green-firm, Stimp 12 ft, file soft.json".
std::string SurfaceText(const RunContext& c) {
  return c.surface + (c.stimpFeet ? ", Stimp " + Shortest(*c.stimpFeet) + " ft" : "") +
         (c.surfaceFile.empty() ? "" : ", file " + PathText(c.surfaceFile));
}

}  // namespace

std::string ContextLines(const RunContext& c) {
  std::string lines;
  if (!c.surface.empty()) lines += "Surface     " + SurfaceText(c) + "\n";
  if (!c.columnMap.empty()) lines += "Columns     " + PathText(c.columnMap) + "\n";
  return lines;
}

std::string ContextComment(const RunContext& c) {
  CommentPairs pairs;
  if (!c.surface.empty()) pairs.emplace_back("surface", c.surface);
  if (c.stimpFeet) pairs.emplace_back("stimp_ft", Shortest(*c.stimpFeet));
  if (!c.surfaceFile.empty()) pairs.emplace_back("surface_file", PathText(c.surfaceFile));
  if (!c.columnMap.empty()) pairs.emplace_back("column_map", PathText(c.columnMap));
  return CommentLine(pairs);
}

void AddContextJson(nlohmann::json& object, const RunContext& c) {
  if (!c.surface.empty()) object["surface"] = c.surface;
  if (c.stimpFeet) object["stimp_ft"] = *c.stimpFeet;
  // JSON escapes what it holds: the path itself, as UTF-8 (JSON holds nothing else).
  if (!c.surfaceFile.empty()) object["surface_file"] = AsUtf8(c.surfaceFile);
  if (!c.columnMap.empty()) object["column_map"] = AsUtf8(c.columnMap);
}

std::string ContextCaption(const RunContext& c) {
  std::string caption;
  if (!c.surface.empty()) caption = "surface " + SurfaceText(c);
  if (!c.columnMap.empty()) caption += (caption.empty() ? "" : "; ") + std::string("column map ") + PathText(c.columnMap);
  return caption;
}

}  // namespace veldra_cli
