/*
 * Turns rows of a foreign shot export into rows of our own columns and units, as a JSON map
 * directs. ParseColumnMap checks the JSON against the tables of known columns and units;
 * ColumnTranslation then ties the map's names to positions in one file's header. A unit may come
 * from the map, the header's brackets or a units row, and those given must agree. SetUnitsRow
 * therefore belongs before RequireUnits, and both before Translate, which takes a value without a
 * unit as already in ours. A bad map or header throws, while a bad cell comes back as an error
 * text.
 */
#include "io/column_map.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "io/fields.h"

#include "io/dialect.h"
#include "io/export_text.h"
#include "io/fields.h"
#include "io/inputs.h"
#include "io/shot_csv.h"
#include "io/text.h"
#include "io/units.h"

namespace veldra_cli {

namespace {

// A unit fits a column only when their kinds are equal. Text has no units: its cells are passed on
// trimmed and never parsed as numbers.
enum class Kind { Text, Speed, Angle, Spin, Length, Temperature, Time, Percent, Pressure };

// Our columns a map may name, with the kind of quantity and the unit they hold.
struct OurColumn {
  const char* name;
  Kind kind;
  // Except for Text, this must be a spelling in kUnits of the same kind, because Translate
  // dereferences what FindUnit returns for it.
  const char* unit;  // normalised, as UnitFactor knows it
  bool sided;        // "6.8 L" / "1.0 R" accepted
};

// Error messages list the known columns in this order.
const OurColumn kOurColumns[] = {
    {"ball_speed_mph", Kind::Speed, "mph", false},
    {"vla_deg", Kind::Angle, "deg", false},
    {"hla_deg", Kind::Angle, "deg", true},
    {"spin_rpm", Kind::Spin, "rpm", false},
    {"spin_axis_deg", Kind::Angle, "deg", true},
    {"backspin_rpm", Kind::Spin, "rpm", false},
    {"sidespin_rpm", Kind::Spin, "rpm", true},
    {"wind_speed_ft_s", Kind::Speed, "ft/s", false},
    {"wind_speed_mph", Kind::Speed, "mph", false},
    {"wind_direction_deg", Kind::Angle, "deg", false},
    {"altitude_ft", Kind::Length, "ft", false},
    {"temperature_f", Kind::Temperature, "f", false},
    {"humidity_pct", Kind::Percent, "%", false},
    {"pressure_hpa", Kind::Pressure, "hpa", false},
    {"pressure_inhg", Kind::Pressure, "inhg", false},
    {"carry_yd", Kind::Length, "yd", false},
    {"apex_yd", Kind::Length, "yd", false},
    {"landing_lateral_yd", Kind::Length, "yd", true},
    {"descent_deg", Kind::Angle, "deg", false},
    {"hang_time_s", Kind::Time, "s", false},
    {"total_yd", Kind::Length, "yd", false},
    {"label", Kind::Text, "", false},
};

// A column by its name or an older one (lateral_yd), which the shot reader takes as it.
const OurColumn* FindOurColumn(const std::string& name) {
  const std::string current = CurrentShotColumn(name);
  for (const OurColumn& c : kOurColumns) {
    if (current == c.name) return &c;
  }
  return nullptr;
}

std::string OurColumnNames() {
  std::string names;
  for (const OurColumn& c : kOurColumns) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

// Units by their spellings in exports, each as a factor to its kind's base unit (m/s, m, deg,
// rpm, s, %, hPa); temperatures are converted apart.
struct Unit {
  // Written as NormaliseUnit leaves it: lower case, without blanks or brackets. Any other form
  // would never be found.
  const char* spelling;
  Kind kind;
  // What one of this unit is in the base unit, so a foot is 0.3048. SameUnit compares these
  // factors exactly, so two spellings of one unit must use the same constant.
  double toBase;
};

// The 1.0 of the two temperatures is never used, since Convert and SameUnit handle that kind
// before they look at a factor.
const Unit kUnits[] = {
    {"mph", Kind::Speed, kMetresPerSecondPerMph},
    {"km/h", Kind::Speed, 1.0 / kKilometresPerHourPerMetrePerSecond},
    {"kmh", Kind::Speed, 1.0 / kKilometresPerHourPerMetrePerSecond},
    {"kph", Kind::Speed, 1.0 / kKilometresPerHourPerMetrePerSecond},
    {"m/s", Kind::Speed, 1.0},              {"mps", Kind::Speed, 1.0},
    {"ft/s", Kind::Speed, kMetresPerFoot},  {"fps", Kind::Speed, kMetresPerFoot},
    {"yd", Kind::Length, kMetresPerYard},   {"yds", Kind::Length, kMetresPerYard},
    {"yards", Kind::Length, kMetresPerYard}, {"m", Kind::Length, 1.0},
    {"meters", Kind::Length, 1.0},          {"metres", Kind::Length, 1.0},
    {"ft", Kind::Length, kMetresPerFoot},   {"feet", Kind::Length, kMetresPerFoot},
    {"deg", Kind::Angle, 1.0},              {"degrees", Kind::Angle, 1.0},
    {"rpm", Kind::Spin, 1.0},               {"u/min", Kind::Spin, 1.0},
    {"1/min", Kind::Spin, 1.0},             {"s", Kind::Time, 1.0},
    {"sec", Kind::Time, 1.0},               {"%", Kind::Percent, 1.0},
    {"f", Kind::Temperature, 1.0},          {"c", Kind::Temperature, 1.0},
    {"hpa", Kind::Pressure, 1.0},           {"mbar", Kind::Pressure, 1.0},
    {"inhg", Kind::Pressure, kHectopascalsPerInchOfMercury},
};

// "[deg C]" -> "c", "[°]" -> "deg", "Km/h" -> "km/h": brackets, spaces and case dropped.
std::string NormaliseUnit(const std::string& text) {
  std::string u;
  for (char ch : text) {
    // The casts matter for UTF-8 bytes above 127, which are negative where char is signed and not
    // valid arguments to these functions.
    if (ch == '[' || ch == ']' || ch == '(' || ch == ')' || std::isspace(static_cast<unsigned char>(ch)))
      continue;
    u += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  const std::string degreeSign = "\xc2\xb0";  // UTF-8 degree sign
  // The sign takes two bytes in UTF-8, hence the 2. "[°C]" is "°c" by now, becomes "degc" here and
  // "c" below, while a lone "°" stays "deg".
  for (std::size_t at; (at = u.find(degreeSign)) != std::string::npos;) u.replace(at, 2, "deg");
  if (u == "degc") return "c";
  if (u == "degf") return "f";
  return u;
}

// Compares exactly, so the text must be normalised first. The pointer leads into the static table
// and stays valid; unknown or empty text gives nullptr.
const Unit* FindUnit(const std::string& normalised) {
  for (const Unit& unit : kUnits) {
    if (normalised == unit.spelling) return &unit;
  }
  return nullptr;
}

// value in unit `from` expressed in unit `to` (same kind).
double Convert(double value, const Unit& from, const Unit& to) {
  if (from.kind == Kind::Temperature) {
    if (from.spelling == to.spelling) return value;
    // With only two temperatures, units that differ leave one direction each: 100 from "c" becomes
    // 212, and 212 from "f" becomes 100.
    return std::string(from.spelling) == "c" ? FahrenheitFromCelsius(value) : CelsiusFromFahrenheit(value);
  }
  // Skips the arithmetic for equal factors, so that multiplying and dividing cannot change the
  // last digit of a value already in the wanted unit.
  if (from.toBase == to.toBase) return value;
  // Goes through the base unit: 10 yd to ft is 10 * 0.9144 / 0.3048, which is 30.
  return value * from.toBase / to.toBase;
}

// The two are one unit, however spelled ("m" and "metres").
bool SameUnit(const Unit& a, const Unit& b) {
  if (a.kind != b.kind) return false;
  // Both temperatures have the factor 1.0, so comparing factors would take "c" and "f" for one
  // unit.
  if (a.kind == Kind::Temperature) return std::string(a.spelling) == b.spelling;
  return a.toBase == b.toBase;
}

std::string Trimmed(const std::string& s) {
  // A carriage return counts as blank too, so one left at the end of a cell does not spoil the
  // number before it.
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// "6.8 L" -> -6.8, "1.0 R" -> 1.0, "L6.8" -> -6.8; none when it is not a number with a side.
std::optional<double> ParseSided(const std::string& text) {
  std::string t = Trimmed(text);
  double sign = 1.0;
  auto side = [&](char c) { return c == 'L' || c == 'l' || c == 'R' || c == 'r'; };
  // Takes off one side letter, the last character before the first. A second letter, as in "L6.8
  // L", stays in the text and makes ParseDecimal refuse it.
  if (!t.empty() && side(t.back())) {
    sign = (t.back() == 'L' || t.back() == 'l') ? -1.0 : 1.0;
    t = Trimmed(t.substr(0, t.size() - 1));
  } else if (!t.empty() && side(t.front())) {
    sign = (t.front() == 'L' || t.front() == 'l') ? -1.0 : 1.0;
    t = Trimmed(t.substr(1));
  } else {
    return std::nullopt;
  }
  // The letter already gives the direction, so a sign beside it would state it twice, perhaps in
  // contradiction.
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) return std::nullopt;  // "-6.8 L"
  const std::optional<double> magnitude = ParseDecimal(t);
  if (!magnitude) return std::nullopt;
  return sign * *magnitude;
}

}  // namespace

// Works in two passes: the callback catches what the finished JSON value no longer shows, such as
// a repeated key, and the loop then checks each top-level entry. Every problem leaves through
// fail, which names the source.
ColumnMap ParseColumnMap(const std::string& text, const std::string& source) {
  auto fail = [&](const std::string& what) {
    throw std::runtime_error(MessageText(source) + ": " + what);
  };
  // A map nests three deep ({"columns": {"Carry": {"column": ...}}}); anything far deeper is not
  // a map, and the bound keeps a hostile file from costing more than its reading.
  constexpr int kDeepest = 8;
  // One set for each object still open, the innermost last. A key may therefore recur in different
  // objects, as "unit" does under several columns, but not within one, where the parser would
  // silently keep a single value.
  std::vector<std::set<std::string>> keysOfOpenObjects;
  // The library calls this for each parse event, and returning true keeps the value. What fail
  // throws is a std::runtime_error, which the catch for JSON exceptions lets through, so these
  // messages reach the caller unchanged.
  const auto check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (depth > kDeepest) fail("nested deeper than " + std::to_string(kDeepest) + " levels; a column map is a flat object of columns");
    if (event == Event::object_start) keysOfOpenObjects.emplace_back();
    if (event == Event::object_end && !keysOfOpenObjects.empty()) keysOfOpenObjects.pop_back();
    if (event == Event::key || (event == Event::value && parsed.is_string())) {
      const std::string& s = parsed.get_ref<const std::string&>();
      if (s.find('\0') != std::string::npos) fail("\"" + Excerpt(s) + "\" holds a NUL character");
      if (event == Event::key && !keysOfOpenObjects.empty() && !keysOfOpenObjects.back().insert(s).second)
        fail("the key \"" + Excerpt(s) + "\" appears twice; give each once");
    }
    return true;
  };
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text, check);
  } catch (const nlohmann::json::exception& e) {
    // The library quotes the bytes it stopped at, which need not be UTF-8 and may be most of
    // the file.
    fail(std::string("not a JSON column map (") + ShortJsonMessage(e.what()) + ")");
  }
  if (!json.is_object()) fail("a column map is a JSON object with \"columns\"");
  ColumnMap map;
  map.path = source;
  for (const auto& [key, value] : json.items()) {
    if (key == "units_row") {
      if (!value.is_boolean()) fail("\"units_row\" must be true or false");
      map.unitsRow = value.get<bool>();
    } else if (key == "columns") {
      if (!value.is_object() || value.empty()) fail("\"columns\" must be an object naming columns");
      for (const auto& [from, to] : value.items()) {
        ColumnMap::Target target;
        if (to.is_string()) {
          target.column = to.get<std::string>();
        } else if (to.is_object() && to.contains("column") && to["column"].is_string()) {
          target.column = to["column"].get<std::string>();
          // Refuses extra keys so that a misspelt "units" is reported instead of quietly leaving
          // the column without its unit.
          for (const auto& [k, v] : to.items()) {
            if (k == "column") continue;
            if (k != "unit" || !v.is_string())
              fail("column \"" + Excerpt(from) + "\": only \"column\" and a \"unit\" string may be given");
            target.unit = v.get<std::string>();
          }
        } else {
          fail("column \"" + Excerpt(from) + "\": expected one of our column names or {\"column\": ..., \"unit\": ...}");
        }
        const OurColumn* ours = FindOurColumn(target.column);
        if (!ours) fail("column \"" + Excerpt(from) + "\": unknown column \"" + Excerpt(target.column) + "\" (known: " + OurColumnNames() + ")");
        if (!target.unit.empty()) {
          const Unit* unit = FindUnit(NormaliseUnit(target.unit));
          // No unit has the kind Text, so a unit given for "label" is refused here as well.
          if (!unit || unit->kind != ours->kind)
            fail("column \"" + Excerpt(from) + "\": \"" + Excerpt(target.unit) + "\" is not a unit for " + target.column);
        }
        map.columns[from] = target;
      }
    } else if (key == "header_row") {
      // Lines above the header (a title, the export's settings) are skipped whatever they hold.
      constexpr std::int64_t kLowestHeader = 1000;
      // The type is tested first, since get on a string would throw the library's own exception,
      // and this loop is outside the try that rewords those.
      if (!value.is_number_integer() || value.get<std::int64_t>() < 1 || value.get<std::int64_t>() > kLowestHeader)
        fail("\"header_row\" must be the header's line, a whole number from 1 to " + std::to_string(kLowestHeader));
      map.headerRow = value.get<std::int64_t>();
    } else if (key == "skip_when") {
      if (!value.is_object()) fail("\"skip_when\" must map a column to a list of values");
      for (const auto& [column, values] : value.items()) {
        if (!values.is_array()) fail("\"skip_when\" \"" + Excerpt(column) + "\": expected a list of values");
        for (const auto& v : values) {
          if (!v.is_string()) fail("\"skip_when\" \"" + Excerpt(column) + "\": values are strings");
          // The entry is created by its first value, so a column with an empty list leaves no rule
          // behind.
          map.skipWhen[column].push_back(v.get<std::string>());
        }
      }
    } else {
      fail("unknown key \"" + Excerpt(key) + "\" (known: header_row, units_row, columns, skip_when)");
    }
  }
  // Also catches a map without "columns" at all, because the loop sees only the keys that are
  // present.
  if (map.columns.empty()) fail("the map names no columns (\"columns\")");
  return map;
}

ColumnMap ReadColumnMap(const std::string& path) {
  constexpr std::size_t kMaxMapBytes = 1 << 20;  // a map is a few hundred bytes
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(MessageText(path) + ": cannot read the column map");
  // Asks for one byte more than the limit: a file of exactly 1 MiB passes, while a longer one
  // fills the extra byte and is refused without being read further.
  std::string text(kMaxMapBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer leaves the stream in a failed state, which is normal here;
  // gcount tells how much arrived.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxMapBytes) throw std::runtime_error(MessageText(path) + ": a column map is at most 1 MiB");
  return ParseColumnMap(text, path);
}

// Resolves each name to a header position, settles the units known so far, checks the spin columns
// as a set, and only then sorts the sources and derives the output header from them.
ColumnTranslation::ColumnTranslation(const ColumnMap& map, const std::vector<std::string>& header)
    : map_(map) {
  const std::string mapName = MessageText(map.path);
  std::vector<std::string> whole, bare;  // the header folded, and without trailing units
  for (const std::string& h : header) {
    whole.push_back(FoldedText(h));
    bare.push_back(FoldedText(SplitTrailingBracket(h).name));
  }
  // A map's name is found in the header without regard to case and runs of blanks, first as
  // it is, then both without a unit in brackets ("ball speed" is "Ball Speed [mph]").
  auto where = [&](const std::string& name) {
    const std::string wanted = FoldedText(name), wantedBare = FoldedText(SplitTrailingBracket(name).name);
    // The full names are tried before the bare ones, and the first form that matches decides. With
    // "Carry" and "Carry [m]" in the header, "Carry" finds the first alone; tried bare, it would
    // match both.
    for (const auto& [forms, key] : {std::pair{&whole, wanted}, std::pair{&bare, wantedBare}}) {
      std::vector<std::size_t> found;
      for (std::size_t i = 0; i < header.size(); ++i) {
        if ((*forms)[i] == key) found.push_back(i);
      }
      if (found.size() == 1) return found[0];
      if (found.size() > 1) {
        // Names may fold alike yet be written differently, as "Carry" and "CARRY"; the message
        // then quotes both.
        const bool same = header[found[0]] == header[found[1]];
        throw std::runtime_error(mapName + ": column \"" + Excerpt(name) + "\" appears twice in the file's header" +
                                 (same ? "" : " (as \"" + Excerpt(header[found[0]]) + "\" and \"" +
                                                  Excerpt(header[found[1]]) + "\")") +
                                 ", columns " + std::to_string(found[0] + 1) + " and " + std::to_string(found[1] + 1));
      }
    }
    std::string nearest;
    const std::vector<std::size_t> near = NearestNames(name, header);
    for (std::size_t k = 0; k < near.size(); ++k) {
      nearest += std::string(k == 0 ? "" : k + 1 == near.size() ? " or " : ", ") + "\"" + Excerpt(header[near[k]]) + "\"";
    }
    throw std::runtime_error(mapName + ": column \"" + Excerpt(name) + "\" is not in the file's header" +
                             (nearest.empty() ? std::string() : "; did you mean " + nearest + "?") +
                             (header.size() == 1 ? " The header is one field: are its columns separated "
                                                   "by another character (--delimiter)?" : ""));
  };
  std::set<std::string> ours;
  std::map<std::size_t, std::string> taken;  // export index -> the map's name for it
  for (const auto& [name, target] : map.columns) {
    if (!ours.insert(target.column).second)
      throw std::runtime_error(mapName + ": two columns map to " + target.column);
    const std::size_t index = where(name);
    // Different names can reach one column: "Carry" and "carry [m]" both find a header "Carry
    // [m]". emplace keeps the earlier name, which the message then quotes beside the new one.
    if (!taken.emplace(index, name).second)
      throw std::runtime_error(mapName + ": \"" + Excerpt(taken[index]) + "\" and \"" + Excerpt(name) +
                               "\" both name column " + std::to_string(index + 1) + " (\"" + Excerpt(header[index]) + "\")");
    // The unit is kept normalised, as FindUnit needs it. The last member records who gave it, for
    // the message when the units row disagrees.
    Source source{index, header[index], target.column, NormaliseUnit(target.unit), target.unit.empty() ? "" : "the map"};
    // A map read from a file names only our columns; one made for a file's own metric columns
    // may name a column of ours no map carries (the model), which is refused, not misread.
    const OurColumn* found = FindOurColumn(target.column);
    if (found == nullptr)
      throw std::runtime_error(mapName + ": column " + std::to_string(index + 1) + " (" + Excerpt(header[index]) +
                               "): \"" + Excerpt(target.column) + "\" cannot be read through a column map (known: " +
                               OurColumnNames() + ")");
    const OurColumn& column = *found;
    // A unit in brackets at the header's end states it too.
    const std::string bracketed = SplitTrailingBracket(Trimmed(header[index])).bracketed;
    // Brackets need not hold a unit: text that FindUnit does not know gives nullptr and is
    // ignored, whereas an unknown unit in the units row is an error.
    const Unit* stated = bracketed.empty() || column.kind == Kind::Text ? nullptr : FindUnit(NormaliseUnit(bracketed));
    if (stated != nullptr && stated->kind != column.kind)
      throw std::runtime_error(mapName + ": column " + std::to_string(index + 1) + " (" + Excerpt(header[index]) +
                               " as " + target.column + "): the header gives \"" + Excerpt(bracketed) +
                               "\", not a unit for " + target.column);
    // Units are compared by meaning, so "metres" in the map agrees with "[m]" in the header, while
    // "yd" does not.
    if (stated != nullptr && !source.unit.empty() && !SameUnit(*stated, *FindUnit(source.unit)))
      throw std::runtime_error(mapName + ": column " + std::to_string(index + 1) + " (" + Excerpt(header[index]) +
                               " as " + target.column + "): the map gives \"" + Excerpt(target.unit) +
                               "\" and the header \"" + Excerpt(bracketed) + "\"; give the one the values are in");
    if (stated != nullptr && source.unit.empty()) {
      source.unit = NormaliseUnit(bracketed);
      source.unitFrom = "the header";
    }
    sources_.push_back(source);
  }
  // Skip columns use the same lookup but are not entered in taken, so a rule may name a column
  // that is also translated or one the map otherwise leaves out.
  for (const auto& [name, values] : map.skipWhen) skips_.push_back({where(name), values});
  const bool back = ours.count("backspin_rpm") > 0, side = ours.count("sidespin_rpm") > 0;
  // Total spin and axis are computed from the two together, so one alone is of no use.
  if (back != side)
    throw std::runtime_error(mapName + ": backspin_rpm and sidespin_rpm go together");
  spinComponents_ = back;
  // The components yield these same two columns, which would otherwise appear twice in the output.
  if (spinComponents_ && (ours.count("spin_rpm") || ours.count("spin_axis_deg")))
    throw std::runtime_error(mapName + ": give spin_rpm and spin_axis_deg, or backspin_rpm and sidespin_rpm, not both");
  // Must come before header_ is built: Translate walks sources_ in this same order, and that alone
  // keeps each value under its column name. The backspin pointer below also relies on the vector
  // not changing after this.
  std::sort(sources_.begin(), sources_.end(),
            [](const Source& a, const Source& b) { return a.index < b.index; });
  const Source* backspin = nullptr;
  for (const Source& s : sources_) {
    if (s.column == "backspin_rpm") backspin = &s;
    // The components get no output column of their own.
    if (s.column == "backspin_rpm" || s.column == "sidespin_rpm") continue;
    header_.push_back(s.column);
    origins_.push_back({s.index, s.name});
  }
  // The computed columns go last, in the order Translate appends them. Each header_ entry needs
  // one in origins_, so both point to the backspin column; the pointer is set, since
  // spinComponents_ means a source has that name.
  if (spinComponents_) {
    header_.push_back("spin_rpm");
    header_.push_back("spin_axis_deg");
    origins_.push_back({backspin->index, backspin->name});
    origins_.push_back({backspin->index, backspin->name});
  }
}

std::string ColumnTranslation::Place(const Source& s) const {
  // Positions are counted from one for the reader, so index 2 is "column 3".
  return "column " + std::to_string(s.index + 1) + " (" + MessageText(s.name) + " as " + s.column + ")";
}

void ColumnTranslation::SetUnitsRow(const std::vector<std::string>& units) {
  for (Source& s : sources_) {
    const OurColumn& ours = *FindOurColumn(s.column);
    // A units row shorter than the header counts as empty cells, which leave the unit from the map
    // or the header in force.
    const std::string given = s.index < units.size() ? NormaliseUnit(units[s.index]) : "";
    if (given.empty() || ours.kind == Kind::Text) continue;
    const Unit* unit = FindUnit(given);
    if (!unit || unit->kind != ours.kind)
      throw std::runtime_error(Place(s) + ": the units row gives \"" + Excerpt(Trimmed(units[s.index])) +
                               "\", not a unit for " + s.column + " (" + MessageText(map_.path) +
                               " asks for a units row under the header)");
    if (!s.unit.empty() && !SameUnit(*unit, *FindUnit(s.unit)))
      throw std::runtime_error(Place(s) + ": " + s.unitFrom + " gives \"" + s.unit + "\" and the units row \"" +
                               Excerpt(Trimmed(units[s.index])) + "\"; give the one the values are in (" +
                               MessageText(map_.path) + ")");
    // Only fills a gap. An agreeing unit from the map or the header stays, along with the record
    // of where it came from.
    if (s.unit.empty()) {
      s.unit = given;
      s.unitFrom = "the units row";
    }
  }
}

void ColumnTranslation::RequireUnits() const {
  for (const Source& s : sources_) {
    const OurColumn& ours = *FindOurColumn(s.column);
    // nullptr marks the kinds that may go without a unit. Translate then takes their numbers as
    // they stand, so pressure_hpa without a unit is read as hPa.
    const char* quantity = ours.kind == Kind::Speed ? "a speed" : ours.kind == Kind::Length ? "a distance"
                         : ours.kind == Kind::Temperature ? "a temperature" : nullptr;
    // Speeds, distances and temperatures are exported in either system: a number alone does
    // not say which. Angles, spin, times and shares have one unit.
    if (quantity == nullptr || !s.unit.empty()) continue;
    throw std::runtime_error(Place(s) + ": no unit is given for " + quantity + "; give it in " +
                             MessageText(map_.path) + " ({\"column\": \"" + s.column + "\", \"unit\": \"" +
                             ours.unit + "\"}), in a units row under the header (\"units_row\": true) or in the header (\"" +
                             Excerpt(SplitTrailingBracket(s.name).name) + " [" + ours.unit + "]\")");
  }
}

// Gives positions in the export, not in the translated row, in ascending order and with both spin
// components included.
std::vector<std::size_t> ColumnTranslation::NumericColumns() const {
  std::vector<std::size_t> indices;
  for (const Source& s : sources_) {
    if (FindOurColumn(s.column)->kind != Kind::Text) indices.push_back(s.index);
  }
  return indices;
}

std::optional<std::size_t> ColumnTranslation::LabelColumn() const {
  for (const Source& s : sources_) {
    if (s.column == "label") return s.index;
  }
  return std::nullopt;
}

// One matching value in one rule is enough. A row too short to have the column is compared as if
// the cell were empty.
bool ColumnTranslation::SkipRuleMatches(const std::vector<std::string>& fields) const {
  for (const auto& [index, values] : skips_) {
    const std::string value = index < fields.size() ? fields[index] : "";
    for (const std::string& v : values) {
      if (CellNamedBy(value, v)) return true;
    }
  }
  return false;
}

// Returns false when a skip rule drops the row. True with an empty error means out is complete and
// lines up with header_; true with an error means a cell was refused and out holds only the values
// before it.
bool ColumnTranslation::Translate(const std::vector<std::string>& fields,
                                  std::vector<std::string>& out, std::string& error) const {
  out.clear();
  error.clear();
  // Comes before any parsing, so a row to be skipped is not reported for cells that are no
  // numbers.
  if (SkipRuleMatches(fields)) return false;
  double backspin = 0.0, sidespin = 0.0;
  for (const Source& s : sources_) {
    const std::string raw = s.index < fields.size() ? Trimmed(fields[s.index]) : "";
    const OurColumn& ours = *FindOurColumn(s.column);
    // Named as the shot file's own errors name a mapped column: the export's and ours.
    const std::string place = Place(s);
    if (ours.kind == Kind::Text || raw.empty()) {
      // An empty cell normally stays empty in the output, but spin and axis cannot be computed
      // with a component missing.
      if (s.column == "backspin_rpm" || s.column == "sidespin_rpm") {
        error = place + ": expected a number, found nothing";
        return true;
      }
      // Pushed even when empty, since leaving it out would shift the later values under the wrong
      // names.
      out.push_back(raw);
      continue;
    }
    std::optional<double> value = ParseDecimal(raw);
    // The plain number is tried first, so a sided column takes "-6.8" and "6.8 L" alike, both as
    // -6.8.
    if (!value && ours.sided) value = ParseSided(raw);
    if (!value) {
      error = place + ": expected a number" + std::string(ours.sided ? " (or one with L or R)" : "") +
              ", found \"" + Excerpt(raw) + "\"" +
              (WrittenWithDecimalComma(raw) ? " (a decimal comma: --decimal comma reads it)" : "");
      return true;
    }
    double converted = *value;
    // For carry_yd with the unit "m", a cell of 100 becomes about 109.36. Without a unit the
    // number is kept as it is.
    if (!s.unit.empty()) converted = Convert(*value, *FindUnit(s.unit), *FindUnit(ours.unit));
    // Held back until the loop ends, because the export may have the two components in either
    // order and the result needs both.
    if (s.column == "backspin_rpm") {
      backspin = converted;
    } else if (s.column == "sidespin_rpm") {
      sidespin = converted;
    } else {
      out.push_back(Shortest(converted));
    }
  }
  // Backspin 2400 and sidespin 700 give 2500 rpm and an axis of about 16.26 deg; sidespin -700
  // gives -16.26. atan2 also copes with a backspin of zero, where a plain quotient would divide by
  // it.
  if (spinComponents_) {
    // The spin axis tilts toward the side spin: positive side spin curves right.
    out.push_back(Shortest(std::hypot(backspin, sidespin)));
    out.push_back(Shortest(std::atan2(sidespin, backspin) * kDegreesPerRadian));
  }
  return true;
}

}  // namespace veldra_cli
