#include "flight/measured_model.h"

#include <cmath>

#include "constants.h"

namespace veldra {

// Where each coefficient comes from and the range its sources allow (CD and CL at the points
// the sources give, S = spin factor, Re = Reynolds number):
//   - DragFloor: the drag of a ball without spin above the crisis, 0.17 (the lowest measured on
//     a non-spinning ball) to 0.25 (a 1976 hexagonal-dimple ball, and large-eddy simulation at
//     Re 1.5e5: 0.247). Fitted.
//   - DragReynoldsExponent: above the crisis the no-spin drag of range-fired balls falls from
//     about 0.21 at Re 1e5 to 0.18 at 1.5e5, and wind-tunnel work reports a further fall above
//     2e5; 0 (flat) to 0.5. Fitted (it comes out nearly flat).
//   - DragSpinLinear, DragSpinSquare: spin raises drag, by about 0.025 per 0.05 of S at S 0.15
//     to 0.3 and Re 1e5 in the wind tunnel (0.275, 0.300, 0.322, 0.341), less steeply as S
//     grows there (a curvature of -0.6) and more steeply at Re 1.5e5 (+0.8); published slopes
//     run from 0.18 to about 0.45 per unit S. Fitted within those.
//   - DragSubcritical, CrisisWidth: a slow ball's drag is about 0.5 below Re 5e4, and the
//     crisis of a dimpled ball runs from about Re 5e4 to 1e5 (range-fired balls: CD 0.53 at 5e4,
//     0.32 at 7e4, 0.21 at 9.3e4). Set from those figures.
//   - CrisisReynolds: the crisis' middle, 6e4 to 9e4 by the same figures (lower for a spinning
//     ball in the wind tunnel). Fitted.
//   - LiftMax, LiftHalfSpin: CL at Re 1.5e5 is 0.09 to 0.21 at S 0.1 across the published sets
//     and 0.12 to 0.28 at S 0.2; it rises with S and flattens towards S 0.3 (0.30 to 0.34).
//     Fitted, and checked to stay inside those bands.
//   - LiftReynoldsExponent, LiftReynoldsFloor: at S 0.15 to 0.2 the wind tunnel's CL falls by
//     about 12 % from Re 1e5 to 1.5e5 and little further to 2e5; 0 to 0.35. Its grid reaches
//     down to Re 7e4, below which the factor is held. Fitted (the exponent; it comes out 0,
//     a lift of S alone, as other wind-tunnel work found over Re 1.26e5 to 2.38e5).
//   - SpinDecay: 2.0e-5 from spin-down measured in the wind tunnel (independent of Re over 1e5
//     to 2.5e5); radar-measured spin moments give 2.5e-5. Set to the wind tunnel's figure.
// Below S of about 0.05 (under about 1,500 rpm at driver speed) there are almost no
// measurements: there the lift is the fitted curve's straight start, falling to zero with the
// spin, and the drag its no-spin value. Nothing there is fitted.
// Fitted on the PGA Tour 2019 averages by scripts/fit-measured-model.py (its output, to the
// digits it prints); the PGA Tour 2023 and LPGA Tour 2023 sets are only checked against.
const MeasuredCoefficients kMeasuredCoefficients = {
    /*DragFloor=*/0.178778,
    /*DragReynoldsExponent=*/0.00824244,
    /*DragSpinLinear=*/0.418792,
    /*DragSpinSquare=*/-0.417725,
    /*DragSubcritical=*/0.5,
    /*CrisisReynolds=*/80621.7,
    /*CrisisWidth=*/8000,
    /*LiftMax=*/0.441238,
    /*LiftHalfSpin=*/0.179943,
    /*LiftReynoldsExponent=*/1.01749e-13,
    /*LiftReynoldsFloor=*/70000,
    /*SpinDecay=*/2e-05,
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

// The spin term's S: S itself up to the top of its parabola, where drag stops rising with spin.
double DragSpin(const MeasuredCoefficients& c, double s) {
  if (c.DragSpinSquare < 0.0) {
    const double top = -c.DragSpinLinear / (2.0 * c.DragSpinSquare);
    if (s > top) return top;
  }
  return s;
}

// The flight's state in the launch frame (x downrange, y up, z sideways), SI units.
struct State {
  double x, y, z, vx, vy, vz, spin;  // m, m/s, rad/s
};

struct Flight {
  const MeasuredCoefficients* c;
  double density, viscosity;
  double dragFactor;  // 0.5 rho A / m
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
  const double lift = MeasuredLiftCoefficient(*f.c, reynolds, spinFactor) * f.dragFactor * speed;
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
  const double s = DragSpin(c, std::fabs(spinFactor));
  const double floor = c.DragFloor * std::pow(reynolds / kDragReynoldsReference, -c.DragReynoldsExponent);
  const double crisis = (c.DragSubcritical - c.DragFloor) /
                        (1.0 + std::exp((reynolds - c.CrisisReynolds) / c.CrisisWidth));
  return floor + c.DragSpinLinear * s + c.DragSpinSquare * s * s + crisis;
}

double MeasuredLiftCoefficient(const MeasuredCoefficients& c, double reynolds, double spinFactor) {
  // Odd in S: a ball spinning the other way lifts the other way.
  const double s = std::fabs(spinFactor);
  const double held = reynolds > c.LiftReynoldsFloor ? reynolds : c.LiftReynoldsFloor;
  const double lift = c.LiftMax * s / (s + c.LiftHalfSpin) *
                      std::pow(held / kLiftReynoldsReference, -c.LiftReynoldsExponent);
  return spinFactor < 0.0 ? -lift : lift;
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
