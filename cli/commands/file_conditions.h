// The conditions of a whole shot file given on the command line (--altitude, --temp,
// --humidity, --wind-speed, --wind-direction), for exports that carry none: each applies to the
// rows of a file that has no column of its own for it. A column the file has wins, on every
// row (a row that leaves it empty takes the column's default, as it always does).
#pragma once

#include <optional>
#include <set>
#include <string>

#include <CLI/CLI.hpp>

#include "io/column_map.h"
#include "io/shot_csv.h"

namespace veldra_cli {

struct FileConditions {
  std::optional<double> altitudeFeet, temperatureF, humidityPercent, windFeetPerSecond,
      windDirectionDeg;

  bool Any() const {
    return altitudeFeet || temperatureF || humidityPercent || windFeetPerSecond || windDirectionDeg;
  }
  // The options, on command.
  void Add(CLI::App& command);
  // "" when every value given lies in its plausible range (or extremes are allowed), else the
  // complaint naming the option.
  std::string Problem(bool allowExtreme) const;
  // Which conditions the file gives itself: its header's columns, or those its column map
  // names. Throws std::runtime_error for standard input, whose header cannot be looked at
  // before its reader takes it, or a file whose header cannot be read.
  void Look(const std::string& path, const ColumnMap* map);
  // The values given for the conditions the file has no column for, into the row's input.
  void Apply(ShotRow& row) const;
  // "altitude 2034 ft, temperature 64.4 F (the file's own columns win)"; "" without any.
  std::string Text() const;

 private:
  std::set<std::string> columns_;  // the file's condition columns, by our names
};

}  // namespace veldra_cli
