#include "flight/integrate.h"

#include <cmath>

#include "flight/aero.h"
#include "flight/flight_step.h"

namespace veldra {

namespace {

double Radians(double degrees) { return (degrees * kPi) / kDegreesPerHalfTurn; }

// exp(-t / tau) over every step of a flight, the same for all flights: filled on the first
// flight, read by every later one. A function-local static, so threads that start flights at
// once still see it filled exactly once.
struct DecayTable {
  StepDecay steps[kSampleCount];  // index c: the step that ends at record c; 0 unused
  DecayTable() {
    steps[0] = {};
    for (int32_t c = 1; c < kSampleCount; ++c) {
      steps[c] = DecayOverStep(static_cast<double>(c) * kTimeStepSeconds, kTimeStepSeconds,
                               kSpinDecayTimeSeconds);
    }
  }
};

const DecayTable& FlightDecay() {
  static const DecayTable table;
  return table;
}

}  // namespace

WindVector WindInLaunchFrame(double windSpeed, double windDirectionDeg) {
  const double windDirection = Radians(windDirectionDeg);
  return {std::cos(windDirection) * windSpeed, std::sin(windDirection) * (-windSpeed)};
}

void RungeKuttaStep(const AeroParameters& parameters, double spinSurfaceSpeed, double dt,
                    double t, FlightState& state) {
  FlightState k, stage;
  double a[8], b[8], c[8], d[8];
  auto derive = [&](double time, const FlightState& at) {
    AeroDerivative(parameters, spinSurfaceSpeed, time, at, k);
  };
  double* y = state.Slot;

  derive(t, state);  // k1 at the start of the step
  for (int i = 1; i <= 7; ++i) a[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + a[i] * kHalf;
  derive((dt * kHalf) + t, stage);  // k2 at the midpoint, from k1
  for (int i = 1; i <= 7; ++i) b[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + b[i] * kHalf;
  derive((dt * kHalf) + t, stage);  // k3 at the midpoint, from k2
  for (int i = 1; i <= 7; ++i) c[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + c[i];
  derive(dt + t, stage);  // k4 at the end, from k3
  for (int i = 1; i <= 7; ++i) d[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) {
    y[i] = ((((b[i] + c[i]) + (b[i] + c[i])) + a[i]) + d[i]) / kRungeKuttaDivisor + y[i];
  }
}

int32_t IntegrateFlight(double startLateral, double startHeight, double startDownrange,
                        double ballSpeedMph, double verticalLaunchDeg, double horizontalLaunchDeg,
                        double spinRpm, double spinAxisDeg, double windSpeed,
                        double windDirectionDeg, double temperatureF,
                        double relativeHumidityPercent, double pressurePsi,
                        SampleTable& samples, FlightEvents& events) {
  const double spinAxis = Radians(spinAxisDeg);
  const double verticalLaunch = Radians(verticalLaunchDeg);
  const double horizontalLaunch = Radians(horizontalLaunchDeg);

  // Written as a comparison so that a NaN spin stays NaN.
  const double spin = kSpinFloorRpm > spinRpm ? kSpinFloorRpm : spinRpm;
  double spinSurfaceSpeed = (spin / kSecondsPerMinute) * kSurfaceTravelPerRevolutionFeet;

  const WindVector wind = WindInLaunchFrame(windSpeed, windDirectionDeg);
  const double sinSpinAxis = std::sin(spinAxis);
  const double cosSpinAxis = std::cos(spinAxis);
  const double launchSpeed =
      (ballSpeedMph * kMphToFeetPerSecondNumerator) / kMphToFeetPerSecondDenominator;

  FlightState state = {};
  state.Slot[kVx] = std::cos(verticalLaunch) * launchSpeed;
  state.Slot[kVy] = std::sin(verticalLaunch) * launchSpeed;
  state.Slot[kVz] = 0.0;
  const double x0 = startDownrange * kFeetPerMetre;
  const double y0 = startHeight * kFeetPerMetre;
  const double z0 = startLateral * kFeetPerMetre;
  state.Slot[kX] = x0;
  state.Slot[kY] = y0;
  state.Slot[kZ] = z0;
  state.Slot[kPath] = 0.0;

  const double cosH = std::cos(horizontalLaunch);
  const double sinH = std::sin(horizontalLaunch);
  constexpr double k = kMetresPerFoot;
  TrajectorySample* records = samples.Records;

  samples.FillCount = 0;
  TrajectorySample& launch = records[0];
  launch.Time = 0.0;
  launch.Lateral = z0 * k;
  launch.Height = y0 * k;
  launch.Downrange = x0 * k;
  launch.LateralVelocity = (sinH * state.Slot[kVx]) * k;
  launch.VerticalVelocity = state.Slot[kVy] * k;
  launch.DownrangeVelocity = (cosH * state.Slot[kVx]) * k;
  samples.FillCount = 1;

  const AeroParameters parameters = {
      kBallCrossSectionFeet2, kBallMassPounds,
      FlightAirDensity(temperatureF, relativeHumidityPercent, pressurePsi),
      kSpinDecayTimeSeconds, sinSpinAxis, cosSpinAxis, wind.x, wind.z};
  const StepDecay* decay = FlightDecay().steps;

  int32_t apex = -1;
  int32_t landing = -1;

  for (int32_t c = 1; c < kSampleCount; ++c) {
    spinSurfaceSpeed = spinSurfaceSpeed * kSpinDecayPerStep;  // the first step already decays
    AdvanceFlight(parameters, kTimeStepSeconds, decay[c], spinSurfaceSpeed, state);

    const double vx = state.Slot[kVx];
    const double vz = state.Slot[kVz];
    const double dx = state.Slot[kX] - x0;
    const double dz = state.Slot[kZ] - z0;
    TrajectorySample& record = records[c];
    record.Time = static_cast<double>(c) * kTimeStepSeconds;
    record.Lateral = ((cosH * dz + sinH * dx) + z0) * k;
    record.Height = ((state.Slot[kY] - y0) + y0) * k;
    record.Downrange = ((cosH * dx - sinH * dz) + x0) * k;
    record.LateralVelocity = (cosH * vz + sinH * vx) * k;
    record.VerticalVelocity = state.Slot[kVy] * k;
    record.DownrangeVelocity = (cosH * vx - sinH * vz) * k;

    // The last record at or just past a top counts; no interpolation.
    if (c >= 2 && record.VerticalVelocity <= 0.0 && records[c - 1].VerticalVelocity >= 0.0) {
      apex = c;
    }
    if (landing < 0 && record.Height <= 0.0 && record.VerticalVelocity < 0.0) landing = c;
    samples.FillCount = c + 1;
  }

  // A ball that never climbs has no top of its own: its greatest height stands in.
  if (apex < 0) {
    apex = 0;
    for (int32_t c = 1; c < kSampleCount; ++c) {
      if (records[c].Height > records[apex].Height) apex = c;
    }
  }

  // Carry and landing lateral come from one record: the landing, or the last record of a
  // flight that never came down, rather than another shot's values.
  const TrajectorySample& land = records[landing >= 0 ? landing : kSampleCount - 1];
  events.LandingIndex = landing;
  events.ApexIndex = apex;
  events.Carry = static_cast<float>(
      std::sqrt(land.Downrange * land.Downrange + land.Lateral * land.Lateral) *
      kYardsPerMetreCarry);
  events.LandingLateral = static_cast<float>(land.Lateral) * kYardsPerMetreFloat;
  events.Apex = records[apex].Height * kYardsPerMetre;
  if (events.Apex < 0.0) events.Apex = 0.0;
  return samples.FillCount;
}

}  // namespace veldra
