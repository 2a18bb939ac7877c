// The Runge-Kutta step that the flight loop runs 1999 times per shot, with the derivative
// inlined and the state held in registers. Every operation and its order are those of
// RungeKuttaStep over AeroDerivative, so the results are the same to the bit; what changes is
// only what is computed once instead of again:
//   - rho * 0.5 once per step instead of once per evaluation;
//   - the spin decay exp(-t / tau) of the three stage times given by the caller, so a flight
//     can take them from a table filled once per process; the two midpoint stages share theirs;
//   - no derivative slots that merely copy the stage velocity through memory.
//
// The step is written over a number of lanes, independent flights advanced together: each
// statement is done for lane 0, then lane 1, and so on. A flight's own operations keep their
// order, so a lane computes exactly what the flight computes alone (one lane), while the
// processor overlaps the lanes' dependency chains (the pow, the logs and the square root wait
// on each other within a flight, never across flights).
#pragma once

#include <cmath>
#include <utility>

#include "constants.h"
#include "flight/aero.h"
#include "flight/flight_state.h"

// The step's parts must be inlined into the flight loop, whose state then stays in registers;
// the compiler's own heuristics decline once the lanes make the step large.
#if defined(__GNUC__)
#define VELDRA_FORCE_INLINE inline __attribute__((always_inline))
#define VELDRA_LANE_INLINE __attribute__((always_inline))
#elif defined(_MSC_VER)
#define VELDRA_FORCE_INLINE __forceinline
#define VELDRA_LANE_INLINE
#else
#define VELDRA_FORCE_INLINE inline
#define VELDRA_LANE_INLINE
#endif

namespace veldra {

// Calls f(0), f(1), ..., f(N - 1), each index a constant once inlined.
template <int N, typename F, int... L>
VELDRA_FORCE_INLINE void ForEachLaneOf(F&& f, std::integer_sequence<int, L...>) {
  (f(L), ...);
}
template <int N, typename F>
VELDRA_FORCE_INLINE void ForEachLane(F&& f) {
  ForEachLaneOf<N>(f, std::make_integer_sequence<int, N>{});
}

// What the flight loop knows of its lanes' spin axes before the first step. A cosine of
// exactly one (every shot with a zero axis) leaves a product by it what it was, x * 1.0 == x
// for every double, so its multiplications can go: one of them sits on the chain from the
// lift to the next stage's speed.
enum class AxisCosine { Any, ExactlyOne };

// The velocity part of the derivative (slots 1-3 and 7): drag, spin lift and gravity.
struct Acceleration {
  double x, y, z, airSpeed;
};

// The same for N lanes. p[l] is lane l's air and ball, spinFactorNumerator[l] its
// exp(-t / tau) * u0 and halfDensity[l] its rho * 0.5, the last two taken once per step by the
// flight loop. AeroDerivative is this on one lane plus the kinematics.
template <int N, AxisCosine Axis = AxisCosine::Any>
VELDRA_FORCE_INLINE void AccelerateLanes(const AeroParameters* const* p, const double* halfDensity,
                            const double* spinFactorNumerator, const double* vx,
                            const double* vy, const double* vz, Acceleration* out) {
  double vxr[N], vzr[N], V[N], sigma[N], sigmaPower[N], reynoldsTerm[N], logSigma[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    vxr[l] = vx[l] - p[l]->WindX;
    vzr[l] = vz[l] - p[l]->WindZ;
    V[l] = std::sqrt((vy[l] * vy[l] + vxr[l] * vxr[l]) + vzr[l] * vzr[l]);
  });
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { sigma[l] = spinFactorNumerator[l] / V[l]; });
  // The power has the longest latency of the calls and sits on the critical path: start it
  // first (measured fastest: pow, then the Reynolds log, then log sigma). The order of
  // independent calls leaves every value as it is.
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { sigmaPower[l] = std::pow(sigma[l], kLiftSigmaExponent); });
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    reynoldsTerm[l] = std::log(kReynoldsScale *
                               ((V[l] * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
  });
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { logSigma[l] = std::log(sigma[l]); });
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    const AeroParameters& q0 = *p[l];
    const double k = kGravityFeetPerSecond2 / (V[l] * q0.Mass);
    const double q = ((halfDensity[l] * V[l]) * V[l]) / kGravityFeetPerSecond2;
    const double drag = ((kDragConstant - (sigma[l] * kDragSigmaLog) * logSigma[l]) +
                         (sigma[l] * kDragSigmaSquare) * sigma[l]) *
                        kDragScale * q * q0.CrossSection;
    // The correctly rounded square, which is what pow(L, 2) is meant to give.
    const double reynoldsSquared = reynoldsTerm[l] * reynoldsTerm[l];
    const double lift = (((kLiftConstant - reynoldsSquared * kLiftReynoldsSquare) +
                          sigmaPower[l] * kLiftSigmaPower) +
                         logSigma[l] * kLiftSigmaLog) *
                        kLiftScale * q * q0.CrossSection;
    const double liftAlongX = lift * vxr[l];
    constexpr bool kUnit = Axis == AxisCosine::ExactlyOne;
    const double vyAlongAxis = kUnit ? vy[l] : vy[l] * q0.CosSpinAxis;
    const double liftUp = kUnit ? liftAlongX : liftAlongX * q0.CosSpinAxis;
    out[l] = {((vzr[l] * q0.SinSpinAxis - vyAlongAxis) * lift - drag * vxr[l]) * k,
              -kGravityFeetPerSecond2 - (drag * vy[l] - liftUp) * k,
              (-drag * vzr[l] - liftAlongX * q0.SinSpinAxis) * k, V[l]};
    // At rest in still air there is no drag or lift, only gravity; the lane's other values
    // above are then not finite and are dropped here.
    if (V[l] == 0.0) out[l] = {0.0, -kGravityFeetPerSecond2, 0.0, 0.0};
  });
}

VELDRA_FORCE_INLINE Acceleration Accelerate(const AeroParameters& p, double halfDensity,
                               double spinFactorNumerator, double vx, double vy, double vz) {
  const AeroParameters* lane = &p;
  Acceleration a;
  AccelerateLanes<1>(&lane, &halfDensity, &spinFactorNumerator, &vx, &vy, &vz, &a);
  return a;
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

// One classic RK4 step of length h for each of N lanes, in place (Axis ExactlyOne: every lane's
// CosSpinAxis is 1.0): lane l advances state[l]
// with parameters p[l] and spin surface speed spinSurfaceSpeed[l]. All lanes share the step's
// time, so decay (DecayOverStep of the step's start time) is common.
template <int N, AxisCosine Axis = AxisCosine::Any>
VELDRA_FORCE_INLINE void AdvanceFlights(const AeroParameters* const* p, double h, const StepDecay& decay,
                           const double* spinSurfaceSpeed, FlightState* const* state) {
  double halfDensity[N], factor[N], vx[N], vy[N], vz[N];
  Acceleration k[N];
  double a[N][8], b[N][8], c[N][8], d[N][8];
  double sx[N], sy[N], sz[N];  // the velocity of the stage being evaluated
  // (a * h) * 0.5 is a * (h * 0.5) to the bit wherever a * h / 2 is a normal double: halving
  // is exact there, so the midpoint stages take one multiplication fewer on the chain from one
  // evaluation to the next. Below 2.2e-308 (only a lateral acceleration from a spin axis or an
  // HLA under about 1e-300 deg gets there) the two may differ in their last subnormal bit,
  // which the block's floats, the yards and the air speed's squares all round to zero.
  const double halfStep = h * kHalf;

  // k1 at the start of the step.
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    halfDensity[l] = p[l]->Density * kDynamicPressureFactor;
    const double* y = state[l]->Slot;
    vx[l] = y[kVx];
    vy[l] = y[kVy];
    vz[l] = y[kVz];
    factor[l] = decay.start * spinSurfaceSpeed[l];
  });
  AccelerateLanes<N, Axis>(p, halfDensity, factor, vx, vy, vz, k);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    double* r = a[l];
    r[1] = k[l].x * h, r[2] = k[l].y * h, r[3] = k[l].z * h;
    r[4] = vx[l] * h, r[5] = vy[l] * h, r[6] = vz[l] * h, r[7] = k[l].airSpeed * h;
  });

  // k2 at the midpoint from k1; k3 at the midpoint from k2, with the same spin factor.
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    factor[l] = decay.midpoint * spinSurfaceSpeed[l];
    sx[l] = vx[l] + k[l].x * halfStep, sy[l] = vy[l] + k[l].y * halfStep,
    sz[l] = vz[l] + k[l].z * halfStep;
  });
  AccelerateLanes<N, Axis>(p, halfDensity, factor, sx, sy, sz, k);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    double* r = b[l];
    r[1] = k[l].x * h, r[2] = k[l].y * h, r[3] = k[l].z * h;
    r[4] = sx[l] * h, r[5] = sy[l] * h, r[6] = sz[l] * h, r[7] = k[l].airSpeed * h;
    sx[l] = vx[l] + k[l].x * halfStep, sy[l] = vy[l] + k[l].y * halfStep,
    sz[l] = vz[l] + k[l].z * halfStep;
  });
  AccelerateLanes<N, Axis>(p, halfDensity, factor, sx, sy, sz, k);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    double* r = c[l];
    r[1] = k[l].x * h, r[2] = k[l].y * h, r[3] = k[l].z * h;
    r[4] = sx[l] * h, r[5] = sy[l] * h, r[6] = sz[l] * h, r[7] = k[l].airSpeed * h;
    // k4 at the end of the step from k3.
    factor[l] = decay.end * spinSurfaceSpeed[l];
    sx[l] = vx[l] + r[1], sy[l] = vy[l] + r[2], sz[l] = vz[l] + r[3];
  });
  AccelerateLanes<N, Axis>(p, halfDensity, factor, sx, sy, sz, k);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    double* r = d[l];
    r[1] = k[l].x * h, r[2] = k[l].y * h, r[3] = k[l].z * h;
    r[4] = sx[l] * h, r[5] = sy[l] * h, r[6] = sz[l] * h, r[7] = k[l].airSpeed * h;
  });

  // Weights 1, 2, 2, 1 over 6, summed in this order.
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    double* y = state[l]->Slot;
    for (int i = kVx; i <= kPath; ++i) {
      const double bc = b[l][i] + c[l][i];
      y[i] = (((bc + bc) + a[l][i]) + d[l][i]) / kRungeKuttaDivisor + y[i];
    }
  });
}

// One classic RK4 step of one flight of length h, in place; decay is DecayOverStep of the
// step's start time.
VELDRA_FORCE_INLINE void AdvanceFlight(const AeroParameters& p, double h, const StepDecay& decay,
                          double spinSurfaceSpeed, FlightState& state) {
  const AeroParameters* lane = &p;
  FlightState* target = &state;
  AdvanceFlights<1>(&lane, h, decay, &spinSurfaceSpeed, &target);
}

}  // namespace veldra
