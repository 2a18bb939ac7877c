// The Runge-Kutta step that IntegrateFlight runs 1999 times per shot, with the derivative
// inlined and the state held in registers. Every operation and its order are those of
// RungeKuttaStep over AeroDerivative, so the results are the same to the bit; what changes is
// only what is computed once instead of again:
//   - rho * 0.5 once per step instead of once per evaluation;
//   - the spin decay exp(-t / tau) of the three stage times given by the caller, so a flight
//     can take them from a table filled once per process; the two midpoint stages share theirs;
//   - no derivative slots that merely copy the stage velocity through memory.
#pragma once

#include <cmath>

#include "constants.h"
#include "flight/aero.h"
#include "flight/flight_state.h"

namespace veldra {

// The velocity part of the derivative (slots 1-3 and 7): drag, spin lift and gravity.
// spinFactorNumerator is exp(-t / tau) * u0 and halfDensity is rho * 0.5, taken once per step
// by the flight loop. AeroDerivative is this plus the kinematics.
struct Acceleration {
  double x, y, z, airSpeed;
};

inline Acceleration Accelerate(const AeroParameters& p, double halfDensity,
                               double spinFactorNumerator, double vx, double vy, double vz) {
  const double vxr = vx - p.WindX;
  const double vzr = vz - p.WindZ;
  const double V = std::sqrt((vy * vy + vxr * vxr) + vzr * vzr);
  if (V == 0.0) return {0.0, -kGravityFeetPerSecond2, 0.0, 0.0};  // at rest in still air

  const double sigma = spinFactorNumerator / V;
  // The power has the longest latency of the calls and sits on the critical path: start it
  // first (measured fastest: pow, then the Reynolds log, then log sigma). The order of
  // independent calls leaves every value as it is.
  const double sigmaPower = std::pow(sigma, kLiftSigmaExponent);
  const double reynoldsTerm =
      std::log(kReynoldsScale * ((V * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
  const double logSigma = std::log(sigma);
  const double k = kGravityFeetPerSecond2 / (V * p.Mass);
  const double q = ((halfDensity * V) * V) / kGravityFeetPerSecond2;
  const double drag =
      ((kDragConstant - (sigma * kDragSigmaLog) * logSigma) + (sigma * kDragSigmaSquare) * sigma) *
      kDragScale * q * p.CrossSection;
  // The correctly rounded square, which is what pow(L, 2) is meant to give.
  const double reynoldsSquared = reynoldsTerm * reynoldsTerm;
  const double lift = (((kLiftConstant - reynoldsSquared * kLiftReynoldsSquare) +
                        sigmaPower * kLiftSigmaPower) +
                       logSigma * kLiftSigmaLog) *
                      kLiftScale * q * p.CrossSection;

  const double liftAlongX = lift * vxr;
  return {((vzr * p.SinSpinAxis - vy * p.CosSpinAxis) * lift - drag * vxr) * k,
          -kGravityFeetPerSecond2 - (drag * vy - liftAlongX * p.CosSpinAxis) * k,
          (-drag * vzr - liftAlongX * p.SinSpinAxis) * k, V};
}

// exp(-t / tau) at the three stage times of a step from t: t, (h * 0.5) + t and h + t. They
// depend on the time alone, never on the flight.
struct StepDecay {
  double start, midpoint, end;
};

inline StepDecay DecayOverStep(double t, double h, double decayTime) {
  return {std::exp(-t / decayTime), std::exp(-((h * kHalf) + t) / decayTime),
          std::exp(-(h + t) / decayTime)};
}

// One classic RK4 step of length h, in place; decay is DecayOverStep of the step's start time.
inline void AdvanceFlight(const AeroParameters& p, double h, const StepDecay& decay,
                          double spinSurfaceSpeed, FlightState& state) {
  const double halfDensity = p.Density * kDynamicPressureFactor;
  double* y = state.Slot;
  const double vx = y[kVx], vy = y[kVy], vz = y[kVz];

  // k1 at the start of the step.
  const Acceleration k1 = Accelerate(p, halfDensity, decay.start * spinSurfaceSpeed, vx, vy, vz);
  const double a1 = k1.x * h, a2 = k1.y * h, a3 = k1.z * h;
  const double a4 = vx * h, a5 = vy * h, a6 = vz * h, a7 = k1.airSpeed * h;

  // k2 at the midpoint from k1; k3 at the midpoint from k2, with the same spin factor.
  const double midSpinFactor = decay.midpoint * spinSurfaceSpeed;
  const double v2x = y[kVx] + a1 * kHalf, v2y = y[kVy] + a2 * kHalf, v2z = y[kVz] + a3 * kHalf;
  const Acceleration k2 = Accelerate(p, halfDensity, midSpinFactor, v2x, v2y, v2z);
  const double b1 = k2.x * h, b2 = k2.y * h, b3 = k2.z * h;
  const double b4 = v2x * h, b5 = v2y * h, b6 = v2z * h, b7 = k2.airSpeed * h;

  const double v3x = y[kVx] + b1 * kHalf, v3y = y[kVy] + b2 * kHalf, v3z = y[kVz] + b3 * kHalf;
  const Acceleration k3 = Accelerate(p, halfDensity, midSpinFactor, v3x, v3y, v3z);
  const double c1 = k3.x * h, c2 = k3.y * h, c3 = k3.z * h;
  const double c4 = v3x * h, c5 = v3y * h, c6 = v3z * h, c7 = k3.airSpeed * h;

  // k4 at the end of the step from k3.
  const double v4x = y[kVx] + c1, v4y = y[kVy] + c2, v4z = y[kVz] + c3;
  const Acceleration k4 = Accelerate(p, halfDensity, decay.end * spinSurfaceSpeed, v4x, v4y, v4z);
  const double d1 = k4.x * h, d2 = k4.y * h, d3 = k4.z * h;
  const double d4 = v4x * h, d5 = v4y * h, d6 = v4z * h, d7 = k4.airSpeed * h;

  // Weights 1, 2, 2, 1 over 6, summed in this order.
  auto combine = [](double a, double b, double cc, double d, double start) {
    return ((((b + cc) + (b + cc)) + a) + d) / kRungeKuttaDivisor + start;
  };
  y[kVx] = combine(a1, b1, c1, d1, y[kVx]);
  y[kVy] = combine(a2, b2, c2, d2, y[kVy]);
  y[kVz] = combine(a3, b3, c3, d3, y[kVz]);
  y[kX] = combine(a4, b4, c4, d4, y[kX]);
  y[kY] = combine(a5, b5, c5, d5, y[kY]);
  y[kZ] = combine(a6, b6, c6, d6, y[kZ]);
  y[kPath] = combine(a7, b7, c7, d7, y[kPath]);
}

}  // namespace veldra
