/*
 * Turns the library's imperial values into the chosen output system and supplies the matching unit
 * labels; any Units value other than Metric leaves numbers unchanged. Nothing marks a number as
 * converted, so convert each one once, from the imperial original.
 */
#include "units.h"

namespace veldra_cli {

namespace {

// Filled by position: five printed names, then five field-name keys in the same order, so wind
// prints as "ft/s" but is keyed "ft_s".
const UnitNames kImperial = {"yd", "mph", "ft/s", "ft", "F", "yd", "mph", "ft_s", "ft", "f"};
const UnitNames kMetric = {"m", "km/h", "m/s", "m", "C", "m", "kmh", "m_s", "m", "c"};

}  // namespace

const UnitNames& NamesOf(Units units) { return units == Units::Metric ? kMetric : kImperial; }

const char* UnitsName(Units units) { return units == Units::Metric ? "metric" : "imperial"; }

float Length(float yards, Units units) {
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
// Wind arrives in feet per second, not mph, so it takes the foot factor that Altitude uses, not
// Speed's.
double Wind(double feetPerSecond, Units units) {
  return units == Units::Metric ? feetPerSecond * kMetresPerFoot : feetPerSecond;
}
double Altitude(double feet, Units units) {
  return units == Units::Metric ? feet * kMetresPerFoot : feet;
}
// For readings only, not differences: the scales have different zeros, so 32 F becomes 0 C.
double Temperature(double fahrenheit, Units units) {
  return units == Units::Metric ? CelsiusFromFahrenheit(fahrenheit) : fahrenheit;
}

}  // namespace veldra_cli
