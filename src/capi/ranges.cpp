// The plausible range of every input: the one table the tools check their input against, and
// the library its terrains.
#include "capi/capi_internal.h"

namespace veldra {
namespace capi {

namespace {

// In VELDRA_INPUT_* order.
const veldra_range kRanges[VELDRA_INPUT_COUNT] = {
    {"ball_speed_mph", "ball speed", "mph", 0.0, 250.0},
    {"vla_deg", "vertical launch angle", "deg", -20.0, 80.0},
    {"hla_deg", "horizontal launch angle", "deg", -45.0, 45.0},
    {"spin_rpm", "spin", "rpm", 0.0, 15000.0},
    {"spin_axis_deg", "spin axis", "deg", -90.0, 90.0},
    {"wind_speed_ft_s", "wind speed", "ft/s", 0.0, 100.0},
    {"wind_direction_deg", "wind direction", "deg", -360.0, 360.0},
    {"altitude_ft", "altitude", "ft", -1500.0, 15000.0},
    {"temperature_f", "temperature", "F", -40.0, 130.0},
    {"humidity_pct", "humidity", "%", 0.0, 100.0},
    {"power", "power", "", 0.0, 1.5},
    {"launch_factor", "launch factor", "", 0.0, 2.0},
    {"launch_offset_deg", "launch offset", "deg", -30.0, 30.0},
    {"stimp_ft", "green speed (Stimpmeter)", "ft", 4.0, 16.0},
    {"landing_height_ft", "landing height", "ft", -500.0, 500.0},
    {"slope_pct", "slope", "%", 0.0, 40.0},
    {"slope_direction_deg", "slope direction", "deg", -360.0, 360.0},
};

}  // namespace

const veldra_range* InputRange(int input) {
  if (input < 0 || input >= VELDRA_INPUT_COUNT) return nullptr;
  return &kRanges[input];
}

}  // namespace capi
}  // namespace veldra
