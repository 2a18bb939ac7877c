/*
 * Decides how each result quantity is named, valued and written for CSV and JSON. ResultFields
 * joins the library's list with the local rules once, and the rest of the code walks that list, so
 * names, order and values agree between formats. A value goes through ResultValue first, which
 * returns NaN for whatever the shot does not have; ResultJson then writes null and ResultCsvField
 * an empty field. The style picks both the source of the number and its text.
 */
#include "report/result_fields.h"

#include <cmath>

#include "report/report.h"

namespace veldra_cli {

namespace {

// What the list does not say: how the command line writes a quantity, and which belong to the
// ground phase. A name the library does not list is never written; a quantity the library lists
// and this table does not name is a plain number of the flight.
struct Rule {
  // Must equal the library's name exactly, unit suffix included, since ResultFields matches on the
  // whole string.
  const char* name;
  ResultStyle style;
  bool ground;
  bool withoutGround;
};

// The order of the rows does not affect the output, which follows the library's list.
// ground_computed alone is marked as having a value without a ground phase, because it is the flag
// that says whether there was one.
constexpr Rule kRules[] = {
    {"landed", ResultStyle::Flag, false, false},
    {"carry_yd", ResultStyle::BlockFloat, false, false},
    {"landing_lateral_yd", ResultStyle::BlockFloat, false, false},
    {"apex_yd", ResultStyle::BlockFloat, false, false},
    {"late_spin_rpm", ResultStyle::BlockFloat, false, false},
    {"apex_time_s", ResultStyle::RecordTime, false, false},
    {"hang_time_s", ResultStyle::RecordTime, false, false},
    {"ground_computed", ResultStyle::Flag, true, true},
    {"roll_yd", ResultStyle::Roll, true, false},
    {"total_yd", ResultStyle::Total, true, false},
    {"rest_downrange_yd", ResultStyle::Number, true, false},
    {"rest_lateral_yd", ResultStyle::Number, true, false},
    {"time_to_rest_s", ResultStyle::Number, true, false},
    {"bounces", ResultStyle::Count, true, false},
    {"spun_back", ResultStyle::Flag, true, false},
    {"rest_height_yd", ResultStyle::Number, true, false},
    {"at_rest", ResultStyle::Flag, true, false},
};

// Flags and counts are written as integers, and they still mean something when distances and times
// do not: zero bounces is an answer, a rest distance of nothing is not.
bool Whole(ResultStyle style) { return style == ResultStyle::Flag || style == ResultStyle::Count; }

// The name ends in its unit ("carry_yd"), which another unit's output replaces.
bool NamedByUnit(const ResultField& field) {
  const std::string suffix = "_" + field.unit;
  // The size test ensures that something is left before the suffix and that the subtraction cannot
  // wrap. For "carry_yd" with unit "yd" the suffix "_yd" is compared from position 5; a name
  // without its unit at the end fails and is kept as it is.
  return !field.unit.empty() && field.name.size() > suffix.size() &&
         field.name.compare(field.name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const std::vector<ResultField>& ResultFields() {
  // Built on the first call and kept for the program's life, which is what lets FindResultField
  // return pointers into it. C++ runs this initialisation once, even if several threads arrive
  // together.
  static const std::vector<ResultField> fields = [] {
    std::vector<ResultField> all;
    // The library ends its list with a null. The index is stored in the field because ResultValue
    // later asks for the value by that position.
    for (int i = 0; const veldra_range* range = veldra_result_field(i); ++i) {
      ResultField field{i, range->name, range->label, range->unit};
      for (const Rule& rule : kRules) {
        // A quantity that matches no rule keeps the defaults: a plain number that does not belong
        // to the ground phase.
        if (field.name != rule.name) continue;
        field.style = rule.style;
        field.ground = rule.ground;
        field.withoutGround = rule.withoutGround;
      }
      all.push_back(field);
    }
    return all;
  }();
  return fields;
}

const ResultField* FindResultField(const std::string& name) {
  for (const ResultField& field : ResultFields()) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::vector<std::string> StyledResultNames() {
  std::vector<std::string> names;
  for (const Rule& rule : kRules) names.emplace_back(rule.name);
  return names;
}

std::string ResultKey(const ResultField& field, Units units) {
  if (!NamedByUnit(field)) return field.name;
  // Cuts off the unit but keeps the underscore: "carry_yd" loses two of its eight characters,
  // leaving "carry_" for the output's unit.
  return field.name.substr(0, field.name.size() - field.unit.size()) + UnitKey(field.unit, units);
}

// The checks for a missing flight, ground phase or landing come first, so that a number standing
// in an unfilled part of the result is not reported as a measurement.
double ResultValue(const ShotResult& r, const ResultField& field, Units units) {
  // A name that does not end in its unit keeps the library's unit: its name could not say another.
  const Units shown = NamedByUnit(field) ? units : Units::Imperial;
  if (!r.hasMetrics && !field.ground) return NAN;  // no flight (a landing given directly)
  if (field.ground && !field.withoutGround && !r.hasGround) return NAN;
  if (NoLanding(r) && ReadAtLanding(field.name)) return NAN;
  // Total and roll are computed from the shot rather than read from the library's list, so that
  // they carry the same rounding as the printed figures.
  if (field.style == ResultStyle::Total) return MachineTotal(r, shown);
  if (field.style == ResultStyle::Roll) return MachineRoll(r, shown);
  double value = NAN;
  if (veldra_result_value(&r.core, field.index, &value) != VELDRA_OK) return NAN;
  // Where the ball never came down, the ground phase has distances and times of nothing.
  if (field.ground && !Whole(field.style) && r.core.ground.computed == 0) return NAN;
  if (field.style == ResultStyle::BlockFloat) {
    // Narrowed after the conversion, so the value is exactly a float again. The callers cast it
    // back without loss and print a float's few digits.
    return static_cast<float>(InUnits(value, field.unit, shown));
  }
  return InUnits(value, field.unit, shown);
}

nlohmann::json ResultJson(const ShotResult& r, Units units, bool groundOnly) {
  nlohmann::json json = nlohmann::json::object();
  for (const ResultField& field : ResultFields()) {
    if (groundOnly && !field.ground) continue;
    const double value = ResultValue(r, field, units);
    // Indexing creates the member before its value is known, so each listed quantity has its key
    // in the object even when the value is null.
    nlohmann::json& out = json[ResultKey(field, units)];
    if (!std::isfinite(value)) {
      out = nullptr;
    } else if (field.style == ResultStyle::Flag) {
      out = value != 0.0;
    } else if (field.style == ResultStyle::Count) {
      // Reached only for finite values, which matters because converting NaN to an integer is
      // undefined in C++.
      out = static_cast<long long>(value);
    } else if (field.style == ResultStyle::BlockFloat) {
      out = JsonFloat(static_cast<float>(value));
    } else if (field.style == ResultStyle::RecordTime) {
      out = JsonTime(value);
    } else {
      out = JsonNumber(value);
    }
  }
  return json;
}

std::string ResultCsvHeader(Units units) {
  std::string header;
  for (const ResultField& field : ResultFields()) {
    header += (header.empty() ? "" : ",") + ResultKey(field, units);
  }
  return header;
}

std::string ResultCsvField(const ShotResult& r, const ResultField& field, Units units, bool blank) {
  // For a shot that is not finite the caller sets blank, and the numbers go without being computed
  // while flags and counts continue below.
  if (blank && !Whole(field.style)) return "";
  const double value = ResultValue(r, field, units);
  if (!std::isfinite(value)) return "";
  if (Whole(field.style)) return std::to_string(static_cast<long long>(value));
  if (field.style == ResultStyle::BlockFloat) return CsvFloat(static_cast<float>(value));
  if (field.style == ResultStyle::RecordTime) return TimeText(value);
  return CsvNumber(value);
}

std::string ResultCsvFields(const ShotResult& r, Units units, bool blank) {
  std::string text;
  // Each field brings its own comma, even the first, so the text is meant to follow columns
  // already in the row. ResultCsvHeader has no leading comma, and its caller must supply one.
  for (const ResultField& field : ResultFields()) text += "," + ResultCsvField(r, field, units, blank);
  return text;
}

}  // namespace veldra_cli
