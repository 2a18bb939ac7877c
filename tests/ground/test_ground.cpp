// The ground phase against physics that needs no figure and against the faults a golfer sees
// first: spinless balls that come back, fast flat balls that run away, jumps. The published
// figures are in test_ground_validation.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ground/ground.h"
#include "shot/flight_metrics.h"
#include "veldra/core.h"

namespace veldra {
namespace {

constexpr double kMetresPerSecondPerMph = 0.44704;
constexpr double kRadPerSecondPerRpm = 2.0 * 3.14159265358979323846 / 60.0;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
const FlightConditions kStillAir = {0.0, 0.0, 0.0, 75.0, 40.0};

// A touchdown at a speed, a descent angle below the horizontal and a backspin, heading along
// `heading` degrees from downrange.
Touchdown Landing(double mph, double descentDeg, double rpm, double headingDeg = 0.0) {
  Touchdown t{};
  const double v = mph * kMetresPerSecondPerMph;
  const double horizontal = v * std::cos(descentDeg * kDegrees);
  t.DownrangeVelocity = horizontal * std::cos(headingDeg * kDegrees);
  t.LateralVelocity = horizontal * std::sin(headingDeg * kDegrees);
  t.VerticalVelocity = -v * std::sin(descentDeg * kDegrees);
  t.BackspinRadPerSecond = rpm * kRadPerSecondPerRpm;
  return t;
}

GroundResult& RunOnGround(const Touchdown& t, const SurfaceParameters& surface) {
  static GroundResult result;
  ComputeGroundPhase(t, kStillAir, 1.0, surface, result);
  return result;
}

double Energy(const BounceState& s) {
  // Per unit mass: (1/2) v^2 + (1/2)(2/5) r^2 omega^2.
  const double r = kBallRadiusMetres;
  return 0.5 * (s.u * s.u + s.w * s.w) + 0.2 * r * r * s.omega * s.omega;
}

TEST(Ground, NoBounceGainsEnergy) {
  std::mt19937 random(16);
  std::uniform_real_distribution<double> speed(0.5, 45.0), angle(1.0, 89.0), spin(-1500.0, 1500.0);
  const SurfaceParameters surfaces[] = {NamedSurfaces[0], NamedSurfaces[1], NamedSurfaces[2],
                                        NamedSurfaces[3], GreenSurface(12, true), GreenSurface(9, false),
                                        {"bounciest", 1.5, 2.0, 0.1, 0.0, 0.0, 0.0}};
  constexpr double kRoundOff = 1e-9;
  for (int i = 0; i < 20000; ++i) {
    const double v = speed(random), a = angle(random) * kDegrees;
    const BounceState in = {(i % 2 ? 1 : -1) * v * std::cos(a), -v * std::sin(a), spin(random)};
    for (const SurfaceParameters& s : surfaces) {
      const BounceState out = Bounce(in, s);
      ASSERT_LE(Energy(out), Energy(in) * (1 + kRoundOff))
          << s.Name << ": in u " << in.u << " w " << in.w << " omega " << in.omega;
      ASSERT_GE(out.w, 0.0) << s.Name;
    }
  }
}

TEST(Ground, AVerticalDropBouncesByRestitutionAlone) {
  // Straight down without spin the turf does not tilt and friction has nothing to act on.
  constexpr double kRoundOff = 1e-12;
  const SurfaceParameters frictionless = {"frictionless", 1.0, 0.0, 0.1, 0.0, 0.0, 0.0};
  for (double w : {-2.0, -8.0, -15.0, -25.0}) {
    const BounceState out = Bounce({0.0, w, 0.0}, frictionless);
    const double vn = -w;
    const double e = vn > 20.0 ? 0.120 : 0.510 - 0.0375 * vn + 0.000903 * vn * vn;
    EXPECT_NEAR(out.u, 0.0, kRoundOff) << w;
    EXPECT_NEAR(out.w, e * vn, kRoundOff) << w;
    EXPECT_NEAR(out.omega, 0.0, kRoundOff) << w;
  }
}

TEST(Ground, RollDoesNotDependOnTheDirectionTheBallRuns) {
  constexpr double kRoundOffYards = 1e-6;
  const GroundResult straight = RunOnGround(Landing(60, 40, 3000), *FindSurface("fairway"));
  const double roll = straight.RollYards, total = straight.TotalYards;
  const int bounces = straight.Bounces;
  for (double heading : {-30.0, 12.5, 90.0, 180.0}) {
    const GroundResult& r = RunOnGround(Landing(60, 40, 3000, heading), *FindSurface("fairway"));
    EXPECT_NEAR(r.RollYards, roll, kRoundOffYards) << heading;
    EXPECT_NEAR(r.TotalYards, total, kRoundOffYards) << heading;
    EXPECT_EQ(r.Bounces, bounces);
    EXPECT_NEAR(std::atan2(r.RestLateralYards, r.RestDownrangeYards) / kDegrees, heading, 1e-6);
  }
}

TEST(Ground, AFadeKeepsMovingRight) {
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  const LaunchData fade = {160, 12, 0, 3000, 15};
  ComputeTrajectory(fade, kStillAir, *work, block);
  static GroundResult r;
  ComputeGroundPhase(*work, fade, kStillAir, *FindSurface("fairway"), r);
  ASSERT_TRUE(r.Landed);
  EXPECT_GT(r.TouchdownLateralYards, 5.0);
  EXPECT_GT(r.RestLateralYards, r.TouchdownLateralYards) << "the ball runs on in its direction";
  EXPECT_GT(r.TotalYards, block.Values[VELDRA_SUMMARY_CARRY]);
  // The touchdown lies between the two records around the landing.
  const TrajectorySample* s = work->Samples.Records;
  const int landing = work->Events.LandingIndex;
  EXPECT_GT(r.Landing.Time, s[landing - 1].Time);
  EXPECT_LE(r.Landing.Time, s[landing].Time);
}


// The surfaces a shot can meet, greens at a tour reading.
std::vector<SurfaceParameters> EverySurface() {
  std::vector<SurfaceParameters> all(NamedSurfaces, NamedSurfaces + kNamedSurfaces);
  all.push_back(GreenSurface(12.0, true));
  all.push_back(GreenSurface(12.0, false));
  return all;
}

double RunLanding(double mph, double descentDeg, double rpm, const SurfaceParameters& surface,
           const FlightConditions& air = kStillAir) {
  static GroundResult r;
  ComputeGroundPhase(GroundLanding{mph, descentDeg, rpm}, air, surface, r);
  return r.RollYards;
}

TEST(GroundFaults, TheResistanceStopsASlidingBallButNeverDrivesItOn) {
  // A slow ball on a grippy-resisting but slippery surface: the resistance stops it within a
  // step, so it runs no farther than its speed allows against the resistance alone.
  SurfaceParameters surface = GreenSurface(10.0, false);
  surface.Friction = 0.0012;
  for (double rho : {0.5, 2.0}) {
    surface.RollingResistance = rho;
    for (double mph : {0.02, 0.065, 0.2}) {
      static GroundResult r;
      ComputeGroundPhase(GroundLanding{mph, 0.7, 0.0}, kStillAir, surface, r);
      const double v = mph * kMetresPerSecondPerMph;
      const double mostYards = (v * v / (2.0 * rho * kGravityMetresPerSecond2) + v * 0.005) / 0.9144;
      EXPECT_LE(r.RollYards, mostYards) << mph << " mph, rho " << rho;
      EXPECT_GE(r.RollYards, 0.0) << mph << " mph, rho " << rho;
    }
  }
}

TEST(GroundFaults, AHopThatTheStepsCannotResolveNeverRunsTimeBackwards) {
  // A landing far beyond any club (16 000 mph, flat, heavy backspin) on a grippy soft fairway
  // in cold dense air: one hop step forces the ball below the turf while it still rises. The
  // touchdown must still lie between a point above the turf and one below it.
  SurfaceParameters surface = *FindSurface("fairway-soft");
  surface.Friction = 1.50292;
  surface.GrassDragPerMetre = 0.372076;
  surface.TurfGive = 0.462455;
  const FlightConditions coldLowAir = {0.0, 0.0, -1500.0, -40.0, 0.0};
  static GroundResult r;
  ComputeGroundPhase(GroundLanding{15928.0, 0.0068666, -14179.2}, coldLowAir, surface, r);
  EXPECT_GE(r.TimeToRestSeconds, 0.0);
  for (int i = 1; i < r.PointCount; ++i) {
    ASSERT_GE(r.Points[i].Time, r.Points[i - 1].Time) << "point " << i;
  }
}

TEST(GroundFaults, NoLandingWithoutBackspinEndsBehindItsPitchMark) {
  // Soft turf and rough shorten the run; they never send a spinless (or topspinning) ball back.
  for (const SurfaceParameters& surface : EverySurface()) {
    for (double mph = 5.0; mph <= 120.0; mph += 5.0) {
      for (double deg = 2.0; deg <= 88.0; deg += 3.0) {
        for (double rpm : {0.0, -500.0}) {
          static GroundResult r;
          ComputeGroundPhase(GroundLanding{mph, deg, rpm}, kStillAir, surface, r);
          ASSERT_GE(r.RollYards, 0.0) << surface.Name << ": " << mph << " mph, " << deg << " deg, " << rpm << " rpm";
          ASSERT_FALSE(r.SpunBack) << surface.Name << ": " << mph << " mph, " << deg << " deg";
        }
      }
    }
  }
}

TEST(GroundFaults, RunGrowsWithLandingSpeedAndFallsWithASteeperLanding) {
  // Biber et al.: a faster landing never runs shorter at the same angle and spin; every
  // roll-out line falls with the landing angle. The speed over the landings of approach shots
  // and drives (30 to 75 mph, 20 to 60 deg, 0 to 10 000 rpm) and the drives' faster landings
  // (to 90 mph at 2500 rpm), in steps of 2.5 mph, and some of them in steps of 0.25 mph; the
  // angle at 2500 rpm in steps of 2 deg. A step may stand still only within kTieYards,
  // round-off and the hop steps' resolution (a tilt still growing as fast beyond the
  // calibration bounce ran a steep landing 2.5 mph faster up to 0.3 yd shorter; a last hop free
  // of the rolling resistance, 0.1 yd farther than the roll of a landing 0.5 mph faster).
  constexpr double kTieYards = 0.01;
  for (const SurfaceParameters& surface : EverySurface()) {
    double worst = 0.0;
    auto alongSpeed = [&](double deg, double rpm, double fromMph, double toMph, double stepMph) {
      double previous = -INFINITY;
      for (double mph = fromMph; mph <= toMph; mph += stepMph) {
        const double run = RunLanding(mph, deg, rpm, surface);
        worst = std::fmax(worst, previous - run);
        EXPECT_GE(run, previous - kTieYards) << surface.Name << ": " << mph << " mph at " << deg << " deg, " << rpm
                                             << " rpm (" << previous << " yd " << stepMph << " mph slower, " << run << " yd)";
        previous = run;
      }
    };
    for (double deg = 20.0; deg <= 60.0; deg += 2.5) {
      for (double rpm = 0.0; rpm <= 10000.0; rpm += 500.0) alongSpeed(deg, rpm, 30.0, 75.0, 2.5);
      alongSpeed(deg, 2500.0, 40.0, 90.0, 2.5);
    }
    // Fine steps, where the last bounce gives way to rolling between one landing and the next.
    for (double deg : {30.0, 45.0, 55.0}) {
      for (double rpm : {0.0, 2500.0, 7500.0}) alongSpeed(deg, rpm, 30.0, 75.0, 0.25);
    }
    std::printf("largest shortening of the run by a faster landing on %s: %.3f yd\n", surface.Name, worst);
    for (double mph = 50.0; mph <= 80.0; mph += 10.0) {
      double previous = INFINITY;
      for (double deg = 10.0; deg <= 60.0; deg += 2.0) {
        const double run = RunLanding(mph, deg, 2500.0, surface);
        EXPECT_LE(run, previous + kTieYards) << surface.Name << ": " << deg << " deg at " << mph << " mph";
        previous = run;
      }
    }
  }
}

TEST(GroundFaults, ASofterSurfaceNeverRunsTheBallFarther) {
  // Softer turf takes energy (more give, more resistance): over the landings of approach shots
  // and drives, a ball that stays ahead of its pitch mark on the firmer sibling runs no farther
  // on the softer one (greens at one reading; fairways soft, medium, firm), and on the fairways
  // a ball that comes back comes back no farther on the softer one. A tie within kTieYards is
  // no fault. Greens' balls that come back are left out: a firm green's lower friction keeps
  // more of a wedge's backspin through the first bounce and may bring it back farther than a
  // soft one, or less far, by the landing.
  constexpr double kTieYards = 0.01;
  struct Pair {
    SurfaceParameters softer, firmer;
    bool comingBackToo;
  };
  std::vector<Pair> pairs;
  for (double stimp : {8.0, 10.0, 12.0, 14.0}) pairs.push_back({GreenSurface(stimp, false), GreenSurface(stimp, true), false});
  pairs.push_back({*FindSurface("fairway-soft"), *FindSurface("fairway-medium"), true});
  pairs.push_back({*FindSurface("fairway-medium"), *FindSurface("fairway-firm"), true});
  for (const Pair& pair : pairs) {
    int faults = 0, ahead = 0;
    double worst = 0.0, worstMph = 0, worstDeg = 0, worstRpm = 0, worstFirmer = 0, worstSofter = 0;
    for (double mph = 30.0; mph <= 75.0; mph += 2.5) {
      for (double deg = 20.0; deg <= 60.0; deg += 2.5) {
        for (double rpm = 0.0; rpm <= 10000.0; rpm += 500.0) {
          const double firmer = RunLanding(mph, deg, rpm, pair.firmer);
          if (firmer < 0.0 && !pair.comingBackToo) continue;
          const double softer = RunLanding(mph, deg, rpm, pair.softer);
          ahead += firmer >= 0.0;
          // How much farther from the pitch mark the softer surface leaves the ball.
          const double farther = firmer >= 0.0 ? softer - firmer : firmer - softer;
          if (farther > kTieYards) ++faults;
          if (farther > worst) {
            worst = farther, worstMph = mph, worstDeg = deg, worstRpm = rpm, worstFirmer = firmer, worstSofter = softer;
          }
        }
      }
    }
    EXPECT_EQ(faults, 0) << pair.softer.Name << " against " << pair.firmer.Name << ": " << worstSofter << " yd against "
                         << worstFirmer << " yd at " << worstMph << " mph, " << worstDeg << " deg, " << worstRpm << " rpm";
    EXPECT_GT(ahead, 5000) << pair.firmer.Name << ": most landings stay ahead of the pitch mark";
  }
}

TEST(GroundFaults, SmallInputStepsGiveSmallChanges) {
  // A step of 0.25 mph, 0.25 deg or 10 rpm may change the run by its slope, never by a jump:
  // the change against the mean of the steps on either side stays within kJumpYards (the
  // faults this guards against jumped by 3 to 9 yd; a change of the bounce count by 0.1 to
  // 0.25 yd).
  constexpr double kJumpYards = 0.5;
  struct Axis {
    const char* name;
    double step;
  };
  const Axis axes[] = {{"speed", 0.25}, {"angle", 0.25}, {"spin", 10.0}};
  for (const SurfaceParameters& surface : EverySurface()) {
    double worst = 0.0;
    for (double mph = 20.0; mph <= 90.0; mph += 5.0) {
      for (double deg = 10.0; deg <= 70.0; deg += 10.0) {
        for (double rpm = 0.0; rpm <= 10000.0; rpm += 2500.0) {
          for (int a = 0; a < 3; ++a) {
            auto at = [&](int k) {
              const double d = k * axes[a].step;
              return RunLanding(mph + (a == 0 ? d : 0.0), deg + (a == 1 ? d : 0.0), rpm + (a == 2 ? d : 0.0), surface);
            };
            const double r0 = at(-1), r1 = at(0), r2 = at(1), r3 = at(2);
            const double jump = std::fabs((r2 - r1) - 0.5 * ((r1 - r0) + (r3 - r2)));
            worst = std::fmax(worst, jump);
            EXPECT_LE(jump, kJumpYards) << surface.Name << ": " << axes[a].name << " step at " << mph
                                        << " mph, " << deg << " deg, " << rpm << " rpm";
          }
        }
      }
    }
    std::printf("largest jump on %s: %.2f yd\n", surface.Name, worst);
  }
}

TEST(GroundFaults, FastFlatLandingsStop) {
  // Grass slows a fast ball more than a slow one: a flat landing at 100 to 150 mph stops within
  // a plausible run (a constant rolling loss alone let such a ball run for 1179 yd).
  constexpr double kLongestFlatRunYards = 250.0;
  for (const SurfaceParameters& surface : EverySurface()) {
    for (double mph : {100.0, 150.0}) {
      for (double deg : {0.5, 2.0, 5.0}) {
        const double run = RunLanding(mph, deg, 1000.0, surface);
        EXPECT_LT(run, kLongestFlatRunYards) << surface.Name << ": " << mph << " mph, " << deg << " deg";
        EXPECT_GT(run, 0.0) << surface.Name;
      }
    }
  }
  // The loss that grows with speed: a flat ball rolling (not hopping) at 40 m/s on a fairway
  // stops within kLongestRollYards; with its constant loss alone it would run hundreds of yards.
  constexpr double kLongestRollYards = 120.0;
  const SurfaceParameters fairway = *FindSurface("fairway");
  Touchdown rolling{};
  rolling.DownrangeVelocity = 40.0;
  rolling.BackspinRadPerSecond = -40.0 / kBallRadiusMetres;
  static GroundResult r;
  ComputeGroundPhase(rolling, kStillAir, 1.0, fairway, r);
  EXPECT_EQ(r.Bounces, 0);
  EXPECT_LT(r.RollYards, kLongestRollYards);
  EXPECT_GT(r.RollYards, 0.0);
}

TEST(GroundFaults, HopsFeelLittleWindNearTheTurf) {
  // The wind over grass falls off toward the turf: a 20 mph wind changes a wedge-like landing's
  // run and drifts it sideways by little (the faults: 20.0 / 29.9 / 36.8 yd head / still /
  // tail and 13 yd of drift on a green with the flight's full wind).
  constexpr double kMostWindEffectShare = 0.35, kMostDriftYards = 3.0;
  const double feetPerSecond = 20.0 * 5280.0 / 3600.0;
  const FlightConditions head = {feetPerSecond, 0.0, 0.0, 75.0, 40.0};
  const FlightConditions tail = {feetPerSecond, 180.0, 0.0, 75.0, 40.0};
  const FlightConditions cross = {feetPerSecond, 90.0, 0.0, 75.0, 40.0};
  for (const SurfaceParameters& surface : EverySurface()) {
    const double still = RunLanding(50.0, 45.0, 5000.0, surface);
    const double headRun = RunLanding(50.0, 45.0, 5000.0, surface, head);
    const double tailRun = RunLanding(50.0, 45.0, 5000.0, surface, tail);
    std::printf("%s, 20 mph wind: head %.1f, still %.1f, tail %.1f yd\n", surface.Name, headRun, still, tailRun);
    EXPECT_LT(headRun, still) << surface.Name;
    EXPECT_GT(tailRun, still) << surface.Name;
    EXPECT_LT(tailRun - headRun, kMostWindEffectShare * still) << surface.Name;
    static GroundResult r;
    ComputeGroundPhase(GroundLanding{50.0, 45.0, 5000.0}, cross, surface, r);
    EXPECT_GT(r.RestLateralYards, 0.0) << surface.Name << ": the wind blows toward positive lateral";
    EXPECT_LT(r.RestLateralYards, kMostDriftYards) << surface.Name;
  }
}

TEST(GroundFaults, SpunBackMeansRestingBehindTheTouchdown) {
  // A ball that reverses during a hop or on the ground and rests behind its pitch mark has
  // spun back, whatever the bounce count; one that reverses and still rests ahead has not.
  const SurfaceParameters green = GreenSurface(10.0, true);
  for (double rpm = 0.0; rpm <= 14000.0; rpm += 500.0) {
    static GroundResult r;
    ComputeGroundPhase(GroundLanding{45.0, 55.0, rpm}, kStillAir, green, r);
    EXPECT_EQ(r.SpunBack, r.RollYards < 0.0) << rpm << " rpm: roll " << r.RollYards;
  }
  static GroundResult r;
  ComputeGroundPhase(GroundLanding{45.0, 55.0, 14000.0}, kStillAir, green, r);
  EXPECT_TRUE(r.SpunBack) << "a high-spin wedge comes back on a firm green: roll " << r.RollYards;
}

TEST(Surfaces, OneResolverForNamesAndReadings) {
  const struct {
    const char* name;
    double stimpFeet;
    SurfaceStatus status;
    const char* resolvedName;  // the table's name on success
  } cases[] = {
      {"fairway", 0.0, SurfaceStatus::Ok, "fairway-medium"},
      {"fairway-firm", 0.0, SurfaceStatus::Ok, "fairway-firm"},
      {"rough", 0.0, SurfaceStatus::Ok, "rough"},
      {"green", 0.0, SurfaceStatus::Ok, "green-firm"},
      {"green-soft", 12.0, SurfaceStatus::Ok, "green-soft"},
      {"green-firm", kStimpMinFeet, SurfaceStatus::Ok, "green-firm"},
      {"green-firm", kStimpMaxFeet, SurfaceStatus::Ok, "green-firm"},
      {"rough", 12.0, SurfaceStatus::OutOfRange, nullptr},  // only greens have a reading
      {"fairway", 10.0, SurfaceStatus::OutOfRange, nullptr},
      {"green", 3.9, SurfaceStatus::OutOfRange, nullptr},
      {"green", 16.1, SurfaceStatus::OutOfRange, nullptr},
      {"green", NAN, SurfaceStatus::OutOfRange, nullptr},
      {"green", -INFINITY, SurfaceStatus::OutOfRange, nullptr},
      {"sand", 0.0, SurfaceStatus::UnknownName, nullptr},
      {"Fairway", 0.0, SurfaceStatus::UnknownName, nullptr},
      {"", 0.0, SurfaceStatus::UnknownName, nullptr},
      {nullptr, 0.0, SurfaceStatus::UnknownName, nullptr},
  };
  for (const auto& c : cases) {
    SurfaceParameters s = {"untouched", 9, 9, 9, 9, 9, 9};
    const char* label = c.name ? c.name : "(null)";
    ASSERT_EQ(ResolveSurface(c.name, c.stimpFeet, s), c.status) << label << " " << c.stimpFeet;
    if (c.resolvedName) {
      EXPECT_STREQ(s.Name, c.resolvedName) << label;
    } else {
      EXPECT_STREQ(s.Name, "untouched") << label << ": written on failure";
    }
  }
  // A green's reading sets its rolling loss; the default reading is 10 ft.
  SurfaceParameters fast, slow, byDefault;
  ASSERT_EQ(ResolveSurface("green", 14.0, fast), SurfaceStatus::Ok);
  ASSERT_EQ(ResolveSurface("green", 8.0, slow), SurfaceStatus::Ok);
  ASSERT_EQ(ResolveSurface("green", 0.0, byDefault), SurfaceStatus::Ok);
  EXPECT_LT(fast.RollingResistance, slow.RollingResistance);
  EXPECT_EQ(byDefault.RollingResistance, GreenSurface(kDefaultStimpFeet, true).RollingResistance);
  // Every listed name resolves, and FindSurface agrees with the resolver.
  int names = 0;
  for (int i = 0; const char* name = SurfaceName(i); ++i, ++names) {
    SurfaceParameters s;
    EXPECT_EQ(ResolveSurface(name, 0.0, s), SurfaceStatus::Ok) << name;
    ASSERT_NE(FindSurface(name), nullptr) << name;
    EXPECT_EQ(std::memcmp(FindSurface(name), &s, sizeof s), 0) << name;
  }
  EXPECT_GE(names, 8);
}

TEST(Surfaces, OverridesByKeyStayInTheirRanges) {
  for (int i = 0; const veldra_range* range = SurfaceParameterRange(i); ++i) {
    ASSERT_LT(i, kSurfaceParameterCount);
    EXPECT_EQ(SurfaceParameterIndex(range->name), i) << range->name;
    ASSERT_LE(range->low, range->high) << range->name;
    SurfaceParameters s = *FindSurface("fairway");
    const double before = SurfaceParameterValue(s, i);
    for (double bad : {range->low - 1e-9, range->high + 1e-9, double(NAN), double(INFINITY)}) {
      EXPECT_EQ(SetSurfaceParameter(s, range->name, bad), SurfaceStatus::OutOfRange) << range->name << " " << bad;
      EXPECT_EQ(SurfaceParameterValue(s, i), before) << range->name << ": changed by a refused value";
    }
    for (double good : {range->low, range->high, 0.5 * (range->low + range->high)}) {
      ASSERT_EQ(SetSurfaceParameter(s, range->name, good), SurfaceStatus::Ok) << range->name << " " << good;
      EXPECT_EQ(SurfaceParameterValue(s, i), good) << range->name;
    }
  }
  SurfaceParameters s = *FindSurface("rough");
  EXPECT_EQ(SetSurfaceParameter(s, "stiffness", 1.0), SurfaceStatus::UnknownName);
  EXPECT_EQ(SetSurfaceParameter(s, static_cast<const char*>(nullptr), 1.0), SurfaceStatus::UnknownName);
  EXPECT_EQ(SurfaceParameterRange(kSurfaceParameterCount), nullptr);
  EXPECT_EQ(SurfaceParameterRange(-1), nullptr);
}

TEST(Ground, ALandingGivenDirectlyRunsAsTheSameTouchdown) {
  // The ground phase from a landing and from a flight's touchdown are one code path.
  const GroundLanding landing = {60.0, 40.0, 3000.0};
  const FlightConditions wind = {15.0, 30.0, 0.0, 75.0, 40.0};
  static GroundResult fromLanding, fromTouchdown;
  ComputeGroundPhase(landing, wind, *FindSurface("fairway"), fromLanding);
  ComputeGroundPhase(Landing(60.0, 40.0, 3000.0), wind, 1.0, *FindSurface("fairway"), fromTouchdown);
  EXPECT_EQ(fromLanding.TotalYards, fromTouchdown.TotalYards);
  EXPECT_EQ(fromLanding.RestLateralYards, fromTouchdown.RestLateralYards);
  EXPECT_EQ(fromLanding.Bounces, fromTouchdown.Bounces);
  EXPECT_GT(fromLanding.TotalYards, 1.0);
}

}  // namespace
}  // namespace veldra
