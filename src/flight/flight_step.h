// The Runge-Kutta step that the flight loop runs 1999 times per shot, with the derivative
// inlined and the state held in registers. Every operation and its order are those of
// RungeKuttaStep over AeroDerivative, so the results are the same to the bit; what changes is
// only what is computed once instead of again:
//   - rho * 0.5 once per flight instead of once per evaluation;
//   - the spin decay exp(-t / tau) of the three stage times given by the caller, so a flight
//     can take them from a table filled once per process; the two midpoint stages share theirs;
//   - no derivative slots that merely copy the stage velocity through memory.
//
// The step is written over a number of lanes, independent flights advanced together, its
// values Lanes<N> (lanes.h): a plain double for one lane, packed where the compiler has vector
// types, every operation done element by element with each lane rounded as the flight alone.
// So a lane computes exactly what the flight computes alone (one lane), while the processor
// overlaps the lanes' calls (the pow, the logs and the square root wait on each other within a
// flight, never across flights).
#pragma once

#include <cmath>

#include "constants.h"
#include "flight/forces.h"
#include "flight/flight_state.h"
#include "flight/lanes.h"

namespace veldra {

// What the flight loop knows of its lanes' spin axes before the first step. A cosine of
// exactly one (every shot with a zero axis) leaves a product by it what it was, x * 1.0 == x
// for every double, so its multiplications can go: one of them sits on the chain from the
// lift to the next stage's speed.
enum class AxisCosine { Any, ExactlyOne };

// What the step takes of each lane's AeroParameters, lane by lane; HalfDensity is rho * 0.5.
template <int N>
struct LaneAero {
  Lanes<N> CrossSection, Mass, HalfDensity, SinSpinAxis, CosSpinAxis, WindX, WindZ;
};

// Half 0 (the lower lanes) or 1 of the parameters.
template <int Part, int N>
VELDRA_FORCE_INLINE LaneAero<N / 2> Half(const LaneAero<N>& a) {
  return {Half<Part>(a.CrossSection), Half<Part>(a.Mass),        Half<Part>(a.HalfDensity),
          Half<Part>(a.SinSpinAxis),  Half<Part>(a.CosSpinAxis), Half<Part>(a.WindX),
          Half<Part>(a.WindZ)};
}

// Lane l takes p[l].
template <int N>
VELDRA_FORCE_INLINE LaneAero<N> GatherAero(const AeroParameters* const* p) {
  LaneAero<N> a;
  a.CrossSection = PerLane<N>([&](int l) { return p[l]->CrossSection; });
  a.Mass = PerLane<N>([&](int l) { return p[l]->Mass; });
  a.HalfDensity = PerLane<N>([&](int l) { return p[l]->Density * kDynamicPressureFactor; });
  a.SinSpinAxis = PerLane<N>([&](int l) { return p[l]->SinSpinAxis; });
  a.CosSpinAxis = PerLane<N>([&](int l) { return p[l]->CosSpinAxis; });
  a.WindX = PerLane<N>([&](int l) { return p[l]->WindX; });
  a.WindZ = PerLane<N>([&](int l) { return p[l]->WindZ; });
  return a;
}

// The velocity part of the derivative (slots 1-3 and 7): drag, spin lift and gravity.
template <int N>
struct LaneAcceleration {
  Lanes<N> x, y, z, airSpeed;
};
using Acceleration = LaneAcceleration<1>;

// The acceleration of lanes held in one value (a double, a vector or an array): their
// arithmetic at once, their calls one lane after the other.
template <int N, AxisCosine Axis>
VELDRA_FORCE_INLINE LaneAcceleration<N> AccelerateLanesAtOnce(const LaneAero<N>& p,
                                                              Lanes<N> spinFactorNumerator,
                                                              Lanes<N> vx, Lanes<N> vy,
                                                              Lanes<N> vz) {
  using D = Lanes<N>;
  const D vxr = vx - p.WindX;
  const D vzr = vz - p.WindZ;
  const D speedSquared = (vy * vy + vxr * vxr) + vzr * vzr;
  const D V = SquareRoot(speedSquared);
  const D sigma = spinFactorNumerator / V;
  // The power has the longest latency of the calls and sits on the critical path: start it
  // first (measured fastest: pow, then the Reynolds log, then log sigma). The order of
  // independent calls leaves every value as it is.
  const D sigmaPower =
      PerLane<N>([&](int l) { return std::pow(Lane(sigma, l), kLiftSigmaExponent); });
  const D reynolds = kReynoldsScale * ((V * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond);
  const D reynoldsTerm = PerLane<N>([&](int l) { return std::log(Lane(reynolds, l)); });
  const D logSigma = PerLane<N>([&](int l) { return std::log(Lane(sigma, l)); });

  const D k = kGravityFeetPerSecond2 / (V * p.Mass);
  const D q = ((p.HalfDensity * V) * V) / kGravityFeetPerSecond2;
  const D drag = ((kDragConstant - (sigma * kDragSigmaLog) * logSigma) +
                  (sigma * kDragSigmaSquare) * sigma) *
                 kDragScale * q * p.CrossSection;
  // The correctly rounded square, which is what pow(L, 2) is meant to give.
  const D reynoldsSquared = reynoldsTerm * reynoldsTerm;
  const D lift = (((kLiftConstant - reynoldsSquared * kLiftReynoldsSquare) +
                   sigmaPower * kLiftSigmaPower) +
                  logSigma * kLiftSigmaLog) *
                 kLiftScale * q * p.CrossSection;
  const D liftAlongX = lift * vxr;
  D vyAlongAxis, liftUp;
  if constexpr (Axis == AxisCosine::ExactlyOne) {
    vyAlongAxis = vy, liftUp = liftAlongX;
  } else {
    vyAlongAxis = vy * p.CosSpinAxis, liftUp = liftAlongX * p.CosSpinAxis;
  }
  const D ax = ((vzr * p.SinSpinAxis - vyAlongAxis) * lift - drag * vxr) * k;
  const D ay = -kGravityFeetPerSecond2 - (drag * vy - liftUp) * k;
  const D az = (-drag * vzr - liftAlongX * p.SinSpinAxis) * k;
  // At rest in still air there is no drag or lift, only gravity; the lane's other values
  // above are then not finite and are dropped here.
  return {WhereZero(V, 0.0, ax), WhereZero(V, -kGravityFeetPerSecond2, ay),
          WhereZero(V, 0.0, az), WhereZero(V, 0.0, V)};
}

// The acceleration of N lanes at velocity (vx, vy, vz); spinFactorNumerator is
// exp(-t / tau) * u0, taken once per step by the flight loop. AeroDerivative is this on one
// lane plus the kinematics.
template <int N, AxisCosine Axis = AxisCosine::Any>
VELDRA_FORCE_INLINE LaneAcceleration<N> AccelerateLanes(const LaneAero<N>& p,
                                                        Lanes<N> spinFactorNumerator,
                                                        Lanes<N> vx, Lanes<N> vy, Lanes<N> vz) {
  if constexpr (kLaneHalves<N>) {
    // One half, then the other: the processor does the first half's arithmetic after its
    // calls while the second half's calls run, and the other way round from one evaluation to
    // the next (measured faster than the calls of all lanes first, whose arithmetic then all
    // waits for the last call).
    const LaneAcceleration<N / 2> lo = AccelerateLanes<N / 2, Axis>(
        Half<0>(p), Half<0>(spinFactorNumerator), Half<0>(vx), Half<0>(vy), Half<0>(vz));
    const LaneAcceleration<N / 2> hi = AccelerateLanes<N / 2, Axis>(
        Half<1>(p), Half<1>(spinFactorNumerator), Half<1>(vx), Half<1>(vy), Half<1>(vz));
    return {{lo.x, hi.x}, {lo.y, hi.y}, {lo.z, hi.z}, {lo.airSpeed, hi.airSpeed}};
  } else {
    return AccelerateLanesAtOnce<N, Axis>(p, spinFactorNumerator, vx, vy, vz);
  }
}
VELDRA_FORCE_INLINE Acceleration Accelerate(const AeroParameters& p, double spinFactorNumerator,
                                            double vx, double vy, double vz) {
  const AeroParameters* lane = &p;
  return AccelerateLanes<1>(GatherAero<1>(&lane), spinFactorNumerator, vx, vy, vz);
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

// The FlightStates of N lanes, slot by slot.
template <int N>
struct LaneState {
  Lanes<N> Slot[8];
};

// The decays of N lanes each at a step of its own: lane l of each is that step's StepDecay
// member. A product with it rounds each lane as the product with the double does.
template <int N>
struct LaneDecay {
  Lanes<N> start, midpoint, end;
};

// One classic RK4 step of length h for each of N lanes, in place (Axis ExactlyOne: every lane's
// CosSpinAxis is 1.0): lane l advances with parameters lane l of p and spin surface speed lane
// l of spinSurfaceSpeed. Lanes at the same step share its decay (a StepDecay, DecayOverStep of
// the step's start time); lanes at steps of their own take a LaneDecay.
template <int N, AxisCosine Axis = AxisCosine::Any, typename Decay = StepDecay>
VELDRA_FORCE_INLINE void AdvanceLanes(const LaneAero<N>& p, double h, const Decay& decay,
                                      Lanes<N> spinSurfaceSpeed, LaneState<N>& state) {
  using D = Lanes<N>;
  D a[8], b[8], c[8], d[8];
  // (a * h) * 0.5 is a * (h * 0.5) to the bit wherever a * h / 2 is a normal double: halving
  // is exact there, so the midpoint stages take one multiplication fewer on the chain from one
  // evaluation to the next. Below 2.2e-308 (only a lateral acceleration from a spin axis or an
  // HLA under about 1e-300 deg gets there) the two may differ in their last subnormal bit,
  // which the block's floats, the yards and the air speed's squares all round to zero.
  const double halfStep = h * kHalf;
  D* y = state.Slot;
  const D vx = y[kVx], vy = y[kVy], vz = y[kVz];
  auto keep = [h](D* r, const LaneAcceleration<N>& k, D sx, D sy, D sz) VELDRA_LANE_INLINE {
    r[1] = k.x * h, r[2] = k.y * h, r[3] = k.z * h;
    r[4] = sx * h, r[5] = sy * h, r[6] = sz * h, r[7] = k.airSpeed * h;
  };

  // k1 at the start of the step.
  LaneAcceleration<N> k = AccelerateLanes<N, Axis>(p, decay.start * spinSurfaceSpeed, vx, vy, vz);
  keep(a, k, vx, vy, vz);

  // k2 at the midpoint from k1; k3 at the midpoint from k2, with the same spin factor.
  const D midpointFactor = decay.midpoint * spinSurfaceSpeed;
  D sx = vx + k.x * halfStep, sy = vy + k.y * halfStep, sz = vz + k.z * halfStep;
  k = AccelerateLanes<N, Axis>(p, midpointFactor, sx, sy, sz);
  keep(b, k, sx, sy, sz);
  sx = vx + k.x * halfStep, sy = vy + k.y * halfStep, sz = vz + k.z * halfStep;
  k = AccelerateLanes<N, Axis>(p, midpointFactor, sx, sy, sz);
  keep(c, k, sx, sy, sz);

  // k4 at the end of the step from k3.
  sx = vx + c[1], sy = vy + c[2], sz = vz + c[3];
  k = AccelerateLanes<N, Axis>(p, decay.end * spinSurfaceSpeed, sx, sy, sz);
  keep(d, k, sx, sy, sz);

  // Weights 1, 2, 2, 1 over 6, summed in this order.
  for (int i = kVx; i <= kPath; ++i) {
    const D bc = b[i] + c[i];
    y[i] = (((bc + bc) + a[i]) + d[i]) / kRungeKuttaDivisor + y[i];
  }
}

// The same step over N separate flights: lane l advances state[l] with parameters p[l] and
// spin surface speed spinSurfaceSpeed[l].
template <int N, AxisCosine Axis = AxisCosine::Any>
VELDRA_FORCE_INLINE void AdvanceFlights(const AeroParameters* const* p, double h,
                                        const StepDecay& decay, const double* spinSurfaceSpeed,
                                        FlightState* const* state) {
  LaneState<N> lanes;
  for (int i = kVx; i <= kPath; ++i) {
    lanes.Slot[i] = PerLane<N>([&](int l) { return state[l]->Slot[i]; });
  }
  AdvanceLanes<N, Axis>(GatherAero<N>(p), h, decay,
                        PerLane<N>([&](int l) { return spinSurfaceSpeed[l]; }), lanes);
  for (int i = kVx; i <= kPath; ++i) {
    ForEachLane<N>([&](int l) { state[l]->Slot[i] = Lane(lanes.Slot[i], l); });
  }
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
