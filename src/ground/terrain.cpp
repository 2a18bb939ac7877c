#include "ground/terrain.h"

#include <cmath>

#include "constants.h"

namespace veldra {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kYardsPerFoot = 1.0 / 3.0;

bool Finite(double x) { return x - x == 0.0; }

// The unit upward normal of ground rising gx per yard downrange and gz per yard to the right.
void NormalOfGrade(double gx, double gz, double normal[3]) {
  const double length = std::sqrt(gx * gx + 1.0 + gz * gz);
  normal[0] = -gx / length;
  normal[1] = 1.0 / length;
  normal[2] = -gz / length;
}

}  // namespace

Terrain PlaneTerrain(double landingHeightFeet, double slopePercent, double slopeDirectionDeg) {
  Terrain t;
  t.PlaneHeightYards = landingHeightFeet * kYardsPerFoot;
  if (slopePercent != 0.0) {
    // Falling toward the direction means rising away from it.
    const double grade = slopePercent / 100.0;
    const double d = slopeDirectionDeg * kRadiansPerDegree;
    t.GradeDownrange = -grade * std::cos(d);
    t.GradeLateral = -grade * std::sin(d);
  }
  return t;
}

GroundUnder::GroundUnder(const Terrain& terrain, const SurfaceParameters& shotSurface,
                         double downrangeYards, double lateralYards, double heightYards)
    : terrain_(terrain),
      shotSurface_(shotSurface),
      x0_(downrangeYards),
      z0_(lateralYards),
      h0_(heightYards),
      level_(terrain.Level()) {
  NormalOfGrade(terrain.GradeDownrange, terrain.GradeLateral, normal_);
  sample_.HeightYards = heightYards;
  for (int i = 0; i < 3; ++i) sample_.Normal[i] = normal_[i];
  sample_.HasSurface = false;
  sample_.Surface = shotSurface;
}

const GroundSample& GroundUnder::At(double downrangeYards, double lateralYards) {
  if (terrain_.Function == nullptr) {
    // The plane through the touchdown; level ground stays exactly at its height.
    sample_.HeightYards = level_ ? h0_
                                 : h0_ + (terrain_.GradeDownrange * (downrangeYards - x0_) +
                                          terrain_.GradeLateral * (lateralYards - z0_));
    return sample_;
  }
  if (failed_) return sample_;
  GroundSample next = sample_;
  if (!terrain_.Function(terrain_.Context, downrangeYards, lateralYards, next) ||
      !Finite(next.HeightYards)) {
    failed_ = true;
    return sample_;
  }
  sample_ = next;
  return sample_;
}

double GroundUnder::HeightAt(double downrangeYards, double lateralYards) {
  return At(downrangeYards, lateralYards).HeightYards;
}

TerrainLanding FindTerrainLanding(const TrajectoryWorkspace& work, const Terrain& terrain) {
  const TrajectorySample* records = work.Samples.Records;
  // Heights as the block's points give them.
  const double yards = kYardsPerMetre * work.Summary.CorrectionFactor;
  TerrainLanding landing = {false, false, kSampleCount - 1, 1.0, 0.0};
  // The ball's height over the ground at record c, in the records' metres.
  GroundSample sample{};
  auto over = [&](int32_t c, bool& ok) {
    const TrajectorySample& r = records[c];
    if (terrain.Function == nullptr) return r.Height - terrain.PlaneHeightYards / yards;
    sample.HeightYards = 0.0;
    sample.HasSurface = false;
    ok = terrain.Function(terrain.Context, r.Downrange * yards, r.Lateral * yards, sample) &&
         Finite(sample.HeightYards);
    return r.Height - sample.HeightYards / yards;
  };
  // A host's ground starts under the tee; a plane above the tee is reached only from above.
  bool armed = terrain.Function != nullptr || terrain.PlaneHeightYards <= 0.0;
  bool ok = true;
  const int32_t filled = FilledRecords(work.Samples);
  for (int32_t c = 1; c < filled; ++c) {
    const TrajectorySample& r = records[c];
    // Only a falling ball can land, and only a falling one needs the host's ground.
    if (terrain.Function == nullptr && !armed) {
      armed = over(c, ok) >= 0.0;
      continue;
    }
    if (!(r.VerticalVelocity < 0.0)) continue;
    const double d1 = over(c, ok);
    if (!ok) {
      landing.Failed = true;
      return landing;
    }
    if (!(d1 <= 0.0)) continue;
    const double d0 = over(c - 1, ok);
    if (!ok) {
      landing.Failed = true;
      return landing;
    }
    landing.Landed = true;
    landing.Record = c;
    landing.Fraction = d0 > 0.0 ? d0 / (d0 - d1) : 0.0;
    if (terrain.Function == nullptr) {
      landing.HeightYards = terrain.PlaneHeightYards;
    } else {
      const TrajectorySample& a = records[c - 1];
      const double f = landing.Fraction;
      sample.HeightYards = 0.0;
      if (!terrain.Function(terrain.Context, (a.Downrange + f * (r.Downrange - a.Downrange)) * yards,
                            (a.Lateral + f * (r.Lateral - a.Lateral)) * yards, sample) ||
          !Finite(sample.HeightYards)) {
        landing.Failed = true;
        return landing;
      }
      landing.HeightYards = sample.HeightYards;
    }
    return landing;
  }
  return landing;
}

}  // namespace veldra
