// Output units: yards, mph, ft/s, feet and Fahrenheit, or metres, km/h, m/s, metres and
// Celsius. The library computes in the first; the second is a view for people.
#pragma once

#include <optional>
#include <string>

namespace veldra_cli {

// The international definitions of the units, and the conversions made of them.
constexpr double kMetresPerYard = 0.9144;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerMile = 1609.344;
constexpr double kFeetPerMile = 5280.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kFeetPerSecondPerMph = kFeetPerMile / kSecondsPerHour;  // 88/60
constexpr double kMetresPerSecondPerMph = kMetresPerMile / kSecondsPerHour;
constexpr double kKilometresPerMile = kMetresPerMile / 1000.0;
constexpr double kKilometresPerHourPerMetrePerSecond = kSecondsPerHour / 1000.0;
// A barometer's inch of mercury (at 0 C, standard gravity) in hectopascals.
constexpr double kHectopascalsPerInchOfMercury = 33.86389;
constexpr double CelsiusFromFahrenheit(double f) { return (f - 32.0) * 5.0 / 9.0; }
constexpr double FahrenheitFromCelsius(double c) { return c * 9.0 / 5.0 + 32.0; }

// A half turn in radians, and angles in degrees.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;

enum class Units { Imperial, Metric };

struct UnitNames {
  const char *length, *speed, *wind, *altitude, *temperature;  // as printed
  const char *lengthKey, *speedKey, *windKey, *altitudeKey, *temperatureKey;  // in field names
};
const UnitNames& NamesOf(Units units);

// "imperial" or "metric", as JSON states it.
const char* UnitsName(Units units);

// A value in one of the library's units ("yd", "mph", "yd_s"; any other is shown as it is) in
// the output's units, and that unit as field names end it: "m", "kmh", "m_s".
double InUnits(double value, const std::string& unit, Units units);
std::string UnitKey(const std::string& unit, Units units);

float Length(float yards, Units units);
double Length(double yards, Units units);
float Speed(float mph, Units units);
double Speed(double mph, Units units);
double Wind(double feetPerSecond, Units units);
double Altitude(double feet, Units units);
double Temperature(double fahrenheit, Units units);

// A pressure as launch monitors print it, a decimal and its unit: "29.92inHg", "1013.25 hPa",
// "1013.25mbar" (case ignored); hPa, or none when the text is not one.
std::optional<double> PressureHpaFromText(const std::string& text);

}  // namespace veldra_cli
