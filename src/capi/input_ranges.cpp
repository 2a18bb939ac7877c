// The launch checks and conversions of the C interface over the one table of input ranges.
#include "capi/capi_internal.h"
#include "constants.h"
#include "flight/forces.h"

namespace {

using veldra::capi::InputRange;

// Inside the range; NaN is not.
bool Within(double value, int input) {
  // Both ends count as inside: a horizontal angle of 45 passes and 45.1 does not. The input must
  // be a valid index, since InputRange returns null for others and the result is used unchecked.
  return value >= InputRange(input)->low && value <= InputRange(input)->high;
}

}  // namespace

extern "C" {

// Returns null outside the table, so a host can walk the inputs from 0 until null. The entry
// belongs to the library.
VELDRA_CORE_API const veldra_range* VELDRA_CORE_CALL veldra_input_range(int input) {
  return InputRange(input);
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
  // The position in this array is the input's index in the range table. The assert below proves
  // only the count, so a new or moved entry must keep the table's order by hand.
  const double values[] = {shot.ball_speed_mph, shot.vla_deg,       shot.hla_deg,
                           shot.spin_rpm,       shot.spin_axis_deg, air.wind_speed_ft_s,
                           air.wind_direction_deg, air.altitude_ft,       air.temperature_f,
                           air.humidity_pct};
  static_assert(sizeof values / sizeof values[0] == VELDRA_INPUT_HUMIDITY + 1,
                "a launch and its conditions are the first inputs, in order");
  // Stops at the first failure in table order: a ball speed of 300 with a humidity of 120 reports
  // input 0. When all pass, failed_input is not written.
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
  // The negated comparison refuses NaN along with zero and negative pressure; infinity needs the
  // second test.
  if (!(pressure_hpa > 0.0) || !std::isfinite(pressure_hpa)) return VELDRA_ERROR_OUT_OF_RANGE;
  *altitude_ft = veldra::AltitudeFromPressure(pressure_hpa * veldra::kPsiPerHpa);
  return VELDRA_OK;
}

}  // extern "C"
