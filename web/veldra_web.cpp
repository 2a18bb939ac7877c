// The flight core for the browser: a small C API over caller-owned storage that the page's
// JavaScript calls through WebAssembly. The page is one thread; this module keeps one
// workspace of its own and never touches the exports' block.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ground/ground.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "output/flight_metrics.h"
#include "output/trajectory.h"

namespace {

using namespace veldra;

struct WebState {
  TrajectoryWorkspace work;
  ResultBlock block;
  CorrectionTable table = CarryCorrectionTable;
  GroundResult ground;
  double metrics[7];   // landed, hang s, descent deg, landing mph, apex time s, greatest yd, curve yd
  double groundSummary[9];  // has, roll, total, rest downrange, rest lateral, bounces, time, spun back, landed
  double launch[5];    // the launch computed: speed, VLA, HLA, spin, axis
  int32_t draws[2];    // the mouse shot's spin and speed draws
};

WebState& State() {
  static WebState* state = new WebState();
  return *state;
}

void Compute(const LaunchData& launch, const FlightConditions& air, int surfaceIndex, double stimp) {
  WebState& s = State();
  ComputeTrajectory(launch, air, s.work, s.block, s.table);
  const FlightMetrics m = ComputeFlightMetrics(s.work, launch.HLA);
  const double metrics[7] = {m.Landed ? 1.0 : 0.0, m.HangTimeSeconds, m.DescentAngleDeg, m.LandingSpeedMph,
                             m.ApexTimeSeconds, m.GreatestHeightYards, m.LateralCurveYards};
  std::memcpy(s.metrics, metrics, sizeof metrics);
  const double l[5] = {launch.BallSpeed, launch.VLA, launch.HLA, launch.Spin, launch.SpinAxis};
  std::memcpy(s.launch, l, sizeof l);
  std::memset(s.groundSummary, 0, sizeof s.groundSummary);
  s.ground.PointCount = 0;
  // Surfaces: 0 none, 1..4 the named ones, 5 firm green, 6 soft green.
  if (surfaceIndex >= 1 && surfaceIndex <= 6) {
    const SurfaceParameters surface = surfaceIndex <= 4 ? NamedSurfaces[surfaceIndex - 1]
                                                        : GreenSurface(stimp, surfaceIndex == 5);
    ComputeGroundPhase(s.work, launch, air, surface, s.ground);
    const GroundResult& g = s.ground;
    const double summary[9] = {1.0, g.RollYards, g.TotalYards, g.RestDownrangeYards, g.RestLateralYards,
                               static_cast<double>(g.Bounces), g.TimeToRestSeconds, g.SpunBack ? 1.0 : 0.0,
                               g.Landed ? 1.0 : 0.0};
    std::memcpy(s.groundSummary, summary, sizeof summary);
  }
}

}  // namespace

extern "C" {

// A measured shot as CalculateTrajectory computes it (spin below 900 rpm counts as 900), with
// the humidity the exports fix at 40 % free, and an optional ground phase.
EMSCRIPTEN_KEEPALIVE void veldra_shot(double speed, double vla, double hla, double spin, double axis,
                                      double windSpeed, double windDirection, double altitude,
                                      double temperature, double humidity, int surface, double stimp) {
  Compute({speed, vla, hla, LaunchMonitorSpin(spin), axis}, {windSpeed, windDirection, altitude, temperature, humidity},
          surface, stimp);
}

// A mouse shot with the draws of a calendar second, as the mouse export makes it, or with two
// draws given (0 to 32767 each; -1 takes them from the second).
EMSCRIPTEN_KEEPALIVE int veldra_mouse(int club, double power, double launchFactor, double launchOffset,
                                      double hla, double axis, double second, int spinDraw,
                                      int speedDraw, double windSpeed, double windDirection,
                                      double altitude, double temperature, double humidity,
                                      int surface, double stimp) {
  if (club < 0 || club >= kClubCount) return 0;
  ScatterDraws draws = DrawScatter(static_cast<int64_t>(second));
  if (spinDraw >= 0 && spinDraw <= kRandMax && speedDraw >= 0 && speedDraw <= kRandMax) {
    draws = {spinDraw, speedDraw};
  }
  State().draws[0] = draws.Spin;
  State().draws[1] = draws.BallSpeed;
  const LaunchData launch = SynthesizeMouseLaunch(club, power, launchFactor, launchOffset, hla, axis, draws);
  Compute(launch, {windSpeed, windDirection, altitude, temperature, humidity}, surface, stimp);
  return 1;
}

// The correction table: 299 doubles row after row; reset returns to the built-in one.
EMSCRIPTEN_KEEPALIVE double* veldra_table() { return State().table.Factors; }
EMSCRIPTEN_KEEPALIVE void veldra_reset_table() { State().table = CarryCorrectionTable; }
EMSCRIPTEN_KEEPALIVE const double* veldra_builtin_table() { return CarryCorrectionTable.Factors; }

// The results of the last shot.
EMSCRIPTEN_KEEPALIVE const float* veldra_block() { return State().block.Values; }
EMSCRIPTEN_KEEPALIVE const double* veldra_metrics() { return State().metrics; }
EMSCRIPTEN_KEEPALIVE const double* veldra_ground() { return State().groundSummary; }
EMSCRIPTEN_KEEPALIVE int veldra_ground_points() { return State().ground.PointCount; }
EMSCRIPTEN_KEEPALIVE const double* veldra_ground_path() { return &State().ground.Points[0].Time; }
EMSCRIPTEN_KEEPALIVE const double* veldra_launch() { return State().launch; }
EMSCRIPTEN_KEEPALIVE const int32_t* veldra_draws() { return State().draws; }

}  // extern "C"
