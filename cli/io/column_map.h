// Launch-monitor exports read through a column map: a JSON file that names which of the
// export's columns are which of ours, in which unit, and which rows to skip.
//   {"units_row": true,
//    "columns": {"Ball Speed": "ball_speed_mph",
//                "Carry": {"column": "carry_yd", "unit": "m"},
//                "Back Spin": "backspin_rpm", "Side Spin": "sidespin_rpm",
//                "Club": "label"},
//    "skip_when": {"Shot": ["Average", "Std. Dev."]}}
// A column's unit comes from the map, else from the units row (the line under the header,
// "[mph]", "[m]", "[deg C]"...), else it is our column's own. Angles and lateral distances may
// be written "6.8 L" / "1.0 R" (left negative). Back and side spin become spin rate and axis.
// Columns the map does not name are ignored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldra_cli {

struct ColumnMap {
  struct Target {
    std::string column;  // one of ours, or backspin_rpm / sidespin_rpm
    std::string unit;    // "" when the units row or our column's own unit says
  };
  std::string path;  // where it was read, for messages and reports
  bool unitsRow = false;
  std::map<std::string, Target> columns;                     // export header -> ours
  std::map<std::string, std::vector<std::string>> skipWhen;  // export header -> values
};

// Reads a map file; throws std::runtime_error naming the file and the offending key.
ColumnMap ReadColumnMap(const std::string& path);

// Parses a map from JSON text; source names it in messages.
ColumnMap ParseColumnMap(const std::string& text, const std::string& source);

// One export's header seen through a map: turns each of its rows into fields under our own
// header, numbers converted to our units and written as shortest decimals, so the shot reader
// checks them as it checks any file.
class ColumnTranslation {
 public:
  // Throws std::runtime_error when a column the map names is missing from the header or
  // appears twice, or two export columns map to the same one of ours.
  ColumnTranslation(const ColumnMap& map, const std::vector<std::string>& header);

  bool WantsUnitsRow() const { return map_.unitsRow; }
  // Takes the units row; throws naming the column whose unit is unknown or of the wrong kind
  // ("column 2 (Speed as ball_speed_mph): ..."), for the reader to say the file and line.
  void SetUnitsRow(const std::vector<std::string>& units);

  // Our header, in the order of the fields Translate writes.
  const std::vector<std::string>& Header() const { return header_; }

  // Where our column i comes from in the export: its index there and its header, so messages
  // name the column a tuner sees in the file.
  struct Origin {
    std::size_t index;
    std::string name;
  };
  const Origin& OriginOf(std::size_t i) const { return origins_[i]; }

  // Translates one export row into out. Returns false when the row is to be skipped
  // (skip_when matched). A malformed value sets error ("column 4 (Carry): ...") and returns
  // true with out left incomplete; the caller reports the row.
  bool Translate(const std::vector<std::string>& fields, std::vector<std::string>& out,
                 std::string& error) const;

 private:
  struct Source {
    std::size_t index;  // in the export's row
    std::string name;   // the export's header
    std::string column; // ours
    std::string unit;   // normalised; "" for text and our own unit
  };
  ColumnMap map_;
  std::vector<Source> sources_;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> skips_;
  std::vector<std::string> header_;
  std::vector<Origin> origins_;
  bool spinComponents_ = false;  // backspin_rpm and sidespin_rpm become spin_rpm, spin_axis_deg
};

}  // namespace veldra_cli
