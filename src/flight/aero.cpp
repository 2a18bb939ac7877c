/*
 * Turns a flight state into its time derivative and, in separate stateless functions, weather and
 * altitude into air density and pressure; the derivative reads its density ready-made from the
 * parameters.
 */
#include "flight/aero.h"

#include <cmath>

#include "constants.h"
#include "flight/flight_step.h"

namespace veldra {

void AeroDerivative(const AeroParameters& parameters, double u0, double t,
                    const FlightState& state, FlightState& derivative) {
  const double vx = state.Slot[kVx], vy = state.Slot[kVy], vz = state.Slot[kVz];
  // The spin surface speed fades with time: at t equal to DecayTime the factor is exp(-1), about
  // 0.37 of u0.
  const Acceleration a =
      Accelerate(parameters, parameters.Density * kDynamicPressureFactor,
                 std::exp(-t / parameters.DecayTime) * u0, vx, vy, vz);
  double* d = derivative.Slot;
  d[kVx] = a.x;
  d[kVy] = a.y;
  d[kVz] = a.z;
  d[kX] = vx;  // over the ground, not relative to the air
  d[kY] = vy;
  d[kZ] = vz;
  d[kPath] = a.airSpeed;
}

double AirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi) {
  const double dryAir = (pressurePsi * kPascalPerPsi) * kDryAirMolarMassKgPerMol;
  const double celsius = ((temperatureF - kFahrenheitFreezing) * 5) / 9;
  const double kelvin = ((temperatureF + kFahrenheitToRankine) * 5) / 9;
  // At 0 Celsius the exponent is 0 and the power is 1, so the saturation pressure is
  // kTetensBaseHpa itself.
  const double vapour =
      ((((std::pow(10.0, (celsius * kTetensA) / (celsius + kTetensB))) * kTetensBaseHpa) *
        kPascalPerHpa) *
       (relativeHumidityPercent / kPercent)) *
      kWaterMolarMassKgPerMol;
  return ((vapour + dryAir) / (kelvin * kGasConstantJPerMolKelvin)) *
         kPoundsPerFoot3PerKgPerMetre3;
}

// At altitude 0 the power is 1, which leaves the sea-level pressure in psi.
double PressureFromAltitude(double altitudeFeet) {
  return std::pow(kPressureBase, (altitudeFeet * kMetresPerFootNegated) *
                                     kInverseScaleHeightPerMetre) *
         kSeaLevelPressureHpa * kPsiPerHpa;
}

}  // namespace veldra
