/*
 * Checks the flight computation from launch numbers to result block: the correction factor lookup,
 * the layout of points and summary, the directions in which spin and wind move the ball, and
 * repeatability to the bit. Most tests fly through Shot, which fills the export's block and the
 * shared workspace, and then compare block values with the samples, points and factor behind them.
 * The next Shot overwrites both, so a test that compares flights first saves a float, a hash or a
 * CopyBlock.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "flight/integrate.h"
#include "shot/trajectory.h"
#include "test_support.h"

namespace veldra {
namespace {

using veldra_test::CopyBlock;
using veldra_test::HashBytes;
using veldra_test::SameBytes;
using veldra_test::Shot;
using veldra_test::Work;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Points lie one after another in the block, each VELDRA_POINT_FIELDS floats long, so a field is
// found by skipping the whole points before it.
float Field(const float* block, int point, int field) {
  return block[point * VELDRA_POINT_FIELDS + field];
}

TEST(LookupCorrectionFactor, InsideTheTable) {
  // Rows are 10 mph apart and columns 1000 rpm, with linear interpolation between them. At 100 mph
  // and 900 rpm the result is 0.94 + 0.9 * (0.95 - 0.94) = 0.949. The lookup returns a float, so
  // the expected doubles are widened floats: 0.949 becomes 0.9490000009536743.
  const struct {
    double speed, spin, widened;
  } cases[] = {
      {150.0, 3000.0, 0.9909999966621399},  // both fractions 0: T[15][3]
      {45.0, 1500.0, 0.9981249570846558},   // both fractions 0.5
      {100.0, 900.0, 0.9490000009536743},   // E 0.94, F 0.95, fraction 0.9
      {225.0, 12500.0, static_cast<float>(1.024)},  // all four corners T[22][12]
      {167.0, 2600.0, static_cast<float>(0.985)},   // the driver shot
      {-5.0, 2000.0, static_cast<float>(1.006)},    // just below 0 mph: row 0 as it stands
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<double>(LookupCorrectionFactor(c.speed, c.spin)), c.widened)
        << c.speed << " mph, " << c.spin << " rpm";
  }
}

TEST(LookupCorrectionFactor, OutsideTheTableTakesTheNearestEdge) {
  // The table is stored row by row with 13 factors each, so the row for 220 mph at 3000 rpm is
  // cell 22 * 13 + 3 = 289.
  const float lastRow3000 = static_cast<float>(CarryCorrectionTable.Factors[22 * 13 + 3]);
  const float firstRow3000 = static_cast<float>(CarryCorrectionTable.Factors[0 * 13 + 3]);
  const float lastColumn150 = static_cast<float>(CarryCorrectionTable.Factors[15 * 13 + 12]);
  const float lastCell = static_cast<float>(CarryCorrectionTable.Factors[22 * 13 + 12]);
  const float firstColumn150 = static_cast<float>(CarryCorrectionTable.Factors[15 * 13 + 0]);
  const struct {
    double speed, spin;
    float expected;
  } cases[] = {
      {230.0, 3000.0, lastRow3000},   {1e308, 3000.0, lastRow3000},
      {kInf, 3000.0, lastRow3000},    {-10.0, 3000.0, firstRow3000},
      {-kInf, 3000.0, firstRow3000},  {-1e308, 3000.0, firstRow3000},
      {150.0, 13000.0, lastColumn150}, {150.0, 99999.5, lastColumn150},
      {150.0, kInf, lastColumn150},   {1e300, 1e300, lastCell},
      {150.0, -5000.0, firstColumn150},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupCorrectionFactor(c.speed, c.spin), c.expected)
        << c.speed << " mph, " << c.spin << " rpm";
  }
  // A NaN has no nearest edge, so it must come through as NaN and not turn into some cell's
  // factor.
  EXPECT_TRUE(std::isnan(LookupCorrectionFactor(kNaN, 3000.0)));
  EXPECT_TRUE(std::isnan(LookupCorrectionFactor(150.0, kNaN)));
}

TEST(CalculateTrajectory, DriverShotEndToEnd) {
  const float* block = Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  // Summary figures are quoted to 2 decimals.
  constexpr double kQuoted = 0.005;
  EXPECT_EQ(Work().Summary.CorrectionFactor, static_cast<double>(0.985f));
  EXPECT_NEAR(block[VELDRA_SUMMARY_CARRY], 281.06, kQuoted);
  EXPECT_NEAR(block[VELDRA_SUMMARY_APEX], 35.09, kQuoted);
  EXPECT_NEAR(block[VELDRA_SUMMARY_FINAL_SPIN], 1320.17, kQuoted);
  EXPECT_EQ(block[VELDRA_SUMMARY_LANDING_LATERAL], 0.0f);
  EXPECT_EQ(block[VELDRA_SUMMARY_POINT_COUNT], 201.0f);
  EXPECT_NEAR(Field(block, 0, VELDRA_FIELD_SPEED), 167.0, 1e-4);
  EXPECT_EQ(Field(block, 0, VELDRA_FIELD_SPIN), 2600.0f);
  // Spin falls by the factor 0.9966 from one point to the next, whatever the speed: 2600 * 0.9966
  // = 2591.16. After 199 such steps it is 1320.17, the final spin above.
  EXPECT_EQ(Field(block, 1, VELDRA_FIELD_SPIN), static_cast<float>(2600.0 * 0.9966));
  EXPECT_NEAR(Field(block, 1, VELDRA_FIELD_SPIN), 2591.16, kQuoted);
  // The summary takes its final spin from point 199, not from the last point, 200, which has
  // decayed once more.
  EXPECT_EQ(block[VELDRA_SUMMARY_FINAL_SPIN], static_cast<float>(Work().Summary.FinalSpin));
  EXPECT_EQ(Work().Summary.FinalSpin, Work().Points.Points[199].Spin);
}

TEST(CalculateTrajectory, EveryShotHas201PointsAndZerosBeyond) {
  // A weak and a strong shot land at very different times, yet both must fill all 201 points,
  // because the flight is recorded on past the landing.
  for (double speed : {20.0, 167.0}) {
    const float* block = Shot(speed, 25.0, 0.0, 5000.0, 0.0);
    EXPECT_EQ(block[VELDRA_SUMMARY_POINT_COUNT], 201.0f);
    for (int i = 201 * VELDRA_POINT_FIELDS; i < VELDRA_SUMMARY_POINT_COUNT; ++i) {
      ASSERT_EQ(block[i], 0.0f) << "float " << i;
    }
    // Point 200 is the last record (19.99 s); after the landing heights are negative.
    const TrajectorySample& last = Work().Samples.Records[1999];
    // Points take every tenth record, so point 200 would need record 2000. The records end at
    // 1999, and the last point uses that one instead.
    const double factor = Work().Summary.CorrectionFactor;
    EXPECT_EQ(Field(block, 200, VELDRA_FIELD_DOWNRANGE),
              static_cast<float>((last.Downrange * 1.09361) * factor));
    EXPECT_LT(Field(block, 200, VELDRA_FIELD_HEIGHT), 0.0f);
    EXPECT_LT(Field(block, 100, VELDRA_FIELD_HEIGHT), 0.0f) << speed;
  }
}

TEST(CalculateTrajectory, FinalPointCarriesTheDecayedSpin) {
  const float* block = Shot(150.0, 12.0, 0.0, 3000.0, 0.0);
  EXPECT_NEAR(block[VELDRA_SUMMARY_FINAL_SPIN], 1523.27, 0.005);
  // Point 200 gets a full decay step from point 199 like any other point, although its record lies
  // only nine records later.
  EXPECT_EQ(Field(block, 200, VELDRA_FIELD_SPIN), static_cast<float>(Work().Points.Points[199].Spin * 0.9966));
  EXPECT_GT(Field(block, 200, VELDRA_FIELD_SPIN), 0.0f);
}

TEST(CalculateTrajectory, FactorScalesDistancesAndHeightButNotSpeedOrSpin) {
  Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  // Record 50 is the source of point 5. The comparisons below are exact, so they must multiply and
  // add in the same order as the core; another grouping could differ in the last bit.
  const TrajectorySample& s = Work().Samples.Records[50];
  const TrajectoryPoint& p = Work().Points.Points[5];
  const double f = Work().Summary.CorrectionFactor;
  EXPECT_EQ(p.Downrange, (s.Downrange * 1.09361) * f);
  EXPECT_EQ(p.Height, (s.Height * 1.09361) * f);
  EXPECT_EQ(p.Speed, std::sqrt((s.LateralVelocity * s.LateralVelocity +
                                s.VerticalVelocity * s.VerticalVelocity) +
                               s.DownrangeVelocity * s.DownrangeVelocity) *
                         2.23693629);
}

TEST(CalculateTrajectory, SpinBelow900IsComputedAs900) {
  const std::vector<float> at900 = CopyBlock(Shot(100.0, 14.0, 0.0, 900.0, 0.0));
  EXPECT_EQ(at900[VELDRA_FIELD_SPIN], 900.0f);
  // This is the factor for 900 rpm at 100 mph. It shows that the raised spin also reaches the
  // table lookup, which for 0 rpm would give 0.94.
  EXPECT_EQ(Work().Summary.CorrectionFactor, 0.9490000009536743);
  for (double spin : {0.0, -3000.0, 899.999}) {
    EXPECT_TRUE(SameBytes(CopyBlock(Shot(100.0, 14.0, 0.0, spin, 0.0)), at900)) << spin;
  }
  // A NaN compares false with 900, so the lower limit does not replace it.
  const float* nanSpin = Shot(100.0, 14.0, 0.0, kNaN, 0.0);
  EXPECT_TRUE(std::isnan(nanSpin[VELDRA_FIELD_SPIN])) << "a NaN spin stays NaN";
}

TEST(CalculateTrajectory, MirrorShotsAndTheirSides) {
  struct Case {
    const char* what;
    double hla, axis, windSpeed, windDirection;
  };
  // Each case varies one sideways influence and leaves the others at zero, so a wrong sign can be
  // traced to its source. A wind from 90 degrees pushes towards positive lateral, and its mirror
  // comes from 270.
  const Case cases[] = {{"HLA", 4.0, 0.0, 0.0, 0.0},
                        {"spin axis", 0.0, 15.0, 0.0, 0.0},
                        {"crosswind", 0.0, 0.0, 20.0, 90.0}};
  for (const Case& c : cases) {
    const std::vector<float> right =
        CopyBlock(Shot(160.0, 11.0, c.hla, 3000.0, c.axis, c.windSpeed, c.windDirection));
    const std::vector<float> left = CopyBlock(
        Shot(160.0, 11.0, -c.hla, 3000.0, -c.axis, c.windSpeed, 360.0 - c.windDirection));
    EXPECT_GT(right[VELDRA_SUMMARY_LANDING_LATERAL], 1.0f) << c.what << " moves to + lateral";
    // Mirror flights agree to round-off: sin(-x) is -sin(x), but 270 deg is not exactly -90.
    constexpr double kMirrorYards = 1e-3;
    EXPECT_NEAR(left[VELDRA_SUMMARY_LANDING_LATERAL], -right[VELDRA_SUMMARY_LANDING_LATERAL],
                kMirrorYards)
        << c.what;
    EXPECT_NEAR(left[VELDRA_SUMMARY_CARRY], right[VELDRA_SUMMARY_CARRY], kMirrorYards) << c.what;
    EXPECT_NEAR(left[VELDRA_SUMMARY_APEX], right[VELDRA_SUMMARY_APEX], kMirrorYards) << c.what;
  }
}

TEST(CalculateTrajectory, HeadwindShortensAndTailwindLengthens) {
  // Indexing the returned block copies the carry out at once, before the next Shot overwrites it.
  // Wind direction 0 is a headwind and 180 a tailwind.
  const float still = Shot(150.0, 12.0, 0.0, 4000.0, 0.0)[VELDRA_SUMMARY_CARRY];
  const float head = Shot(150.0, 12.0, 0.0, 4000.0, 0.0, 15.0, 0.0)[VELDRA_SUMMARY_CARRY];
  const float tail = Shot(150.0, 12.0, 0.0, 4000.0, 0.0, 15.0, 180.0)[VELDRA_SUMMARY_CARRY];
  EXPECT_LT(head, still - 5.0f);
  EXPECT_GT(tail, still + 5.0f);
}

TEST(ComputeTrajectory, HumidAirCarriesFartherAnd40PercentIsTheExports) {
  const LaunchData driver = {167.0, 10.9, 0.0, 2600.0, 0.0};
  // Flies the driver shot with only the humidity changed. The export has no humidity input, so the
  // exact match below fixes the value it assumes.
  auto carry = [&](double humidity) {
    TrajectoryWorkspace& work = Work();
    ResultBlock block{};
    ComputeTrajectory(driver, {0.0, 0.0, 0.0, 90.0, humidity}, work, block);
    return block.Values[VELDRA_SUMMARY_CARRY];
  };
  const float* exported = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0);
  EXPECT_EQ(carry(40.0), exported[VELDRA_SUMMARY_CARRY]);
  // Thinner air flies farther: dry air is the densest.
  EXPECT_LT(carry(0.0), carry(40.0));
  EXPECT_LT(carry(40.0), carry(100.0));
}

TEST(CalculateTrajectory, SameInputsGiveSameBytes) {
  const float* first = Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  // The hash has to be taken now: first points into the block that the following calls write
  // again.
  const uint64_t expected = HashBytes(first, VELDRA_BLOCK_BYTES);
  EXPECT_EQ(HashBytes(Shot(167.0, 10.9, 0.0, 2600.0, 0.0), VELDRA_BLOCK_BYTES), expected);
  Shot(90.0, 30.0, -5.0, 8000.0, -12.0, 10.0, 45.0, 3000.0, 40.0);  // a different shot between
  const float* again = Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  EXPECT_EQ(again, first) << "the block stays at one address";
  EXPECT_EQ(HashBytes(again, VELDRA_BLOCK_BYTES), expected);
}

TEST(CalculateTrajectory, IgnoredSlotsAreNotRead) {
  const std::vector<float> plain = CopyBlock(Shot(140.0, 13.0, 1.0, 5000.0, 3.0));
  // The fifth, eighth, ninth, twelfth and thirteenth arguments get NaN, infinity or absurd
  // numbers. If one of them entered the computation, the bytes would change.
  const std::vector<float> noisy = CopyBlock(CalculateTrajectory(
      140.0, 13.0, 1.0, 5000.0, kNaN, 0.0, 0.0, 1e300, -kInf, 0.0, 75.0, kNaN, 12345.0, 3.0));
  EXPECT_TRUE(SameBytes(plain, noisy));
}

TEST(ComputeTrajectories, EveryShotOfABatchIsTheShotAlone) {
  // Seven shots (four lanes, a pair, one), each in its own air, odd shots with another table
  // than the built-in one, so every input of a shot must reach its own lane.
  CorrectionTable table = CarryCorrectionTable;
  // Scales the cells by different amounts, cell 100 by 1.01 for example, so a shot that is given
  // the wrong table gets another factor.
  for (int cell = 0; cell < kCorrectionCells; ++cell) table.Factors[cell] *= 1.0 + cell * 1e-4;
  const LaunchData launches[] = {{167.0, 10.9, 0.0, 2600.0, 0.0},  {120.0, 18.0, -3.0, 7000.0, 12.0},
                                 {6.0, 0.0, 0.0, 0.0, 0.0},        {190.0, 12.0, 2.0, 2200.0, -20.0},
                                 {95.0, 30.0, 4.0, 9000.0, 45.0},  {kNaN, 10.0, 0.0, 3000.0, 0.0},
                                 {140.0, -4.0, 0.0, 3500.0, 5.0}};
  constexpr size_t kShots = sizeof launches / sizeof launches[0];
  FlightConditions conditions[kShots];
  for (size_t i = 0; i < kShots; ++i) {
    const double k = static_cast<double>(i);
    // Every condition grows with the shot number: shot 3 gets 9, 120, 2700, 68 and 30. Conditions
    // taken from a neighbouring lane would therefore show in the results.
    conditions[i] = {3.0 * k, 40.0 * k, 900.0 * k, 50.0 + 6.0 * k, 10.0 * k};
  }
  std::vector<std::unique_ptr<TrajectoryWorkspace>> together, alone;
  std::vector<ResultBlock> togetherBlocks(kShots), aloneBlocks(kShots);
  std::vector<TrajectoryWorkspace*> works;
  std::vector<ResultBlock*> blocks;
  std::vector<const CorrectionTable*> tables;
  for (size_t i = 0; i < kShots; ++i) {
    tables.push_back(i % 2 == 1 ? &table : &CarryCorrectionTable);
    together.push_back(std::make_unique<TrajectoryWorkspace>());
    alone.push_back(std::make_unique<TrajectoryWorkspace>());
    // The raw pointers stay valid while the vectors grow, because each workspace is a heap object
    // of its own and the blocks were given their full size beforehand.
    works.push_back(together.back().get());
    blocks.push_back(&togetherBlocks[i]);
  }
  ComputeTrajectories(kShots, launches, conditions, works.data(), blocks.data(), tables.data());
  for (size_t i = 0; i < kShots; ++i) {
    ComputeTrajectory(launches[i], conditions[i], *alone[i], aloneBlocks[i], *tables[i]);
    // Bit for bit; a NaN matches any NaN (which operand's NaN an operation passes on, sign
    // included, is the compiler's choice of operand order, not a value).
    for (int v = 0; v < kBlockFloats; ++v) {
      const float want = aloneBlocks[i].Values[v], got = togetherBlocks[i].Values[v];
      ASSERT_TRUE((std::isnan(want) && std::isnan(got)) ||
                  std::memcmp(&want, &got, sizeof want) == 0)
          << "shot " << i << ", block float " << v << ": " << want << " vs " << got;
    }
    if (i != 5) {  // the NaN shot's records: the integration's test compares those
      EXPECT_EQ(std::memcmp(&alone[i]->Samples, &together[i]->Samples, sizeof(SampleTable)), 0)
          << "records of shot " << i;
      EXPECT_EQ(std::memcmp(&alone[i]->Points, &together[i]->Points, sizeof(PointTable)), 0)
          << "points of shot " << i;
    }
  }
  // Guards against an empty success: if the batch wrote the same block for every shot, the first
  // two would be equal.
  EXPECT_NE(std::memcmp(&togetherBlocks[0], &togetherBlocks[1], sizeof(ResultBlock)), 0);
}

}  // namespace
}  // namespace veldra
