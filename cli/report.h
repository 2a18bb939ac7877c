// Renders shots for people (an aligned table) and machines (CSV, JSON), in yards or metres.
//
// Numbers read as they are: floats and doubles as their shortest decimal that reads back to
// the same value, times as the multiples of 0.01 s they are, no "-0", and a value that is not
// finite never as a number ("not finite" in tables, empty in CSV, null in JSON).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "shot_result.h"
#include "table_file.h"

namespace veldra_cli {

enum class Format { Table, Csv, Json };
enum class Units { Imperial, Metric };

// A shortest round-trip decimal ("281.05725", "0.3"; "0" for -0).
std::string Shortest(double value);
std::string FloatText(float value);

// A time of the flight, a multiple of 0.01 s: "0.3", "19.99".
std::string TimeText(double seconds);

// Numbers for CSV: the shortest decimal, or an empty field when not finite.
std::string CsvNumber(double value);
std::string CsvFloat(float value);

// A time of the flight for JSON: the multiple of 0.01 s it is; null when not finite.
nlohmann::json JsonTime(double seconds);

// value with `decimals` digits after the point, "not finite" if it is not, and never "-0.00".
std::string Fixed(double value, int decimals);

// The double nearest a float's shortest decimal, so JSON shows 281.05725 and not the float's
// full binary expansion; null when not finite.
nlohmann::json JsonFloat(float value);
nlohmann::json JsonNumber(double value);

// Every number of the summary and metrics is finite.
bool Finite(const ShotResult& result);

// Output units: yards, mph, ft/s, feet, Fahrenheit, or metres, km/h, m/s, metres, Celsius.
struct UnitNames {
  const char *length, *speed, *wind, *altitude, *temperature;  // as printed
  const char *lengthKey, *speedKey, *windKey, *altitudeKey, *temperatureKey;  // in field names
};
const UnitNames& NamesOf(Units units);
float Length(float yards, Units units);
double Length(double yards, Units units);
float Speed(float mph, Units units);
double Speed(double mph, Units units);
double Wind(double feetPerSecond, Units units);
double Altitude(double feet, Units units);
double Temperature(double fahrenheit, Units units);

// What made a mouse shot: the club, the swing factors and the draws of the seeding second.
struct MouseInfo {
  std::string club;
  int clubIndex = 0;
  double power = 1.0, launchFactor = 1.0, launchOffsetDeg = 0.0;
  int64_t second = 0;
  int spinDraw = 0, speedDraw = 0;
};
nlohmann::json MouseJson(const MouseInfo& mouse);

// A shot's launch and conditions, its summary and its metrics as JSON objects.
nlohmann::json InputJson(const ShotInput& input, Units units = Units::Imperial);
nlohmann::json SummaryJson(const ShotResult& result, Units units = Units::Imperial);
nlohmann::json MetricsJson(const ShotResult& result, Units units = Units::Imperial);

// The ground phase as JSON (null without a surface): roll_yd, total_yd, rest_lateral_yd,
// bounces, time_to_rest_s, spun_back.
nlohmann::json GroundJson(const ShotResult& result, Units units = Units::Imperial);

// The correction table a result was computed with, as JSON: source and hash.
nlohmann::json TableJson(const LoadedTable& table);

// The summary and every valid point of a shot, with its input and the correction table (and
// the mouse shot's making), in the chosen format and units.
void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result, Format format,
               const LoadedTable& table, Units units = Units::Imperial,
               const MouseInfo* mouse = nullptr);

}  // namespace veldra_cli
