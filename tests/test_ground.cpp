// The ground phase against published figures, each with the tolerance its source allows, and
// against physics that needs no figure.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "ground/ground.h"
#include "output/flight_metrics.h"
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

TEST(Ground, BallReleasedAtStimpmeterSpeedStopsAtTheReading) {
  // The Stimpmeter's definition: within 1 %.
  constexpr double kStimpRelative = 0.01;
  for (double stimp : {8.0, 10.0, 12.0, 14.0}) {
    Touchdown t{};
    t.DownrangeVelocity = kStimpmeterSpeedMetresPerSecond;
    t.BackspinRadPerSecond = -kStimpmeterSpeedMetresPerSecond / kBallRadiusMetres;  // rolling
    const GroundResult& r = RunOnGround(t, GreenSurface(stimp, true));
    const double feet = r.RollYards * 3.0;
    EXPECT_NEAR(feet, stimp, kStimpRelative * stimp) << "Stimp " << stimp;
    EXPECT_EQ(r.Bounces, 0);
  }
}

TEST(Ground, DriverRollOutOnFairwaysLiesInTheMeasuredRange) {
  // R&A 2008: a driver in at 64 mph, 36 deg, 2250 rpm rolled 4 to 31 yd on five fairways,
  // median 24 yd. The medium fairway stands for the median; the spread of five fairways allows
  // it 4 yd.
  constexpr double kShortestYards = 4.0, kLongestYards = 31.0, kMedianYards = 24.0;
  constexpr double kMedianToleranceYards = 4.0;
  for (const char* name : {"fairway-firm", "fairway-medium", "fairway-soft"}) {
    const double roll = RunOnGround(Landing(64, 36, 2250), *FindSurface(name)).RollYards;
    std::printf("driver roll-out on %s: %.1f yd\n", name, roll);
    EXPECT_GE(roll, kShortestYards) << name;
    EXPECT_LE(roll, kLongestYards) << name;
  }
  EXPECT_NEAR(RunOnGround(Landing(64, 36, 2250), *FindSurface("fairway")).RollYards, kMedianYards,
              kMedianToleranceYards);
}

TEST(Ground, FairwayRollOutFallsWithTheLandingAngle) {
  // USGA 2019: roll-out about 88.3 - 1.79 alpha yd for landings at 75 to 90 ft/s with 1800
  // rpm (a regression over measured fairways, secondary): the medium fairway within 8 yd of
  // it, and falling with the angle.
  constexpr double kRegressionToleranceYards = 8.0;
  const double mph = 82.0 * 3600.0 / 5280.0;
  double previous = INFINITY;
  for (double alpha = 30.0; alpha <= 50.0; alpha += 5.0) {
    const double roll = RunOnGround(Landing(mph, alpha, 1800), *FindSurface("fairway")).RollYards;
    const double published = std::fmax(0.0, 88.3 - 1.79 * alpha);
    std::printf("fairway roll-out at %.0f deg: %.1f yd (published %.1f yd)\n", alpha, roll, published);
    EXPECT_NEAR(roll, published, kRegressionToleranceYards) << alpha << " deg";
    EXPECT_LT(roll, previous) << alpha << " deg";
    previous = roll;
  }
}

TEST(Ground, TourIronsOnAFirmGreen) {
  // USGA/R&A 2007: bounce plus roll on a firm green about 246 - 3.54 theta - 0.0065 omega ft
  // (theta the landing angle, omega the spin in rpm; R^2 0.90 over greens of different
  // firmness, secondary). The tour irons' landings from the model's own flights, on a firm
  // Stimp-12 green, within 20 ft of it, and shorter for the shorter clubs.
  constexpr double kRegressionToleranceFeet = 20.0;
  const struct {
    const char* club;
    LaunchData launch;
  } irons[] = {{"5-iron", {132, 12.1, 0, 5361, 0}}, {"7-iron", {120, 16.3, 0, 7097, 0}},
               {"9-iron", {109, 20.4, 0, 8647, 0}}, {"PW", {102, 24.2, 0, 9304, 0}}};
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  const SurfaceParameters green = GreenSurface(12.0, true);
  double previous = INFINITY;
  for (const auto& iron : irons) {
    ComputeTrajectory(iron.launch, kStillAir, *work, block);
    const Touchdown t = FindTouchdown(*work, iron.launch);
    const double theta = std::atan2(-t.VerticalVelocity, t.DownrangeVelocity) / kDegrees;
    const double omega = t.BackspinRadPerSecond / kRadPerSecondPerRpm;
    static GroundResult r;
    ComputeGroundPhase(t, kStillAir, 1.0, green, r);
    const double feet = r.RollYards * 3.0;
    const double published = 246.0 - 3.54 * theta - 0.0065 * omega;
    std::printf("%s on a firm Stimp-12 green: lands at %.1f deg, %.0f rpm: %.1f ft (published %.1f ft)\n",
                iron.club, theta, omega, feet, published);
    EXPECT_NEAR(feet, published, kRegressionToleranceFeet) << iron.club;
    EXPECT_LT(feet, previous) << iron.club;
    previous = feet;
  }
}

TEST(Ground, PennersNineIronSpinsBack) {
  // Penner's 9-iron lands at 23.8 m/s, 34 deg from the vertical, on a green with mu 0.25 and
  // his rolling resistance 0.131 (a Stimp reading of about 6 ft); it spins back 0, 1.1 and
  // 4.7 m for 809, 1000 and 1200 rad/s. His figures come from his own run after the bounce,
  // which ours follows only in its physics: each within 1.5 m, and the order kept.
  constexpr double kPennerToleranceMetres = 1.5;
  constexpr double kPennerStimpFeet = 6.0;
  const SurfaceParameters green = GreenSurface(kPennerStimpFeet, true);
  const struct {
    double radPerSecond, backMetres;
  } cases[] = {{809.0, 0.0}, {1000.0, 1.1}, {1200.0, 4.7}};
  double previous = -INFINITY;
  for (const auto& c : cases) {
    const GroundResult& r =
        RunOnGround(Landing(23.8 / kMetresPerSecondPerMph, 90.0 - 34.0, c.radPerSecond / kRadPerSecondPerRpm), green);
    const double back = -r.RollYards / 1.0936133;
    std::printf("Penner's 9-iron at %.0f rad/s: back %.2f m (Penner %.1f m)\n", c.radPerSecond, back, c.backMetres);
    EXPECT_NEAR(back, c.backMetres, kPennerToleranceMetres) << c.radPerSecond;
    EXPECT_GE(back, previous) << c.radPerSecond;
    previous = back;
  }
  EXPECT_FALSE(RunOnGround(Landing(23.8 / kMetresPerSecondPerMph, 56.0, 0.0), green).SpunBack);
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
                                        NamedSurfaces[3], GreenSurface(12, true), GreenSurface(9, false)};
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

TEST(Ground, RigidFrictionlessTurfBouncesByRestitutionAlone) {
  const SurfaceParameters rigid = {"rigid", 0.0, 1.0, 0.0, 0.1};
  for (double w : {-2.0, -8.0, -15.0}) {
    const BounceState out = Bounce({12.0, w, 0.0}, rigid);
    const double vn = -w;
    const double e = 0.510 - 0.0375 * vn + 0.000903 * vn * vn;
    EXPECT_DOUBLE_EQ(out.u, 12.0);
    EXPECT_NEAR(out.w, e * vn, 1e-12);
    EXPECT_EQ(out.omega, 0.0);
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
    SurfaceParameters s = {"untouched", 9, 9, 9, 9};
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
