#include "flight/integrate.h"

#include <cmath>

#include "flight/aero.h"
#include "flight/flight_step.h"
#include "output/flight_summary.h"

namespace veldra {

SampleTableData SampleTable;

namespace {

double Radians(double degrees) { return (degrees * kPi) / kDegreesPerHalfTurn; }

// Carry and landing position are taken from one record, whether it passed the landing test or
// is the last record of a flight that never came down.
void TakeLanding(const TrajectorySample& record, double& landingLateral) {
  landingLateral = record.Lateral;
  FlightSummary.Carry = static_cast<float>(
      std::sqrt(record.Downrange * record.Downrange + record.Lateral * record.Lateral) *
      kYardsPerMetreCarry);
}

// exp(-t / tau) over every step of a flight, the same for all flights: filled on the first
// flight, read by every later one.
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

void RungeKuttaStep(double rho, double spinSurfaceSpeed, double decayTime, double sinSpinAxis,
                    double cosSpinAxis, double windX, double windZ, double dt, double t,
                    FlightState& state) {
  FlightState k, stage;
  double a[8], b[8], c[8], d[8];
  auto derive = [&](double time, const FlightState& at) {
    AeroDerivative(kBallCrossSectionFeet2, rho, spinSurfaceSpeed, decayTime, kBallMassPounds,
                   sinSpinAxis, cosSpinAxis, windX, windZ, time, at, k);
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
                        double relativeHumidityPercent, double pressurePsi) {
  const double windDirection = Radians(windDirectionDeg);
  const double spinAxis = Radians(spinAxisDeg);
  const double verticalLaunch = Radians(verticalLaunchDeg);
  const double horizontalLaunch = Radians(horizontalLaunchDeg);

  // Written as a comparison so that a NaN spin stays NaN.
  const double spin = kSpinFloorRpm > spinRpm ? kSpinFloorRpm : spinRpm;
  double spinSurfaceSpeed = (spin / kSecondsPerMinute) * kSurfaceTravelPerRevolutionFeet;

  const double windX = std::cos(windDirection) * windSpeed;
  const double windZ = std::sin(windDirection) * (-windSpeed);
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
  TrajectorySample* records = SampleTable.Records;

  SampleTable.FillCount = 0;
  TrajectorySample& launch = records[0];
  launch.Time = 0.0;
  launch.Lateral = z0 * k;
  launch.Height = y0 * k;
  launch.Downrange = x0 * k;
  launch.LateralVelocity = (sinH * state.Slot[kVx]) * k;
  launch.VerticalVelocity = state.Slot[kVy] * k;
  launch.DownrangeVelocity = (cosH * state.Slot[kVx]) * k;
  launch.SpinRate = spin;
  launch.Index = 0.0;
  SampleTable.FillCount = 1;

  const double rho = AirDensity(temperatureF, relativeHumidityPercent, pressurePsi);
  const StepConstants stepConstants = {kBallCrossSectionFeet2, kBallMassPounds,
                                       rho * kDynamicPressureFactor, sinSpinAxis, cosSpinAxis,
                                       windX, windZ, kTimeStepSeconds};
  const StepDecay* decay = FlightDecay().steps;

  bool apexFound = false;
  double apexHeight = 0.0;
  bool landed = false;
  double landingLateral = 0.0;

  for (int32_t c = 1; c < kSampleCount; ++c) {
    spinSurfaceSpeed = spinSurfaceSpeed * kSpinDecayPerStep;  // the first step already decays
    const double t = static_cast<double>(c) * kTimeStepSeconds;
    AdvanceFlight(stepConstants, decay[c], spinSurfaceSpeed, state);

    const double vx = state.Slot[kVx];
    const double vz = state.Slot[kVz];
    const double dx = state.Slot[kX] - x0;
    const double dz = state.Slot[kZ] - z0;
    TrajectorySample& record = records[c];
    record.Time = t;
    record.Lateral = ((cosH * dz + sinH * dx) + z0) * k;
    record.Height = ((state.Slot[kY] - y0) + y0) * k;
    record.Downrange = ((cosH * dx - sinH * dz) + x0) * k;
    record.LateralVelocity = (cosH * vz + sinH * vx) * k;
    record.VerticalVelocity = state.Slot[kVy] * k;
    record.DownrangeVelocity = (cosH * vx - sinH * vz) * k;
    // The exponent for now: its exp waits until after the loop, off the flight's critical path.
    record.SpinRate = (state.Slot[kPath] * kRecordedSpinPathCoefficient) / kBallRadiusMetres;
    record.Index = static_cast<double>(c);

    // The last record at or just past a top counts; no interpolation.
    if (c >= 2 && record.VerticalVelocity <= 0.0 && records[c - 1].VerticalVelocity >= 0.0) {
      apexFound = true;
      apexHeight = record.Height;
    }
    if (!landed && record.Height <= 0.0 && record.VerticalVelocity < 0.0) {
      landed = true;
      TakeLanding(record, landingLateral);
    }
    SampleTable.FillCount = c + 1;
  }

  for (int32_t c = 1; c < kSampleCount; ++c) {
    records[c].SpinRate = std::exp(records[c].SpinRate) * spin;
  }

  // A flight that never lands reports where it is at its last record rather than keeping
  // another shot's carry.
  if (!landed) TakeLanding(records[kSampleCount - 1], landingLateral);

  // A ball that never climbs has no top of its own: its greatest height stands in.
  if (!apexFound) {
    apexHeight = records[0].Height;
    for (int32_t c = 1; c < kSampleCount; ++c) {
      if (records[c].Height > apexHeight) apexHeight = records[c].Height;
    }
  }

  FlightSummary.Apex = apexHeight * kYardsPerMetre;
  if (FlightSummary.Apex < 0.0) FlightSummary.Apex = 0.0;
  FlightSummary.LandingLateral = static_cast<float>(landingLateral) * kYardsPerMetreFloat;
  return SampleTable.FillCount;
}

}  // namespace veldra
