// The command line's road to the library: shots computed through the core's C interface and
// read back into named fields.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/inputs.h"
#include "veldra/core.h"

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
  // The barometer's reading the altitude was found from, when one was given instead of it.
  std::optional<double> pressureHpa;
  int model = VELDRA_MODEL_CLASSIC;  // the flight model, VELDRA_MODEL_*
};

veldra_launch LaunchOf(const ShotInput& input);
veldra_conditions ConditionsOf(const ShotInput& input);

// One workspace of the library: one computation at a time, so one per thread.
class Workspace {
 public:
  Workspace();
  void* get() const { return memory_.get(); }

 private:
  struct Free {
    void operator()(void* memory) const;
  };
  std::unique_ptr<void, Free> memory_;
};

struct Point {
  double timeSeconds;
  float downrangeYards, heightYards, lateralYards, speedMph, spinRpm;
};

// What the flight did beyond the block's summary.
struct Metrics {
  bool landed = false;
  double hangTimeSeconds = 0, descentAngleDeg = 0, landingSpeedMph = 0, apexTimeSeconds = 0,
         greatestHeightYards = 0, lateralCurveYards = 0;
};

// A copy of one shot: its block, its metrics and its ground phase.
struct ShotResult {
  // The library's result as it gave it: every quantity of its result list reads from here; the
  // members below are the command line's typed view of it for tables and plots.
  veldra_shot_result core = veldra_default_shot_result();
  int pointCount = 0;
  float carryYards = 0, landingLateralYards = 0, finalSpinRpm = 0, apexYards = 0;
  std::array<Point, VELDRA_POINT_SLOTS> points{};
  // The landing record (the first at or below the ground while falling, the one carry is read
  // at), or -1 when the ball is still in the air at the last record. Points before it are in
  // the air; those after it are the model flying on below the ground.
  int landingIndex = -1;
  // The spin the flight was computed with (a launch-monitor spin below the core's
  // VELDRA_LAUNCH_SPIN_FLOOR_RPM as that bound).
  double computedSpinRpm = 0;
  bool hasMetrics = false;  // false when no flight was computed
  Metrics metrics;
  // The ground phase, when a surface was given; its distances are NaN when the ball never
  // came down (landed false).
  bool hasGround = false;
  std::string surface;
  double rollYards = 0, totalYards = 0, restDownrangeYards = 0, restLateralYards = 0;
  int bounces = 0;
  double timeToRestSeconds = 0;
  bool spunBack = false, landed = false;
  std::vector<veldra_path_point> groundPath;  // touchdown to rest
  // Computed on a terrain: the carry, the landing and the landing row are where the flight met
  // it (the block's summary stays at the tee's height); a flight that never came down onto it
  // (core.landed 0) has no landing quantities at all.
  bool terrain = false;
  // The whole path at a fixed frame rate, launch to rest, when it was asked for (pathFps > 0).
  double pathFps = 0.0;
  double pathEndSeconds = 0.0;
  std::vector<veldra_path_point> pathFrames;
};

// Which points an output lists: up to the landing, or all of the block's.
enum class Points { Flight, All };

// "flight", "bounce", "roll", "rest": a path point's VELDRA_PHASE_* as outputs name it.
const char* PhaseName(int phase);

// The path the workspace holds (its last shot's), launch to rest, at framesPerSecond frames a
// second, into result. The library refuses a rate that gives more than VELDRA_PATH_FRAMES_MAX
// frames: false then, with the frames the path would need in *needed.
bool ReadPathFrames(const Workspace& work, double framesPerSecond, ShotResult& result,
                    double* needed);

// The number of points to list: through the landing row for Flight (all when it never landed).
int ListedPoints(const ShotResult& result, Points points);

// A result quantity read at the landing (carry, the landing's position, height, speed, spin,
// angle and time): none when a flight never came down onto its terrain.
bool ReadAtLanding(const std::string& name);

// The shot's flight came down onto a terrain it was given and so has no landing.
inline bool NoLanding(const ShotResult& r) { return r.terrain && r.hasMetrics && r.core.landed == 0; }

// Every number of the block's summary and of the result is finite.
bool Finite(const ShotResult& result);

// What the library computed for a shot: its block (every point), its result and, with a
// surface, the ground path the workspace holds (workspace may be null: no path).
ShotResult ReadShot(const float* block, const veldra_shot_result& shot,
                    const veldra_surface* surface, const void* workspace, bool terrain = false);

// What the library computed for a shot of the given status without a block: the summary from
// its result (every shot's point count), no points.
ShotResult ReadSummary(const veldra_shot_result& shot, int status, const veldra_surface* surface,
                       bool terrain = false);

// The ground phase the library computed on surface into result (rest, roll, total, bounces; not
// finite when the ball never landed) and, when workspace is not null, the ground path it holds.
void ReadGround(const veldra_ground& ground, const veldra_surface& surface, const void* workspace,
                ShotResult& result);

// A launch as CalculateTrajectory computes it (a spin below 900 rpm as 900) in the conditions
// of `conditions`, corrected by table (null: the built-in one), with the ground phase on
// surface (null: none). Throws std::runtime_error when the library refuses the inputs.
// terrain: where the ball lands (null: level ground at the tee's height).
ShotResult ComputeLaunch(const veldra_launch& launch, const ShotInput& conditions,
                         Workspace& work, const veldra_table* table = nullptr,
                         const veldra_surface* surface = nullptr,
                         const veldra_terrain* terrain = nullptr);

// A measured shot.
ShotResult ComputeShot(const ShotInput& input, Workspace& work,
                       const veldra_table* table = nullptr,
                       const veldra_surface* surface = nullptr,
                       const veldra_terrain* terrain = nullptr);

// The same with a workspace of its own, for a single shot.
ShotResult ComputeShot(const ShotInput& input, const veldra_table* table = nullptr,
                       const veldra_surface* surface = nullptr);

// Whether the results of many shots list their points: a summary alone asks the library for
// no block, so that it follows each flight only to its landing.
enum class Listed { Points, Summary };

// Many measured shots at once (the library advances several flights together); the results
// equal ComputeShot's one by one (with Listed::Summary, but for the points, left zero, and the
// landing row, -1).
// terrain: where every shot lands (null: level ground at the tee's height).
std::vector<ShotResult> ComputeShots(const std::vector<ShotInput>& inputs, Workspace& work,
                                     const veldra_table* table = nullptr,
                                     const veldra_surface* surface = nullptr,
                                     const veldra_terrain* terrain = nullptr,
                                     Listed listed = Listed::Points);

// With --debug: every launch and its conditions are written to standard error as they are
// handed to the library.
void TraceLaunches(bool on);

}  // namespace veldra_cli
