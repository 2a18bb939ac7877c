// What the command line reads back from the library: the block copied into named fields.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ground/ground.h"
#include "launch_data.h"
#include "output/flight_metrics.h"
#include "output/trajectory.h"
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
  double humidityPercent = 40.0;  // the exports' fixed value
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
  // The ground phase, when a surface was given.
  bool hasGround = false;
  std::string surface;
  double rollYards = 0, totalYards = 0, restDownrangeYards = 0, restLateralYards = 0;
  int bounces = 0;
  double timeToRestSeconds = 0;
  bool spunBack = false, landed = false;
  std::vector<veldra::GroundPoint> groundPath;  // touchdown to rest
};

// Every number of the summary and metrics is finite.
bool Finite(const ShotResult& result);

// Copies a result block. Points are 0.1 s apart; the last valid one holds the last record of
// the flight, 19.99 s after the launch.
ShotResult ReadBlock(const float* block);

// Computes a launch (its spin used as given) in the conditions of `conditions` through the
// library's core into work, and reads the block and the metrics: the numbers a trajectory
// export gives for that launch. work is the calling thread's own.
// table corrects the distances (the exports use the built-in one).
// With a surface, the ground phase follows the landing.
ShotResult ComputeLaunch(const veldra::LaunchData& launch, const ShotInput& conditions,
                         veldra::TrajectoryWorkspace& work,
                         const veldra::CorrectionTable& table = veldra::CarryCorrectionTable,
                         const veldra::SurfaceParameters* surface = nullptr);

// The launch of a measured shot as CalculateTrajectory takes it (a spin below 900 rpm counts
// as 900).
veldra::LaunchData MeasuredLaunch(const ShotInput& input);

// A measured shot as CalculateTrajectory computes it.
ShotResult ComputeShot(const ShotInput& input, veldra::TrajectoryWorkspace& work,
                       const veldra::CorrectionTable& table = veldra::CarryCorrectionTable,
                       const veldra::SurfaceParameters* surface = nullptr);

// The same with a workspace of its own, for a single shot.
ShotResult ComputeShot(const ShotInput& input,
                       const veldra::CorrectionTable& table = veldra::CarryCorrectionTable,
                       const veldra::SurfaceParameters* surface = nullptr);

}  // namespace veldra_cli
