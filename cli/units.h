// Output units: yards, mph, ft/s, feet and Fahrenheit, or metres, km/h, m/s, metres and
// Celsius. The library computes in the first; the second is a view for people.
#pragma once

namespace veldra_cli {

enum class Units { Imperial, Metric };

struct UnitNames {
  const char *length, *speed, *wind, *altitude, *temperature;  // as printed
  const char *lengthKey, *speedKey, *windKey, *altitudeKey, *temperatureKey;  // in field names
};
const UnitNames& NamesOf(Units units);

// "imperial" or "metric", as JSON states it.
const char* UnitsName(Units units);

float Length(float yards, Units units);
double Length(double yards, Units units);
float Speed(float mph, Units units);
double Speed(double mph, Units units);
double Wind(double feetPerSecond, Units units);
double Altitude(double feet, Units units);
double Temperature(double fahrenheit, Units units);

}  // namespace veldra_cli
