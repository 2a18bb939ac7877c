// The ground a ball lands on: level ground at the tee's height, a landing plane (a height above
// or below the tee and a slope), or a host's own ground given by a function. Everything here is
// in the output frame: downrange, up, lateral (positive right), yards.
#pragma once

#include "ground/surfaces.h"
#include "shot/trajectory.h"

namespace veldra {

// The ground at one point.
struct GroundSample {
  double HeightYards;   // above the tee
  double Normal[3];     // unit and upward: downrange, up, lateral
  bool HasSurface;      // Surface is the ground's own there; otherwise the shot's surface
  SurfaceParameters Surface;
};

// A host's ground: fills sample at (downrange, lateral) yards and returns true, or returns false
// where it cannot say. It may be called many times a shot, never from another thread.
using GroundFunction = bool (*)(const void* context, double downrangeYards, double lateralYards,
                                GroundSample& sample);

struct Terrain {
  // A landing plane: the ball lands where it comes down through PlaneHeightYards, and the ground
  // there rises GradeDownrange yards per yard downrange and GradeLateral per yard to the right.
  double PlaneHeightYards = 0.0;
  double GradeDownrange = 0.0;
  double GradeLateral = 0.0;
  // A host's ground instead of the plane, when set.
  GroundFunction Function = nullptr;
  const void* Context = nullptr;

  // Level at the tee's height: the flight's own landing is the landing.
  bool AtTeeHeight() const { return Function == nullptr && PlaneHeightYards == 0.0; }
  // Level everywhere, so the run keeps one direction.
  bool Level() const { return Function == nullptr && GradeDownrange == 0.0 && GradeLateral == 0.0; }
};

// The plane of a landing height (feet above the tee), a grade in per cent and the direction it
// falls, degrees from the target line (0 away from the tee, 90 to the right).
Terrain PlaneTerrain(double landingHeightFeet, double slopePercent, double slopeDirectionDeg);

// The terrain under the ball after its touchdown: the plane through the touchdown, or the
// host's ground; the surface the shot was given where the ground names none. A query the
// host's ground cannot answer, or answers with a height or normal the ground phase cannot use,
// sets Failed and gives the last good sample (or level ground), so that the caller ends
// cleanly and reports it.
class GroundUnder {
 public:
  GroundUnder(const Terrain& terrain, const SurfaceParameters& shotSurface, double downrangeYards,
              double lateralYards, double heightYards);

  // The ground at (downrange, lateral) yards.
  const GroundSample& At(double downrangeYards, double lateralYards);
  // Only its height, yards above the tee.
  double HeightAt(double downrangeYards, double lateralYards);

  bool Level() const { return level_; }
  bool Failed() const { return failed_; }
  const SurfaceParameters& Surface(const GroundSample& sample) const {
    return sample.HasSurface ? sample.Surface : shotSurface_;
  }

 private:
  const Terrain& terrain_;
  const SurfaceParameters& shotSurface_;
  double x0_, z0_, h0_;
  double normal_[3];
  bool level_;
  bool failed_ = false;
  GroundSample sample_;
};

// Where a computed flight meets a terrain: the first record at or below the ground while
// falling, once the ball has been at or above it (a landing above the flight's top never
// comes), and the touchdown between that record and the one before.
struct TerrainLanding {
  bool Landed;
  bool Failed;          // the host's ground could not be read
  int32_t Record;       // the landing record (the last record when it never landed)
  double Fraction;      // of the way from the record before to the landing record
  double HeightYards;   // the ground's height at the touchdown
};
TerrainLanding FindTerrainLanding(const TrajectoryWorkspace& work, const Terrain& terrain);

}  // namespace veldra
