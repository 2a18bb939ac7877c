// What a shot did beyond the summary, read from a computed trajectory. An internal API for the
// tools: the exports and the result block do not carry these.
#pragma once

#include "shot/trajectory.h"

namespace veldra {

struct FlightMetrics {
  bool Landed;                // a record passed the landing test within the 2000 records
  double HangTimeSeconds;     // time of the landing record (19.99 if the ball never came down)
  double DescentAngleDeg;     // below horizontal at the landing record (a drive: about 40)
  double LandingSpeedMph;     // ball speed at the landing record
  double ApexTimeSeconds;     // time of the record that gave the apex
  double GreatestHeightYards; // greatest height of any record, with the correction factor
  double LateralCurveYards;   // landing lateral minus where the launch line alone would be
                              // at the same downrange (downrange * tan(HLA)), corrected
};

// Metrics of the flight that ComputeTrajectory left in work, launched at horizontal angle
// hlaDeg. The landing and apex are the records the integration found.
FlightMetrics ComputeFlightMetrics(const TrajectoryWorkspace& work, double hlaDeg);

// The same with the landing at record landing (-1: it never landed), as on a terrain.
FlightMetrics ComputeFlightMetrics(const TrajectoryWorkspace& work, double hlaDeg, int32_t landing);

}  // namespace veldra
