// The ground phase against what its sources measured, inside the landings they measured. Each
// case prints the published and the model figure; the tolerance says how far a source of its
// kind (primary: read in the original; secondary: from notes that cite it) can be trusted.
#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "ground/ground.h"

namespace veldra {
namespace {

const FlightConditions kStillAir = {0.0, 0.0, 0.0, 75.0, 40.0};
constexpr double kMphPerFootPerSecond = 3600.0 / 5280.0;
constexpr double kYardsPerMetre = 1.0936133;

GroundResult& RunLanding(double mph, double descentDeg, double rpm, const SurfaceParameters& surface) {
  static GroundResult result;
  ComputeGroundPhase(GroundLanding{mph, descentDeg, rpm}, kStillAir, surface, result);
  return result;
}

TEST(GroundValidation, StimpmeterBallStopsAtTheReading) {
  // Primary (the instrument): the ball leaves the 20 deg bar at 6.00 ft/s, rolling, and stops
  // after the reading. The model meets the green at the bar's foot, bounces and rolls through
  // the whole ground phase; the green's resistance was set from a ball already rolling.
  constexpr double kReadingShare = 0.03;
  constexpr double kExitFeetPerSecond = 6.0;
  for (double stimp : {8.0, 10.0, 12.0, 14.0}) {
    for (bool firm : {true, false}) {
      const double rollingRpm = -kExitFeetPerSecond * 0.3048 / kBallRadiusMetres * 30.0 / 3.14159265358979323846;
      const double feet =
          RunLanding(kExitFeetPerSecond * kMphPerFootPerSecond, 20.0, rollingRpm, GreenSurface(stimp, firm)).RollYards * 3.0;
      std::printf("Stimp %.0f ft (%s): ball off the bar stops at %.2f ft\n", stimp, firm ? "firm" : "soft", feet);
      EXPECT_NEAR(feet, stimp, kReadingShare * stimp) << stimp << (firm ? " firm" : " soft");
    }
  }
}

TEST(GroundValidation, RandADriverLanding) {
  // Secondary: a driver in at 64 mph, 36 deg, 2250 rpm rolled 4 to 31 yd on five fairways,
  // median 24 yd (R&A 2008). Every fairway inside the range; the medium one, which stands for
  // the median, within the spread of five fairways about it.
  constexpr double kShortestYards = 4.0, kLongestYards = 31.0, kMedianYards = 24.0;
  constexpr double kMedianToleranceYards = 4.0;
  for (const char* name : {"fairway-firm", "fairway-medium", "fairway-soft"}) {
    const double roll = RunLanding(64, 36, 2250, *FindSurface(name)).RollYards;
    std::printf("R&A driver landing on %s: %.1f yd (published 4 to 31, median 24)\n", name, roll);
    EXPECT_GE(roll, kShortestYards) << name;
    EXPECT_LE(roll, kLongestYards) << name;
  }
  EXPECT_NEAR(RunLanding(64, 36, 2250, *FindSurface("fairway")).RollYards, kMedianYards, kMedianToleranceYards);
}

struct Line {
  const char* label;
  const char* surface;
  double feetPerSecond, rpm;
  double intercept, slope;  // roll-out yd = intercept + slope * angle
  double fromDeg, toDeg;    // the landings the source measured
  double toleranceYards, slopeToleranceYardsPerDeg;
};

TEST(GroundValidation, FairwayRollOutLinesInsideTheirRanges) {
  // Secondary (USGA & R&A 2021, reporting range tests): the 2019 fairways at 75 to 90 ft/s and
  // 1800 rpm, measured only at 10 to 36 deg; Philadelphia 2011 at 90 to 125 ft/s, 20 to 50 deg,
  // a firmer and a softer hole (their spin not given: a driver's 2500 rpm). Each line's
  // regression, at the middle of its speeds, within the tolerance over its angles, and the
  // model's slope near the line's.
  const Line lines[] = {
      {"USGA 2019", "fairway-medium", 82.5, 1800, 88.3, -1.79, 10, 36, 8.0, 0.5},
      {"Philadelphia firm", "fairway-firm", 107.5, 2500, 110.8, -1.91, 20, 50, 12.0, 1.0},
      {"Philadelphia soft", "fairway-soft", 107.5, 2500, 100.8, -2.01, 20, 50, 20.0, 1.5},
  };
  for (const Line& line : lines) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0, worst = 0;
    int n = 0;
    for (double deg = line.fromDeg; deg <= line.toDeg + 1e-9; deg += 2.0) {
      const double roll = RunLanding(line.feetPerSecond * kMphPerFootPerSecond, deg, line.rpm, *FindSurface(line.surface)).RollYards;
      const double published = line.intercept + line.slope * deg;
      std::printf("%s at %.0f deg on %s: %.1f yd (published %.1f)\n", line.label, deg, line.surface, roll, published);
      EXPECT_NEAR(roll, published, line.toleranceYards) << line.label << " at " << deg << " deg";
      worst = std::fmax(worst, std::fabs(roll - published));
      sx += deg, sy += roll, sxx += deg * deg, sxy += deg * roll, ++n;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    std::printf("%s: model slope %.2f yd/deg (published %.2f), largest difference %.1f yd\n", line.label, slope,
                line.slope, worst);
    EXPECT_NEAR(slope, line.slope, line.slopeToleranceYardsPerDeg) << line.label;
  }
}

TEST(GroundValidation, ADrivesRunFallsWithASteeperLandingAsTheRollOutLinesDo) {
  // Secondary: every published roll-out line falls by 1.5 to 2 yd a degree (USGA 2019 -1.79,
  // Philadelphia 2011 -1.91 and -2.01 at 20 to 50 deg, the PGA TOUR's drives -1.52). The
  // medium fairway's run of drive landings (55 to 70 mph, 2500 rpm) between 36 and 44 deg,
  // inside Philadelphia's angles: its least-squares slope between kFlattestYardsPerDeg and
  // kSteepestYardsPerDeg (a turf tilt that stopped growing with speed gave 0.7 to 1.2).
  constexpr double kFlattestYardsPerDeg = -1.2, kSteepestYardsPerDeg = -2.3;
  const SurfaceParameters& fairway = *FindSurface("fairway-medium");
  for (double mph : {55.0, 60.0, 64.0, 70.0}) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (double deg = 36.0; deg <= 44.0; deg += 1.0) {
      const double roll = RunLanding(mph, deg, 2500.0, fairway).RollYards;
      sx += deg, sy += roll, sxx += deg * deg, sxy += deg * roll, ++n;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    std::printf("drive landing at %.0f mph, 36 to 44 deg: the run's slope %.2f yd/deg\n", mph, slope);
    EXPECT_LE(slope, kFlattestYardsPerDeg) << mph << " mph";
    EXPECT_GE(slope, kSteepestYardsPerDeg) << mph << " mph";
  }
}

TEST(GroundValidation, FirmGreenOverTheStudysLandings) {
  // Secondary (USGA/R&A 2007, 57 landings on one green at Stimp 10 to 11 ft, 66/75/85 ft/s,
  // 36 to 59 deg, 0 to 10 000 rpm): bounce plus roll about 246 - 3.54 theta - 0.0065 omega ft
  // (R^2 0.90), the first bounce about 72.3 - 1.2 theta ft, and about 4690 rpm of backspin
  // lost at the first bounce. Over a grid of the study's landings on a firm Stimp-10.5 green:
  // the mean differences and the scatter within the tolerances.
  constexpr double kMeanTotalFeet = 10.0, kRmsTotalFeet = 30.0;
  constexpr double kMeanFirstBounceFeet = 12.0;
  constexpr double kMeanSpinLossRpm = 1200.0;
  const SurfaceParameters green = GreenSurface(10.5, true);
  double totalSum = 0, totalSquares = 0, bounceSum = 0, spinSum = 0;
  int n = 0;
  for (double fps : {66.0, 75.0, 85.0}) {
    for (double theta = 36.0; theta <= 59.0; theta += 23.0 / 4.0) {
      for (double rpm = 0.0; rpm <= 10000.0; rpm += 2500.0) {
        const GroundResult& r = RunLanding(fps * kMphPerFootPerSecond, theta, rpm, green);
        const double total = r.RollYards * 3.0 - (246.0 - 3.54 * theta - 0.0065 * rpm);
        totalSum += total, totalSquares += total * total;
        bounceSum += r.FirstHopYards * 3.0 - (72.3 - 1.2 * theta);
        spinSum += rpm - r.FirstBounceSpinRpm;
        ++n;
      }
    }
  }
  const double meanTotal = totalSum / n, rmsTotal = std::sqrt(totalSquares / n);
  const double meanBounce = bounceSum / n, meanSpinLoss = spinSum / n;
  std::printf("firm green, %d landings: bounce + roll %+.1f ft on average (rms %.1f ft), first bounce %+.1f ft, "
              "spin lost at the first bounce %.0f rpm (published 4690)\n",
              n, meanTotal, rmsTotal, meanBounce, meanSpinLoss);
  EXPECT_NEAR(meanTotal, 0.0, kMeanTotalFeet);
  EXPECT_LT(rmsTotal, kRmsTotalFeet);
  EXPECT_NEAR(meanBounce, 0.0, kMeanFirstBounceFeet);
  EXPECT_NEAR(meanSpinLoss, 4690.0, kMeanSpinLossRpm);
}

TEST(GroundValidation, PennersNineIronSpinsBack) {
  // Secondary (Penner 2002): his 9-iron lands at 23.8 m/s, 34 deg from the vertical, on a green
  // with mu 0.25 and his rolling resistance 0.131, and spins back 0, 1.1 and 4.7 m for 809,
  // 1000 and 1200 rad/s. His run after the bounce follows assumptions the notes do not give;
  // ours follows the same bounce and its own hops and roll: each within kPennerToleranceMetres,
  // in his order.
  constexpr double kPennerToleranceMetres = 2.5;
  const SurfaceParameters green = {"penner", 1.0, 0.25, 0.131, 0.0, 0.0, 0.0};
  const struct {
    double radPerSecond, backMetres;
  } cases[] = {{809.0, 0.0}, {1000.0, 1.1}, {1200.0, 4.7}};
  double previous = -INFINITY;
  for (const auto& c : cases) {
    const double back = -RunLanding(23.8 / 0.44704, 56.0, c.radPerSecond * 30.0 / 3.14159265358979323846, green).RollYards /
                        kYardsPerMetre;
    std::printf("Penner's 9-iron at %.0f rad/s: back %.2f m (Penner %.1f m)\n", c.radPerSecond, back, c.backMetres);
    EXPECT_NEAR(back, c.backMetres, kPennerToleranceMetres) << c.radPerSecond;
    EXPECT_GT(back, previous) << c.radPerSecond;
    previous = back;
  }
}

TEST(GroundValidation, TourDriveCarryAndRollApart) {
  // Secondary: the tour's average driving distance (293.9 yd in 2019, 299.9 in 2023) against
  // its launch-monitor carry (275, 282 yd): about 18 to 19 yd of roll, from different sets. The
  // model's tour drives, on the medium fairway, report carry and roll apart, so that neither
  // error hides the other: carry within kCarryYards, roll within kRollYards (the measured roll
  // is a difference of two averages over different players and shots).
  constexpr double kCarryYards = 10.0, kRollYards = 10.0;
  const struct {
    int year;
    LaunchData launch;
    double carry, total;
  } drives[] = {{2019, {167, 10.9, 0, 2686, 0}, 275.0, 293.9}, {2023, {171, 10.4, 0, 2545, 0}, 282.0, 299.9}};
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  for (const auto& d : drives) {
    ComputeTrajectory(d.launch, kStillAir, *work, block);
    static GroundResult r;
    ComputeGroundPhase(*work, d.launch, kStillAir, *FindSurface("fairway"), r);
    const double carry = block.Values[VELDRA_SUMMARY_CARRY];
    const double roll = r.TotalYards - carry;
    std::printf("%d tour drive: carry %.1f yd (measured %.1f, %+.1f), roll %.1f yd (measured %.1f, %+.1f)\n", d.year,
                carry, d.carry, carry - d.carry, roll, d.total - d.carry, roll - (d.total - d.carry));
    EXPECT_NEAR(carry, d.carry, kCarryYards) << d.year;
    EXPECT_NEAR(roll, d.total - d.carry, kRollYards) << d.year;
  }
}

}  // namespace
}  // namespace veldra
