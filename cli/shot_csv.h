// Reads shots from CSV, one at a time, naming the line and column of anything malformed.
//
// The header names the columns, in any order, each once:
//   ball_speed_mph, vla_deg, hla_deg, spin_rpm, spin_axis_deg   required
//   wind_speed_ft_s or wind_speed_mph, wind_direction_deg, altitude_ft, temperature_f,
//   humidity_pct   optional conditions
//   carry_yd, apex_yd, lateral_yd, descent_deg, hang_time_s, total_yd   measured values
//   (compare needs carry_yd; total_yd is compared with --surface)
//   label   optional name of the shot
// An unknown or repeated column is an error. Numbers are plain decimals within the plausible
// ranges of inputs.h (unless extremes are allowed). Fields may be quoted ("7-iron, soft");
// blank lines and lines starting with # are skipped; a UTF-8 byte-order mark is accepted.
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
  std::optional<double> measuredCarryYards, measuredApexYards, measuredLateralYards,
      measuredDescentDeg, measuredHangTimeSeconds, measuredTotalYards;
  std::string label;
};

// The column names a shot CSV may have.
const std::vector<std::string>& KnownShotColumns();

class ShotCsvReader {
 public:
  // Opens the file and reads its header; throws std::runtime_error if either fails or the
  // header names an unknown or repeated column.
  ShotCsvReader(const std::string& path, bool requireCarry, bool allowExtreme = false);

  // The next shot. Returns false at the end of the file. A malformed row sets error (with its
  // line and column) and is skipped by the caller; reading goes on.
  bool Next(ShotRow& row, std::string& error);

 private:
  std::ifstream in_;
  std::string path_;
  int line_ = 0;
  std::map<std::string, std::size_t> columns_;
  bool requireCarry_;
  bool allowExtreme_;
};

// Splits one CSV line into fields (RFC 4180 quotes); false on an unclosed quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields);

}  // namespace veldra_cli
