/*
 * Runs one shot through the library's core and copies the outcome into a ShotResult that stands on
 * its own. Both ComputeShot overloads lead to ComputeLaunch, which fills the workspace and a
 * result block, has ReadBlock unpack the block, then derives the metrics and, given a surface, the
 * ground phase from the same workspace. That workspace is the shared state, so it must not be
 * reused for another launch until these steps are done.
 */
#include "shot_result.h"

#include <cmath>
#include <memory>

#include "constants.h"

namespace veldra_cli {

namespace {
constexpr double kPointIntervalSeconds = 0.1;
constexpr double kLastRecordSeconds = 19.99;
}  // namespace

// The metrics count only when hasMetrics is set, so a result without a flight is judged by its
// four summary values alone. Points and ground values are not looked at.
bool Finite(const ShotResult& r) {
  bool finite = std::isfinite(r.carryYards) && std::isfinite(r.landingLateralYards) &&
                std::isfinite(r.finalSpinRpm) && std::isfinite(r.apexYards);
  if (r.hasMetrics) {
    const veldra::FlightMetrics& m = r.metrics;
    finite = finite && std::isfinite(m.HangTimeSeconds) && std::isfinite(m.DescentAngleDeg) &&
             std::isfinite(m.LandingSpeedMph) && std::isfinite(m.ApexTimeSeconds) &&
             std::isfinite(m.GreatestHeightYards) && std::isfinite(m.LateralCurveYards);
  }
  return finite;
}

ShotResult ReadBlock(const float* block) {
  ShotResult result;
  result.pointCount = static_cast<int>(block[VELDRA_SUMMARY_POINT_COUNT]);
  result.carryYards = block[VELDRA_SUMMARY_CARRY];
  result.landingLateralYards = block[VELDRA_SUMMARY_LANDING_LATERAL];
  result.finalSpinRpm = block[VELDRA_SUMMARY_FINAL_SPIN];
  result.apexYards = block[VELDRA_SUMMARY_APEX];
  // Every slot is copied, also those from pointCount on, so readers of points must stop at
  // pointCount.
  for (int k = 0; k < VELDRA_POINT_SLOTS; ++k) {
    const float* p = block + k * VELDRA_POINT_FIELDS;
    Point& point = result.points[static_cast<size_t>(k)];
    // The last valid point is off the 0.1 s grid. With a pointCount of 200, slot 25 gets 2.5 s but
    // slot 199 gets 19.99 s instead of 19.9 s. A pointCount of 0 matches no slot.
    point.timeSeconds = k + 1 == result.pointCount ? kLastRecordSeconds : k * kPointIntervalSeconds;
    point.downrangeYards = p[VELDRA_FIELD_DOWNRANGE];
    point.heightYards = p[VELDRA_FIELD_HEIGHT];
    point.lateralYards = p[VELDRA_FIELD_LATERAL];
    point.speedMph = p[VELDRA_FIELD_SPEED];
    point.spinRpm = p[VELDRA_FIELD_SPIN];
  }
  return result;
}

ShotResult ComputeLaunch(const veldra::LaunchData& launch, const ShotInput& conditions,
                         veldra::TrajectoryWorkspace& work, const veldra::CorrectionTable& table,
                         const veldra::SurfaceParameters* surface) {
  veldra::ResultBlock block;
  const veldra::FlightConditions air = {conditions.windSpeedFeetPerSecond,
                                        conditions.windDirectionDeg, conditions.altitudeFeet,
                                        conditions.temperatureF, conditions.humidityPercent};
  veldra::ComputeTrajectory(launch, air, work, block, table);
  ShotResult result = ReadBlock(block.Values);
  // A point count of zero means no flight: metrics keep their defaults, and hasGround stays false
  // even when a surface was given.
  result.hasMetrics = result.pointCount > 0;
  if (result.hasMetrics) result.metrics = veldra::ComputeFlightMetrics(work, launch.HLA);
  if (surface != nullptr && result.hasMetrics) {
    const auto ground = std::make_unique<veldra::GroundResult>();
    veldra::ComputeGroundPhase(work, launch, air, *surface, *ground);
    result.hasGround = true;
    result.surface = surface->Name;
    result.landed = ground->Landed;
    result.rollYards = ground->RollYards;
    result.totalYards = ground->TotalYards;
    result.restDownrangeYards = ground->RestDownrangeYards;
    result.restLateralYards = ground->RestLateralYards;
    result.bounces = ground->Bounces;
    result.timeToRestSeconds = ground->TimeToRestSeconds;
    result.spunBack = ground->SpunBack;
    // Copies the first PointCount points, because ground is freed at the end of this block.
    result.groundPath.assign(ground->Points, ground->Points + ground->PointCount);
  }
  return result;
}

// The spin floor is applied here and not in ComputeLaunch, so a caller that goes to ComputeLaunch
// directly keeps a spin below it.
veldra::LaunchData MeasuredLaunch(const ShotInput& in) {
  return {in.ballSpeedMph, in.vlaDeg, in.hlaDeg, veldra::LaunchMonitorSpin(in.spinRpm),
          in.spinAxisDeg};
}

ShotResult ComputeShot(const ShotInput& in, veldra::TrajectoryWorkspace& work,
                       const veldra::CorrectionTable& table,
                       const veldra::SurfaceParameters* surface) {
  return ComputeLaunch(MeasuredLaunch(in), in, work, table, surface);
}

// Allocates and frees a workspace on each call; a loop over many shots should keep one and pass it
// to the other overload.
ShotResult ComputeShot(const ShotInput& in, const veldra::CorrectionTable& table,
                       const veldra::SurfaceParameters* surface) {
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  return ComputeShot(in, *work, table, surface);
}

}  // namespace veldra_cli
