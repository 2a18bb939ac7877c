// The ground phase on slopes against what the sources give for them: Brede's harmonic mean of
// the Stimpmeter readings up and down a slope, the break of a sidehill putt, the slope a green
// holds a ball on, and over a grid of landings on slopes no impossible outcome.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "constants.h"
#include "ground/ground.h"
#include "ground/terrain.h"

namespace veldra {
namespace {

const FlightConditions kStillAir = {0.0, 0.0, 0.0, 75.0, 40.0};
constexpr double kFeetPerYard = 3.0;
constexpr double kInchesPerYard = 36.0;
constexpr double kRpmPerRadPerSecond = 30.0 / 3.14159265358979323846;
constexpr double kMetresPerYard = 0.9144;
constexpr double kStimpmeterRollingMetresPerSecond = 1.829 * 0.957;  // off the bar, once rolling

// A ball already rolling at speed (m/s) from the origin along heading degrees.
Touchdown Rolling(double speed, double headingDeg = 0.0) {
  Touchdown t{};
  const double h = headingDeg * 3.14159265358979323846 / 180.0;
  t.DownrangeVelocity = speed * std::cos(h);
  t.LateralVelocity = speed * std::sin(h);
  t.BackspinRadPerSecond = -speed / kBallRadiusMetres;
  return t;
}

GroundResult& RunOn(const Touchdown& t, const SurfaceParameters& surface, const Terrain& terrain) {
  static GroundResult result;
  ComputeGroundPhase(t, kStillAir, 1.0, surface, terrain, result);
  return result;
}

double RunFeet(const GroundResult& r) { return std::hypot(r.RestDownrangeYards, r.RestLateralYards) * kFeetPerYard; }

TEST(TerrainValidation, StimpReadingsUpAndDownASlopeAverageAsBredeSays) {
  // Brede (USGA Green Section Record 1990; read through the Course Rating manual and a field
  // check of 1148 readings): on a uniform slope the level reading is 2 S_up S_down / (S_up +
  // S_down). It holds for any roll whose deceleration is a constant plus or minus the slope's
  // share, to 0.05 ft. The rolling model at Stimp 10 on 2 %: 8.0 up and 13.4-13.9 down.
  constexpr double kBredeFeet = 0.05;
  for (double stimp : {8.0, 10.0, 12.0}) {
    const SurfaceParameters green = GreenSurface(stimp, true);
    const double level = RunFeet(RunOn(Rolling(kStimpmeterRollingMetresPerSecond), green, Terrain{}));
    for (double percent : {1.0, 2.0, 3.0}) {
      const double up = RunFeet(RunOn(Rolling(kStimpmeterRollingMetresPerSecond), green, PlaneTerrain(0.0, percent, 180.0)));
      const double down = RunFeet(RunOn(Rolling(kStimpmeterRollingMetresPerSecond), green, PlaneTerrain(0.0, percent, 0.0)));
      const double brede = 2.0 * up * down / (up + down);
      std::printf("Stimp %.0f, %.0f %%: up %.2f, down %.2f ft, Brede %.3f against level %.3f ft\n", stimp, percent,
                  up, down, brede, level);
      EXPECT_NEAR(brede, level, kBredeFeet) << "Stimp " << stimp << ", " << percent << " %";
      if (stimp == 10.0 && percent == 2.0) {
        EXPECT_TRUE(up > 7.7 && up < 8.1) << up;
        EXPECT_TRUE(down > 13.3 && down < 14.0) << down;
      }
    }
  }
}

TEST(TerrainValidation, ASidehillPuttBreaksAsTheHalfInchRuleSays) {
  // The coaching rule at Stimp 9.5-10: about 1/2 inch of break per foot of putt per 1 % of side
  // slope, for a putt paced to go 18 in past; a rolling model gives 0.53, 1.07, 1.63 and 2.22
  // in/ft at 1-4 % for a 10 ft putt. The break is the aim's offset above the hole: for small
  // breaks, how far a putt started straight at the hole has fallen at the hole's distance.
  // Within 25 % of the model's figures (the rule is the 18-in-past case to 10 %).
  constexpr double kBreakShare = 0.25;
  const double expected[] = {0.53, 1.07, 1.63, 2.22};
  const SurfaceParameters green = GreenSurface(10.0, true);
  constexpr double kPuttFeet = 10.0, kPastFeet = 1.5;
  // The speed that stops the putt 18 in past on level ground.
  double low = 0.1, high = 5.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (low + high);
    (RunFeet(RunOn(Rolling(mid), green, Terrain{})) < kPuttFeet + kPastFeet ? low : high) = mid;
  }
  for (int percent = 1; percent <= 4; ++percent) {
    const GroundResult& r = RunOn(Rolling(low), green, PlaneTerrain(0.0, percent, 90.0));
    // The lateral where the putt passes the hole's distance, between the path's points.
    double fallen = NAN;
    for (int i = 1; i < r.PointCount; ++i) {
      const GroundPoint& a = r.Points[i - 1];
      const GroundPoint& b = r.Points[i];
      const double hole = kPuttFeet / kFeetPerYard;
      if (a.Downrange <= hole && b.Downrange >= hole && b.Downrange > a.Downrange) {
        fallen = a.Lateral + (hole - a.Downrange) / (b.Downrange - a.Downrange) * (b.Lateral - a.Lateral);
        break;
      }
    }
    const double inchesPerFoot = fallen * kInchesPerYard / kPuttFeet;
    std::printf("%d %% side slope, Stimp 10: %.2f in of break per ft (model %.2f)\n", percent, inchesPerFoot,
                expected[percent - 1]);
    EXPECT_NEAR(inchesPerFoot, expected[percent - 1], kBreakShare * expected[percent - 1]) << percent << " %";
  }
}

TEST(TerrainValidation, ABallRestsOnlyWhereTheSlopeHoldsIt) {
  // A rolling ball stays put where tan(slope) is at most its rolling resistance (the rolling
  // law; the architects' charts put the limit about 5/7 as steep, which no measurement settles):
  // on a green at Stimp 10 about 7 %. Steeper, a ball left still rolls back down and on.
  for (double stimp : {8.0, 10.0, 14.0}) {
    const SurfaceParameters green = GreenSurface(stimp, true);
    const double holdPercent = 100.0 * green.RollingResistance;
    std::printf("Stimp %.0f holds a ball on up to %.2f %%\n", stimp, holdPercent);
    // A ball putted up the slope stops, then holds or comes back.
    const GroundResult& holds = RunOn(Rolling(1.5), green, PlaneTerrain(0.0, 0.9 * holdPercent, 180.0));
    EXPECT_TRUE(holds.AtRest) << "Stimp " << stimp;
    EXPECT_GT(holds.RestDownrangeYards, 0.0) << "it stopped on the way up";
    const GroundResult& slides = RunOn(Rolling(1.5), green, PlaneTerrain(0.0, 1.1 * holdPercent, 180.0));
    EXPECT_FALSE(slides.AtRest) << "Stimp " << stimp << ": steeper than it holds, never at rest";
    EXPECT_LT(slides.RestDownrangeYards, -5.0) << "it came back down past its start";
  }
}

TEST(TerrainFaults, NoLandingOnASlopeGainsEnergyRestsWhereItCannotOrRunsForEver) {
  // Over landings 30-75 mph, 20-60 deg, 0-10 000 rpm onto slopes of every direction: every
  // value finite; no point of the ground path with more energy (motion, spin, height) than the
  // touchdown had; at rest only on a slope the surface holds, and always at rest on one it holds
  // well (half its limit); the ground phase ends within its 60 s.
  constexpr double kEnergyShare = 1e-3;  // the hops' steps and the path's spin across the run
  const SurfaceParameters surfaces[] = {*FindSurface("fairway-firm"), *FindSurface("fairway-medium"),
                                        *FindSurface("fairway-soft"), *FindSurface("rough"),
                                        GreenSurface(12.0, true), GreenSurface(10.0, false)};
  int runs = 0;
  for (const SurfaceParameters& surface : surfaces) {
    const double holdPercent = 100.0 * surface.RollingResistance;
    for (double percent : {0.5 * holdPercent, 3.0, 8.0, 1.5 * holdPercent}) {
      for (double direction = 0.0; direction < 360.0; direction += 45.0) {
        const Terrain terrain = PlaneTerrain(0.0, percent, direction);
        for (double mph = 30.0; mph <= 75.0; mph += 15.0) {
          for (double angle = 20.0; angle <= 60.0; angle += 20.0) {
            for (double rpm = 0.0; rpm <= 10000.0; rpm += 5000.0) {
              static GroundResult r;
              {
                GroundLanding landing = {mph, angle, rpm};
                Touchdown t = TouchdownFromLanding(landing);
                ComputeGroundPhase(t, kStillAir, 1.0, surface, terrain, r);
              }
              ++runs;
              const char* name = surface.Name;
              ASSERT_TRUE(std::isfinite(r.TotalYards) && std::isfinite(r.RestHeightYards))
                  << name << " " << percent << " % toward " << direction << ": " << mph << " mph " << angle;
              auto energy = [](const GroundPoint& p) {
                const double v = std::hypot(std::hypot(p.DownrangeVelocity, p.LateralVelocity), p.HeightVelocity) *
                                 kMetresPerYard;
                const double omega = p.SpinRpm / kRpmPerRadPerSecond;
                return 0.5 * v * v + 0.2 * kBallRadiusMetres * kBallRadiusMetres * omega * omega +
                       kGravityMetresPerSecond2 * p.Height * kMetresPerYard;
              };
              const double start = energy(r.Points[0]);
              for (int i = 1; i < r.PointCount; ++i) {
                ASSERT_LE(energy(r.Points[i]), start + kEnergyShare * std::fabs(start) + 1e-9)
                    << name << " " << percent << " % toward " << direction << ": " << mph << " mph " << angle
                    << " deg " << rpm << " rpm, point " << i;
              }
              EXPECT_LE(r.TimeToRestSeconds, 60.0 + 0.05);
              if (r.AtRest) {
                EXPECT_LE(percent, holdPercent) << name << ": at rest on a slope it cannot hold";
              }
              if (percent <= 0.5 * holdPercent) {
                EXPECT_TRUE(r.AtRest) << name << " " << percent << " % toward " << direction << ": " << mph
                                      << " mph " << angle << " deg " << rpm << " rpm never came to rest";
              }
            }
          }
        }
      }
    }
  }
  std::printf("%d landings on slopes\n", runs);
}

}  // namespace
}  // namespace veldra
