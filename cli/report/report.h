// Renders shots for people (an aligned table) and machines (CSV, JSON), in yards or metres,
// with the numbers written as fields.h says.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "io/fields.h"
#include "report/run_context.h"
#include "report/shot_result.h"
#include "io/table_file.h"
#include "io/units.h"

namespace veldra_cli {

// A shot's carry, roll and total as printed, in the output unit. Every format gives the roll
// as the exact difference of the printed total and carry, so the three add up digit for digit.
struct GroundText {
  std::string carry, roll, total;
};

// Two decimals each, for tables and captions; "not finite" where a value is not.
GroundText TableGroundText(const ShotResult& result, Units units);

// For CSV and JSON: the total to 0.001 of the unit (finer than the ground model knows), and the
// roll as the printed total less the printed carry (the block's float). NaN when not finite.
double MachineTotal(const ShotResult& result, Units units);
double MachineRoll(const ShotResult& result, Units units);

// What made a mouse shot: the club, the swing factors and the draws of the seeding second.
struct MouseInfo {
  std::string club;
  int clubIndex = 0;
  double power = 1.0, launchFactor = 1.0, launchOffsetDeg = 0.0;
  int64_t second = 0;
  int spinDraw = 0, speedDraw = 0;
};
nlohmann::json MouseJson(const MouseInfo& mouse);

// A shot's launch and conditions as JSON.
// computedSpinRpm: the spin the flight took, stated as spin_computed_rpm when it differs.
nlohmann::json InputJson(const ShotInput& input, Units units = Units::Imperial,
                         std::optional<double> computedSpinRpm = std::nullopt);
// The table's "Launch      ball speed ... spin axis 0.00 deg" line, with the spin the flight
// took beside the given one when computedSpinRpm differs from it.
std::string LaunchLine(const ShotInput& input, Units units,
                       std::optional<double> computedSpinRpm = std::nullopt);
// The table's "Conditions  wind ... humidity 40.00 %" line, with the pressure reading beside the
// altitude when the conditions were given by one; windZero says what a direction of 0 is.
std::string ConditionsLine(const ShotInput& input, Units units, const char* windZero = "0 = headwind");
// What the block's points are and whether the shot is finite: point_count, landing_index (null
// when the ball is still up at the last record) and finite. The quantities are ResultJson's.
nlohmann::json SummaryJson(const ShotResult& result);

// The correction table a result was computed with, as JSON: source and hash.
nlohmann::json TableJson(const LoadedTable& table);

// The summary and every valid point of a shot, with its input and the correction table (and
// the mouse shot's making), in the chosen format and units.
// points: the points listed, each marked in the air or not and the landing row; by default up
// to the landing in the table and all of the block's in CSV and JSON. A result holding path
// frames (pathFps above 0) lists them instead, with their phases. context: the surface and its
// reading, named beside the table.
void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result, Format format,
               const LoadedTable& table, Units units = Units::Imperial,
               const MouseInfo* mouse = nullptr, std::optional<Points> points = std::nullopt,
               const RunContext& context = {});

}  // namespace veldra_cli
