// A shot's result quantities as every output names them: the library's one list
// (veldra_result_field) gives each its name, label, unit and order; the command line adds only
// the unit of the output and how each value is written.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/fields.h"
#include "report/shot_result.h"
#include "io/units.h"

namespace veldra_cli {

// How a quantity's value is written.
enum class ResultStyle {
  Number,      // a double, its shortest decimal
  BlockFloat,  // one of the block's summary floats, written as the float it is
  RecordTime,  // a time of the flight's records: the multiple of 0.01 s it is
  Flag,        // 0 or 1: false/true in JSON
  Count,       // a whole number
  Total,       // the ground's total, to 0.001 of the unit (MachineTotal)
  Roll,        // the printed total less the printed carry (MachineRoll)
};

struct ResultField {
  int index;          // in the library's list
  std::string name;   // the library's: "carry_yd"
  std::string label;  // "carry"
  std::string unit;   // the library's: "yd", "" for factors, counts and flags
  ResultStyle style = ResultStyle::Number;
  // A value of the ground phase (what a landing given directly gives): none without a surface,
  // and none but its counts and flags when the ball never came down on it.
  bool ground = false;
  // Of the ground phase, but with a value without one too: the flag that says whether one ran.
  bool withoutGround = false;
};

// Every quantity of the library's list, in its order.
const std::vector<ResultField>& ResultFields();

// The quantity of a name of the list; null when the library has none of that name.
const ResultField* FindResultField(const std::string& name);

// The names the command line gives a style or a ground phase to, for a test that each is one
// the library lists.
std::vector<std::string> StyledResultNames();

// The name in the output's units: carry_yd or carry_m, landing_speed_mph or landing_speed_kmh.
std::string ResultKey(const ResultField& field, Units units);

// The value in the output's units; NaN where the shot has none (the ground's values without a
// ground phase).
double ResultValue(const ShotResult& result, const ResultField& field, Units units);

// Every quantity as JSON keyed by ResultKey: null where not finite or none.
// groundOnly: the ground phase's quantities alone (a landing given directly has no flight).
nlohmann::json ResultJson(const ShotResult& result, Units units, bool groundOnly = false);

// The CSV header's names of every quantity, comma-separated, in the list's order.
std::string ResultCsvHeader(Units units);

// One field of a CSV row; empty where not finite or none, and for every number when the shot is
// not finite (blank), where only its flags and counts are written.
std::string ResultCsvField(const ShotResult& result, const ResultField& field, Units units,
                           bool blank);

// Every quantity as CSV fields after a comma each, in the list's order.
std::string ResultCsvFields(const ShotResult& result, Units units, bool blank);

}  // namespace veldra_cli
