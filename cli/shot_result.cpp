#include "shot_result.h"

#include <memory>

#include "constants.h"

namespace veldra_cli {

namespace {
constexpr double kPointIntervalSeconds = 0.1;
constexpr double kLastRecordSeconds = 19.99;
}  // namespace

ShotResult ReadBlock(const float* block) {
  ShotResult result;
  result.pointCount = static_cast<int>(block[VELDRA_SUMMARY_POINT_COUNT]);
  result.carryYards = block[VELDRA_SUMMARY_CARRY];
  result.landingLateralYards = block[VELDRA_SUMMARY_LANDING_LATERAL];
  result.finalSpinRpm = block[VELDRA_SUMMARY_FINAL_SPIN];
  result.apexYards = block[VELDRA_SUMMARY_APEX];
  for (int k = 0; k < VELDRA_POINT_SLOTS; ++k) {
    const float* p = block + k * VELDRA_POINT_FIELDS;
    Point& point = result.points[static_cast<size_t>(k)];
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
                         veldra::TrajectoryWorkspace& work, const veldra::CorrectionTable& table) {
  veldra::ResultBlock block;
  veldra::ComputeTrajectory(launch,
                            {conditions.windSpeedFeetPerSecond, conditions.windDirectionDeg,
                             conditions.altitudeFeet, conditions.temperatureF,
                             conditions.humidityPercent},
                            work, block, table);
  ShotResult result = ReadBlock(block.Values);
  result.hasMetrics = result.pointCount > 0;
  if (result.hasMetrics) result.metrics = veldra::ComputeFlightMetrics(work, launch.HLA);
  return result;
}

veldra::LaunchData MeasuredLaunch(const ShotInput& in) {
  // Written as a comparison so that a NaN spin stays NaN, as in the export.
  const double spin = veldra::kLaunchSpinFloorRpm > in.spinRpm ? veldra::kLaunchSpinFloorRpm
                                                               : in.spinRpm;
  return {in.ballSpeedMph, in.vlaDeg, in.hlaDeg, spin, in.spinAxisDeg};
}

ShotResult ComputeShot(const ShotInput& in, veldra::TrajectoryWorkspace& work,
                       const veldra::CorrectionTable& table) {
  return ComputeLaunch(MeasuredLaunch(in), in, work, table);
}

ShotResult ComputeShot(const ShotInput& in, const veldra::CorrectionTable& table) {
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  return ComputeShot(in, *work, table);
}

}  // namespace veldra_cli
