// After the landing: bounces and roll to rest on flat ground, for the core's shots and
// landings. The exports and the result block know nothing of it: the flight they report runs on
// below the ground.
//
// The model, from published facts:
// - each bounce is a rigid bounce off the turf tilted by an effective contact angle that grows
//   with the speed into the turf, from Penner's (2002) calibration bounce, with a restitution
//   that falls with the normal speed and friction that either brings the contact point to
//   rolling or leaves the ball sliding (bounce.h); soft turf takes energy, it does not tilt
//   further;
// - between bounces the ball flies a hop through a plain bounded drag and a lift from its spin
//   alone, the grass's drag near the turf and the wind over the grass (roll.cpp);
// - once a hop would rise less than 5 mm the ball runs on the ground: it slides until its
//   contact point rolls (backspin can bring it back), then rolls to rest against a resistance
//   that grows with its speed.
// On level ground the ball runs in the direction of its horizontal velocity; on a slope its run
// bends with the slope. Its sidespin is not followed on the ground.
#pragma once

#include <cstdint>

#include "constants.h"
#include "ground/bounce.h"
#include "ground/surfaces.h"
#include "ground/terrain.h"
#include "launch_data.h"
#include "shot/trajectory.h"

namespace veldra {

// The ball where it meets the ground, in the output frame, metres and m/s.
struct Touchdown {
  double Time;               // s since launch
  double Downrange, Lateral; // m, uncorrected
  double DownrangeVelocity, LateralVelocity, VerticalVelocity;  // m/s, vertical < 0
  double BackspinRadPerSecond;  // about the axis across the direction of travel
  double HlaDeg;                // the launch's horizontal angle, which turns the wind's frame
  double HeightYards;           // the ground's height there, above the tee (0: level at the tee)
};

// What the ball does after a point of its ground path, until the next one.
enum class GroundPhase : int32_t { Bounce = 1, Roll = 2, Rest = 3 };

// One point of the path on the ground, yards, corrected like the flight's points at the
// touchdown and physical after it, with the ball's velocity and spin there. A bounce turns
// the velocity at once: its point comes twice at one time, with the velocity before and after.
struct GroundPoint {
  double Time;       // s since launch
  double Downrange;  // yd
  double Height;     // yd above the tee (on the ground: the ground's height)
  double Lateral;    // yd
  double DownrangeVelocity, HeightVelocity, LateralVelocity;  // yd/s
  double SpinRpm;    // backspin about the axis across the run, topspin negative
  GroundPhase Phase; // from this point on
};

constexpr int kGroundPoints = 512;

struct GroundResult {
  Touchdown Landing;         // the real touchdown, between the two records around the landing
  double TouchdownDownrangeYards, TouchdownLateralYards;  // corrected as the flight's points
  double RollYards;          // ground run from the touchdown to rest (net, back is negative)
  double TotalYards;         // tee to rest (a drive: about 300)
  double RestDownrangeYards, RestLateralYards;
  double TouchdownHeightYards, RestHeightYards;  // the ground's, above the tee
  bool AtRest;               // false: still rolling when the ground phase's time ran out
  bool LevelGround;          // level everywhere: every point on the ground at the touchdown's height
  bool TerrainFailed;        // a host's ground could not be read: nothing else holds
  int32_t Bounces;
  double FirstHopYards;      // from the touchdown to the second touchdown (0: no hop)
  double FirstBounceSpinRpm; // backspin leaving the first bounce
  double TimeToRestSeconds;  // since launch
  bool SpunBack;             // the ball came to rest behind its touchdown
  bool Landed;               // the flight came down within its 2000 records
  int32_t PointCount;
  GroundPoint Points[kGroundPoints];
};

// The spin the lift sees at time t and record c of a flight launched with spinRpm: the
// flight loop's per-step decay and the derivative's exp(-t / 20 s).
double SpinAtRecordRpm(double launchSpinRpm, int32_t record, double t);

// The touchdown of the flight that ComputeTrajectory left in work, launched with launch.
Touchdown FindTouchdown(const TrajectoryWorkspace& work, const LaunchData& launch);

// The touchdown a fraction of the way from record landing - 1 to record landing.
Touchdown TouchdownAt(const TrajectoryWorkspace& work, const LaunchData& launch, int32_t landing,
                      double fraction);

// Bounce and roll from a touchdown to rest. air: the flight's air and wind. correctionFactor
// scales the touchdown position as the flight's points are scaled; the run after it is
// physical.
void ComputeGroundPhase(const Touchdown& touchdown, const FlightConditions& air,
                        double correctionFactor, const SurfaceParameters& surface,
                        GroundResult& result);

// The same on a terrain: the touchdown at touchdown.HeightYards on it, the bounces off its
// local ground, the run along its slopes to where they hold the ball (or until 60 s after the
// touchdown). surface is the shot's, for ground that names none.
void ComputeGroundPhase(const Touchdown& touchdown, const FlightConditions& air,
                        double correctionFactor, const SurfaceParameters& surface,
                        const Terrain& terrain, GroundResult& result);

// A landing given directly: at the origin, moving downrange.
struct GroundLanding {
  double SpeedMph;                 // ball speed at the touchdown (a drive: about 60)
  double AngleBelowHorizontalDeg;  // a drive: about 40, a wedge 50
  double BackspinRpm;              // topspin negative
};

// The touchdown of a landing, with no launch direction (the wind is taken relative to the run).
Touchdown TouchdownFromLanding(const GroundLanding& landing);

// Bounce and roll from a landing given directly, through the same code as a flight's ground
// phase: positions are from the pitch mark, the air's wind relative to the run (0 a headwind).
void ComputeGroundPhase(const GroundLanding& landing, const FlightConditions& air,
                        const SurfaceParameters& surface, GroundResult& result);

// The same for the flight in work. A flight that never came down has no ground phase: the
// result says Landed false and rests where the flight ended.
void ComputeGroundPhase(const TrajectoryWorkspace& work, const LaunchData& launch,
                        const FlightConditions& air, const SurfaceParameters& surface,
                        GroundResult& result);

}  // namespace veldra
