// Reads shots from CSV, one at a time, naming the line and column of anything malformed.
//
// The header names the columns, in any order:
//   ball_speed_mph, vla_deg, hla_deg, spin_rpm, spin_axis_deg   required
//   wind_speed_ft_s, wind_direction_deg, altitude_ft, temperature_f   optional conditions
//   carry_yd, apex_yd   measured values (compare needs carry_yd)
//   label   optional name of the shot
// Fields may be quoted ("7-iron, soft"); blank lines and lines starting with # are skipped.
#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shot_result.h"

namespace veldra_cli {

struct ShotRow {
  int line = 0;
  ShotInput input;
  std::optional<double> measuredCarryYards, measuredApexYards;
  std::string label;
};

class ShotCsvReader {
 public:
  // Opens the file and reads its header; throws std::runtime_error if either fails.
  ShotCsvReader(const std::string& path, bool requireCarry);

  // The next shot. Returns false at the end of the file. A malformed row sets error (with its
  // line and column) and is skipped by the caller; reading goes on.
  bool Next(ShotRow& row, std::string& error);

 private:
  std::ifstream in_;
  std::string path_;
  int line_ = 0;
  std::map<std::string, std::size_t> columns_;
  bool requireCarry_;
};

// Splits one CSV line into fields (RFC 4180 quotes); false on an unclosed quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields);

}  // namespace veldra_cli
