/*
 * Reads measured shots from a CSV file, one row at a time, into ShotRow. The constructor consumes
 * the header and maps each column name to its position, and Next uses that map to fill a row, so
 * columns may come in any order. Two tables tie column names to members and drive the header
 * checks as well as the parsing. Header problems throw, while a bad row is reported through the
 * error text, which lets a caller go on to the next one.
 */
#include "shot_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "inputs.h"

namespace veldra_cli {

namespace {

// The range applies to the number as written in the file, before scale is applied.
struct NumberColumn {
  const char* name;
  double ShotInput::*field;
  bool required;
  Plausible range;
  double scale;  // to the field's unit: mph to ft/s for wind_speed_mph
};

// Both wind columns fill the same member, so the header may name only one. The factor 88 / 60
// turns 10 mph into about 14.67 ft/s. An optional column that is absent or empty leaves the
// default from ShotInput, such as 75 for the temperature.
const NumberColumn kInputColumns[] = {
    {"ball_speed_mph", &ShotInput::ballSpeedMph, true, kBallSpeedRange, 1.0},
    {"vla_deg", &ShotInput::vlaDeg, true, kVlaRange, 1.0},
    {"hla_deg", &ShotInput::hlaDeg, true, kHlaRange, 1.0},
    {"spin_rpm", &ShotInput::spinRpm, true, kSpinRange, 1.0},
    {"spin_axis_deg", &ShotInput::spinAxisDeg, true, kSpinAxisRange, 1.0},
    {"wind_speed_ft_s", &ShotInput::windSpeedFeetPerSecond, false, kWindFeetRange, 1.0},
    {"wind_speed_mph", &ShotInput::windSpeedFeetPerSecond, false, kWindMphRange, 88.0 / 60.0},
    {"wind_direction_deg", &ShotInput::windDirectionDeg, false, kWindDirectionRange, 1.0},
    {"altitude_ft", &ShotInput::altitudeFeet, false, kAltitudeRange, 1.0},
    {"temperature_f", &ShotInput::temperatureF, false, kTemperatureRange, 1.0},
    {"humidity_pct", &ShotInput::humidityPercent, false, kHumidityRange, 1.0},
};

struct MeasuredColumn {
  const char* name;
  std::optional<double> ShotRow::*field;
};

// These are the values to compare a computed shot with. They get no range check, and an absent or
// empty one is left unset, which differs from a measured zero.
const MeasuredColumn kMeasuredColumns[] = {
    {"carry_yd", &ShotRow::measuredCarryYards},
    {"apex_yd", &ShotRow::measuredApexYards},
    {"lateral_yd", &ShotRow::measuredLateralYards},
    {"descent_deg", &ShotRow::measuredDescentDeg},
    {"hang_time_s", &ShotRow::measuredHangTimeSeconds},
    {"total_yd", &ShotRow::measuredTotalYards},
};

// The carriage return is included because the file is opened in binary mode, where Windows line
// ends keep it.
std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Splits at commas outside quotes and returns false when a quote is still open at the end of the
// line, so a quoted field cannot span lines. Fields are trimmed even if they were quoted, and an
// empty line gives one empty field.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Two quotes inside a quoted field stand for one, so the second is skipped. This test must
      // come before the one for a closing quote.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(Trim(field));
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it; a line ending in a comma yields a final empty field.
  fields.push_back(Trim(field));
  return !quoted;
}

// Built from the two tables on first use, so a column added to a table is accepted in the header
// without a change here.
const std::vector<std::string>& KnownShotColumns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const NumberColumn& column : kInputColumns) all.push_back(column.name);
    for (const MeasuredColumn& column : kMeasuredColumns) all.push_back(column.name);
    all.push_back("label");
    return all;
  }();
  return names;
}

ShotCsvReader::ShotCsvReader(const std::string& path, bool requireCarry, bool allowExtreme)
    : in_(path, std::ios::binary), path_(path), requireCarry_(requireCarry), allowExtreme_(allowExtreme) {
  if (!in_) throw std::runtime_error("cannot open " + path);
  std::string header;
  std::vector<std::string> names;
  bool found = false;
  while (std::getline(in_, header)) {
    ++line_;
    // Spreadsheets begin their CSV exports with a UTF-8 byte-order mark.
    if (line_ == 1 && header.compare(0, 3, "\xEF\xBB\xBF") == 0) header.erase(0, 3);
    // Blank lines and lines starting with # may precede the header; they still count in line_,
    // which keeps reported line numbers true to the file.
    if (!Trim(header).empty() && Trim(header)[0] != '#') {
      found = true;
      break;
    }
  }
  if (!found) throw std::runtime_error(path + ": the file is empty (no header line)");
  if (!SplitCsvLine(header, names)) throw std::runtime_error(path + ": unclosed quote in the header");
  const std::string where = path + ":" + std::to_string(line_) + ": ";
  const std::vector<std::string>& known = KnownShotColumns();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // An empty name is unknown too, so a header that ends in a comma is refused.
    if (std::find(known.begin(), known.end(), names[i]) == known.end()) {
      std::string list;
      for (const std::string& name : known) list += (list.empty() ? "" : ", ") + name;
      throw std::runtime_error(where + "column " + std::to_string(i + 1) + ": unknown column '" +
                               names[i] + "'; the known columns are " + list);
    }
    // Positions are stored from zero and reported from one: in "vla_deg,hla_deg,vla_deg" column 3
    // is said to repeat column 1.
    if (columns_.count(names[i])) {
      throw std::runtime_error(where + "column " + std::to_string(i + 1) + ": column '" + names[i] +
                               "' repeats column " + std::to_string(columns_[names[i]] + 1));
    }
    columns_[names[i]] = i;
  }
  if (columns_.count("wind_speed_ft_s") && columns_.count("wind_speed_mph")) {
    throw std::runtime_error(where + "wind_speed_ft_s and wind_speed_mph both give the wind speed; keep one");
  }
  // Collects all the absent names first, so one message lists them together.
  std::string missing;
  for (const NumberColumn& column : kInputColumns) {
    if (column.required && !columns_.count(column.name)) missing += std::string(" ") + column.name;
  }
  if (requireCarry && !columns_.count("carry_yd")) missing += " carry_yd";
  if (!missing.empty()) throw std::runtime_error(path + ": header lacks the column(s)" + missing);
}

// Returns true for each data row, good or bad, and false only when no more lines can be read. The
// caller must look at error first: when it is set, row may be only partly filled, though its line
// number is valid.
bool ShotCsvReader::Next(ShotRow& row, std::string& error) {
  error.clear();
  std::string text;
  std::vector<std::string> fields;
  while (std::getline(in_, text)) {
    ++line_;
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Clears the caller's row, so that a value from the previous shot cannot stand in for an empty
    // field.
    row = ShotRow();
    row.line = line_;
    const std::string where = path_ + ":" + std::to_string(line_) + ": ";
    if (!SplitCsvLine(text, fields)) {
      error = where + "unclosed quote";
      return true;
    }
    // Repeated names were refused, so the map's size is the header's column count. A shorter row
    // is allowed, and its absent fields are treated as empty.
    if (fields.size() > columns_.size()) {
      error = where + std::to_string(fields.size()) + " fields, the header names " +
              std::to_string(columns_.size());
      return true;
    }
    // Gives null both for a column the header lacks and for a row that ends before it. The pointer
    // refers into fields and holds only until the next line is split.
    auto field = [&](const char* name) -> const std::string* {
      const auto it = columns_.find(name);
      if (it == columns_.end() || it->second >= fields.size()) return nullptr;
      return &fields[it->second];
    };
    auto columnError = [&](const char* name, const std::string& value, const std::string& problem) {
      // at() throws for a name the header lacks, so this is to be called only for columns that are
      // present.
      const std::size_t column = columns_.at(name) + 1;
      error = where + "column " + std::to_string(column) + " (" + name + "): " + problem +
              (value.empty() ? "" : " '" + value + "'");
    };
    for (const NumberColumn& column : kInputColumns) {
      const std::string* value = field(column.name);
      if (value == nullptr || value->empty()) {
        if (column.required) {
          if (!columns_.count(column.name)) continue;
          columnError(column.name, "", "missing value");
          return true;
        }
        continue;
      }
      const std::optional<double> number = ParseDecimal(*value);
      if (!number) {
        columnError(column.name, *value, "not a decimal number");
        return true;
      }
      const std::string range = CheckRange(*number, column.range);
      if (!allowExtreme_ && !range.empty()) {
        columnError(column.name, "", range + " (--allow-extreme computes it anyway)");
        return true;
      }
      // Scaling comes after the range check, so a limit in mph is never compared with ft/s.
      row.input.*column.field = *number * column.scale;
    }
    for (const MeasuredColumn& column : kMeasuredColumns) {
      const std::string* value = field(column.name);
      if (value == nullptr || value->empty()) continue;
      const std::optional<double> number = ParseDecimal(*value);
      if (!number) {
        columnError(column.name, *value, "not a decimal number");
        return true;
      }
      row.*column.field = *number;
    }
    // The constructor has made sure that the carry_yd column exists in this mode, so only the
    // row's own value can be absent here.
    if (requireCarry_ && !row.measuredCarryYards) {
      columnError("carry_yd", "", "missing value");
      return true;
    }
    if (const std::string* label = field("label")) row.label = *label;
    return true;
  }
  return false;
}

}  // namespace veldra_cli
