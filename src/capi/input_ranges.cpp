// The plausible range of every input: the one table the tools check their input against.
#include "capi/capi_internal.h"
#include "constants.h"
#include "flight/forces.h"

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

// Inside the range; NaN is not.
bool Within(double value, int input) {
  return value >= kRanges[input].low && value <= kRanges[input].high;
}

}  // namespace

extern "C" {

VELDRA_CORE_API const veldra_range* VELDRA_CORE_CALL veldra_input_range(int input) {
  if (input < 0 || input >= VELDRA_INPUT_COUNT) return nullptr;
  return &kRanges[input];
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_check_launch(const veldra_launch* launch,
                                                         const veldra_conditions* conditions,
                                                         int* failed_input) {
  if (launch == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  veldra_launch shot;
  veldra_conditions air = veldra::capi::Default<veldra_conditions>();
  if (!veldra::capi::ReadSized(launch, shot) ||
      (conditions != nullptr && !veldra::capi::ReadSized(conditions, air))) {
    return VELDRA_ERROR_STRUCT_SIZE;
  }
  const double values[] = {shot.ball_speed_mph, shot.vla_deg,       shot.hla_deg,
                           shot.spin_rpm,       shot.spin_axis_deg, air.wind_speed_ft_s,
                           air.wind_direction_deg, air.altitude_ft,       air.temperature_f,
                           air.humidity_pct};
  static_assert(sizeof values / sizeof values[0] == VELDRA_INPUT_HUMIDITY + 1,
                "a launch and its conditions are the first inputs, in order");
  for (int input = 0; input <= VELDRA_INPUT_HUMIDITY; ++input) {
    if (!Within(values[input], input)) {
      if (failed_input != nullptr) *failed_input = input;
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
  }
  return VELDRA_OK;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_altitude_from_pressure(double pressure_hpa,
                                                                   double* altitude_ft) {
  if (altitude_ft == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!(pressure_hpa > 0.0) || !std::isfinite(pressure_hpa)) return VELDRA_ERROR_OUT_OF_RANGE;
  *altitude_ft = veldra::AltitudeFromPressure(pressure_hpa * veldra::kPsiPerHpa);
  return VELDRA_OK;
}

}  // extern "C"
