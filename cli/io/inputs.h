// What the command line accepts: decimal numbers only, within plausible ranges unless the
// tuner asks for extremes, and the units it can print in.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "io/units.h"
#include "veldra/core.h"

namespace veldra_cli {

// A plausible range of one input, as the help and the errors name it: the library's range of
// an input (VELDRA_INPUT_*), read in another unit when perLibraryUnit is not 1 (wind in mph),
// or a range of the command line's own (input -1: measured values of a shot file).
struct Plausible {
  int input = -1;
  double low = 0.0, high = 0.0;  // for input -1
  const char* unit = "";         // for input -1, or the other unit
  double perLibraryUnit = 1.0;   // this unit's value of one of the library's
};

// The library's ranges of the inputs (--allow-extreme lifts them).
constexpr Plausible kBallSpeedRange{VELDRA_INPUT_BALL_SPEED};
constexpr Plausible kVlaRange{VELDRA_INPUT_VLA};
constexpr Plausible kHlaRange{VELDRA_INPUT_HLA};
constexpr Plausible kSpinRange{VELDRA_INPUT_SPIN};
constexpr Plausible kSpinAxisRange{VELDRA_INPUT_SPIN_AXIS};
constexpr Plausible kWindFeetRange{VELDRA_INPUT_WIND_SPEED};
constexpr Plausible kWindMphRange{VELDRA_INPUT_WIND_SPEED, 0.0, 0.0, "mph", 1.0 / kFeetPerSecondPerMph};
constexpr Plausible kWindDirectionRange{VELDRA_INPUT_WIND_DIRECTION};
constexpr Plausible kAltitudeRange{VELDRA_INPUT_ALTITUDE};
constexpr Plausible kTemperatureRange{VELDRA_INPUT_TEMPERATURE};
constexpr Plausible kHumidityRange{VELDRA_INPUT_HUMIDITY};
constexpr Plausible kPowerRange{VELDRA_INPUT_POWER};
constexpr Plausible kLaunchFactorRange{VELDRA_INPUT_LAUNCH_FACTOR};
constexpr Plausible kLaunchOffsetRange{VELDRA_INPUT_LAUNCH_OFFSET};
constexpr Plausible kStimpRange{VELDRA_INPUT_STIMP};
constexpr Plausible kLandingHeightRange{VELDRA_INPUT_LANDING_HEIGHT};
constexpr Plausible kSlopeRange{VELDRA_INPUT_SLOPE};
constexpr Plausible kSlopeDirectionRange{VELDRA_INPUT_SLOPE_DIRECTION};
// Measured values of a shot file: a longer drive or a higher apex is a typing or unit mistake
// (metres in a yards column, a missing decimal point), not a shot to fit.
constexpr Plausible kMeasuredCarryRange{-1, 0, 450, "yd"};
constexpr Plausible kMeasuredApexRange{-1, 0, 120, "yd"};
constexpr Plausible kMeasuredLateralRange{-1, -200, 200, "yd"};
constexpr Plausible kMeasuredDescentRange{-1, 0, 90, "deg"};
constexpr Plausible kMeasuredHangTimeRange{-1, 0, 20, "s"};
constexpr Plausible kMeasuredTotalRange{-1, 0, 500, "yd"};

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

// The flight models by the names the command line, shot files and outputs give them (the core's
// VELDRA_MODEL_*): classic, the default, and measured.
const std::map<std::string, int>& ModelNames();
// "classic", "measured"; "model N" for a number the core does not name.
std::string ModelName(int model);
// The model of a name, its letters in either case; none for any other text.
std::optional<int> ModelFromName(const std::string& name);

// Whether the library computes shots with this flight model: a probe shot's status (a library
// that does not know the model refuses it as out of range).
bool ModelComputed(int model);
// "classic, measured": the names as messages list them.
std::string ModelList();

constexpr double FeetPerSecondFromMph(double mph) { return mph * kFeetPerSecondPerMph; }

}  // namespace veldra_cli
