/*
 * Reads shots from a CSV file or standard input one row at a time, storing values through tables
 * that pair a column's name with a field of ShotRow or its ShotInput. Constructing a ShotCsvReader
 * settles the file: FindLayout finds separator, decimal mark and header line, the header becomes
 * columns_ (name to position), and the first row not skipped waits in pending_. Next takes that
 * row and then the later ones through skip test, decimal commas, column map and fields. numeric_,
 * labelField_ and exportFields_ refer to the file's own fields, columns_ to the fields after a
 * map's translation. A bad header throws; a bad row comes back with its error text, unless its
 * quote never closes, which throws too.
 */
#include "io/shot_csv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "io/byte_source.h"
#include "io/export_text.h"
#include "io/fields.h"
#include "io/inputs.h"
#include "io/text.h"
#include "io/units.h"

namespace veldra_cli {

namespace {

// Ties a header name to the ShotInput member it fills. The constructor and Next both walk the
// table of these, so a column added there is recognised, checked and stored without further code.
struct NumberColumn {
  const char* name;
  double ShotInput::*field;
  // The header must name such a column and each shot must fill it; an optional one may be absent
  // or empty, which leaves ShotInput's own default in place.
  bool required;
  // In the column's own unit: Next checks the number as written, before scale is applied.
  Plausible range;
  double scale;  // to the field's unit: mph to ft/s for wind_speed_mph
};

// The two wind speed columns fill the same member, so the later one would win if a file had both;
// the constructor refuses such a header.
const NumberColumn kInputColumns[] = {
    {"ball_speed_mph", &ShotInput::ballSpeedMph, true, kBallSpeedRange, 1.0},
    {"vla_deg", &ShotInput::vlaDeg, true, kVlaRange, 1.0},
    {"hla_deg", &ShotInput::hlaDeg, true, kHlaRange, 1.0},
    {"spin_rpm", &ShotInput::spinRpm, true, kSpinRange, 1.0},
    {"spin_axis_deg", &ShotInput::spinAxisDeg, true, kSpinAxisRange, 1.0},
    {"wind_speed_ft_s", &ShotInput::windSpeedFeetPerSecond, false, kWindFeetRange, 1.0},
    {"wind_speed_mph", &ShotInput::windSpeedFeetPerSecond, false, kWindMphRange, kFeetPerSecondPerMph},
    {"wind_direction_deg", &ShotInput::windDirectionDeg, false, kWindDirectionRange, 1.0},
    {"altitude_ft", &ShotInput::altitudeFeet, false, kAltitudeRange, 1.0},
    {"temperature_f", &ShotInput::temperatureF, false, kTemperatureRange, 1.0},
    {"humidity_pct", &ShotInput::humidityPercent, false, kHumidityRange, 1.0},
};

// A barometer's reading in place of altitude_ft: the altitude of that pressure is flown.
struct PressureColumn {
  const char* name;
  // Has no range beside it, because Next judges a pressure by the altitude it stands for.
  double hpaPerUnit;
};

const PressureColumn kPressureColumns[] = {
    {"pressure_hpa", 1.0},
    {"pressure_inhg", kHectopascalsPerInchOfMercury},
};

// Like NumberColumn, but the target is optional: an empty cell stays unset, so a quantity that was
// not measured is never mistaken for a measured 0.
struct MeasuredColumn {
  const char* name;
  std::optional<double> ShotRow::*field;
  Plausible range;
};

// Each name must end in an underscore and its unit, since IgnoredShotColumns splits at the last
// underscore: landing_lateral_yd gives landing_lateral and yd.
const MeasuredColumn kMeasuredColumns[] = {
    {"carry_yd", &ShotRow::measuredCarryYards, kMeasuredCarryRange},
    {"apex_yd", &ShotRow::measuredApexYards, kMeasuredApexRange},
    {"landing_lateral_yd", &ShotRow::measuredLateralYards, kMeasuredLateralRange},
    {"descent_deg", &ShotRow::measuredDescentDeg, kMeasuredDescentRange},
    {"hang_time_s", &ShotRow::measuredHangTimeSeconds, kMeasuredHangTimeRange},
    {"total_yd", &ShotRow::measuredTotalYards, kMeasuredTotalRange},
};

// Names columns had before they took the library's names for its results: files written then
// (shot files, the batch's own output) still read.
struct Alias {
  const char* old;
  const char* current;
};

// Looked up once and not chained, so the right-hand name must be the final one. late_spin_rpm is
// in none of the tables here; it is accepted only if the library lists it among its result fields.
const Alias kAliases[] = {
    {"lateral_yd", "landing_lateral_yd"},
    {"descent_angle_deg", "descent_deg"},
    {"final_spin_rpm", "late_spin_rpm"},
};

// What veldra batch writes besides the inputs, the measured quantities and the label: each row's
// own facts and the run's, read past, so that a batch's output reads back as shots whose
// measured values are the model's (to compare another table with, or to fit one to).
const char* const kBatchFacts[] = {"line",        "finite",   "correction_table", "surface",
                                   "stimp_ft",    "surface_file", "column_map"};

// The first lines held to find the layout: the rows weighed below the header, and a bound on
// their bytes. A line longer than a line may be ends the holding: the reader refuses it.
constexpr std::size_t kLayoutLines = 12;
// Bounds the memory spent on a file whose first lines are long or are all blank or comments, which
// kLayoutLines does not count.
constexpr std::size_t kMostLayoutBytes = 4 * kMostLineBytes;
// The summary rows a note lists by their line before it counts the rest.
constexpr std::int64_t kListedSummaries = 5;

bool IsMeasured(const std::string& name) {
  for (const MeasuredColumn& column : kMeasuredColumns) {
    if (name == column.name) return true;
  }
  return false;
}

// The measured quantity a measured_ column gives ("measured_carry_yd": "carry_yd"); empty for
// any other name.
std::string MeasuredQuantityOf(const std::string& name) {
  // Compares whole names, unit included, so a metric name such as measured_carry_m gives an empty
  // result here.
  for (const MeasuredColumn& column : kMeasuredColumns) {
    if (name == MeasuredColumnName(column.name)) return column.name;
  }
  return "";
}

// The columns read past: the batch's facts, the results that are not measured and compare's
// differences.
const std::vector<std::string>& IgnoredShotColumns() {
  // Built once, on first use, so the returned reference stays valid for the whole run.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all(std::begin(kBatchFacts), std::end(kBatchFacts));
    // The library returns null past its last result field, which ends the loop.
    for (int i = 0; const veldra_range* field = veldra_result_field(i); ++i) {
      // A measured quantity is left out because it is a known column whose values are kept, not
      // read past.
      if (!IsMeasured(field->name)) all.emplace_back(field->name);
    }
    for (const MeasuredColumn& column : kMeasuredColumns) {
      const std::string key = column.name;
      // carry_yd splits into carry and yd, which adds carry_diff_yd and carry_diff_pct to the
      // names read past.
      const std::size_t unit = key.rfind('_');
      all.push_back(DifferenceColumnName(key.substr(0, unit), key.substr(unit + 1)));
      all.push_back(PercentDifferenceColumnName(key.substr(0, unit)));
    }
    return all;
  }();
  return names;
}

// The columns a metric output of batch or compare names in metric units, by their base and
// the kind of unit their name ends in: "carry" a length, carry_m in metres.
enum class UnitKind { Speed, Wind, Altitude, Temperature, Length };
// Pairs one of our columns with the unit-free base of its metric name; the ending comes from the
// Units::Metric names, so a change of spelling there is followed here.
struct MetricColumn {
  const char* ours;
  const char* base;
  UnitKind kind;
};
// Holds only the columns whose name changes with metric units. Others, such as spin_rpm, are found
// through KnownShotColumns with no unit to convert.
const MetricColumn kMetricColumns[] = {
    {"ball_speed_mph", "ball_speed", UnitKind::Speed},  {"wind_speed_ft_s", "wind_speed", UnitKind::Wind},
    {"altitude_ft", "altitude", UnitKind::Altitude},    {"temperature_f", "temperature", UnitKind::Temperature},
    {"carry_yd", "carry", UnitKind::Length},            {"apex_yd", "apex", UnitKind::Length},
    {"landing_lateral_yd", "landing_lateral", UnitKind::Length}, {"total_yd", "total", UnitKind::Length},
};

// A metric column's name and its unit as a column map spells it: ("carry_m", "m").
std::pair<std::string, std::string> MetricNameAndUnit(const MetricColumn& column) {
  const UnitNames& m = NamesOf(Units::Metric);
  const char* key = column.kind == UnitKind::Speed         ? m.speedKey
                    : column.kind == UnitKind::Wind        ? m.windKey
                    : column.kind == UnitKind::Altitude    ? m.altitudeKey
                    : column.kind == UnitKind::Temperature ? m.temperatureKey
                                                           : m.lengthKey;
  const char* unit = column.kind == UnitKind::Speed         ? m.speed
                     : column.kind == UnitKind::Wind        ? m.wind
                     : column.kind == UnitKind::Altitude    ? m.altitude
                     : column.kind == UnitKind::Temperature ? m.temperature
                                                            : m.length;
  return {std::string(column.base) + "_" + key, unit};
}

// A header of our own columns that names some in metric units (the output of batch or compare
// with --units metric) read as a column map would read it: each metric column converted into
// ours, our own names as they are, a measured_ column as the measurement beside the model's
// plain one, which is read past with every other column. None for any other header.
std::optional<ColumnMap> MetricHeaderMap(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  // names stays parallel to header, so index i means the same field in both. Old names are
  // replaced after folding because the alias table is compared exactly.
  for (const std::string& field : header) names.push_back(CurrentShotColumn(FoldedText(field)));
  // Gives our column and the unit to convert from: a metric name yields its counterpart with the
  // metric unit, one of our own names itself with an empty unit, anything else nothing.
  auto ours = [](const std::string& name) -> std::optional<std::pair<std::string, std::string>> {
    for (const MetricColumn& column : kMetricColumns) {
      const auto [metric, unit] = MetricNameAndUnit(column);
      if (name == metric) return std::make_pair(std::string(column.ours), unit);
    }
    const std::vector<std::string>& known = KnownShotColumns();
    if (std::find(known.begin(), known.end(), name) != known.end()) return std::make_pair(name, std::string());
    return std::nullopt;
  };
  bool metric = false;
  for (const std::string& name : names) {
    const std::string measured = MeasuredQuantityOf(name);
    const std::string plain = measured.empty() ? name : name.substr(std::strlen("measured_"));
    for (const MetricColumn& column : kMetricColumns) metric = metric || plain == MetricNameAndUnit(column).first;
  }
  // Without a metric column no map is made, and the constructor then refuses unknown names. Under
  // a map they are read past, so making one for every header would let a misspelt column through.
  if (!metric) return std::nullopt;
  ColumnMap map;
  map.path = "the metric columns";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const bool measured = name.rfind("measured_", 0) == 0;
    const std::string plain = measured ? name.substr(std::strlen("measured_")) : name;
    const auto target = ours(plain);
    // Leaves the field out of the map, which is how the batch's facts and the results that are not
    // measured are passed over.
    if (!target) continue;
    const bool measuredQuantity = IsMeasured(target->first);
    if (measured != measuredQuantity && measured) continue;  // measured_ of an input: no column of ours
    // Beside its measurement, the plain column is the model's.
    if (!measured && measuredQuantity &&
        std::find(names.begin(), names.end(), "measured_" + name) != names.end()) {
      continue;
    }
    // For a header with carry_m and measured_carry_m, the first was passed over above as the
    // model's, and the second arrives here as carry_yd read in the metric length unit. The key is
    // the header's own spelling, not the folded name.
    map.columns[header[i]] = {target->first, target->second};
  }
  return map;
}

// The name a model's own value of a measured quantity is kept under, beside its measurement.
std::string ModelValueColumn(const std::string& name) { return name + " (the model's)"; }

}  // namespace

// MetricHeaderMap spells the same prefix out in its own code, so a change here has to be made
// there too.
std::string MeasuredColumnName(const std::string& key) { return "measured_" + key; }

// carry and yd give carry_diff_yd. IgnoredShotColumns builds its names through this function,
// which keeps such columns readable when a comparison's output is read back.
std::string DifferenceColumnName(const std::string& base, const std::string& unit) {
  return base + "_diff_" + unit;
}

std::string PercentDifferenceColumnName(const std::string& base) { return base + "_diff_pct"; }

// The order here is the order in which the message about an unknown column lists the names; the
// size also enters the limit on a header's columns.
const std::vector<std::string>& KnownShotColumns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const NumberColumn& column : kInputColumns) all.push_back(column.name);
    for (const PressureColumn& column : kPressureColumns) all.push_back(column.name);
    for (const MeasuredColumn& column : kMeasuredColumns) all.push_back(column.name);
    all.push_back("label");
    all.push_back("model");
    return all;
  }();
  return names;
}

// Matches exactly, so callers fold case and blanks first. A name that is not an old one comes back
// unchanged, known or not.
std::string CurrentShotColumn(const std::string& name) {
  for (const Alias& alias : kAliases) {
    if (name == alias.old) return alias.current;
  }
  return name;
}

// Reads ahead from source_ into ahead_ before any record is parsed, lets SniffLayout judge those
// lines, then moves past whatever stands above the header. headerRow is the line a column map
// gives, or 0 when the header has to be found. It must run before the first ReadRecord, which
// depends on the separator set here.
void ShotCsvReader::FindLayout(std::int64_t headerRow, const CsvDialect& dialect) {
  std::vector<SniffedLine> lines;
  SniffedLine current{1, ""};
  std::size_t weighed = 0;  // lines at or below the header's given line
  // Keeps a line for the sniffing unless it is blank or a comment. Counting \r as blank makes an
  // empty line with a Windows line ending blank as well.
  auto keep = [&] {
    const std::size_t first = current.text.find_first_not_of(" \t\r");
    if (first != std::string::npos && current.text[first] != '#') {
      lines.push_back(current);
      // Lines above a given header are kept but not counted: with headerRow 20, counting them
      // could use up all twelve before the header is reached.
      if (current.line >= headerRow) ++weighed;
    }
  };
  while (ahead_.size() < kMostLayoutBytes && weighed < kLayoutLines) {
    const int c = source_->Get();
    if (c < 0) break;
    ahead_ += static_cast<char>(c);
    if (c != '\n') {
      current.text += static_cast<char>(c);
      // Ends the holding in the middle of the line; the keep() after the loop still hands over the
      // part read so far.
      if (current.text.size() > kMostLineBytes) break;
      continue;
    }
    keep();
    // The number advances for dropped lines too, so layout.headerLine is a line of the file and
    // not a position in lines.
    current = {current.line + 1, ""};
  }
  // Takes in a last line without a newline, or one cut short by a limit. After a complete line
  // current is empty and nothing is added.
  keep();
  Layout layout;
  try {
    layout = SniffLayout(lines, dialect, headerRow);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(shown_ + ": " + e.what());
  }
  // Only a header line the map asked for is reported here. With headerRow 0 and no header found,
  // the constructor goes on to read a header and reports an empty file if there is none.
  if (headerRow > 0 && layout.headerLine == 0) {
    throw std::runtime_error(shown_ + ": the column map's header_row is line " + std::to_string(headerRow) +
                             ", below the file's last line with fields");
  }
  separator_ = layout.separator;
  decimalComma_ = layout.decimalComma;
  // The lines above the header are skipped whatever they hold.
  while (line_ < layout.headerLine) {
    const int c = Byte();
    if (c < 0) break;
    if (c == '\n') ++line_;
  }
  // Collects only what differs from a plain comma-separated file with its header on top, so an
  // ordinary file leaves layoutNote_ empty and prints no note.
  std::vector<std::string> read;
  if (source_->Utf16()) {
    read.push_back(std::string(source_->Utf16Name()) + (source_->ByteOrderMark() ? "" : " without a byte-order mark"));
  }
  if (separator_ != ',') read.push_back(std::string("fields separated by ") + SeparatorName(separator_));
  if (decimalComma_) read.push_back("decimal commas");
  if (layout.titleSkipped) {
    read.push_back("the header on line " + std::to_string(layout.headerLine) + " (the lines above it skipped)");
  }
  for (std::size_t i = 0; i < read.size(); ++i) layoutNote_ += (i == 0 ? "" : ", ") + read[i];
}

// Whatever makes the whole file unusable throws here, so a caller can construct the reader before
// it writes output. The order matters: the layout, the header, a map with its units row, the
// names, and last the first shot. name_ must be declared before shown_, which copies it for
// standard input.
ShotCsvReader::ShotCsvReader(const std::string& path, bool requireCarry, bool allowExtreme,
                             std::ostream* notes, const ColumnMap* map, const CsvDialect& dialect)
    : name_(path == "-" ? std::string("standard input") : AsUtf8(path)),
      shown_(path == "-" ? name_ : MessageText(path)),
      notes_(notes),
      requireCarry_(requireCarry),
      allowExtreme_(allowExtreme) {
  source_ = std::make_unique<ByteSource>(path, shown_);
  FindLayout(map != nullptr ? map->headerRow : 0, dialect);
  Record header;
  if (!ReadRecord(header, kMostHeaderFields)) {
    throw std::runtime_error(shown_ + ": the file is empty (no header line)");
  }
  const std::string where = shown_ + ":" + std::to_string(header.line) + ": ";
  if (header.unclosedQuote || header.textAfterQuote) {
    throw std::runtime_error(where + "a quote in the header is not closed where its field ends");
  }
  // fieldCount counts all the fields on the line while fields holds at most kMostHeaderFields, so
  // a difference means that some were dropped.
  if (header.fieldCount > header.fields.size()) {
    throw std::runtime_error(where + std::to_string(header.fieldCount) + " columns; at most " +
                             std::to_string(header.fields.size()) + " are read");
  }
  fieldNames_ = header.fields;
  // Lives outside the block below because map may point into it until translation_ has been built.
  std::optional<ColumnMap> metricMap;
  if (map == nullptr) {
    metricMap = MetricHeaderMap(header.fields);
    if (metricMap) map = &*metricMap;
  }
  if (map != nullptr) {
    // The file's own number of fields, kept because header.fields is replaced by the translated
    // names below. Rows are read and counted against this, not against columns_.
    exportFields_ = header.fieldCount;
    // Errors are blamed on the header's line until a units row has been read, and on that row from
    // then on.
    std::int64_t unitsLine = header.line;
    try {
      translation_.emplace(*map, header.fields);
      if (translation_->WantsUnitsRow()) {
        Record units;
        if (!ReadRecord(units, exportFields_)) {
          throw std::runtime_error("the column map expects a units row under the header");
        }
        unitsLine = units.line;
        translation_->SetUnitsRow(units.fields);
      }
      translation_->RequireUnits();
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(shown_ + ":" + std::to_string(unitsLine) + ": " + e.what());
    }
    numeric_ = translation_->NumericColumns();
    labelField_ = translation_->LabelColumn();
    // From here the header is the translated one, so the positions in columns_ are those of the
    // fields Translate returns.
    header.fields = translation_->Header();
    header.fieldCount = header.fields.size();
  }
  const std::vector<std::string>& known = KnownShotColumns();
  const std::vector<std::string>& ignored = IgnoredShotColumns();
  auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (header.fieldCount > known.size() + ignored.size()) {
    throw std::runtime_error(where + std::to_string(header.fieldCount) +
                             " columns; a shot file has at most " +
                             std::to_string(known.size() + ignored.size()));
  }
  // Our own names are matched as a map's are, case and blanks aside.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < header.fieldCount; ++i) {
    // Translated names are already ours and need no folding, but both kinds go through the old
    // names.
    names.push_back(CurrentShotColumn(translation_ ? header.fields[i] : FoldedText(header.fields[i])));
  }
  for (std::size_t i = 0; i < header.fieldCount; ++i) {
    const std::string& given = header.fields[i];
    std::string name = names[i];
    // With carry_yd and measured_carry_yd both present, the measured one takes the key carry_yd
    // and the plain one the model's key. With carry_yd alone, that column is itself the
    // measurement.
    if (const std::string measured = MeasuredQuantityOf(name); !measured.empty()) {
      name = measured;
    } else if (IsMeasured(name) && among(names, MeasuredColumnName(name))) {
      name = ModelValueColumn(name);
    }
    // The name changes in two cases, a removed measured_ prefix or the model's key; an empty
    // measured quantity leaves the second. That key is in neither list, so it has to be let
    // through here.
    const bool modelValue = name != names[i] && MeasuredQuantityOf(names[i]).empty();
    if (!modelValue && !among(known, name) && !among(ignored, name)) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
      throw std::runtime_error(where + "column " + std::to_string(i + 1) + ": unknown column '" +
                               Excerpt(given) + "'; the known columns are " + list +
                               " (and the others veldra batch writes, which are read past; an export's own "
                               "columns are read through --columns MAP.json)");
    }
    // Columns that are read past are entered too, so a repeated one is refused as well. As each
    // field adds one new key, columns_.size() equals the header's number of fields, which the row
    // checks rely on.
    if (columns_.count(name)) {
      const std::string same = given == name ? "" : " (" + name + ")";
      throw std::runtime_error(where + "column " + std::to_string(i + 1) + ": column '" +
                               Excerpt(given) + "'" + same + " repeats column " + std::to_string(columns_[name] + 1));
    }
    columns_[name] = i;
    spelled_[name] = given;
    if (!translation_ && name == "label") labelField_ = i;
    if (!translation_ && name != "label" && among(known, name) && !modelValue) numeric_.push_back(i);
  }
  if (columns_.count("wind_speed_ft_s") && columns_.count("wind_speed_mph")) {
    throw std::runtime_error(where + "wind_speed_ft_s and wind_speed_mph both give the wind speed; keep one");
  }
  // A pressure is stored as an altitude as well, so a second source would overwrite the first
  // without a word.
  const bool hpa = columns_.count("pressure_hpa") > 0, inhg = columns_.count("pressure_inhg") > 0;
  if ((hpa || inhg) && (columns_.count("altitude_ft") || (hpa && inhg))) {
    throw std::runtime_error(where + (hpa && inhg ? std::string("pressure_hpa and pressure_inhg")
                                                  : std::string("altitude_ft and ") +
                                                        (hpa ? "pressure_hpa" : "pressure_inhg")) +
                             " both give the air's pressure; keep one");
  }
  // Names all the missing columns in one message. A measured_carry_yd column satisfies
  // requireCarry, because it was entered as carry_yd.
  std::string missing;
  for (const NumberColumn& column : kInputColumns) {
    if (column.required && !columns_.count(column.name)) missing += std::string(" ") + column.name;
  }
  if (requireCarry && !columns_.count("carry_yd")) missing += " carry_yd";
  if (!missing.empty()) throw std::runtime_error(shown_ + ": header lacks the column(s)" + missing);
  Record first;
  if (!layoutNote_.empty() && notes_ != nullptr) {
    *notes_ << "veldra: " << shown_ << ": note: read as " << layoutNote_ << "\n";
  }
  // Skipped rows (an export's summary rows) are no shots either: a file of nothing else is
  // refused here, before any output, as a file of nothing but its header.
  for (;;) {
    if (!ReadRecord(first, translation_ ? exportFields_ : columns_.size())) {
      std::string skipped;
      if (skippedByMap_ > 0) {
        skipped = std::to_string(skippedByMap_) + (skippedByMap_ == 1 ? " row, skipped" : " rows, all skipped") +
                  " as the column map's skip_when asks";
      }
      if (summaries_ > 0) {
        skipped += (skipped.empty() ? "" : "; ") + Counted(summaries_, "summary row") +
                   (summaries_ == 1 ? ", skipped (line " : ", all skipped (lines ") + summaryLines_ + ")";
      }
      if (!skipped.empty()) throw std::runtime_error(shown_ + ": no shots: " + skipped);
      throw std::runtime_error(shown_ + ": no shots: nothing but the header (line " +
                               std::to_string(header.line) + ") and comments");
    }
    // A malformed row ends the search and is left for Next to report, as its fields cannot be
    // trusted to tell a summary. Next makes the same checks before its own call of Skipped, so no
    // pending row is counted twice.
    const bool wellFormed = !first.unclosedQuote && !first.textAfterQuote &&
                            (!translation_ || first.fieldCount <= exportFields_);
    if (!wellFormed || !Skipped(first)) break;
  }
  pending_ = std::move(first);
}

// Tells whether a row is no shot, and counts it if so; a false answer changes nothing, so the
// pending row can be asked about again. It needs the fields as the file has them, before
// translation. The map's rule comes first, so a row that matches both is counted once.
bool ShotCsvReader::Skipped(const Record& record) {
  if (translation_ && translation_->SkipRuleMatches(record.fields)) {
    ++skippedByMap_;
    return true;
  }
  const std::string* named = nullptr;
  // A summary's name may stand in the label column or, whatever that column is, in the first one.
  // A missing label column or a short row is simply passed over.
  for (const std::optional<std::size_t> field : {labelField_, std::optional<std::size_t>(0)}) {
    if (!field || *field >= record.fields.size() || SummaryNameOf(record.fields[*field]).empty()) continue;
    named = &record.fields[*field];
    break;
  }
  if (named == nullptr) return false;
  // With seven summary rows the text lists the first five, the sixth adds the dots once, and the
  // seventh only raises the count.
  if (summaries_ < kListedSummaries) {
    summaryLines_ += (summaries_ == 0 ? "" : ", ") + std::to_string(record.line) + " '" + Excerpt(*named) + "'";
  } else if (summaries_ == kListedSummaries) {
    summaryLines_ += ", ...";
  }
  ++summaries_;
  return true;
}

// Rewrites the number fields in place, so it must run before Translate and ParseDecimal see them.
// numeric_ holds positions in the file's own fields, as fieldNames_ does. It stops at the first
// field it cannot read, with error set and the row to be given up.
bool ShotCsvReader::PointDecimals(Record& record, const std::string& where, std::string& error) const {
  if (!decimalComma_) return true;
  for (const std::size_t i : numeric_) {
    // A row may be shorter than the header; its absent fields are treated later as not given.
    if (i >= record.fields.size()) continue;
    const std::optional<std::string> point = WithDecimalPoint(record.fields[i]);
    if (!point) {
      error = where + "column " + std::to_string(i + 1) + " (" + Excerpt(fieldNames_[i]) + "): '" +
              Excerpt(record.fields[i]) +
              "' is not a number with a decimal comma, as this file's numbers are written (--decimal point "
              "reads decimal points)";
      return false;
    }
    record.fields[i] = *point;
  }
  return true;
}

void ShotCsvReader::NoteSkipped() {
  if (notes_ == nullptr) return;
  if (skippedByMap_ > 0) {
    *notes_ << "veldra: " << shown_ << ": " << skippedByMap_ << (skippedByMap_ == 1 ? " row" : " rows")
            << " skipped as the column map's skip_when asks\n";
  }
  if (summaries_ > 0) {
    *notes_ << "veldra: " << shown_ << ": " << Counted(summaries_, "summary row") << " skipped (line"
            << (summaries_ == 1 ? " " : "s ") << summaryLines_ << ")\n";
  }
  // Clearing the counts keeps the notes from being printed again if Next is called once more after
  // the end.
  skippedByMap_ = summaries_ = 0;
}

// Defined here because deleting source_ needs the complete ByteSource, which the header may only
// declare.
ShotCsvReader::~ShotCsvReader() = default;

bool ShotCsvReader::GivesPressure() const {
  return columns_.count("pressure_hpa") > 0 || columns_.count("pressure_inhg") > 0;
}

std::uint64_t ShotCsvReader::BytesRead() const { return source_->Consumed(); }

std::optional<std::uint64_t> ShotCsvReader::TotalBytes() const { return source_->Size(); }

// Returns false only at the end of the file. True means a row was read, and it is a shot only if
// error is empty; otherwise the caller may report it and go on to the next. On an error row holds
// its line but may be only partly filled.
bool ShotCsvReader::Next(ShotRow& row, std::string& error) {
  error.clear();
  Record record;
  std::string where;
  for (;;) {
    if (pending_) {
      record = std::move(*pending_);
      pending_.reset();
    } else if (!ReadRecord(record, translation_ ? exportFields_ : columns_.size())) {
      NoteSkipped();
      return false;
    }
    row = ShotRow();
    row.line = record.line;
    where = shown_ + ":" + std::to_string(record.line) + ": ";
    // Throws instead of returning an error because the open quote has taken in the rest of the
    // file, so there is no next row to go on with.
    if (record.unclosedQuote) {
      throw std::runtime_error(where + "a quote opened on line " + std::to_string(record.line) +
                               " is not closed before the end of the file");
    }
    if (record.textAfterQuote) {
      error = where + "text after a closing quote (write a quote inside a quoted field as \"\")";
      return true;
    }
    if (translation_ && record.fieldCount > exportFields_) {
      error = where + std::to_string(record.fieldCount) + " fields, the header names " +
              std::to_string(exportFields_);
      return true;
    }
    // Comes before the decimal commas and the translation, so that text in a summary row's number
    // columns is not reported as a bad number.
    if (Skipped(record)) continue;
    if (!PointDecimals(record, where, error)) return true;
    if (!translation_) break;
    std::vector<std::string> translated;
    std::string problem;
    translation_->Translate(record.fields, translated, problem);
    if (!problem.empty()) {
      error = where + problem;
      return true;
    }
    record.fields = std::move(translated);
    record.fieldCount = record.fields.size();
    break;
  }
  const std::vector<std::string>& fields = record.fields;
  // Only too many fields are an error. A shorter row is accepted, and its missing fields count as
  // empty.
  if (record.fieldCount > columns_.size()) {
    error = where + std::to_string(record.fieldCount) + " fields, the header names " +
            std::to_string(columns_.size());
    return true;
  }
  // Null both for a column the header lacks and for one beyond the end of a short row; the callers
  // treat either as not given.
  auto field = [&](const char* name) -> const std::string* {
    const auto it = columns_.find(name);
    if (it == columns_.end() || it->second >= fields.size()) return nullptr;
    return &fields[it->second];
  };
  // Only for columns the header has, since at() throws on any other name. Pass an empty value to
  // leave out the quoted text, as for a missing one.
  auto columnError = [&](const char* name, const std::string& value, const std::string& problem) {
    const std::size_t ours = columns_.at(name);
    // Through a map, the column the tuner sees in the export.
    const std::string& spelled = spelled_.at(name);
    const std::string column =
        translation_ ? std::to_string(translation_->OriginOf(ours).index + 1) + " (" +
                           Excerpt(translation_->OriginOf(ours).name) + " as " + spelled + ")"
                     : std::to_string(ours + 1) + " (" + spelled + ")";
    error = where + "column " + column + ": " + problem +
            (value.empty() ? "" : " '" + Excerpt(value) + "'");
  };
  // A number of a column in its plausible range; false with error set otherwise.
  auto number = [&](const char* name, const std::string& value, const Plausible& range,
                    double& out) {
    const std::optional<double> parsed = ParseDecimal(value);
    if (!parsed) {
      columnError(name, value, WrittenWithDecimalComma(value) ? "a decimal comma (--decimal comma reads it)"
                                                               : "not a decimal number");
      return false;
    }
    const std::string problem = CheckRange(*parsed, range);
    // allowExtreme_ lifts the range alone; text that is not a number has been refused already.
    if (!allowExtreme_ && !problem.empty()) {
      columnError(name, "", problem + " (--allow-extreme computes it anyway)");
      return false;
    }
    out = *parsed;
    return true;
  };
  for (const NumberColumn& column : kInputColumns) {
    const std::string* value = field(column.name);
    if (value == nullptr || value->empty()) {
      if (column.required && columns_.count(column.name)) {
        columnError(column.name, "", "missing value");
        return true;
      }
      continue;
    }
    double parsed = 0.0;
    if (!number(column.name, *value, column.range, parsed)) return true;
    // Scaled only after the check, so the range and its message stay in the unit the user wrote:
    // 15 in wind_speed_mph is judged as 15 mph and stored as 22 ft/s.
    row.input.*column.field = parsed * column.scale;
  }
  for (const PressureColumn& column : kPressureColumns) {
    const std::string* value = field(column.name);
    if (value == nullptr || value->empty()) continue;
    const std::optional<double> parsed = ParseDecimal(*value);
    if (!parsed) {
      columnError(column.name, *value, "not a decimal number");
      return true;
    }
    // 29.92 in pressure_inhg becomes about 1013.2 hPa, the unit the library's conversion takes.
    const double hpa = *parsed * column.hpaPerUnit;
    double altitudeFeet = 0.0;
    if (veldra_altitude_from_pressure(hpa, &altitudeFeet) != VELDRA_OK) {
      columnError(column.name, *value, "not a pressure above 0");
      return true;
    }
    // The altitude is checked rather than the pressure, so both ways of giving the air obey the
    // same limits.
    const std::string problem = CheckRange(altitudeFeet, kAltitudeRange);
    if (!allowExtreme_ && !problem.empty()) {
      columnError(column.name, "",
                  *value + " is the air at " + std::to_string(std::lround(altitudeFeet)) +
                      " ft, outside the plausible altitudes " + Describe(kAltitudeRange) +
                      " (--allow-extreme computes it anyway)");
      return true;
    }
    row.input.altitudeFeet = altitudeFeet;
    row.input.pressureHpa = hpa;
  }
  for (const MeasuredColumn& column : kMeasuredColumns) {
    const std::string* value = field(column.name);
    if (value == nullptr || value->empty()) continue;
    double parsed = 0.0;
    if (!number(column.name, *value, column.range, parsed)) return true;
    row.*column.field = parsed;
  }
  // The constructor has made sure the column exists, so what is missing here is this row's value,
  // and columnError can look the column up.
  if (requireCarry_ && !row.measuredCarryYards) {
    columnError("carry_yd", "", "missing value");
    return true;
  }
  if (const std::string* model = field("model")) {
    const std::string name = CsvFieldText(*model);
    if (!name.empty()) {
      // An empty cell leaves row.model unset. A name that is no model and a model this build
      // cannot compute are told apart, because the user mends them differently.
      row.model = ModelFromName(name);
      if (!row.model) {
        columnError("model", "", "'" + Excerpt(name) + "' is not a flight model (" + ModelList() + ")");
        return true;
      }
      if (!ModelComputed(*row.model)) {
        columnError("model", "", "this build of the library does not compute the " + ModelName(*row.model) + " model");
        return true;
      }
    }
  }
  if (const std::string* label = field("label")) row.label = CsvFieldText(*label);
  return true;
}

// Notes made while opening the file go to standard error at once, also when opening fails, so they
// come before the error. Later ones, such as the count of skipped rows, wait for TakeNotes. The
// reader is given the address of notes_, which must stay in place as long as the reader is used.
HeldNotesReader::HeldNotesReader(const std::string& path, bool requireCarry, bool allowExtreme,
                                 const ColumnMap* map, const CsvDialect& dialect) {
  try {
    reader_ = std::make_unique<ShotCsvReader>(path, requireCarry, allowExtreme, &notes_, map, dialect);
  } catch (...) {
    std::cerr << TakeNotes();
    throw;
  }
  std::cerr << TakeNotes();
}

// Empties the store, so each note is handed out once.
std::string HeldNotesReader::TakeNotes() {
  std::string text = notes_.str();
  notes_.str("");
  return text;
}

}  // namespace veldra_cli
