#include "flight/aero.h"

#include <cmath>

#include "constants.h"

namespace veldra {

void AeroDerivative(double A, double rho, double u0, double tau, double m, double sinPhi,
                    double cosPhi, double windX, double windZ, double t, const FlightState& state,
                    FlightState& derivative) {
  const double vx = state.Slot[kVx];
  const double vy = state.Slot[kVy];
  const double vz = state.Slot[kVz];
  const double vxr = vx - windX;
  const double vzr = vz - windZ;
  const double V = std::sqrt((vy * vy + vxr * vxr) + vzr * vzr);

  double* d = derivative.Slot;
  d[kX] = vx;
  d[kY] = vy;
  d[kZ] = vz;
  if (V == 0.0) {
    // A ball at rest in still air feels no air: the spin factor and Reynolds number
    // would divide by zero, so gravity alone acts.
    d[kVx] = 0.0;
    d[kVy] = -kGravityFeetPerSecond2;
    d[kVz] = 0.0;
    d[kPath] = 0.0;
    return;
  }

  const double k = kGravityFeetPerSecond2 / (V * m);
  const double sigma = (std::exp(-t / tau) * u0) / V;
  const double q = (((rho * kDynamicPressureFactor) * V) * V) / kGravityFeetPerSecond2;
  const double logSigma = std::log(sigma);
  const double drag =
      ((kDragConstant - (sigma * kDragSigmaLog) * logSigma) + (sigma * kDragSigmaSquare) * sigma) *
      kDragScale * q * A;
  const double reynoldsTerm =
      std::log(kReynoldsScale * ((V * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
  const double reynoldsSquared = std::pow(reynoldsTerm, 2);
  const double lift = (((kLiftConstant - reynoldsSquared * kLiftReynoldsSquare) +
                        std::pow(sigma, kLiftSigmaExponent) * kLiftSigmaPower) +
                       logSigma * kLiftSigmaLog) *
                      kLiftScale * q * A;

  d[kVx] = ((vzr * sinPhi - vy * cosPhi) * lift - drag * vxr) * k;
  d[kVy] = -kGravityFeetPerSecond2 - (drag * vy - (lift * vxr) * cosPhi) * k;
  d[kVz] = (-drag * vzr - (lift * vxr) * sinPhi) * k;
  d[kPath] = V;
}

double AirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi) {
  const double dryAir = (pressurePsi * kPascalPerPsi) * kDryAirMolarMassKgPerMol;
  const double celsius = ((temperatureF - kFahrenheitFreezing) * 5) / 9;
  const double kelvin = ((temperatureF + kFahrenheitToRankine) * 5) / 9;
  const double vapour =
      ((((std::pow(10.0, (celsius * kTetensA) / (celsius + kTetensB))) * kTetensBaseHpa) *
        kPascalPerHpa) *
       (relativeHumidityPercent / kPercent)) *
      kWaterMolarMassKgPerMol;
  return ((vapour + dryAir) / (kelvin * kGasConstantJPerMolKelvin)) *
         kPoundsPerFoot3PerKgPerMetre3;
}

double PressureFromAltitude(double altitudeFeet) {
  return std::pow(kPressureBase, (altitudeFeet * kMetresPerFootNegated) *
                                     kInverseScaleHeightPerMetre) *
         kSeaLevelPressureHpa * kPsiPerHpa;
}

}  // namespace veldra
