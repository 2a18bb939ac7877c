// What the command line accepts: decimal numbers only, within plausible ranges unless the
// tuner asks for extremes, and the units it can print in.
#pragma once

#include <optional>
#include <string>

namespace veldra_cli {

// A plausible range of one input, with its unit, as the help and the errors name it.
struct Plausible {
  double low, high;
  const char* unit;
};

// The ranges of the inputs (--allow-extreme lifts them).
constexpr Plausible kBallSpeedRange{0, 250, "mph"};
constexpr Plausible kVlaRange{-20, 80, "deg"};
constexpr Plausible kHlaRange{-45, 45, "deg"};
constexpr Plausible kSpinRange{0, 15000, "rpm"};
constexpr Plausible kSpinAxisRange{-90, 90, "deg"};
constexpr Plausible kWindFeetRange{0, 100, "ft/s"};
constexpr Plausible kWindMphRange{0, 68, "mph"};
constexpr Plausible kWindDirectionRange{-360, 360, "deg"};
constexpr Plausible kAltitudeRange{-1500, 15000, "ft"};
constexpr Plausible kTemperatureRange{-40, 130, "F"};
constexpr Plausible kHumidityRange{0, 100, "%"};
constexpr Plausible kPowerRange{0, 1.5, ""};
constexpr Plausible kLaunchFactorRange{0, 2, ""};
constexpr Plausible kLaunchOffsetRange{-30, 30, "deg"};
constexpr Plausible kStimpRange{4, 16, "ft"};
// Measured values of a shot file: a longer drive or a higher apex is a typing or unit mistake
// (metres in a yards column, a missing decimal point), not a shot to fit.
constexpr Plausible kMeasuredCarryRange{0, 450, "yd"};
constexpr Plausible kMeasuredApexRange{0, 120, "yd"};
constexpr Plausible kMeasuredLateralRange{-200, 200, "yd"};
constexpr Plausible kMeasuredDescentRange{0, 90, "deg"};
constexpr Plausible kMeasuredHangTimeRange{0, 20, "s"};
constexpr Plausible kMeasuredTotalRange{0, 500, "yd"};

// "0 to 250 mph".
std::string Describe(const Plausible& range);

// A plain decimal number: digits with an optional point, sign and exponent; not "nan", "inf"
// or "0x10".
bool IsDecimal(const std::string& text);

// Parses a decimal number; none if the text is not one or does not fit a double.
std::optional<double> ParseDecimal(const std::string& text);

// "" when value lies in range, else the complaint: "400 is outside the plausible range 0 to
// 250 mph".
std::string CheckRange(double value, const Plausible& range);

// ft/s = mph * 88 / 60.
constexpr double FeetPerSecondFromMph(double mph) { return mph * 88.0 / 60.0; }

}  // namespace veldra_cli
