// What the command line reads back from the library: the block copied into named fields.
#pragma once

#include <array>
#include <string>

#include "output/flight_metrics.h"
#include "veldra/veldra.h"

namespace veldra_cli {

// The launch and conditions a shot was computed with, in host units.
struct ShotInput {
  double ballSpeedMph = 0.0;
  double vlaDeg = 0.0;
  double hlaDeg = 0.0;
  double spinRpm = 0.0;
  double spinAxisDeg = 0.0;
  double windSpeedFeetPerSecond = 0.0;
  double windDirectionDeg = 0.0;
  double altitudeFeet = 0.0;
  double temperatureF = 75.0;
};

struct Point {
  double timeSeconds;
  float downrangeYards, heightYards, lateralYards, speedMph, spinRpm;
};

// A copy of one result block.
struct ShotResult {
  int pointCount = 0;
  float carryYards = 0, landingLateralYards = 0, finalSpinRpm = 0, apexYards = 0;
  std::array<Point, VELDRA_POINT_SLOTS> points{};
  bool hasMetrics = false;  // false when no flight was computed
  veldra::FlightMetrics metrics{};
};

// Copies the block a trajectory export returned. Points are 0.1 s apart; the last valid one
// holds the last record of the flight, 19.99 s after the launch.
ShotResult ReadBlock(const float* block);

// Adds the metrics of the flight now in the library's sample table (no flight: none).
void AddMetrics(ShotResult& result, double hlaDeg);

// Calls CalculateTrajectory as a host does, copies the block and adds the metrics.
ShotResult ComputeShot(const ShotInput& input);

}  // namespace veldra_cli
