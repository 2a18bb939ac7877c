/*
 * Checks the figures derived from a finished flight: times, descent angle, landing speed, height
 * and sideways curve. Each test calls Shot, which leaves the flight in the shared workspace, and
 * then has ComputeFlightMetrics read that workspace together with the shot's own horizontal launch
 * angle. The next Shot overwrites the flight, so the metrics must be taken before it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "shot/flight_metrics.h"
#include "test_support.h"

namespace veldra {
namespace {

using veldra_test::Shot;

TEST(FlightMetrics, LevelLaunchWithoutSpinLandsAfterOneStep) {
  Shot(100.0, 0.0, 0.0, 0.0, 0.0);
  const FlightMetrics m = ComputeFlightMetrics(veldra_test::Work(), 0.0);
  EXPECT_TRUE(m.Landed);
  EXPECT_EQ(m.HangTimeSeconds, 0.01);
  EXPECT_GT(m.DescentAngleDeg, 0.0);
  EXPECT_LT(m.DescentAngleDeg, 1.0) << "barely falling after 0.01 s";
  EXPECT_NEAR(m.LandingSpeedMph, 100.0, 1.0);
}

TEST(FlightMetrics, DriverShot) {
  const float* block = Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  const FlightMetrics m = ComputeFlightMetrics(veldra_test::Work(), 0.0);
  EXPECT_TRUE(m.Landed);
  EXPECT_GT(m.DescentAngleDeg, 30.0);
  EXPECT_LT(m.DescentAngleDeg, 50.0);
  EXPECT_GT(m.HangTimeSeconds, 5.0);
  EXPECT_LT(m.HangTimeSeconds, 8.0);
  EXPECT_GT(m.ApexTimeSeconds, 2.0);
  EXPECT_LT(m.ApexTimeSeconds, m.HangTimeSeconds);
  EXPECT_LT(m.LandingSpeedMph, 167.0 * 0.6);
  // The greatest height is at least the detected apex and within one step's climb of it.
  constexpr double kOneStepYards = 0.05;
  // The block holds the apex rounded to a float, so the lower bound gives way by 1e-4.
  EXPECT_GE(m.GreatestHeightYards, block[VELDRA_SUMMARY_APEX] - 1e-4);
  EXPECT_LT(m.GreatestHeightYards - block[VELDRA_SUMMARY_APEX], kOneStepYards);
  EXPECT_EQ(m.LateralCurveYards, 0.0);
}

TEST(FlightMetrics, MirrorShotsHaveEqualMetricsAndOppositeCurves) {
  constexpr double kMirror = 1e-6;
  Shot(150.0, 12.0, 3.0, 4000.0, 12.0, 10.0, 60.0);
  const FlightMetrics right = ComputeFlightMetrics(veldra_test::Work(), 3.0);
  // The mirror of a wind from 60 degrees is one from 360 - 60 = 300. The right-hand metrics are
  // already computed, so reusing the workspace here is harmless.
  Shot(150.0, 12.0, -3.0, 4000.0, -12.0, 10.0, 300.0);
  const FlightMetrics left = ComputeFlightMetrics(veldra_test::Work(), -3.0);
  // Both times must agree exactly; angle, speed and height may differ by round-off, since the
  // mirrored wind angle is not an exact negation.
  EXPECT_EQ(right.HangTimeSeconds, left.HangTimeSeconds);
  EXPECT_EQ(right.ApexTimeSeconds, left.ApexTimeSeconds);
  EXPECT_NEAR(right.DescentAngleDeg, left.DescentAngleDeg, kMirror);
  EXPECT_NEAR(right.LandingSpeedMph, left.LandingSpeedMph, kMirror);
  EXPECT_NEAR(right.GreatestHeightYards, left.GreatestHeightYards, kMirror);
  EXPECT_GT(right.LateralCurveYards, 5.0) << "a positive spin axis curves to positive lateral";
  EXPECT_NEAR(left.LateralCurveYards, -right.LateralCurveYards, 1e-3);
}

TEST(FlightMetrics, StraightPushHasNoCurve) {
  // A push along the launch line: all its lateral comes from the launch angle.
  Shot(150.0, 12.0, 6.0, 4000.0, 0.0);
  const FlightMetrics m = ComputeFlightMetrics(veldra_test::Work(), 6.0);
  EXPECT_NEAR(m.LateralCurveYards, 0.0, 1e-6);
}

}  // namespace
}  // namespace veldra
