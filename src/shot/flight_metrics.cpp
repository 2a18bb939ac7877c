/*
 * Reads a finished flight's records and events in the workspace and derives landing, apex and
 * curve figures, writing nothing back. The shorter overload passes on the integration's own
 * landing index; the longer one does the work for whichever landing record it is given. Times,
 * angle and speed come straight from the records, while lengths also need the correction factor,
 * so the summary must already be filled.
 */
#include "shot/flight_metrics.h"

#include <cmath>

#include "constants.h"

namespace veldra {

namespace {
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
}

FlightMetrics ComputeFlightMetrics(const TrajectoryWorkspace& work, double hlaDeg) {
  return ComputeFlightMetrics(work, hlaDeg, work.Events.LandingIndex);
}

FlightMetrics ComputeFlightMetrics(const TrajectoryWorkspace& work, double hlaDeg, int32_t landing) {
  const TrajectorySample* records = work.Samples.Records;
  const FlightEvents& events = work.Events;
  const double yards = kYardsPerMetre * work.Summary.CorrectionFactor;

  // Over the records written: a flight cut after its landing has its greatest height before.
  const int32_t filled = FilledRecords(work.Samples);
  int highest = 0;
  for (int c = 1; c < filled; ++c) {
    if (records[c].Height > records[highest].Height) highest = c;
  }
  FlightMetrics m;
  m.Landed = landing >= 0;
  const TrajectorySample& land = records[m.Landed ? landing : kSampleCount - 1];
  m.HangTimeSeconds = land.Time;
  const double horizontal = std::sqrt(land.DownrangeVelocity * land.DownrangeVelocity +
                                      land.LateralVelocity * land.LateralVelocity);
  // The vertical velocity is negated so that falling gives a positive angle: 10 m/s down and 12
  // m/s along the ground give about 39.8 degrees.
  m.DescentAngleDeg = std::atan2(-land.VerticalVelocity, horizontal) * kDegreesPerRadian;
  m.LandingSpeedMph = std::sqrt(horizontal * horizontal +
                                land.VerticalVelocity * land.VerticalVelocity) *
                      kMphPerMetrePerSecond;
  m.ApexTimeSeconds = records[events.ApexIndex].Time;
  m.GreatestHeightYards = records[highest].Height * yards;
  // At 200 m downrange and a launch 2 degrees to the right the line lies 6.98 m right, so a
  // landing 10 m right counts as 3.02 m of curve, before the conversion to yards.
  const double launchLine = land.Downrange * std::tan(hlaDeg / kDegreesPerRadian);
  m.LateralCurveYards = (land.Lateral - launchLine) * yards;
  return m;
}

}  // namespace veldra
