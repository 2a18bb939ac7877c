#include "shot_csv.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace veldra_cli {

namespace {

struct NumberColumn {
  const char* name;
  double ShotInput::*field;  // nullptr for the measured values
  bool required;
};

const NumberColumn kInputColumns[] = {
    {"ball_speed_mph", &ShotInput::ballSpeedMph, true},
    {"vla_deg", &ShotInput::vlaDeg, true},
    {"hla_deg", &ShotInput::hlaDeg, true},
    {"spin_rpm", &ShotInput::spinRpm, true},
    {"spin_axis_deg", &ShotInput::spinAxisDeg, true},
    {"wind_speed_ft_s", &ShotInput::windSpeedFeetPerSecond, false},
    {"wind_direction_deg", &ShotInput::windDirectionDeg, false},
    {"altitude_ft", &ShotInput::altitudeFeet, false},
    {"temperature_f", &ShotInput::temperatureF, false},
};

std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A finite number filling the whole field.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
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
  fields.push_back(Trim(field));
  return !quoted;
}

ShotCsvReader::ShotCsvReader(const std::string& path, bool requireCarry) : in_(path), path_(path), requireCarry_(requireCarry) {
  if (!in_) throw std::runtime_error("cannot open " + path);
  std::string header;
  std::vector<std::string> names;
  while (std::getline(in_, header)) {
    ++line_;
    if (!Trim(header).empty() && Trim(header)[0] != '#') break;
  }
  if (!SplitCsvLine(header, names) || names.empty()) {
    throw std::runtime_error(path + ": no header line");
  }
  for (std::size_t i = 0; i < names.size(); ++i) columns_[names[i]] = i;
  std::string missing;
  for (const NumberColumn& column : kInputColumns) {
    if (column.required && !columns_.count(column.name)) missing += std::string(" ") + column.name;
  }
  if (requireCarry && !columns_.count("carry_yd")) missing += " carry_yd";
  if (!missing.empty()) throw std::runtime_error(path + ": header lacks the column(s)" + missing);
}

bool ShotCsvReader::Next(ShotRow& row, std::string& error) {
  error.clear();
  std::string text;
  std::vector<std::string> fields;
  while (std::getline(in_, text)) {
    ++line_;
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    row = ShotRow();
    row.line = line_;
    const std::string where = path_ + ":" + std::to_string(line_) + ": ";
    if (!SplitCsvLine(text, fields)) {
      error = where + "unclosed quote";
      return true;
    }
    auto field = [&](const char* name) -> const std::string* {
      const auto it = columns_.find(name);
      if (it == columns_.end() || it->second >= fields.size()) return nullptr;
      return &fields[it->second];
    };
    auto columnError = [&](const char* name, const std::string& value, const char* problem) {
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
      if (!ParseNumber(*value, row.input.*column.field)) {
        columnError(column.name, *value, "not a number");
        return true;
      }
    }
    for (const char* name : {"carry_yd", "apex_yd"}) {
      const std::string* value = field(name);
      if (value == nullptr || value->empty()) continue;
      double number = 0.0;
      if (!ParseNumber(*value, number)) {
        columnError(name, *value, "not a number");
        return true;
      }
      (std::string(name) == "carry_yd" ? row.measuredCarryYards : row.measuredApexYards) = number;
    }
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
