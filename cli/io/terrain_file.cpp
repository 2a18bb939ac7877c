/*
 * Turns a JSON or CSV file of ground heights into a regular grid, and answers the height, slope
 * and surface at a position on it. ReadTerrainFile picks the parser by the ending of the file's
 * name; both parsers store heights in yards, one downrange row after another, and hand surface
 * names to a SurfaceSet that replaces them with indices into the grid's list. A fault found in the
 * file ends the read with an exception, so a grid is returned only when it is complete. Sample
 * does the interpolation for the height and name lookups and for the library's callback, and
 * relies on the parsers having ensured at least 2 x 2 points and steps above zero.
 */
#include "io/terrain_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "io/fields.h"
#include "io/inputs.h"
#include "io/surface_file.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

// Files give heights in feet while the grid keeps yards: a height of 4.5 ft is stored as 1.5.
constexpr double kFeetPerYard = 3.0;
// A million points of CSV rows with long surface names fit well within this.
constexpr std::size_t kMostBytes = std::size_t{64} << 20;
// Grid steps: finer than a ball's width says nothing the ground model uses; coarser than a
// few hundred yards is no hole.
constexpr double kFinestSpacingYards = 0.01, kCoarsestSpacingYards = 500.0;
// A coordinate on the grid lies within this fraction of a step of its point (decimals in
// the file such as 2.5 or 0.1 are not exact doubles).
constexpr double kOnGrid = 1e-6;
// The tee is at height 0 by the frame's definition; a file whose ground there is higher or
// lower than this is measured from something else.
constexpr double kTeeHeightFeet = 0.01;

// An empty where is left out, giving "FILE: what" instead of "FILE: where: what". Callers count on
// this not returning: they use the checked value straight after the call.
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
  throw std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + what);
}

// The file is opened by path; file is only the name shown in messages.
std::string ReadAll(const std::string& path, const std::string& file) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(file, "", "cannot read the file");
  std::string text;
  char piece[1 << 16];
  // The last, short read sets the stream's fail bit but still counts its bytes, so the loop tests
  // gcount and not the stream; otherwise the end of the file would be lost. Reading stops within
  // one 64 KiB piece of passing the limit, so a huge file is never held whole.
  while (text.size() <= kMostBytes && in.read(piece, sizeof piece).gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets the eof and fail bits but not bad, so this catches only a real read
  // error, which would otherwise pass for a shorter file.
  if (in.bad()) Fail(file, "", "cannot read the file");
  if (text.size() > kMostBytes) {
    Fail(file, "", "larger than 64 MiB; a terrain holds at most " + std::to_string(kMostTerrainPoints) + " x " +
                       std::to_string(kMostTerrainPoints) + " points");
  }
  // A UTF-8 byte order mark would otherwise become part of the first CSV column's name and make
  // that column unknown.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

const veldra_range& HeightRange() { return *veldra_input_range(VELDRA_INPUT_LANDING_HEIGHT); }

// A height of the file, in feet, checked against the range the landing height takes.
double CheckedHeightFeet(double feet, const std::string& file, const std::string& where) {
  const veldra_range& range = HeightRange();
  // NaN compares false with both bounds, so it needs the isfinite test to be refused.
  if (!std::isfinite(feet) || feet < range.low || feet > range.high) {
    Fail(file, where, "height_ft must be a number from " + Shortest(range.low) + " to " + Shortest(range.high) +
                          " ft, not " + Shortest(feet));
  }
  return feet;
}

// The lower limit also keeps the step above zero, which the divisions in GridIndex, Locate and
// Sample need.
void CheckSpacing(double yards, const std::string& file, const std::string& key) {
  if (!std::isfinite(yards) || yards < kFinestSpacingYards || yards > kCoarsestSpacingYards) {
    Fail(file, "", key + " must be a number from " + Shortest(kFinestSpacingYards) + " to " +
                       Shortest(kCoarsestSpacingYards) + " yd, not " + Shortest(yards));
  }
}

// Two points a side is the least that makes one cell, and Sample always reads a cell's four
// corners. For JSON this runs before room for the heights is reserved, so the size asked for is
// bounded.
void CheckSize(std::size_t rows, std::size_t columns, const std::string& file) {
  if (rows < 2 || columns < 2) {
    Fail(file, "", "a terrain needs at least 2 x 2 points (downrange x lateral) to interpolate; this has " +
                       std::to_string(rows) + " x " + std::to_string(columns));
  }
  if (rows > kMostTerrainPoints || columns > kMostTerrainPoints) {
    Fail(file, "", std::to_string(rows) + " x " + std::to_string(columns) + " points (downrange x lateral) is more than the " +
                       std::to_string(kMostTerrainPoints) + " x " + std::to_string(kMostTerrainPoints) +
                       " a terrain may hold; take a coarser spacing");
  }
}

// Gathers the distinct surfaces of the points: the name and, on a green, its reading.
class SurfaceSet {
 public:
  // The grid is held by reference and filled as names arrive, so it must outlive the set. The map
  // of known surfaces starts empty, so one set has to serve a whole file for equal surfaces to
  // share an entry.
  SurfaceSet(TerrainGrid& grid, std::string file) : grid_(grid), file_(std::move(file)) {}

  // The index of a point's surface; a name the library does not know, or a reading on a
  // surface that is no green, is refused at where.
  unsigned Add(const std::string& name, std::optional<double> stimpFeet, const std::string& where) {
    // Points share an entry when both name and reading agree: the same green read at 9 ft and at
    // 11 ft takes two indices.
    const auto key = std::make_pair(name, stimpFeet.value_or(0.0));
    const auto found = index_.find(key);
    if (found != index_.end()) return found->second;
    // The name is tried first with a reading of 0 and the result dropped, so that an unknown name
    // is reported before any complaint about its reading. The surface that is kept is built
    // further down, once the reading has passed its range.
    veldra_surface probe = veldra_default_surface();
    if (veldra_surface_named(name.c_str(), 0.0, &probe) != VELDRA_OK) {
      std::string known;
      for (int i = 0; const char* n = veldra_surface_name(i); ++i) known += (known.empty() ? "" : ", ") + std::string(n);
      Fail(file_, where, "unknown surface \"" + Excerpt(name) + "\"; the surfaces are " + known);
    }
    const bool green = IsGreen(name);
    if (stimpFeet && !green) {
      Fail(file_, where, "stimp_ft is a green's reading; \"" + Excerpt(name) + "\" is not a green");
    }
    // A green without a reading takes 10 ft; a surface that is no green is built with 0.
    const double reading = green ? stimpFeet.value_or(10.0) : 0.0;
    const veldra_range& stimp = *veldra_input_range(VELDRA_INPUT_STIMP);
    if (green && (!std::isfinite(reading) || reading < stimp.low || reading > stimp.high)) {
      Fail(file_, where, "stimp_ft must be a number from " + Shortest(stimp.low) + " to " + Shortest(stimp.high) +
                             " ft, not " + Shortest(reading));
    }
    veldra_surface surface = veldra_default_surface();
    veldra_surface_named(name.c_str(), reading, &surface);
    // These three vectors grow together, so one index finds the surface, its reading and its
    // label. Pushing to one alone would shift the names SurfaceNameAt returns.
    grid_.surfaces.push_back(surface);
    grid_.surfaceStimpFeet.push_back(green ? std::optional<double>(reading) : std::nullopt);
    grid_.surfaceNames.push_back(std::string(surface.name) +
                                 (green ? ", Stimp " + Shortest(reading) + " ft" : ""));
    const unsigned index = static_cast<unsigned>(grid_.surfaces.size() - 1);
    index_.emplace(key, index);
    return index;
  }

 private:
  TerrainGrid& grid_;
  std::string file_;
  std::map<std::pair<std::string, double>, unsigned> index_;
};

// ---------------------------------------------------------------- JSON

const char* const kJsonKeys[] = {"origin_downrange_yd", "origin_lateral_yd", "spacing_yd",
                                 "downrange_spacing_yd", "lateral_spacing_yd", "heights_ft",
                                 "surfaces", "surface", "stimp_ft"};

// Counts the newlines up to the parser's byte position, lines starting at 1: with one newline
// before the fault the answer is 2. The position is held to the text's size, since an error at the
// end of the text may point past it.
std::size_t LineOfByte(const std::string& text, std::size_t byte) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(byte, text.size())), '\n'));
}

// The fallback stands only for an absent key; a key that is present with null or a string is
// refused.
double JsonNumberAt(const nlohmann::json& doc, const char* key, const std::string& file, double fallback) {
  if (!doc.contains(key)) return fallback;
  const nlohmann::json& value = doc.at(key);
  if (!value.is_number()) Fail(file, "", std::string("\"") + key + "\" must be a number, not " + Excerpt(value.dump()));
  return value.get<double>();
}

// "heights_ft row 3, column 5 (downrange 15 yd, lateral -10 yd)".
std::string Entry(const char* key, std::size_t row, std::size_t column, const TerrainGrid& g) {
  // Rows and columns count from 0. With a downrange origin of 0 and a step of 5, row 3 is at 15
  // yd; with a lateral origin of -20 and a step of 2, column 5 is at -10 yd. The grid's origin and
  // steps must therefore be set before this is called.
  return std::string(key) + " row " + std::to_string(row) + ", column " + std::to_string(column) + " (downrange " +
         Shortest(g.originDownrangeYards + static_cast<double>(row) * g.downrangeSpacingYards) + " yd, lateral " +
         Shortest(g.originLateralYards + static_cast<double>(column) * g.lateralSpacingYards) + " yd)";
}

// The order matters: origin and steps come first because Entry puts them in messages, then the
// heights, which fix the rows and columns that the surfaces must match.
void ReadJson(const std::string& text, const std::string& file, TerrainGrid& grid) {
  // Each key once at the top: a repeated one would silently take the last value.
  std::set<std::string> seen;
  std::string repeated;
  const nlohmann::json::parser_callback_t once = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    // Depth 1 holds the keys of the outermost object; keys nested deeper are not compared with
    // them.
    if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string()) {
      // The first repeat is only noted here and refused after parsing, so a syntax error anywhere
      // in the text is reported ahead of it.
      if (!seen.insert(parsed.get<std::string>()).second && repeated.empty()) repeated = parsed.get<std::string>();
    }
    return true;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text, once);
  } catch (const nlohmann::json::parse_error& e) {
    Fail(file, "line " + std::to_string(LineOfByte(text, e.byte)), "not JSON: " + ShortJsonMessage(e.what()));
  }
  if (!repeated.empty()) Fail(file, "", "the key \"" + Excerpt(repeated) + "\" appears twice; give each once");
  if (!doc.is_object()) Fail(file, "", "expected a JSON object with heights_ft and its grid");
  std::string keys;
  for (const char* k : kJsonKeys) keys += (keys.empty() ? "" : ", ") + std::string(k);
  // Most keys are optional, so a misspelt one would otherwise be ignored and its default used
  // without a word.
  for (const auto& item : doc.items()) {
    if (std::find_if(std::begin(kJsonKeys), std::end(kJsonKeys), [&](const char* k) { return item.key() == k; }) ==
        std::end(kJsonKeys)) {
      Fail(file, "", "unknown key \"" + Excerpt(item.key()) + "\"; the keys are " + keys);
    }
  }
  grid.originDownrangeYards = JsonNumberAt(doc, "origin_downrange_yd", file, 0.0);
  grid.originLateralYards = JsonNumberAt(doc, "origin_lateral_yd", file, 0.0);
  for (double origin : {grid.originDownrangeYards, grid.originLateralYards}) {
    if (std::fabs(origin) > 1e5) Fail(file, "", "an origin beyond 100000 yd from the tee: " + Shortest(origin));
  }
  // True when the single spacing_yd serves both directions; otherwise each direction must have its
  // own key, and giving only one of the two is refused.
  const bool both = doc.contains("spacing_yd");
  if (both && (doc.contains("downrange_spacing_yd") || doc.contains("lateral_spacing_yd"))) {
    Fail(file, "", "give spacing_yd, or downrange_spacing_yd and lateral_spacing_yd, not both");
  }
  if (!both && !(doc.contains("downrange_spacing_yd") && doc.contains("lateral_spacing_yd"))) {
    Fail(file, "", "missing the grid's step: spacing_yd (or downrange_spacing_yd and lateral_spacing_yd)");
  }
  grid.downrangeSpacingYards = JsonNumberAt(doc, both ? "spacing_yd" : "downrange_spacing_yd", file, 0.0);
  grid.lateralSpacingYards = JsonNumberAt(doc, both ? "spacing_yd" : "lateral_spacing_yd", file, 0.0);
  CheckSpacing(grid.downrangeSpacingYards, file, both ? "spacing_yd" : "downrange_spacing_yd");
  CheckSpacing(grid.lateralSpacingYards, file, both ? "spacing_yd" : "lateral_spacing_yd");

  if (!doc.contains("heights_ft")) Fail(file, "", "missing heights_ft: rows by downrange of heights by lateral, in feet");
  const nlohmann::json& heights = doc.at("heights_ft");
  if (!heights.is_array() || heights.empty() || !heights.front().is_array()) {
    Fail(file, "", "heights_ft must be an array of rows (by downrange), each an array of heights (by lateral)");
  }
  // Row 0 sets the number of columns, and each later row is held to it.
  grid.rows = heights.size();
  grid.columns = heights.front().size();
  CheckSize(grid.rows, grid.columns, file);
  grid.heightsYards.reserve(grid.rows * grid.columns);
  // Heights are appended row by row, so row i, column j lands at i * columns + j, the layout
  // Sample reads: with 3 columns, row 1, column 2 is entry 5.
  for (std::size_t i = 0; i < grid.rows; ++i) {
    const nlohmann::json& row = heights[i];
    if (!row.is_array() || row.size() != grid.columns) {
      Fail(file, "heights_ft row " + std::to_string(i),
           "expected " + std::to_string(grid.columns) + " heights as row 0 has, not " +
               (row.is_array() ? std::to_string(row.size()) : Excerpt(row.dump())));
    }
    for (std::size_t j = 0; j < grid.columns; ++j) {
      if (!row[j].is_number()) {
        Fail(file, Entry("heights_ft", i, j, grid), "expected a height in feet, not " + Excerpt(row[j].dump()));
      }
      grid.heightsYards.push_back(CheckedHeightFeet(row[j].get<double>(), file, Entry("heights_ft", i, j, grid)) / kFeetPerYard);
    }
  }

  // JSON has one reading for the whole file, where CSV may give one for each point.
  std::optional<double> stimp;
  if (doc.contains("stimp_ft")) stimp = JsonNumberAt(doc, "stimp_ft", file, 0.0);
  if (doc.contains("surface") && doc.contains("surfaces")) Fail(file, "", "give surface or surfaces, not both");
  SurfaceSet set(grid, file);
  // With neither key surfaceOf stays empty, and Sample then reports no surface at all.
  if (doc.contains("surface")) {
    if (!doc.at("surface").is_string()) Fail(file, "", "\"surface\" must name a surface, not " + Excerpt(doc.at("surface").dump()));
    // Add itself refuses a reading here when the one surface is no green.
    const unsigned s = set.Add(doc.at("surface").get<std::string>(), stimp, "surface");
    grid.surfaceOf.assign(grid.rows * grid.columns, s);
  } else if (doc.contains("surfaces")) {
    const nlohmann::json& names = doc.at("surfaces");
    if (!names.is_array() || names.size() != grid.rows) {
      Fail(file, "surfaces", "expected " + std::to_string(grid.rows) + " rows as heights_ft has");
    }
    // The greens' reading applies to every green; a file with none must not give one.
    bool anyGreen = false;
    for (std::size_t i = 0; i < grid.rows; ++i) {
      const nlohmann::json& row = names[i];
      if (!row.is_array() || row.size() != grid.columns) {
        Fail(file, "surfaces row " + std::to_string(i), "expected " + std::to_string(grid.columns) + " names as heights_ft's rows have");
      }
      for (std::size_t j = 0; j < grid.columns; ++j) {
        if (!row[j].is_string()) Fail(file, Entry("surfaces", i, j, grid), "expected a surface name, not " + Excerpt(row[j].dump()));
        const std::string name = row[j].get<std::string>();
        const bool green = IsGreen(name);
        anyGreen = anyGreen || green;
        // The reading goes to greens only, because Add refuses one on any other surface and a file
        // may mix greens with the rest. Appending in the same order as the heights keeps both
        // vectors on the same index.
        grid.surfaceOf.push_back(set.Add(name, green ? stimp : std::nullopt, Entry("surfaces", i, j, grid)));
      }
    }
    // The loop kept the reading from every point that is no green, so a reading that nothing used
    // has to be caught here.
    if (stimp && !anyGreen) Fail(file, "", "stimp_ft is a green's reading, and no point is a green");
  } else if (stimp) {
    Fail(file, "", "stimp_ft is a green's reading; the file names no surface");
  }
}

// ---------------------------------------------------------------- CSV

std::vector<std::string> SplitCsv(const std::string& line) {
  // Starting with one field makes the count one more than the number of commas: "1,2," gives "1",
  // "2" and an empty third. Quotes have no special meaning, so a comma inside them still splits.
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  for (std::string& f : fields) {
    // Blanks around a field are dropped, and a field of nothing but blanks becomes empty, which
    // ReadCsv treats as missing.
    const auto first = f.find_first_not_of(" \t");
    const auto last = f.find_last_not_of(" \t");
    f = first == std::string::npos ? "" : f.substr(first, last - first + 1);
  }
  return fields;
}

// One data row as read. Its line number is kept because repeated points are found only after the
// whole file has been read, and the message names both lines.
struct CsvPoint {
  double downrange, lateral, heightFeet;
  std::string surface;
  std::optional<double> stimp;
  std::size_t line;
};

// The index of a coordinate on a grid of steps from its first value; none when it is off it.
std::optional<std::size_t> GridIndex(double value, double first, double step) {
  // With first 0 and step 0.1, the value 0.3 gives a k just under 3 and is taken as index 3; 0.25
  // gives about 2.5 and is off the grid.
  const double k = (value - first) / step;
  const double nearest = std::round(k);
  if (std::fabs(k - nearest) > kOnGrid) return std::nullopt;
  // The value must not lie below first by a step or more, as a negative number has no unsigned
  // index; callers pass the axis's smallest value as first.
  return static_cast<std::size_t>(nearest);
}

// The distinct values of a coordinate as a grid: its first value, step and count.
void AxisOf(std::vector<double> values, const char* name, const std::string& file, double& first,
            double& step, std::size_t& count) {
  // The values come as a copy, so sorting leaves the caller's points alone, and the file may list
  // its points in any order. There must be at least one value, or front() has nothing to return;
  // ReadCsv refuses a file without points beforehand.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  first = values.front();
  count = values.size();
  if (count < 2) {
    Fail(file, "", std::string("every point has the same ") + name + " " + Shortest(first) +
                       "; a terrain needs at least 2 x 2 points to interpolate");
  }
  if (count > kMostTerrainPoints) {
    Fail(file, "", std::to_string(count) + " values of " + name + " is more than the " +
                       std::to_string(kMostTerrainPoints) + " a terrain may hold; take a coarser spacing");
  }
  // The gap between the two smallest values is taken as the step, and the loop below holds every
  // later value to it.
  step = values[1] - values[0];
  CheckSpacing(step, file, std::string("the step of ") + name);
  for (std::size_t k = 2; k < count; ++k) {
    const std::optional<std::size_t> index = GridIndex(values[k], first, step);
    // Being on a whole step is not enough, since a skipped value must be caught too: in 0, 5, 10,
    // 20 the last value has index 4 but stands at place 3. In 0, 5, 12 the last is 2.4 steps along
    // and has no index.
    if (!index || *index != k) {
      Fail(file, "", std::string("not a regular grid: ") + name + " " + Shortest(values[k]) + " is not " + Shortest(first) +
                         " + a whole number of " + Shortest(step) + " yd steps after " + Shortest(values[k - 1]));
    }
  }
}

// Works in two passes: the lines are first checked one by one and gathered as points, then the
// axes are worked out from all of them and each point is put in its cell. The grid's size is
// unknown until the last line has been read.
void ReadCsv(const std::string& text, const std::string& file, TerrainGrid& grid) {
  std::vector<CsvPoint> points;
  std::map<std::string, std::size_t> column;
  std::size_t lineNumber = 0, start = 0, headerLine = 0;
  std::size_t fieldCount = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Lines ending in CR LF would otherwise leave the CR on the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(lineNumber);
    // The line has already been counted, so messages keep the file's own numbering across blank
    // and comment lines. The blank test must come first: it ensures there is a character to
    // compare with '#'.
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    // Surface names reach the library as C strings, which would end at the NUL and could match a
    // shorter name.
    if (line.find('\0') != std::string::npos) Fail(file, where, "holds a NUL byte");
    const std::vector<std::string> fields = SplitCsv(line);
    // Lines count from 1, so 0 means that no header has been seen yet. The first line that is
    // neither blank nor a comment is the header.
    if (headerLine == 0) {
      headerLine = lineNumber;
      fieldCount = fields.size();
      for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string& name = fields[k];
        static const std::set<std::string> known = {"downrange_yd", "lateral_yd", "height_ft", "surface", "stimp_ft"};
        if (!known.count(name)) {
          Fail(file, where, "unknown column \"" + Excerpt(name) + "\"; the columns are downrange_yd, lateral_yd, height_ft, surface, stimp_ft");
        }
        // Maps each name to its position, so the columns may stand in any order.
        if (!column.emplace(name, k).second) Fail(file, where, "the column " + name + " appears twice");
      }
      for (const char* needed : {"downrange_yd", "lateral_yd", "height_ft"}) {
        if (!column.count(needed)) Fail(file, where, std::string("missing the column ") + needed + " (the header names downrange_yd, lateral_yd, height_ft and optionally surface, stimp_ft)");
      }
      if (column.count("stimp_ft") && !column.count("surface")) Fail(file, where, "a stimp_ft column needs a surface column");
      continue;
    }
    // Equal counts keep every position stored in column valid for this row.
    if (fields.size() != fieldCount) {
      Fail(file, where, "expected " + std::to_string(fieldCount) + " fields as the header (line " + std::to_string(headerLine) +
                            ") has, not " + std::to_string(fields.size()));
    }
    // Reads a named field of this row. The column must exist, since at() throws for one the header
    // lacks; stimp_ft is therefore looked up first.
    auto number = [&](const char* name) {
      const std::string& field = fields[column.at(name)];
      if (field.empty()) Fail(file, where, std::string("missing ") + name);
      const std::optional<double> value = IsDecimal(field) ? ParseDecimal(field) : std::nullopt;
      if (!value) Fail(file, where, std::string(name) + " must be a decimal number, not \"" + Excerpt(field) + "\"");
      return *value;
    };
    // Braces evaluate their values from left to right, so a bad downrange is reported before a bad
    // lateral. The height stays 0 until it has passed its range check.
    CsvPoint p{number("downrange_yd"), number("lateral_yd"), 0.0, "", std::nullopt, lineNumber};
    for (double coordinate : {p.downrange, p.lateral}) {
      if (std::fabs(coordinate) > 1e5) Fail(file, where, "a point beyond 100000 yd from the tee: " + Shortest(coordinate));
    }
    p.heightFeet = CheckedHeightFeet(number("height_ft"), file, where);
    if (column.count("surface")) {
      p.surface = fields[column.at("surface")];
      if (p.surface.empty()) Fail(file, where, "missing surface (the file names one for every point)");
    }
    // An empty reading means none was given: a green then takes Add's default, and rows of other
    // surfaces can leave the field blank.
    if (column.count("stimp_ft") && !fields[column.at("stimp_ft")].empty()) p.stimp = number("stimp_ft");
    // Bounds the list while it is still being read; repeated points count too, as they are not
    // told apart until later.
    if (points.size() >= kMostTerrainPoints * kMostTerrainPoints) {
      Fail(file, where, "more than " + std::to_string(kMostTerrainPoints) + " x " + std::to_string(kMostTerrainPoints) + " points");
    }
    points.push_back(std::move(p));
  }
  if (headerLine == 0) Fail(file, "", "empty: expected a header downrange_yd,lateral_yd,height_ft[,surface,stimp_ft] and a row per point");
  if (points.empty()) Fail(file, "", "no points after the header");
  std::vector<double> downranges, laterals;
  for (const CsvPoint& p : points) {
    downranges.push_back(p.downrange);
    laterals.push_back(p.lateral);
  }
  AxisOf(downranges, "downrange_yd", file, grid.originDownrangeYards, grid.downrangeSpacingYards, grid.rows);
  AxisOf(laterals, "lateral_yd", file, grid.originLateralYards, grid.lateralSpacingYards, grid.columns);
  CheckSize(grid.rows, grid.columns, file);
  const std::size_t n = grid.rows * grid.columns;
  grid.heightsYards.assign(n, NAN);
  // The line that filled each cell. As lines count from 1, 0 marks a cell still empty, and any
  // other value names the first line when a point comes twice.
  std::vector<std::size_t> lineOf(n, 0);
  const bool surfaces = column.count("surface") > 0;
  if (surfaces) grid.surfaceOf.assign(n, 0);
  SurfaceSet set(grid, file);
  for (const CsvPoint& p : points) {
    // AxisOf has already placed every one of these values on its axis, so both indices exist and
    // lie below the counts.
    const std::size_t i = *GridIndex(p.downrange, grid.originDownrangeYards, grid.downrangeSpacingYards);
    const std::size_t j = *GridIndex(p.lateral, grid.originLateralYards, grid.lateralSpacingYards);
    const std::size_t k = i * grid.columns + j;
    const std::string where = "line " + std::to_string(p.line);
    if (lineOf[k] != 0) {
      Fail(file, where, "the point (" + Shortest(p.downrange) + ", " + Shortest(p.lateral) + ") appears twice (first on line " +
                            std::to_string(lineOf[k]) + ")");
    }
    lineOf[k] = p.line;
    grid.heightsYards[k] = p.heightFeet / kFeetPerYard;
    if (surfaces) grid.surfaceOf[k] = set.Add(p.surface, p.stimp, where);
  }
  // Regular axes alone do not prove a full grid: 2 downrange and 3 lateral values can come from
  // only 5 points. The cell number is turned back into a position for the message: with 3 columns,
  // k = 5 is row 1, column 2.
  for (std::size_t k = 0; k < n; ++k) {
    if (lineOf[k] == 0) {
      Fail(file, "", "not a regular grid: the point (downrange " +
                         Shortest(grid.originDownrangeYards + static_cast<double>(k / grid.columns) * grid.downrangeSpacingYards) + ", lateral " +
                         Shortest(grid.originLateralYards + static_cast<double>(k % grid.columns) * grid.lateralSpacingYards) +
                         ") is missing (every downrange value needs every lateral value)");
    }
  }
}

// Only capitals A to Z of the text are lowered, so the suffix must be given in lower case;
// "HOLE.JSON" ends with ".json".
bool EndsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  std::string end = text.substr(text.size() - suffix.size());
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == suffix;
}

// Where a coordinate falls between grid points: the cell's index and the fraction across it,
// on the edge's cell with the fraction held to 0..1 outside the grid. outside: the coordinate
// lies beyond the grid, where the ground is level across that direction.
void Locate(double value, double first, double step, std::size_t count, std::size_t& cell, double& fraction,
            bool& outside) {
  // With first 0, step 5 and 4 points: 12 gives k = 2.4, so cell 2 and fraction 0.4. The edge
  // itself, 15, gives k = 3, held to cell 2 with fraction 1 and still inside. 20 gives the same
  // cell and fraction but counts as outside.
  const double k = (value - first) / step;
  // Written as "not inside" so that NaN, which fails both comparisons, counts as outside.
  outside = !(k >= 0.0 && k <= static_cast<double>(count - 1));
  // clamp would let NaN through, and converting it to an index is undefined, so it is taken as 0.
  const double held = std::clamp(std::isnan(k) ? 0.0 : k, 0.0, static_cast<double>(count - 1));
  // The last cell starts one point before the edge, so that cell + 1 is always a point. A count
  // below 2 would wrap round here.
  cell = std::min(static_cast<std::size_t>(held), count - 2);
  fraction = held - static_cast<double>(cell);
}

}  // namespace

// u and v are the fractions across the cell downrange and laterally. Beyond the grid they stay at
// the edge, so the edge's height carries on outwards.
void TerrainGrid::Sample(double downrange, double lateral, double& height, double normal[3],
                         const veldra_surface** surface) const {
  std::size_t i = 0, j = 0;
  double u = 0.0, v = 0.0;
  bool outsideDownrange = false, outsideLateral = false;
  Locate(downrange, originDownrangeYards, downrangeSpacingYards, rows, i, u, outsideDownrange);
  Locate(lateral, originLateralYards, lateralSpacingYards, columns, j, v, outsideLateral);
  const double h00 = heightsYards[i * columns + j], h01 = heightsYards[i * columns + j + 1];
  const double h10 = heightsYards[(i + 1) * columns + j], h11 = heightsYards[(i + 1) * columns + j + 1];
  // With corners h00 = 0, h01 = 1, h10 = 2 and h11 = 3, u = 0.5 and v = 0.25, the near side gives
  // 0.25, the far side 2.25, and the height is 1.25.
  height = (1 - u) * ((1 - v) * h00 + v * h01) + u * ((1 - v) * h10 + v * h11);
  // The bilinear surface's gradient; level across a direction beyond the grid's edge.
  const double slopeDownrange =
      outsideDownrange ? 0.0 : ((1 - v) * (h10 - h00) + v * (h11 - h01)) / downrangeSpacingYards;
  const double slopeLateral =
      outsideLateral ? 0.0 : ((1 - u) * (h01 - h00) + u * (h11 - h10)) / lateralSpacingYards;
  // The order is downrange, up, lateral. The vector is not scaled to length 1: ground rising 0.1
  // yd per yard downrange gives (-0.1, 1, 0).
  normal[0] = 0.0 - slopeDownrange;  // +0 on level ground, never -0
  normal[1] = 1.0;
  normal[2] = 0.0 - slopeLateral;
  if (surface != nullptr) {
    *surface = nullptr;
    // Surfaces do not blend: the nearest grid point decides, and a fraction of exactly 0.5 goes to
    // the farther one. The pointer leads into the grid's own vector, so it holds only while the
    // grid lives and its surfaces are unchanged.
    if (!surfaceOf.empty()) {
      const std::size_t ni = i + (u >= 0.5 ? 1 : 0), nj = j + (v >= 0.5 ? 1 : 0);
      *surface = &surfaces[surfaceOf[ni * columns + nj]];
    }
  }
}

double TerrainGrid::HeightYards(double downrange, double lateral) const {
  double height = 0.0, normal[3];
  Sample(downrange, lateral, height, normal, nullptr);
  return height;
}

std::string TerrainGrid::SurfaceNameAt(double downrange, double lateral) const {
  double height = 0.0, normal[3];
  const veldra_surface* surface = nullptr;
  Sample(downrange, lateral, height, normal, &surface);
  if (surface == nullptr) return "";
  // Sample returned a pointer into surfaces, so its distance from the start is the index, which is
  // also that of the label.
  return surfaceNames[static_cast<std::size_t>(surface - surfaces.data())];
}

TerrainGrid ReadTerrainFile(const std::string& path, std::vector<std::string>* warnings) {
  const std::string file = MessageText(path);
  TerrainGrid grid;
  grid.path = path;
  // The name is checked before the file is opened, so a file with another ending is refused
  // without being read.
  const bool json = EndsWith(path, ".json"), csv = EndsWith(path, ".csv");
  if (!json && !csv) Fail(file, "", "a terrain file is named *.json or *.csv (its format goes by the name)");
  const std::string text = ReadAll(path, file);
  if (json) {
    ReadJson(text, file, grid);
  } else {
    ReadCsv(text, file, grid);
  }
  // When the grid does not reach the tee, this is the height at the nearest edge. A tee at 0.02 ft
  // adds a warning and one at 0.005 ft does not; the heights are never shifted, and warnings may
  // be null.
  const double teeFeet = grid.HeightYards(0.0, 0.0) * kFeetPerYard;
  if (warnings != nullptr && std::fabs(teeFeet) > kTeeHeightFeet) {
    warnings->push_back(file + ": the ground at the tee (0, 0) is " + Fixed(teeFeet, 2) +
                        " ft, not 0; its heights are taken as they are, above or below the tee");
  }
  return grid;
}

// user must point to a TerrainView whose grid is still alive.
int VELDRA_CORE_CALL TerrainCallback(void* user, double downrange, double lateral,
                                     veldra_terrain_sample* sample) {
  const TerrainView& view = *static_cast<const TerrainView*>(user);
  double height = 0.0;
  const veldra_surface* surface = nullptr;
  // The view's offsets move the library's position onto the grid, and the height is then taken
  // relative to the view: with offsets of 100 yd downrange and 2 yd up, a query at 50 reads the
  // grid at 150, and ground at 3 yd is reported as 1.
  view.grid->Sample(downrange + view.offsetDownrangeYards, lateral + view.offsetLateralYards, height,
                    sample->normal, &surface);
  sample->height_yd = height - view.offsetHeightYards;
  // For a grid without surfaces the sample's surface is left exactly as the caller set it.
  if (surface != nullptr) sample->surface = surface;
  return 0;
}

}  // namespace veldra_cli
