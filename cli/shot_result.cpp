#include "shot_result.h"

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

ShotResult ComputeShot(const ShotInput& in) {
  const float* block =
      CalculateTrajectory(in.ballSpeedMph, in.vlaDeg, in.hlaDeg, in.spinRpm, 0.0,
                          in.windSpeedFeetPerSecond, in.windDirectionDeg, 0.0, 0.0,
                          in.altitudeFeet, in.temperatureF, 0.0, 0.0, in.spinAxisDeg);
  ShotResult result = ReadBlock(block);
  AddMetrics(result, in.hlaDeg);
  return result;
}

void AddMetrics(ShotResult& result, double hlaDeg) {
  result.hasMetrics = result.pointCount > 0;
  if (result.hasMetrics) result.metrics = veldra::ComputeFlightMetrics(hlaDeg);
}

}  // namespace veldra_cli
