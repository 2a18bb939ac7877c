#include "flight/measured_model.h"

#include <cmath>

#include "constants.h"

namespace veldra {

// Where each coefficient comes from and the range its sources allow (CD and CL at the points
// the sources give, S = spin factor, Re = Reynolds number). Every one is fitted inside its range;
// several end on an edge of it, which the list says.
//   - DragFloor: the drag of a ball without spin above the crisis, 0.17 (the lowest measured on
//     a non-spinning ball) to 0.25 (a 1976 hexagonal-dimple ball, and large-eddy simulation at
//     Re 1.5e5: 0.247). 0.244.
//   - DragReynoldsExponent: above the crisis the no-spin drag of range-fired balls falls from
//     about 0.21 at Re 1e5 to 0.18 at 1.5e5, and wind-tunnel work reports a further fall above
//     2e5; 0 (flat) to 0.5. 0.12.
//   - DragSpinLinear, DragSpinSquare: spin raises drag. In the wind tunnel at Re 1.5e5 CD runs
//     0.252, 0.268, 0.288, 0.312 at S 0.1, 0.15, 0.2, 0.25: a slope of 0.12 at S 0 and a
//     curvature of +0.8; at Re 1e5 the rise is 0.025 per 0.05 of S bending the other way
//     (-0.6); published straight slopes run from 0.18 to 0.45. Linear 0.1 to 0.45 (it ends on
//     0.1), square -0.6 to 0.8 (0.32): cheap spin at a driver's S, dear at an iron's.
//   - DragSpinCap: the wind tunnel's drag rises no further than about 0.52 at its grid's
//     far corner (S near 1 at 13.7 m/s); the spin term stops at an S of 0.3 to 0.8. 0.40.
//   - DragSubcritical: a slow ball's drag, 0.5 to 0.53 at Re 5e4 (range-fired balls, the wind
//     tunnel's slowest column) and up to 0.7 at 3e4; 0.4 to 0.55. It ends on 0.55.
//   - CrisisReynolds, CrisisWidth: the crisis of a dimpled ball runs from about Re 5e4 to 1e5
//     (range-fired balls: CD 0.53 at 5e4, 0.32 at 7e4, 0.21 at 9.3e4); its middle 6e4 to 9e4
//     (6.4e4, where the range fit's drag is halfway down), its width 5000 to 15000 (it ends on
//     5000, the steep crisis of a modern ball). At Re 7e4 the model drags 0.34 to 0.39 (S 0
//     to 0.3), the range fit 0.32 and the wind tunnel 0.30 to 0.36. A tour drive's Re falls
//     to about 7.4e4 at its landing (6.2e4 at 5000 ft): it meets the crisis only in its last
//     yards, steep and late enough that thin air still carries it farther.
//   - CrisisSpinScale: spin trips the boundary layer early and shrinks the crisis. On the 1976
//     wind tunnel's hexagonal-dimple ball it is all but gone at S 0.2 (CD 0.301 at Re 7e4
//     against 0.300 at 1e5, a scale of about 0.06); thirteen production balls fired through
//     still air at 1,500 to 4,500 rpm (S 0.14 to 0.41 at Re 7e4) keep CD 0.32 there and 0.53
//     at 5e4, and their fit needs no spin term at all: a scale of 1 still keeps 86 % of the
//     crisis at S 0.4. 0.02 to 1 (the production balls' end); it ends on 1.
//   - LiftMax, LiftHalfSpin: CL at Re 1.5e5 is 0.09 to 0.21 at S 0.1 across the published sets
//     and 0.12 to 0.28 at S 0.2; it rises with S and flattens towards S 0.3 (0.30 to 0.34).
//     0.43 and 0.102: 0.18, 0.25 and 0.28 at S 0.1, 0.2 and 0.3 at Re 1.5e5 (the wind tunnel:
//     0.17 and 0.24 at S 0.1 and 0.2), 0.28 and 0.32 at S 0.2 and 0.3 at Re 1e5 (0.28, 0.32).
//   - LiftRampSpin: below the lowest spin measured (1,500 rpm in the range data, S about 0.05
//     at driver speed) nothing is known; 0.04 to 0.06. It ends on 0.04.
//   - LiftReynoldsExponent, LiftReynoldsPeak, LiftReynoldsDip: at S 0.15 to 0.2 the wind
//     tunnel's CL falls by about 12 % from Re 1e5 to 1.5e5 (an exponent of 0.32), and at Re 7e4
//     it is lower again than at 1e5 (0.242 against 0.276 at S 0.2, a dip of 0.368); slow balls
//     at Re 5e4 to 7e4 spinning at 750 to 2,250 rpm even lift downwards (CL to -0.10 or -0.15).
//     The peak lies from 8.6e4 to 1e5 (the tunnel's): at a lower peak the lift would climb
//     past the tunnel's 6 % gain at Re 7e4 and S 0.3 (0.339 against 0.321) before it dipped.
//     Exponent 0 to 0.35 (it ends on 0.35), peak 8.6e4 to 1e5 (it ends on 8.6e4), dip 0 to
//     0.368, the tunnel's S 0.2 figure (0.26): the lift never turns over.
//   - SpinDecay: 2.0e-5 from spin-down measured in the wind tunnel (independent of Re over 1e5
//     to 2.5e5); radar-measured spin moments give 2.5e-5. It ends on 2.5e-5.
// Below S of about 0.05 (under about 1,500 rpm at driver speed) there are almost no
// measurements: there the lift is the cubic ramp, weak at first, and the drag its no-spin value
// and the small spin term. It is plausible, not fitted.
// Fitted on the PGA Tour 2019 and LPGA Tour 2023 averages by scripts/fit-measured-model.py (its
// output, to the digits it prints), with the published altitude and temperature rules and the
// optimisers' region as soft targets; the PGA Tour 2023 set is only checked against.
const MeasuredCoefficients kMeasuredCoefficients = {
    /*DragFloor=*/0.244028,
    /*DragReynoldsExponent=*/0.123255,
    /*DragSpinLinear=*/0.1,
    /*DragSpinSquare=*/0.324107,
    /*DragSpinCap=*/0.400718,
    /*DragSubcritical=*/0.55,
    /*CrisisReynolds=*/63617.4,
    /*CrisisWidth=*/5000,
    /*CrisisSpinScale=*/1,
    /*LiftMax=*/0.426257,
    /*LiftHalfSpin=*/0.101891,
    /*LiftRampSpin=*/0.04,
    /*LiftReynoldsExponent=*/0.35,
    /*LiftReynoldsPeak=*/86000,
    /*LiftReynoldsDip=*/0.263689,
    /*SpinDecay=*/2.5e-05,
};

namespace {

constexpr double kRadius = kMeasuredBallDiameterMetres * 0.5;
constexpr double kCrossSection = 3.14159265358979323846 * kRadius * kRadius;
constexpr double kRadiansPerSecondPerRpm = 2.0 * 3.14159265358979323846 / 60.0;
constexpr double kRpmPerRadianPerSecond = 60.0 / (2.0 * 3.14159265358979323846);
constexpr double kMetresPerSecondPerMph = 0.44704;
constexpr double kMetresPerFootExact = 0.3048;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Sutherland's law for air.
constexpr double kSutherlandReference = 1.458e-6;  // Pa s / K^0.5
constexpr double kSutherlandTemperature = 110.4;   // K
constexpr double kGasConstant = 8.314462618;       // J / (mol K)
constexpr double kDryAirMolarMass = 0.0289647;     // kg/mol
constexpr double kWaterMolarMass = 0.01801528;     // kg/mol

double KelvinOf(double temperatureF) { return (temperatureF + kFahrenheitToRankine) * 5.0 / 9.0; }

// The spin term's S: S itself up to the cap, and up to the top of its parabola when it bends
// down, where drag stops rising with spin.
double DragSpin(const MeasuredCoefficients& c, double s) {
  double top = c.DragSpinCap;
  if (c.DragSpinSquare < 0.0) {
    const double vertex = -c.DragSpinLinear / (2.0 * c.DragSpinSquare);
    if (vertex < top) top = vertex;
  }
  return s > top ? top : s;
}

// The lift's shape in S >= 0 without its Reynolds factor.
double LiftShape(const MeasuredCoefficients& c, double s) {
  if (s >= c.LiftRampSpin) return c.LiftMax * s / (s + c.LiftHalfSpin);
  // Below the ramp's top: v t^2 (3 - 2 t) + m s0 t^2 (t - 1) with t = S / s0, the cubic from
  // zero (value and slope) to the curve's value v and slope m at s0.
  const double s0 = c.LiftRampSpin;
  const double v = c.LiftMax * s0 / (s0 + c.LiftHalfSpin);
  const double m = c.LiftMax * c.LiftHalfSpin / ((s0 + c.LiftHalfSpin) * (s0 + c.LiftHalfSpin));
  const double t = s / s0;
  return (3.0 * v - m * s0) * t * t + (m * s0 - 2.0 * v) * t * t * t;
}

// The lift's Reynolds factor at its peak, a constant of the coefficients: a flight works it out
// once, as most of its derivatives (the falling ball's, and all those below the ground after
// the landing) are evaluated below the peak.
double PeakLiftFactor(const MeasuredCoefficients& c) {
  return std::pow(c.LiftReynoldsPeak / kLiftReynoldsReference, -c.LiftReynoldsExponent);
}

double LiftCoefficient(const MeasuredCoefficients& c, double peakFactor, double reynolds,
                       double spinFactor) {
  const double factor =
      reynolds >= c.LiftReynoldsPeak
          ? std::pow(reynolds / kLiftReynoldsReference, -c.LiftReynoldsExponent)
          : peakFactor * std::pow(reynolds / c.LiftReynoldsPeak, c.LiftReynoldsDip);
  // Odd in S: a ball spinning the other way lifts the other way.
  const double lift = LiftShape(c, std::fabs(spinFactor)) * factor;
  return spinFactor < 0.0 ? -lift : lift;
}

// The flight's state in the launch frame (x downrange, y up, z sideways), SI units.
struct State {
  double x, y, z, vx, vy, vz, spin;  // m, m/s, rad/s
};

struct Flight {
  const MeasuredCoefficients* c;
  double density, viscosity;
  double dragFactor;  // 0.5 rho A / m
  double peakLiftFactor;
  double sinAxis, cosAxis;
  double windX, windZ;  // m/s
};

State Derivative(const Flight& f, const State& s) {
  State d{};
  d.x = s.vx;
  d.y = s.vy;
  d.z = s.vz;
  const double vx = s.vx - f.windX, vy = s.vy, vz = s.vz - f.windZ;
  const double speed = std::sqrt(vx * vx + vy * vy + vz * vz);
  d.vy = -kGravityMetresPerSecond2;
  // At rest in still air there is no drag, lift or spin-down, only gravity.
  if (!(speed > 0.0)) return d;
  const double spinFactor = kRadius * s.spin / speed;
  const double reynolds = f.density * speed * kMeasuredBallDiameterMetres / f.viscosity;
  const double drag = MeasuredDragCoefficient(*f.c, reynolds, spinFactor) * f.dragFactor * speed;
  const double lift =
      LiftCoefficient(*f.c, f.peakLiftFactor, reynolds, spinFactor) * f.dragFactor * speed;
  // The lift acts along axis x (velocity through the air), the axis (0, sin, cos).
  d.vx = -drag * vx + lift * (f.sinAxis * vz - f.cosAxis * vy);
  d.vy += -drag * vy + lift * (f.cosAxis * vx);
  d.vz = -drag * vz - lift * (f.sinAxis * vx);
  d.spin = -f.c->SpinDecay * (speed / kRadius) * s.spin;
  return d;
}

State Along(const State& s, const State& d, double h) {
  return {s.x + d.x * h,   s.y + d.y * h,   s.z + d.z * h,  s.vx + d.vx * h,
          s.vy + d.vy * h, s.vz + d.vz * h, s.spin + d.spin * h};
}

void Step(const Flight& f, double h, State& s) {
  const State k1 = Derivative(f, s);
  const State k2 = Derivative(f, Along(s, k1, h * 0.5));
  const State k3 = Derivative(f, Along(s, k2, h * 0.5));
  const State k4 = Derivative(f, Along(s, k3, h));
  auto mix = [h](double y, double a, double b, double c, double d) {
    return y + (a + 2.0 * b + 2.0 * c + d) * (h / 6.0);
  };
  s = {mix(s.x, k1.x, k2.x, k3.x, k4.x),         mix(s.y, k1.y, k2.y, k3.y, k4.y),
       mix(s.z, k1.z, k2.z, k3.z, k4.z),         mix(s.vx, k1.vx, k2.vx, k3.vx, k4.vx),
       mix(s.vy, k1.vy, k2.vy, k3.vy, k4.vy),    mix(s.vz, k1.vz, k2.vz, k3.vz, k4.vz),
       mix(s.spin, k1.spin, k2.spin, k3.spin, k4.spin)};
}

}  // namespace

MeasuredAir MeasuredAirOf(double temperatureF, double relativeHumidityPercent, double pressurePsi) {
  const double kelvin = KelvinOf(temperatureF);
  const double celsius = (temperatureF - kFahrenheitFreezing) * 5.0 / 9.0;
  const double total = pressurePsi * kPascalPerPsi;
  const double saturation =
      std::pow(10.0, (celsius * kTetensA) / (celsius + kTetensB)) * kTetensBaseHpa * kPascalPerHpa;
  const double vapour = saturation * (relativeHumidityPercent / kPercent);
  MeasuredAir air;
  air.Density = ((total - vapour) * kDryAirMolarMass + vapour * kWaterMolarMass) /
                (kGasConstant * kelvin);
  air.Viscosity = kSutherlandReference * kelvin * std::sqrt(kelvin) / (kelvin + kSutherlandTemperature);
  return air;
}

double MeasuredDragCoefficient(const MeasuredCoefficients& c, double reynolds, double spinFactor) {
  const double spin = std::fabs(spinFactor);
  const double s = DragSpin(c, spin);
  const double floor = c.DragFloor * std::pow(reynolds / kDragReynoldsReference, -c.DragReynoldsExponent);
  const double q = spin / c.CrisisSpinScale;
  const double crisis = (c.DragSubcritical - c.DragFloor) /
                        (1.0 + std::exp((reynolds - c.CrisisReynolds) / c.CrisisWidth)) /
                        (1.0 + q * q);
  return floor + c.DragSpinLinear * s + c.DragSpinSquare * s * s + crisis;
}

double MeasuredLiftCoefficient(const MeasuredCoefficients& c, double reynolds, double spinFactor) {
  return LiftCoefficient(c, PeakLiftFactor(c), reynolds, spinFactor);
}

void IntegrateMeasuredFlight(const FlightInput& in, const MeasuredCoefficients& coefficients,
                             SampleTable& samples, FlightEvents& events, MeasuredSpin& spin) {
  const MeasuredAir air = MeasuredAirOf(in.TemperatureF, in.RelativeHumidityPercent, in.PressurePsi);
  const WindVector wind = WindInLaunchFrame(in.WindSpeed, in.WindDirectionDeg);
  const double axis = in.SpinAxisDeg * kRadiansPerDegree;
  Flight f;
  f.c = &coefficients;
  f.density = air.Density;
  f.viscosity = air.Viscosity;
  f.dragFactor = 0.5 * air.Density * kCrossSection / kMeasuredBallMassKg;
  f.peakLiftFactor = PeakLiftFactor(coefficients);
  f.sinAxis = std::sin(axis);
  f.cosAxis = std::cos(axis);
  f.windX = wind.x * kMetresPerFootExact;
  f.windZ = wind.z * kMetresPerFootExact;

  const double vertical = in.VerticalLaunchDeg * kRadiansPerDegree;
  const double horizontal = in.HorizontalLaunchDeg * kRadiansPerDegree;
  const double cosH = std::cos(horizontal), sinH = std::sin(horizontal);
  const double speed = in.BallSpeedMph * kMetresPerSecondPerMph;
  // A launch without spin has none to lose; a NaN spin stays NaN.
  const double launchSpin = in.SpinRpm < 0.0 ? 0.0 : in.SpinRpm;
  State s = {0.0, in.StartHeight, 0.0, std::cos(vertical) * speed, std::sin(vertical) * speed,
             0.0, launchSpin * kRadiansPerSecondPerRpm};

  TrajectorySample* records = samples.Records;
  auto record = [&](int32_t c) {
    TrajectorySample& r = records[c];
    r.Time = static_cast<double>(c) * kTimeStepSeconds;
    r.Lateral = (cosH * s.z + sinH * s.x) + in.StartLateral;
    r.Height = s.y;
    r.Downrange = (cosH * s.x - sinH * s.z) + in.StartDownrange;
    r.LateralVelocity = cosH * s.vz + sinH * s.vx;
    r.VerticalVelocity = s.vy;
    r.DownrangeVelocity = cosH * s.vx - sinH * s.vz;
  };
  record(0);
  spin.PointSpinRpm[0] = s.spin * kRpmPerRadianPerSecond;
  int32_t apex = -1, landing = -1;
  for (int32_t c = 1; c < kSampleCount; ++c) {
    Step(f, kTimeStepSeconds, s);
    record(c);
    const TrajectorySample& r = records[c];
    // The last record at or just past a top counts, and the first on or below the ground while
    // falling lands, as in the classic integration.
    if (c >= 2 && r.VerticalVelocity <= 0.0 && records[c - 1].VerticalVelocity >= 0.0) apex = c;
    if (landing < 0 && r.Height <= 0.0 && r.VerticalVelocity < 0.0) landing = c;
    if (c % kSamplesPerPoint == 0) spin.PointSpinRpm[c / kSamplesPerPoint] = s.spin * kRpmPerRadianPerSecond;
  }
  spin.PointSpinRpm[kMeasuredSpinPoints - 1] = s.spin * kRpmPerRadianPerSecond;
  FinishFlight(apex, landing, samples, events);
}

}  // namespace veldra
