// Launch-monitor exports read through a column map: a JSON file that names which of the
// export's columns are which of ours, in which unit, and which rows to skip.
//   {"header_row": 2, "units_row": true,
//    "columns": {"Ball Speed": "ball_speed_mph",
//                "Carry": {"column": "carry_yd", "unit": "m"},
//                "Back Spin": "backspin_rpm", "Side Spin": "sidespin_rpm",
//                "Club": "label"},
//    "skip_when": {"Shot": ["Average", "Std. Dev."]}}
// The map's names find the export's headers without regard to case, runs of blanks or a unit in
// brackets at the header's end ("ball speed" finds "Ball Speed [mph]"). A column's unit is
// stated by the map, by the units row (the line under the header: "[mph]", "[m]", "[deg C]"...)
// or by the header's bracketed unit; two of them that disagree are an error, and a speed,
// distance or temperature whose unit none states is refused (a number alone does not say mph
// or km/h). Angles and lateral distances may be written "6.8 L" / "1.0 R" (left negative). Back
// and side spin become spin rate and axis. Columns the map does not name are ignored.
#pragma once

#include <cstdint>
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
  std::int64_t headerRow = 0;  // the header's line; 0: the first with fields (title lines skipped)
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
  // Throws std::runtime_error when a column the map names is missing from the header (naming
  // the header's nearest columns) or appears twice, two export columns map to the same one of
  // ours, or the map's unit and the header's disagree.
  ColumnTranslation(const ColumnMap& map, const std::vector<std::string>& header);

  bool WantsUnitsRow() const { return map_.unitsRow; }
  // Takes the units row; throws naming the column whose unit is unknown, of the wrong kind or
  // not the one the map or the header states ("column 2 (Speed as ball_speed_mph): ..."), for
  // the reader to say the file and line.
  void SetUnitsRow(const std::vector<std::string>& units);

  // Throws naming the first speed, distance or temperature whose unit neither the map, the
  // units row nor the header states ("column 3 (Speed as ball_speed_mph): no unit ...").
  void RequireUnits() const;

  // The export's columns that hold numbers, and the one that holds the label, if any.
  std::vector<std::size_t> NumericColumns() const;
  std::optional<std::size_t> LabelColumn() const;

  // The row is one skip_when names: a value of its column names the cell as CellNamedBy
  // (export_text.h) has it, case, blanks and what follows the value's last word aside.
  bool SkipRuleMatches(const std::vector<std::string>& fields) const;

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
    std::string unit;   // normalised; "" for text and while none is stated
    std::string unitFrom;  // "the map", "the header", "the units row"
  };
  std::string Place(const Source& s) const;  // "column 4 (Carry as carry_yd)"
  ColumnMap map_;
  std::vector<Source> sources_;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> skips_;
  std::vector<std::string> header_;
  std::vector<Origin> origins_;
  bool spinComponents_ = false;  // backspin_rpm and sidespin_rpm become spin_rpm, spin_axis_deg
};

}  // namespace veldra_cli
