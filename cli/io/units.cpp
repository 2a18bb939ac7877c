/*
 * Shows the library's imperial values in the units chosen for output. Each converter returns its
 * input unchanged for Imperial, so a value must go through it exactly once. InUnits and UnitKey
 * dispatch on the same unit strings and have to stay in step, as one gives the number and the
 * other its field suffix. PressureHpaFromText works the other way, from text to hectopascals.
 */
#include "io/units.h"

#include <cctype>

#include "io/inputs.h"

namespace veldra_cli {

namespace {

// Filled by position: five printed names, then five keys in the same order.
const UnitNames kImperial = {"yd", "mph", "ft/s", "ft", "F", "yd", "mph", "ft_s", "ft", "f"};
const UnitNames kMetric = {"m", "km/h", "m/s", "m", "C", "m", "kmh", "m_s", "m", "c"};

}  // namespace

const UnitNames& NamesOf(Units units) { return units == Units::Metric ? kMetric : kImperial; }

const char* UnitsName(Units units) { return units == Units::Metric ? "metric" : "imperial"; }

double InUnits(double value, const std::string& unit, Units units) {
  if (unit == "yd") return Length(value, units);
  if (unit == "mph") return Speed(value, units);
  // Only the length changes: 10 yd/s becomes 9.144 m/s.
  if (unit == "yd_s") return Length(value, units);  // per second either way
  return value;
}

std::string UnitKey(const std::string& unit, Units units) {
  const UnitNames& u = NamesOf(units);
  if (unit == "yd") return u.lengthKey;
  if (unit == "mph") return u.speedKey;
  if (unit == "yd_s") return std::string(u.lengthKey) + "_s";
  return unit;
}

float Length(float yards, Units units) {
  // The factor is a double, so the product is computed in double and rounded to float once.
  return units == Units::Metric ? static_cast<float>(yards * kMetresPerYard) : yards;
}
double Length(double yards, Units units) {
  return units == Units::Metric ? yards * kMetresPerYard : yards;
}
float Speed(float mph, Units units) {
  return units == Units::Metric ? static_cast<float>(mph * kKilometresPerMile) : mph;
}
double Speed(double mph, Units units) {
  return units == Units::Metric ? mph * kKilometresPerMile : mph;
}
double Wind(double feetPerSecond, Units units) {
  return units == Units::Metric ? feetPerSecond * kMetresPerFoot : feetPerSecond;
}
double Altitude(double feet, Units units) {
  return units == Units::Metric ? feet * kMetresPerFoot : feet;
}
double Temperature(double fahrenheit, Units units) {
  // Includes the 32-degree offset, so it suits temperatures (68 F gives 20 C) but not differences
  // between them.
  return units == Units::Metric ? CelsiusFromFahrenheit(fahrenheit) : fahrenheit;
}

std::optional<double> PressureHpaFromText(const std::string& text) {
  // Walks back over the trailing letters: "29.92inHg" splits at 5, leaving the number before it
  // and the unit after.
  std::size_t end = text.size();
  while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string unit;
  for (std::size_t i = end; i < text.size(); ++i) {
    unit += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  // Drops the blanks between number and unit, so "1013.25 hPa" hands ParseDecimal "1013.25".
  std::size_t numberEnd = end;
  while (numberEnd > 0 && text[numberEnd - 1] == ' ') --numberEnd;
  const std::optional<double> value = ParseDecimal(text.substr(0, numberEnd));
  if (!value) return std::nullopt;
  // A millibar equals a hectopascal, so neither needs a factor; 29.92 inHg comes to about 1013.2.
  if (unit == "hpa" || unit == "mbar") return *value;
  if (unit == "inhg") return *value * kHectopascalsPerInchOfMercury;
  // A number with no unit also ends here: no unit is assumed.
  return std::nullopt;
}

}  // namespace veldra_cli
