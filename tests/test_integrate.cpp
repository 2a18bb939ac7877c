/*
 * Flies whole shots through the integrator and compares its events with values recomputed from the
 * recorded samples, then tests the single Runge-Kutta step on its own. The flight tests share one
 * sample table and one set of events, which Fly() passes to the integrator to fill, so a test must
 * fly before it reads and must copy whatever it wants to compare across two flights. Most
 * comparisons are exact, so the order of arithmetic in an expected value matters. The step tests
 * build their own states and leave the shared table alone.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "constants.h"
#include "flight/aero.h"
#include "flight/flight_step.h"
#include "flight/integrate.h"

namespace veldra {
namespace {

const double kSeaLevelPsi = PressureFromAltitude(0.0);

// The table and events of the last Fly().
SampleTable& Samples() {
  static SampleTable samples;
  return samples;
}
FlightEvents& Events() {
  static FlightEvents events;
  return events;
}

int32_t Fly(double speedMph, double vlaDeg, double spinRpm, double hlaDeg = 0.0,
            double axisDeg = 0.0, double startHeight = 0.0) {
  return IntegrateFlight(0.0, startHeight, 0.0, speedMph, vlaDeg, hlaDeg, spinRpm, axisDeg, 0.0,
                         180.0, 75.0, 40.0, kSeaLevelPsi, Samples(), Events());
}

// The reference points into the shared table, so after another Fly() it shows the new shot's
// numbers.
const TrajectorySample& Record(int i) { return Samples().Records[i]; }

TEST(IntegrateFlight, FillsAllRecordsWithTime) {
  EXPECT_EQ(Fly(40.0, 5.0, 3000.0), kSampleCount);
  EXPECT_EQ(Samples().FillCount, kSampleCount);
  for (int i = 0; i < kSampleCount; ++i) {
    // 0.01 has no exact binary form, so a running sum would drift in its last bits and fail this
    // exact comparison.
    ASSERT_EQ(Record(i).Time, i * 0.01) << "time stamps are c * 0.01, not accumulated";
  }
  EXPECT_EQ(Record(1999).Time, 1999 * 0.01);
  EXPECT_LT(Record(1999).Height, 0.0) << "the flight runs on below the ground";
}

TEST(IntegrateFlight, LaunchRecordHoldsLaunchInMetres) {
  const double hla = 12.0;
  Fly(150.0, 20.0, 4000.0, hla);
  const TrajectorySample& launch = Record(0);
  EXPECT_EQ(launch.Time, 0.0);
  EXPECT_EQ(launch.Lateral, 0.0);
  EXPECT_EQ(launch.Height, 0.0);
  EXPECT_EQ(launch.Downrange, 0.0);
  // The length of the velocity vector does not depend on the launch angles, so only the unit
  // conversion is checked: 150 mph * 88 / 60 = 220 ft/s, then metres.
  const double speed = std::sqrt(launch.LateralVelocity * launch.LateralVelocity +
                                 launch.VerticalVelocity * launch.VerticalVelocity +
                                 launch.DownrangeVelocity * launch.DownrangeVelocity);
  constexpr double kRoundOff = 1e-12;
  EXPECT_NEAR(speed, 150.0 * 88 / 60 * kMetresPerFoot, kRoundOff);
  EXPECT_GT(launch.LateralVelocity, 0.0) << "a positive HLA turns the flight to positive lateral";
}

TEST(IntegrateFlight, SpinBelowOneRpmIsOneRpm) {
  Fly(100.0, 15.0, 1.0);
  // Copied by value because the flights below overwrite the table. The last record has gone
  // through every step, so a difference in spin would have built up by then.
  const TrajectorySample atOneRpm = Record(kSampleCount - 1);
  for (double spin : {0.0, -500.0}) {
    Fly(100.0, 15.0, spin);
    EXPECT_EQ(std::memcmp(&Record(kSampleCount - 1), &atOneRpm, sizeof atOneRpm), 0) << spin;
  }
}

TEST(IntegrateFlight, LevelLaunchWithoutSpinLandsAtRecordOne) {
  Fly(100.0, 0.0, 0.0);
  const TrajectorySample& first = Record(1);
  ASSERT_LE(first.Height, 0.0);
  ASSERT_LT(first.VerticalVelocity, 0.0);
  // Scaled in double and narrowed to float once at the end; rounding earlier could change the last
  // bit and break the exact match.
  const float expected = static_cast<float>(
      std::sqrt(first.Downrange * first.Downrange + first.Lateral * first.Lateral) *
      kYardsPerMetreCarry);
  EXPECT_EQ(Events().Carry, expected);
  EXPECT_EQ(Events().LandingIndex, 1);
}

TEST(IntegrateFlight, ApexIsTheFirstRecordPastTheTop) {
  Fly(167.0, 10.9, 2600.0);
  int top = -1;
  for (int c = 2; c < kSampleCount; ++c) {
    // A vertical velocity going from 0.04 at c - 1 to -0.06 at c makes c the top. The scan keeps
    // the last such crossing.
    if (Record(c).VerticalVelocity <= 0.0 && Record(c - 1).VerticalVelocity >= 0.0) top = c;
  }
  ASSERT_GT(top, 0);
  EXPECT_EQ(Events().ApexIndex, top);
  EXPECT_EQ(Events().Apex, Record(top).Height * kYardsPerMetre);
  // Gravity takes about 0.1 m/s off per 0.01 s step, so the step across the top can gain at most
  // about half a millimetre, within the 1e-3 m allowed.
  EXPECT_LE(Record(top).Height, Record(top - 1).Height + 1e-3) << "no interpolation to the top";
}

TEST(IntegrateFlight, BallThatNeverClimbsTakesItsGreatestHeightAsApex) {
  // From 10 m up, launched downward: the start is the highest point of the flight.
  const double startHeight = 10.0;
  Fly(80.0, -20.0, 3000.0, 0.0, 0.0, startHeight);
  EXPECT_EQ(Events().ApexIndex, 0);
  EXPECT_EQ(Events().Apex, Record(0).Height * kYardsPerMetre);
  EXPECT_NEAR(Events().Apex, startHeight * kYardsPerMetre, 1e-6);

  // From the ground: the greatest height is 0, never a negative apex.
  Fly(80.0, -20.0, 3000.0);
  EXPECT_EQ(Events().Apex, 0.0);
}

TEST(IntegrateFlight, FlightThatNeverLandsReportsItsLastRecord) {
  Fly(167.0, 10.9, 2600.0);
  // Kept from a shot that lands, to show further down that the next flight replaces the carry
  // instead of leaving the old one in the shared events.
  const float earlierCarry = Events().Carry;
  Fly(100.0, 30.0, 3000.0, 0.0, 0.0, 5000.0);  // from 5 km up: still falling at 19.99 s
  const TrajectorySample& last = Record(kSampleCount - 1);
  ASSERT_GT(last.Height, 0.0);
  const float expected = static_cast<float>(
      std::sqrt(last.Downrange * last.Downrange + last.Lateral * last.Lateral) *
      kYardsPerMetreCarry);
  EXPECT_EQ(Events().Carry, expected);
  EXPECT_NE(Events().Carry, earlierCarry);
  EXPECT_EQ(Events().LandingIndex, -1);
  // Unlike the carry above, the lateral is narrowed to float before it is scaled.
  EXPECT_EQ(Events().LandingLateral, static_cast<float>(last.Lateral) * kYardsPerMetreFloat);
}

TEST(IntegrateFlight, StraightShotStaysOnTheLine) {
  Fly(167.0, 10.9, 2600.0);
  for (int i = 0; i < kSampleCount; ++i) {
    // Exactly zero, not merely small: with no HLA and no axis tilt, nothing may leak into the
    // sideways components.
    ASSERT_EQ(Record(i).Lateral, 0.0) << i;
    ASSERT_EQ(Record(i).LateralVelocity, 0.0) << i;
  }
}

TEST(RungeKuttaStep, ConvergesWithFourthOrder) {
  const AeroParameters kParameters = {kBallCrossSectionFeet2, kBallMassPounds, 0.075, 20.0,
                                      0.0, 1.0, -10.0, 0.0};
  // Halving the step divides the error by about 2^4 = 16. The reference is a run at 1/64 of
  // the coarsest step over the same second of flight.
  auto flyOneSecond = [&](int steps) {
    FlightState state = {};
    state.Slot[kVx] = 200.0;
    state.Slot[kVy] = 60.0;
    const double dt = 1.0 / steps;
    // The step counts are powers of two, so dt and i * dt are exact and the time adds no rounding
    // error of its own.
    for (int i = 0; i < steps; ++i) {
      RungeKuttaStep(kParameters, 20.0, dt, i * dt, state);
    }
    return state.Slot[kY];
  };
  const double reference = flyOneSecond(1024);
  const double coarse = std::fabs(flyOneSecond(16) - reference);
  const double fine = std::fabs(flyOneSecond(32) - reference);
  const double ratio = coarse / fine;
  // A third-order method would give a ratio near 8 and a fifth-order one near 32, both outside
  // these bounds.
  EXPECT_GT(ratio, 12.0) << "error ratio " << ratio;
  EXPECT_LT(ratio, 20.0) << "error ratio " << ratio;
}

TEST(RungeKuttaStep, InlinedStepOfTheFlightLoopIsBitForBitTheSame) {
  // The flight loop runs its own inlined step; it must equal the reference step to the bit,
  // for ordinary states and for the odd ones (rest, NaN, infinities, subnormals).
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> velocity(-300.0, 300.0), unit(-1.0, 1.0),
      spin(0.0, 80.0), wind(-40.0, 40.0);
  // Bit for bit, signed zeros included; a NaN matches any NaN, since which operand's NaN an
  // operation passes on is the compiler's choice of operand order, not a value.
  auto same = [](const FlightState& a, const FlightState& b) {
    for (int slot = kVx; slot <= kPath; ++slot) {
      const double x = a.Slot[slot], y = b.Slot[slot];
      if (std::isnan(x) && std::isnan(y)) continue;
      if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
  };
  for (int i = 0; i < 20000; ++i) {
    FlightState state = {};
    for (int slot = kVx; slot <= kPath; ++slot) state.Slot[slot] = velocity(random);
    const double odd[] = {0.0, -0.0, nan, inf, -inf, tiny, -tiny, 1e308};
    // Every fourth case puts one odd value into one of three velocity slots; 3 and 8 share no
    // factor, so all 24 pairings come up within 96 cases.
    if (i % 4 == 0) state.Slot[kVx + i % 3] = odd[(i / 4) % 8];
    // Must follow the odd values to override them. With the wind also zeroed for these cases
    // below, the ball has no speed relative to the air.
    if (i % 97 == 0) state.Slot[kVx] = state.Slot[kVy] = state.Slot[kVz] = 0.0;
    const double sinAxis = unit(random), cosAxis = std::sqrt(1.0 - sinAxis * sinAxis);
    const double windX = i % 3 ? wind(random) : 0.0, windZ = i % 5 ? wind(random) : 0.0;
    const double surface = i % 50 == 0 ? tiny : spin(random);
    const double rho = 0.06 + 0.02 * unit(random);
    // Runs from 0.01 to 19.99, the time stamps of records 1 to 1999.
    const double t = (i % 1999 + 1) * 0.01;
    FlightState reference = state, inlined = state;
    const AeroParameters parameters = {kBallCrossSectionFeet2, kBallMassPounds, rho, 20.0,
                                       sinAxis, cosAxis, i % 97 ? windX : 0.0,
                                       i % 97 ? windZ : 0.0};
    RungeKuttaStep(parameters, surface, 0.01, t, reference);
    // The reference step takes the time itself, while this one takes the decay already worked out
    // from it, so the step and the 20.0 must match those given to the reference.
    AdvanceFlight(parameters, 0.01, DecayOverStep(t, 0.01, 20.0), surface, inlined);
    ASSERT_TRUE(same(reference, inlined))
        << "case " << i << ": vx " << reference.Slot[kVx] << " vs " << inlined.Slot[kVx]
        << ", vy " << reference.Slot[kVy] << " vs " << inlined.Slot[kVy];
  }
}

}  // namespace
}  // namespace veldra
