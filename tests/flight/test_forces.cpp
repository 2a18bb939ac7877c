/*
 * Checks the aerodynamic derivative and the air pressure and density functions against quoted
 * figures and physical relations. Level sets up a ball flying straight downrange, calls
 * AeroDerivative once and works back from the accelerations to the drag and lift coefficients, so
 * the tests can compare values the function does not return. Cases with wind, a climbing ball or a
 * ball at rest call AeroDerivative directly with a state of their own. The tests share constants
 * and helpers but no mutable state, so they can run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "constants.h"
#include "flight/forces.h"

namespace veldra {
namespace {

// The reference values are quoted to 5 significant digits.
constexpr double kQuotedRelative = 5e-5;
constexpr double kDensity = 0.075;
// At 200 ft/s this makes sigma 20 / 200 = 0.1 before any spin decay.
constexpr double kSurfaceSpeed = 20.0;

// A ball in air of kDensity, with a spin axis and a wind.
AeroParameters Parameters(double sinAxis = 0.0, double cosAxis = 1.0, double windX = 0.0,
                          double windZ = 0.0) {
  // The values are matched to fields by position and are all doubles, so a change in the field
  // order of AeroParameters would swap them without a compile error.
  return {kBallCrossSectionFeet2, kBallMassPounds, kDensity, kSpinDecayTimeSeconds,
          sinAxis, cosAxis, windX, windZ};
}

struct Evaluation {
  FlightState derivative;
  double dragCoefficient, liftCoefficient, sigma;
};

// Level flight downrange at speed V in still air, spin axis angle phi.
Evaluation Level(double V, double t, double phiRad = 0.0) {
  // Every slot but the downrange velocity is zero. V itself must not be zero, because qA and sigma
  // below divide by it.
  FlightState state = {};
  state.Slot[kVx] = V;
  Evaluation e;
  // A marker in every slot, so one that AeroDerivative leaves alone can be told from one set to
  // zero.
  for (double& slot : e.derivative.Slot) slot = -999.0;
  AeroDerivative(Parameters(std::sin(phiRad), std::cos(phiRad)), kSurfaceSpeed, t, state,
                 e.derivative);
  // Level flight: slot 1 = -F_D / m * g and slot 2 = -g + F_L / m * g (at phi = 0).
  const double qA = (((kDensity * 0.5) * V) * V) / kGravityFeetPerSecond2 * kBallCrossSectionFeet2;
  const double drag = -e.derivative.Slot[kVx] * kBallMassPounds / kGravityFeetPerSecond2;
  const double lift =
      (e.derivative.Slot[kVy] + kGravityFeetPerSecond2) * kBallMassPounds / kGravityFeetPerSecond2;
  e.dragCoefficient = drag / qA;
  e.liftCoefficient = lift / qA;
  e.sigma = std::exp(-t / kSpinDecayTimeSeconds) * kSurfaceSpeed / V;
  return e;
}

// The tolerance follows the size of the expected value: -51.564 allows about 0.0026 either way. An
// expected zero would allow nothing, so zeros are checked with EXPECT_EQ.
void ExpectRelative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * kQuotedRelative) << what;
}

TEST(AeroDerivative, LevelFlightAtTwoHundredFeetPerSecond) {
  const Evaluation start = Level(200.0, 0.0);
  ExpectRelative(start.sigma, 0.1, "sigma");
  ExpectRelative(start.dragCoefficient, 0.22611, "C_D");
  ExpectRelative(start.liftCoefficient, 0.17255, "C_L");
  ExpectRelative(start.derivative.Slot[kVx], -51.564, "slot 1");
  ExpectRelative(start.derivative.Slot[kVy], 7.1748, "slot 2");
  EXPECT_EQ(start.derivative.Slot[kVz], 0.0);
  EXPECT_EQ(start.derivative.Slot[kX], 200.0);
  EXPECT_EQ(start.derivative.Slot[kY], 0.0);
  EXPECT_EQ(start.derivative.Slot[kZ], 0.0);
  EXPECT_EQ(start.derivative.Slot[kPath], 200.0);
  EXPECT_EQ(start.derivative.Slot[0], -999.0) << "slot 0 must not be written";

  // Spin has dropped by a factor e, taking sigma from 0.1 to 0.036788. Lift no longer outweighs
  // gravity, so slot 2 turns negative.
  const Evaluation decayed = Level(200.0, 20.0);  // one decay time later
  ExpectRelative(decayed.sigma, 0.036788, "sigma");
  ExpectRelative(decayed.derivative.Slot[kVx], -34.847, "slot 1");
  ExpectRelative(decayed.derivative.Slot[kVy], -16.533, "slot 2");
}

TEST(AeroDerivative, CoefficientsAtLowSpeeds) {
  // Quoted to 4 digits: below about 60 ft/s the Reynolds term pulls the lift down.
  constexpr double kFourDigits = 5e-4;
  const struct {
    double V, dragCoefficient, liftCoefficient;
  } cases[] = {{60.0, 0.3541, 0.2949}, {20.0, 0.4773, 0.1526}, {10.0, 0.7965, 0.0455}};
  for (const auto& c : cases) {
    const Evaluation e = Level(c.V, 0.0);
    EXPECT_NEAR(e.dragCoefficient, c.dragCoefficient, c.dragCoefficient * kFourDigits) << "V " << c.V;
    // The lift gets three times the tolerance because 0.0455 has only three significant digits:
    // its rounding can be off by 5e-5, while the plain tolerance would allow just 2.3e-5.
    EXPECT_NEAR(e.liftCoefficient, c.liftCoefficient, c.liftCoefficient * kFourDigits * 3)
        << "V " << c.V;
  }
}

TEST(AeroDerivative, WindChangesForcesButNotGroundVelocity) {
  FlightState state = {}, still, windy;
  state.Slot[kVx] = 150.0;
  state.Slot[kVy] = 40.0;
  state.Slot[kVz] = 3.0;
  AeroDerivative(Parameters(), kSurfaceSpeed, 1.0, state, still);
  AeroDerivative(Parameters(0.0, 1.0, -20.0), kSurfaceSpeed, 1.0, state, windy);
  // The path slot follows air speed, so it changes with the wind along with the three
  // accelerations, while the position slots keep the ground velocity.
  for (int slot : {kVx, kVy, kVz, kPath}) EXPECT_NE(windy.Slot[slot], still.Slot[slot]) << slot;
  EXPECT_EQ(windy.Slot[kX], 150.0);
  EXPECT_EQ(windy.Slot[kZ], 3.0);
  EXPECT_GT(windy.Slot[kPath], still.Slot[kPath]) << "a headwind raises the air speed";
}

TEST(AeroDerivative, SpinAxisOfNinetyDegreesTurnsAllLiftSideways) {
  const double quarterTurn = (90.0 * kPi) / 180.0;
  const Evaluation level = Level(200.0, 0.0);
  const Evaluation tilted = Level(200.0, 0.0, quarterTurn);
  const double liftAcceleration = level.derivative.Slot[kVy] + kGravityFeetPerSecond2;
  // cos(pi/2) is not exactly 0 in double precision: allow that residue.
  constexpr double kResidue = 1e-12;
  EXPECT_NEAR(tilted.derivative.Slot[kVy], -kGravityFeetPerSecond2, kResidue);
  // The sign is part of the check: a positive spin axis angle pushes the ball towards negative
  // kVz, with the full lift of the untilted case.
  EXPECT_NEAR(tilted.derivative.Slot[kVz], -liftAcceleration, 1e-9);
}

TEST(AeroDerivative, BallAtRestInStillAirFeelsGravityAlone) {
  FlightState rest = {}, derivative;
  AeroDerivative(Parameters(), kSurfaceSpeed, 0.0, rest, derivative);
  // A 0 / 0 from the zero air speed would give NaN, which fails these equality checks.
  EXPECT_EQ(derivative.Slot[kVx], 0.0);
  EXPECT_EQ(derivative.Slot[kVy], -kGravityFeetPerSecond2);
  EXPECT_EQ(derivative.Slot[kVz], 0.0);
  EXPECT_EQ(derivative.Slot[kPath], 0.0);
}

TEST(Air, PressureAndDensityExamples) {
  EXPECT_NEAR(PressureFromAltitude(0.0), 14.695949, 5e-7);
  // Exact equality requires the altitude factor to be precisely 1 at zero feet, not merely close
  // to it.
  EXPECT_EQ(PressureFromAltitude(0.0), 1013.25 * 0.0145037738) << "exactly the sea-level value";
  EXPECT_NEAR(PressureFromAltitude(5280.0), 12.1432, 5e-5);
  EXPECT_GT(PressureFromAltitude(-100.0), PressureFromAltitude(0.0));

  constexpr double kSixDigits = 5e-7;  // quoted to 6 decimals of lb/ft^3
  EXPECT_NEAR(AirDensity(59.0, 0.0, 14.695949), 0.076476, kSixDigits);
  EXPECT_NEAR(AirDensity(59.0, 40.0, 14.695949), 0.076796, kSixDigits);
  EXPECT_NEAR(AirDensity(75.0, 40.0, 12.1432), 0.061841, kSixDigits);
}

TEST(FlightAirDensity, ExactAtTheExportsHumidityAndLighterWhenHumid) {
  constexpr double kSeaLevelPsi = 14.695949;
  for (double f : {-40.0, 32.0, 75.0, 100.0, 130.0}) {
    const double fixed = AirDensity(f, 40.0, kSeaLevelPsi);
    // Equality to the bit at 40 percent humidity, at each temperature; away from that humidity the
    // two functions are not required to agree.
    EXPECT_EQ(FlightAirDensity(f, 40.0, kSeaLevelPsi), fixed) << f << " F";
    EXPECT_LT(FlightAirDensity(f, 100.0, kSeaLevelPsi), FlightAirDensity(f, 0.0, kSeaLevelPsi))
        << f << " F";
  }
  // Saturated air at 100 F is about 2.4 % lighter than dry air: vapour (18 g/mol) displaces
  // dry air (29 g/mol) at 6.5 % of the pressure.
  constexpr double kTolerance = 0.001;
  const double ratio =
      FlightAirDensity(100.0, 100.0, kSeaLevelPsi) / FlightAirDensity(100.0, 0.0, kSeaLevelPsi);
  // The figures above give 1 - 0.065 * (1 - 18 / 29), about 0.9753, which lies within the
  // tolerance of 0.9756.
  EXPECT_NEAR(ratio, 0.9756, kTolerance) << ratio;
}

}  // namespace
}  // namespace veldra
