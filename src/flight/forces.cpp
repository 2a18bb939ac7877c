/*
 * Supplies RungeKuttaStep with the derivative of a flight state and StartFlight with the density
 * of its air. The density is built in two layers: a fixed-humidity value, then a ratio of physical
 * densities that brings in the actual humidity. Pressure and altitude convert both ways through
 * one exponential law, and no function keeps state between calls.
 */
#include "flight/forces.h"

#include <cmath>

#include "constants.h"
#include "flight/flight_step.h"

namespace veldra {

void AeroDerivative(const AeroParameters& parameters, double u0, double t,
                    const FlightState& state, FlightState& derivative) {
  const double vx = state.Slot[kVx], vy = state.Slot[kVy], vz = state.Slot[kVz];
  // This decay expression must stay in step with DecayOverStep: Accelerate is the one-lane form of
  // what AdvanceLanes runs, so a change on one side alone makes the two integrators disagree.
  const Acceleration a =
      Accelerate(parameters, std::exp(-t / parameters.DecayTime) * u0, vx, vy, vz);
  double* d = derivative.Slot;
  d[kVx] = a.x;
  d[kVy] = a.y;
  d[kVz] = a.z;
  d[kX] = vx;  // over the ground, not relative to the air
  d[kY] = vy;
  d[kZ] = vz;
  d[kPath] = a.airSpeed;
}

namespace {

// The product by 5 comes before the division by 9; a bracketed 5 / 9 would be integer division and
// give 0.
double Celsius(double temperatureF) { return ((temperatureF - kFahrenheitFreezing) * 5) / 9; }
double Kelvin(double temperatureF) { return ((temperatureF + kFahrenheitToRankine) * 5) / 9; }

// Saturation vapour pressure over water, Pa (Tetens).
double SaturationVapourPressurePa(double celsius) {
  // At 0 Celsius the exponent is 0, so the result is kTetensBaseHpa converted to Pa.
  return (std::pow(10.0, (celsius * kTetensA) / (celsius + kTetensB)) * kTetensBaseHpa) *
         kPascalPerHpa;
}

// Moist air as a mixture of ideal gases: the vapour takes its share of the pressure, so humid
// air is lighter than dry air. kg/m^3.
double PhysicalMoistAirDensity(double temperatureF, double relativeHumidityPercent,
                               double pressurePsi) {
  const double total = pressurePsi * kPascalPerPsi;
  const double vapour =
      SaturationVapourPressurePa(Celsius(temperatureF)) * (relativeHumidityPercent / kPercent);
  return ((total - vapour) * kDryAirMolarMassKgPerMol + vapour * kWaterMolarMassKgPerMol) /
         (Kelvin(temperatureF) * kGasConstantJPerMolKelvin);
}

}  // namespace

double AirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi) {
  const double dryAir = (pressurePsi * kPascalPerPsi) * kDryAirMolarMassKgPerMol;
  const double vapour =
      (SaturationVapourPressurePa(Celsius(temperatureF)) * (relativeHumidityPercent / kPercent)) *
      kWaterMolarMassKgPerMol;
  return ((vapour + dryAir) / (Kelvin(temperatureF) * kGasConstantJPerMolKelvin)) *
         kPoundsPerFoot3PerKgPerMetre3;
}

double FlightAirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi) {
  // The caller's humidity is left out here and enters only through the ratio below.
  const double fixed = AirDensity(temperatureF, kRelativeHumidityPercent, pressurePsi);
  // The exports' own humidity takes the exports' own density, bit for bit.
  if (relativeHumidityPercent == kRelativeHumidityPercent) return fixed;
  // Both densities are in kg/m^3, so the units cancel and the result stays in lb/ft^3. A NaN
  // humidity fails the comparison above and comes out as NaN.
  return fixed * (PhysicalMoistAirDensity(temperatureF, relativeHumidityPercent, pressurePsi) /
                  PhysicalMoistAirDensity(temperatureF, kRelativeHumidityPercent, pressurePsi));
}

double PressureFromAltitude(double altitudeFeet) {
  return std::pow(kPressureBase, (altitudeFeet * kMetresPerFootNegated) *
                                     kInverseScaleHeightPerMetre) *
         kSeaLevelPressureHpa * kPsiPerHpa;
}

double AltitudeFromPressure(double pressurePsi) {
  // Undoes PressureFromAltitude from the outside in: the quotient of logs recovers the exponent,
  // the two divisions the feet. At sea-level pressure the ratio is 1, its log 0 and the altitude
  // 0.
  return ((std::log(pressurePsi / (kSeaLevelPressureHpa * kPsiPerHpa)) / std::log(kPressureBase)) /
          kInverseScaleHeightPerMetre) /
         kMetresPerFootNegated;
}

}  // namespace veldra
