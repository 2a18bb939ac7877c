#include "output/flight_metrics.h"

#include <cmath>

#include "constants.h"
#include "flight/integrate.h"
#include "output/trajectory.h"

namespace veldra {

namespace {
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
}

FlightMetrics ComputeFlightMetrics(double hlaDeg) {
  const TrajectorySample* records = SampleTable.Records;
  const double yards = kYardsPerMetre * FlightSummary.CorrectionFactor;

  // The same tests as the integration: the first record on or below the ground while falling
  // is the landing, the last record at or just past a top is the apex.
  int landing = -1, apex = -1, highest = 0;
  for (int c = 1; c < kSampleCount; ++c) {
    const TrajectorySample& r = records[c];
    if (landing < 0 && r.Height <= 0.0 && r.VerticalVelocity < 0.0) landing = c;
    if (c >= 2 && r.VerticalVelocity <= 0.0 && records[c - 1].VerticalVelocity >= 0.0) apex = c;
    if (r.Height > records[highest].Height) highest = c;
  }
  FlightMetrics m;
  m.Landed = landing >= 0;
  const TrajectorySample& land = records[m.Landed ? landing : kSampleCount - 1];
  m.HangTimeSeconds = land.Time;
  const double horizontal = std::sqrt(land.DownrangeVelocity * land.DownrangeVelocity +
                                      land.LateralVelocity * land.LateralVelocity);
  m.DescentAngleDeg = std::atan2(-land.VerticalVelocity, horizontal) * kDegreesPerRadian;
  m.LandingSpeedMph = std::sqrt(horizontal * horizontal +
                                land.VerticalVelocity * land.VerticalVelocity) *
                      kMphPerMetrePerSecond;
  m.ApexTimeSeconds = records[apex >= 0 ? apex : highest].Time;
  m.GreatestHeightYards = records[highest].Height * yards;
  const double launchLine = land.Downrange * std::tan(hlaDeg / kDegreesPerRadian);
  m.LateralCurveYards = (land.Lateral - launchLine) * yards;
  return m;
}

}  // namespace veldra
