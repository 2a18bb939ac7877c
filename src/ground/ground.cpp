/*
 * Turns the end of a flight into a Touchdown, the ball's state as it meets the ground, and passes
 * it to the ComputeGroundPhase overload that takes one. The state comes either from the workspace,
 * by interpolating between the two records around the landing, or from a landing given directly as
 * speed, angle and backspin. A flight with no landing record gets its result filled in here and
 * skips that overload.
 */
#include "ground/ground.h"

#include <cmath>

#include "constants.h"
#include "shot/measured_trajectory.h"

namespace veldra {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kRadPerSecondPerRpm = 2.0 * 3.14159265358979323846 / 60.0;
constexpr double kMetresPerSecondPerMph = 0.44704;

}  // namespace

// The floor is applied to the launch spin before the decay, so the result can drop below it. Two
// decays multiply: one per record, one exponential in time. A NaN launch spin fails the comparison
// and stays NaN.
double SpinAtRecordRpm(double launchSpinRpm, int32_t record, double t) {
  const double spin = kSpinFloorRpm > launchSpinRpm ? kSpinFloorRpm : launchSpinRpm;
  return spin * std::pow(kSpinDecayPerStep, record) * std::exp(-t / kSpinDecayTimeSeconds);
}

// Needs landing >= 1, since it reads the record before it; f = 0 gives that earlier record and f =
// 1 the landing record.
Touchdown TouchdownAt(const TrajectoryWorkspace& work, const LaunchData& launch, int32_t landing,
                      double f) {
  const TrajectorySample* records = work.Samples.Records;
  const TrajectorySample& a = records[landing - 1];
  const TrajectorySample& b = records[landing];
  auto mix = [&](double TrajectorySample::*field) { return a.*field + f * (b.*field - a.*field); };
  Touchdown t;
  t.Time = mix(&TrajectorySample::Time);
  t.Downrange = mix(&TrajectorySample::Downrange);
  t.Lateral = mix(&TrajectorySample::Lateral);
  t.DownrangeVelocity = mix(&TrajectorySample::DownrangeVelocity);
  t.LateralVelocity = mix(&TrajectorySample::LateralVelocity);
  t.VerticalVelocity = mix(&TrajectorySample::VerticalVelocity);
  // Backspin about the horizontal axis across the flight: the tilted axis' share.
  const double spinRpm = work.Summary.Model == VELDRA_MODEL_MEASURED
                            ? MeasuredSpinAtTime(work, t.Time)
                            : SpinAtRecordRpm(launch.Spin, landing, t.Time);
  // At an axis of 30 degrees, 3000 rpm leaves 3000 * 0.866 = 2598 rpm of backspin, about 272
  // rad/s.
  t.BackspinRadPerSecond = spinRpm * kRadPerSecondPerRpm * std::cos(launch.SpinAxis * kRadiansPerDegree);
  t.HlaDeg = launch.HLA;
  t.HeightYards = 0.0;
  return t;
}

Touchdown FindTouchdown(const TrajectoryWorkspace& work, const LaunchData& launch) {
  const TrajectorySample* records = work.Samples.Records;
  // Read once and bounded: VeldraDLL's one workspace can be rewritten by an overlapping call
  // (a host against its rules) between two reads, and this index must stay in the records.
  const int32_t stored = work.Events.LandingIndex;
  const int32_t landing = stored >= 1 && stored < kSampleCount ? stored : kSampleCount - 1;
  const TrajectorySample& a = records[landing - 1];
  const TrajectorySample& b = records[landing];
  // Linear zero crossing of the height: 0.12 m then -0.08 m gives 0.12 / 0.20 = 0.6 of the step.
  // Without a drop between the records, f = 1 takes the later one and avoids dividing by zero.
  const double f = a.Height > b.Height ? a.Height / (a.Height - b.Height) : 1.0;
  return TouchdownAt(work, launch, landing, f);
}

Touchdown TouchdownFromLanding(const GroundLanding& landing) {
  const double speed = landing.SpeedMph * kMetresPerSecondPerMph;
  const double angle = landing.AngleBelowHorizontalDeg * kRadiansPerDegree;
  Touchdown t{};
  t.DownrangeVelocity = speed * std::cos(angle);
  // Negative because up is positive: 60 mph at 40 degrees gives about 20.5 m/s forward and -17.2
  // m/s vertically.
  t.VerticalVelocity = -speed * std::sin(angle);
  t.BackspinRadPerSecond = landing.BackspinRpm * kRadPerSecondPerRpm;
  t.HeightYards = 0.0;
  return t;
}

void ComputeGroundPhase(const GroundLanding& landing, const FlightConditions& air,
                        const SurfaceParameters& surface, GroundResult& result) {
  // A landing given directly has no flight summary to take a correction factor from, so 1.0 leaves
  // distances unscaled.
  ComputeGroundPhase(TouchdownFromLanding(landing), air, 1.0, surface, result);
}

void ComputeGroundPhase(const TrajectoryWorkspace& work, const LaunchData& launch,
                        const FlightConditions& air, const SurfaceParameters& surface,
                        GroundResult& out) {
  const Touchdown touchdown = FindTouchdown(work, launch);
  // Tests the stored index, because FindTouchdown substitutes the last record and its result no
  // longer shows that no landing was found.
  if (work.Events.LandingIndex < 1) {
    // Never came down within the flight's records: no ground phase.
    out = GroundResult{};
    out.Landing = touchdown;
    out.Landed = false;
    out.RestDownrangeYards = out.TouchdownDownrangeYards =
        touchdown.Downrange * kYardsPerMetreExact * work.Summary.CorrectionFactor;
    out.RestLateralYards = out.TouchdownLateralYards =
        touchdown.Lateral * kYardsPerMetreExact * work.Summary.CorrectionFactor;
    out.TotalYards = std::hypot(out.RestDownrangeYards, out.RestLateralYards);
    out.TimeToRestSeconds = touchdown.Time;
    out.AtRest = false;
    out.LevelGround = true;
    return;
  }
  ComputeGroundPhase(touchdown, air, work.Summary.CorrectionFactor, surface, out);
}

}  // namespace veldra
