// The reentrant C interface (veldra/core.h): its blocks against the exports', its results
// against the internal core, and its failure values on NULL, non-finite and unknown input.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capi/capi_internal.h"
#include "core_inputs.h"
#include "fixed_clock.h"
#include "flight/forces.h"
#include "ground/ground.h"
#include "mouse/mouse_shot.h"
#include "shot/flight_metrics.h"
#include "test_support.h"
#include "veldra/core.h"

namespace {

using veldra_test::Input;
using veldra_test::Launch;
using veldra_test::Surface;

// The value for bad input, and also the starting value of outputs that a call must fill: NaN fails
// every ordered comparison, so a check such as value >= low && value <= high fails if the call
// left the output alone.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A workspace in raw heap memory, filled with a byte pattern so that any read of memory the
// call did not write first shows up as a different block (and as an error under valgrind when
// the pattern is left out), then prepared.
struct RawWorkspace {
  // A pattern of 0 or more is written over the whole block; a negative one skips the fill and
  // leaves the heap bytes as malloc gave them. Either way the workspace is prepared, because the
  // calls under test expect that to have happened. A failed allocation skips both steps and leaves
  // memory null, for the test to check.
  explicit RawWorkspace(int pattern = 0xA5) : memory(std::malloc(veldra_workspace_size())) {
    if (memory != nullptr && pattern >= 0) std::memset(memory, pattern, veldra_workspace_size());
    if (memory != nullptr) {
      EXPECT_EQ(veldra_workspace_prepare(memory, veldra_workspace_size()), VELDRA_OK);
    }
  }
  ~RawWorkspace() { std::free(memory); }
  // The destructor frees memory, so a copy would free the same block a second time.
  RawWorkspace(const RawWorkspace&) = delete;
  RawWorkspace& operator=(const RawWorkspace&) = delete;
  void* memory;
};

// Gives the reference block for a launch and its air. The conditions' humidity_pct is not passed
// on, as the export has no place for it, so a comparison with this block holds only for conditions
// at the 40 % the exports fly in.
std::vector<float> ExportBlock(const veldra_launch& l, const veldra_conditions& c) {
  return veldra_test::CopyBlock(CalculateTrajectory(
      l.ball_speed_mph, l.vla_deg, l.hla_deg, l.spin_rpm, 0.0, c.wind_speed_ft_s,
      c.wind_direction_deg, 0.0, 0.0, c.altitude_ft, c.temperature_f, 0.0, 0.0, l.spin_axis_deg));
}

// Starts from the library's defaults, so members that are not set here keep the library's own
// values rather than stack bytes.
veldra_conditions Air(double windFtS, double windDeg, double altitudeFt, double temperatureF,
                      double humidityPct) {
  veldra_conditions air = veldra_default_conditions();
  air.wind_speed_ft_s = windFtS;
  air.wind_direction_deg = windDeg;
  air.altitude_ft = altitudeFt;
  air.temperature_f = temperatureF;
  air.humidity_pct = humidityPct;
  return air;
}

// The baseline drive, with no sideways angle and no axis tilt. Several tests write the same
// numbers (167, 10.9, 0, 2600, 0) out again when they run the internal core for comparison, so a
// change here has to be made there too.
const veldra_launch kDriver = Launch(167.0, 10.9, 0.0, 2600.0, 0.0);
const veldra_conditions kStill = veldra_default_conditions();

// The block of a shot, as the 1.x veldra_block gave it.
int Block(void* work, const veldra_launch& launch, const veldra_conditions* conditions,
          const veldra_table* table, float* block) {
  // The result pointer below is null, so these tests also cover a call that asks for the block
  // alone.
  const veldra_shot_input input = Input(launch, conditions, table);
  return veldra_shot(work, &input, block, nullptr);
}

// A shot with its result.
int Shot(void* work, const veldra_launch& launch, const veldra_conditions* conditions,
         const veldra_surface* surface, float* block, veldra_shot_result* result) {
  const veldra_shot_input input = Input(launch, conditions, nullptr, surface);
  // Resetting here lets callers pass a result straight from the stack, and keeps values of an
  // earlier shot from passing for those of this one. A null result is handed on as it is.
  if (result != nullptr) *result = veldra_default_shot_result();
  return veldra_shot(work, &input, block, result);
}

// The angle is measured downwards from the horizontal: 0 skims the ground and 90 comes straight
// down. Negative angles and those past 90 are refused by veldra_bounce.
veldra_landing Landing(double speedMph, double angleDeg, double spinRpm) {
  veldra_landing landing = veldra_default_landing();
  landing.speed_mph = speedMph;
  landing.angle_deg = angleDeg;
  landing.spin_rpm = spinRpm;
  return landing;
}

// A club of 0, power and launch factor of 1.0 and zeros elsewhere describe the default full swing;
// the other arguments move away from it.
veldra_swing Swing(int club, double power, double launchFactor, double offsetDeg, double hlaDeg,
                   double axisDeg) {
  veldra_swing swing = veldra_default_swing();
  swing.club_index = club;
  swing.power = power;
  swing.launch_factor = launchFactor;
  swing.launch_offset_deg = offsetDeg;
  swing.hla_deg = hlaDeg;
  swing.spin_axis_deg = axisDeg;
  return swing;
}

// Each case flies twice, once through the reentrant call and once through the export. The cases
// share one workspace, so a later shot also runs over what the earlier one left there, not just
// over the fill pattern. The humidity stays at 40 % throughout because the export cannot be told
// another.
TEST(CoreBlock, EqualsTheExportsBlockBitForBitFromUninitialisedMemory) {
  const struct {
    veldra_launch launch;
    veldra_conditions conditions;
  } cases[] = {
      {kDriver, kStill},
      {Launch(120.0, 16.3, 2.5, 7097.0, -12.0), Air(14.0, 135.0, 5200.0, 48.0, 40.0)},
      {Launch(90.0, 30.0, -4.0, 300.0, 5.0), Air(3.0, 270.0, 0.0, 95.0, 40.0)},  // below the spin floor
      {Launch(0.0, 0.0, 0.0, 0.0, 0.0), kStill},                                // no speed at all
      {Launch(220.0, -10.0, 45.0, 12000.0, 90.0), Air(60.0, -200.0, -1000.0, -30.0, 40.0)},
  };
  RawWorkspace work;
  // The constructor skips the preparation when malloc fails, so the test has to stop here before a
  // null workspace reaches the calls.
  ASSERT_NE(work.memory, nullptr);
  for (const auto& c : cases) {
    // Filled with 7.0 so that a float the call forgets to write differs from the export's block
    // instead of matching it as a zero.
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS, 7.0f);
    EXPECT_EQ(Block(work.memory, c.launch, &c.conditions, nullptr, block.data()), VELDRA_OK);
    EXPECT_TRUE(veldra_test::SameBytes(block, ExportBlock(c.launch, c.conditions)))
        << c.launch.ball_speed_mph << " mph, carry " << block[VELDRA_SUMMARY_CARRY];
  }
  // NULL conditions are the defaults: still air, sea level, 75 F, 40 %.
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  ASSERT_EQ(Block(work.memory, kDriver, nullptr, nullptr, block.data()), VELDRA_OK);
  EXPECT_TRUE(veldra_test::SameBytes(block, ExportBlock(kDriver, kStill)));
}

TEST(CoreBlock, HumidityAndTableChangeTheFlight) {
  RawWorkspace work;
  // Any humidity reaches the flight: the core's block in that air, bit for bit.
  for (double humidity : {0.0, 40.0, 73.5, 100.0}) {
    veldra_conditions conditions = kStill;
    conditions.humidity_pct = humidity;
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    ASSERT_EQ(Block(work.memory, kDriver, &conditions, nullptr, block.data()), VELDRA_OK);
    veldra::ResultBlock core;
    // The same flight in the internal core, with the humidity as the last of the air's values. It
    // runs in the test's own work area, apart from the workspace above.
    veldra::ComputeTrajectory({167.0, 10.9, 0.0, 2600.0, 0.0}, {0.0, 0.0, 0.0, 75.0, humidity},
                              veldra_test::Work(), core);
    EXPECT_TRUE(veldra_test::SameBytes(block, veldra_test::CopyBlock(core.Values)))
        << humidity << " %: carry " << block[VELDRA_SUMMARY_CARRY];
    // At 40 % the core must agree with the export, so that value is left out. The others must
    // change the carry: if the humidity were dropped on its way in, the flight at 73.5 % would
    // land exactly where the one at 40 % does.
    if (humidity != 40.0) {
      EXPECT_NE(block[VELDRA_SUMMARY_CARRY], ExportBlock(kDriver, kStill)[VELDRA_SUMMARY_CARRY])
          << humidity << " % flies as 40 % does";
    }
  }

  {
    // A table of factors 1.0 everywhere scales nothing: carry is the raw carry.
    veldra_table ones;
    ASSERT_EQ(veldra_table_copy(&ones, nullptr), VELDRA_OK);
    for (int row = 0; row < VELDRA_TABLE_ROWS; ++row) {
      for (int column = 0; column < VELDRA_TABLE_COLUMNS; ++column) {
        // The copy above fills the struct first, then this loop replaces every factor in it, so
        // nothing of the copied factors is left to scale the carry.
        ASSERT_EQ(veldra_table_set_factor(&ones, row, column, 1.0), VELDRA_OK);
      }
    }
    std::vector<float> raw(VELDRA_CORE_BLOCK_FLOATS);
    ASSERT_EQ(Block(work.memory, kDriver, nullptr, &ones, raw.data()), VELDRA_OK);
    const std::vector<float> builtIn = ExportBlock(kDriver, kStill);
    // The factor the internal lookup gives for the driver's speed and spin. Multiplying the
    // unscaled carry by it must give the built-in carry: with a factor of 1.02, a raw 250 yd would
    // have to match 255 yd. The carries are floats, whose steps between 128 and 256 yd are about
    // 0.000015 yd, so exact equality cannot be asked for and 1e-4 leaves room for several steps.
    const double factor = veldra::LookupCorrectionFactor(167.0, 2600.0);
    constexpr double kCarryTolerance = 1e-4;  // yd: single-precision carry
    EXPECT_NEAR(raw[VELDRA_SUMMARY_CARRY] * factor, builtIn[VELDRA_SUMMARY_CARRY], kCarryTolerance)
        << "raw carry " << raw[VELDRA_SUMMARY_CARRY];
  }
}

TEST(CoreShot, ResultsAreTheBlocksAndTheCoresMetrics) {
  RawWorkspace work;
  const veldra_launch iron = Launch(120.0, 16.3, 0.0, 7097.0, 0.0);
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  veldra_shot_result result;
  ASSERT_EQ(Shot(work.memory, iron, nullptr, nullptr, block.data(), &result), VELDRA_OK);
  EXPECT_TRUE(veldra_test::SameBytes(block, ExportBlock(iron, kStill)));
  EXPECT_EQ(result.landed, 1);
  // Exact equality with a float of the block: the result must report the block's rounded value,
  // since a more precise carry computed on the side would differ in the last digits and fail here.
  EXPECT_EQ(result.carry_yd, block[VELDRA_SUMMARY_CARRY]);
  EXPECT_EQ(result.landing_lateral_yd, block[VELDRA_SUMMARY_LANDING_LATERAL]);
  EXPECT_EQ(result.apex_yd, block[VELDRA_SUMMARY_APEX]);
  EXPECT_EQ(result.late_spin_rpm, block[VELDRA_SUMMARY_FINAL_SPIN]);
  EXPECT_EQ(result.ground.computed, 0) << "no surface, no ground phase";

  // The internal core's metrics of the same flight.
  veldra_test::Shot(120.0, 16.3, 0.0, 7097.0, 0.0);
  // The metrics are read from the state the flight just above left in Work(), so that flight has
  // to come first and has to use the iron's numbers.
  const veldra::FlightMetrics m = veldra::ComputeFlightMetrics(veldra_test::Work(), 0.0);
  EXPECT_EQ(result.hang_time_s, m.HangTimeSeconds);
  EXPECT_EQ(result.descent_deg, m.DescentAngleDeg);
  EXPECT_EQ(result.landing_speed_mph, m.LandingSpeedMph);
  EXPECT_EQ(result.apex_time_s, m.ApexTimeSeconds);
  EXPECT_EQ(result.greatest_height_yd, m.GreatestHeightYards);
  EXPECT_EQ(result.correction_factor, veldra_test::Work().Summary.CorrectionFactor);
  // The spin decays through the flight: less at the landing than at the launch.
  EXPECT_GT(result.landing_spin_rpm, 0.5 * iron.spin_rpm);
  // Together with the line above, this puts the landing spin between 3548.5 and 7097 rpm. The
  // bounds are wide on purpose: they catch a missing or runaway decay without fixing its exact
  // rate.
  EXPECT_LT(result.landing_spin_rpm, iron.spin_rpm);
}

// Each case flies a shot with a surface and checks the ground numbers against each other, not
// against stored yardages. The cases then share the workspace with a last shot that has no
// surface, which must clear the path they left.
TEST(CoreShot, GroundPhaseGivesCarryPlusRollEqualToTotal) {
  RawWorkspace work;
  const struct {
    const char* surface;
    double stimp;
    veldra_launch launch;
  } cases[] = {
      {"fairway", 0.0, kDriver},
      {"fairway-firm", 0.0, Launch(150.0, 12.0, 3.0, 3200.0, 8.0)},
      {"rough", 0.0, Launch(120.0, 16.3, 0.0, 7097.0, 0.0)},
      {"green", 12.0, Launch(90.0, 28.0, -2.0, 9000.0, -4.0)},
      {"green-soft", 0.0, Launch(70.0, 35.0, 0.0, 10000.0, 0.0)},
  };
  for (const auto& c : cases) {
    // A Stimp reading of 0 asks for the surface's default; it is also the value to give for a
    // surface that is not a green, where a reading such as 10 is refused.
    const veldra_surface surface = Surface(c.surface, c.stimp);
    veldra_shot_result result;
    ASSERT_EQ(Shot(work.memory, c.launch, nullptr, &surface, nullptr, &result), VELDRA_OK)
        << c.surface;
    const veldra_ground& g = result.ground;
    EXPECT_EQ(g.computed, 1) << c.surface;
    // The sum must be exact, so that a host adding the two reported numbers gets the reported
    // total. A carry of 250 yd and a roll of 12.5 yd must come with a total of 262.5 yd, not one
    // rounded differently.
    EXPECT_EQ(result.carry_yd + g.roll_yd, g.total_yd) << c.surface << ": roll " << g.roll_yd;
    // The total is the straight line from the start to the rest point, not the downrange distance:
    // a ball at rest 240 yd out and 70 yd to the side has a total of 250 yd.
    EXPECT_EQ(g.total_yd, std::hypot(g.rest_downrange_yd, g.rest_lateral_yd)) << c.surface;
    // The time to rest counts from the launch, so it includes the flight and must exceed the hang
    // time.
    EXPECT_GT(g.time_to_rest_s, result.hang_time_s) << c.surface;

    // The path runs from the touchdown to the rest point.
    size_t count = 0;
    ASSERT_EQ(veldra_ground_path(work.memory, nullptr, 0, &count), VELDRA_ERROR_BUFFER_TOO_SMALL);
    // A size query with a null buffer and capacity 0 reports too small a buffer when there is a
    // path, and still writes the count. At least two points are needed for a start and an end;
    // stopping here also keeps back() below from running on an empty vector.
    ASSERT_GE(count, 2u) << c.surface;
    std::vector<veldra_path_point> path(count, veldra_default_path_point());
    ASSERT_EQ(veldra_ground_path(work.memory, path.data(), path.size(), &count), VELDRA_OK);
    constexpr double kRestTolerance = 1e-9;  // yd: the last point is computed as the rest point
    EXPECT_NEAR(path.back().downrange_yd, g.rest_downrange_yd, kRestTolerance) << c.surface;
    EXPECT_NEAR(path.back().lateral_yd, g.rest_lateral_yd, kRestTolerance) << c.surface;
    EXPECT_NEAR(path.back().time_s, g.time_to_rest_s, kRestTolerance) << c.surface;
  }
  // A shot without a surface afterwards leaves no stale ground path behind.
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  ASSERT_EQ(Block(work.memory, kDriver, nullptr, nullptr, block.data()), VELDRA_OK);
  // Starts at 99 so that the 0 expected below has to be written by the call. With no path to copy,
  // the same size query returns VELDRA_OK instead of the too-small status.
  size_t count = 99;
  EXPECT_EQ(veldra_ground_path(work.memory, nullptr, 0, &count), VELDRA_OK);
  EXPECT_EQ(count, 0u);
}

TEST(CoreShots, EqualEachShotComputedAlone) {
  // Nine shots: two groups of flights advanced together and one left over, different air,
  // a NaN launch beside ordinary ones, and a group whose spin axes are all zero.
  const veldra_launch launches[] = {kDriver,
                                    Launch(120.0, 16.3, 0.0, 7097.0, 0.0),
                                    Launch(kNaN, 10.0, 0.0, 3000.0, 0.0),
                                    Launch(60.0, 40.0, 5.0, 8000.0, 0.0),
                                    Launch(150.0, 12.0, -2.0, 3500.0, 6.0),
                                    Launch(90.0, 25.0, 3.0, 6000.0, -15.0),
                                    Launch(175.0, 9.0, 1.0, 2400.0, 2.0),
                                    Launch(40.0, 50.0, 0.0, 9500.0, 0.0),
                                    Launch(130.0, 14.0, 0.0, 5000.0, 30.0)};
  // The array sizes below depend on n, so a launch added above needs its own air, and the indices
  // 2 and 5 that later checks rely on must still mean the NaN launch and the shot without a
  // surface.
  constexpr size_t n = sizeof launches / sizeof launches[0];
  const veldra_conditions conditions[n] = {kStill, Air(10.0, 90.0, 2000.0, 60.0, 80.0), kStill,
                                           kStill, Air(5.0, 180.0, 0.0, 90.0, 40.0),
                                           Air(15.0, 270.0, 5000.0, 45.0, 20.0), kStill,
                                           Air(3.0, 45.0, 100.0, 70.0, 60.0), kStill};
  const veldra_surface fairway = Surface("fairway");
  const veldra_surface green = Surface("green", 12.0);
  // Each shot its own surface: every other one on the green, the sixth with none.
  std::vector<veldra_shot_input> inputs;
  for (size_t i = 0; i < n; ++i) {
    inputs.push_back(Input(launches[i], &conditions[i], nullptr,
                           i == 5 ? nullptr : (i % 2 == 0 ? &fairway : &green)));
  }
  // One workspace for the batch and one for the single shots, so that neither run can borrow the
  // other's state and their last ground paths can be compared afterwards.
  RawWorkspace many, one;
  std::vector<float> blocks(n * VELDRA_CORE_BLOCK_FLOATS);
  std::vector<veldra_shot_result> results(n, veldra_default_shot_result());
  int statuses[n];
  // The NaN launch at index 2 decides the return value, yet the call does not stop there: the
  // shots on both sides of it are compared with their single runs below.
  EXPECT_EQ(veldra_shots(many.memory, n, inputs.data(), blocks.data(), results.data(), statuses),
            VELDRA_ERROR_NOT_FINITE)
      << "the first failing shot's status";
  // Bytes, so that the NaN shot's results compare equal to themselves; in the block a NaN
  // matches any NaN (which operand's NaN an operation passes on, sign included, is the
  // compiler's choice of operand order, not a value).
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Byte comparison also tells 0.0 from -0.0, which == would treat as equal. Two NaNs are accepted
  // whatever their bits are.
  const auto sameFloat = [](float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (size_t i = 0; i < n; ++i) {
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    veldra_shot_result alone = veldra_default_shot_result();
    // The shots run alone in the same order as in the batch, so after the loop this workspace
    // holds the ground path of shot 8, the one the batch must have kept too.
    const int status = veldra_shot(one.memory, &inputs[i], block.data(), &alone);
    EXPECT_EQ(statuses[i], status) << i;
    for (int v = 0; v < VELDRA_CORE_BLOCK_FLOATS; ++v) {
      // A fatal check, so the test stops at the first float that differs instead of printing a
      // failure for each remaining float of the block.
      ASSERT_TRUE(sameFloat(blocks[i * VELDRA_CORE_BLOCK_FLOATS + v], block[v]))
          << "shot " << i << ", float " << v << ": " << blocks[i * VELDRA_CORE_BLOCK_FLOATS + v]
          << " vs " << block[v];
    }
    const veldra_shot_result& r = results[i];
    EXPECT_EQ(r.landed, alone.landed) << i;
    // This list and the one below are compared by position, so a field added to one must be added
    // to the other at the same place.
    const double together[] = {r.carry_yd, r.landing_lateral_yd, r.apex_yd, r.late_spin_rpm,
                               r.apex_time_s, r.greatest_height_yd, r.lateral_curve_yd,
                               r.hang_time_s, r.descent_deg, r.landing_speed_mph,
                               r.landing_spin_rpm, r.correction_factor, r.ground.roll_yd,
                               r.ground.total_yd, r.ground.rest_downrange_yd,
                               r.ground.rest_lateral_yd, r.ground.time_to_rest_s,
                               r.landing_downrange_yd};
    const double single[] = {alone.carry_yd, alone.landing_lateral_yd, alone.apex_yd,
                             alone.late_spin_rpm, alone.apex_time_s, alone.greatest_height_yd,
                             alone.lateral_curve_yd, alone.hang_time_s, alone.descent_deg,
                             alone.landing_speed_mph, alone.landing_spin_rpm,
                             alone.correction_factor, alone.ground.roll_yd,
                             alone.ground.total_yd, alone.ground.rest_downrange_yd,
                             alone.ground.rest_lateral_yd, alone.ground.time_to_rest_s,
                             alone.landing_downrange_yd};
    for (size_t k = 0; k < sizeof single / sizeof single[0]; ++k) {
      EXPECT_TRUE(same(together[k], single[k]) || (std::isnan(together[k]) && std::isnan(single[k])))
          << "shot " << i << ", result " << k << ": " << together[k] << " vs " << single[k];
    }
    // The whole-number fields need no NaN handling, so they are compared directly and stay out of
    // the two lists.
    EXPECT_EQ(r.ground.computed, alone.ground.computed) << i;
    EXPECT_EQ(r.ground.bounces, alone.ground.bounces) << i;
    EXPECT_EQ(r.ground.spun_back, alone.ground.spun_back) << i;
  }
  EXPECT_EQ(statuses[2], VELDRA_ERROR_NOT_FINITE);

  // The workspace keeps the last shot's ground path, as after that shot alone.
  std::vector<veldra_path_point> manyPath(512, veldra_default_path_point()),
      onePath(512, veldra_default_path_point());
  size_t manyCount = 0, oneCount = 0;
  ASSERT_EQ(veldra_ground_path(many.memory, manyPath.data(), manyPath.size(), &manyCount),
            VELDRA_OK);
  ASSERT_EQ(veldra_ground_path(one.memory, onePath.data(), onePath.size(), &oneCount), VELDRA_OK);
  ASSERT_GT(oneCount, 0u);
  // Must hold before the bytes are compared, since the comparison reads oneCount points from both
  // vectors.
  ASSERT_EQ(manyCount, oneCount);
  // This compares whole structs. Bytes the call leaves alone still match, because both vectors
  // were filled with the same default point.
  EXPECT_EQ(std::memcmp(manyPath.data(), onePath.data(), oneCount * sizeof onePath[0]), 0);
  // A last shot without a ground phase leaves no path, whatever the shots before it had.
  const veldra_shot_input endsWithoutGround[] = {Input(kDriver, nullptr, nullptr, &fairway),
                                                 Input(launches[2], nullptr, nullptr, &fairway)};
  // The blocks, results and statuses may each be null; the return value then tells of the failure.
  // The first shot reaches the fairway, but the second has the NaN launch and no ground phase, so
  // the count below must be 0.
  ASSERT_EQ(veldra_shots(many.memory, 2, endsWithoutGround, nullptr, nullptr, nullptr),
            VELDRA_ERROR_NOT_FINITE);
  EXPECT_EQ(veldra_ground_path(many.memory, nullptr, 0, &manyCount), VELDRA_OK);
  EXPECT_EQ(manyCount, 0u) << "the first shot's path was left in the workspace";

  // A shot veldra_shot refuses (a garbage surface) is skipped with its status, its block and
  // result untouched; the others are computed as before.
  veldra_surface garbage;
  std::memset(&garbage, 0xFF, sizeof garbage);
  // The 0xFF fill turns the doubles into NaN and spoils the size as well. Putting the size back
  // leaves the parameters as the reason for the refusal.
  garbage.struct_size = sizeof garbage;
  // A copy of the inputs with one surface pointer changed, so shots 0 and 2 to 8 are asked for
  // exactly as before.
  std::vector<veldra_shot_input> mixed = inputs;
  mixed[1].surface = &garbage;
  std::fill(blocks.begin(), blocks.end(), 7.0f);
  // Two shots fail here: index 1 is refused for its surface and index 2 still has the NaN launch.
  // The lower index gives the return value, hence out of range and not the not-finite status of
  // the first call.
  EXPECT_EQ(veldra_shots(many.memory, n, mixed.data(), blocks.data(), results.data(), statuses),
            VELDRA_ERROR_OUT_OF_RANGE)
      << "shot 1's status comes first";
  EXPECT_EQ(statuses[1], VELDRA_ERROR_OUT_OF_RANGE);
  // Shot 1's block covers the second stretch of VELDRA_CORE_BLOCK_FLOATS floats. If each of them
  // still holds 7.0, the refused shot wrote nothing.
  EXPECT_EQ(std::count(blocks.begin() + VELDRA_CORE_BLOCK_FLOATS,
                       blocks.begin() + 2 * VELDRA_CORE_BLOCK_FLOATS, 7.0f),
            VELDRA_CORE_BLOCK_FLOATS);
  EXPECT_EQ(statuses[0], VELDRA_OK);
  EXPECT_NE(blocks[VELDRA_SUMMARY_CARRY], 7.0f) << "shot 0 was computed";
  // The call's status is the lowest failing index's, though a refused shot is known at once
  // and a computed one only when its lanes finish.
  const veldra_shot_input nanThenRefused[] = {inputs[2], mixed[1]};
  // Index 0 is the NaN launch and index 1 the refused surface, the reverse of the case above.
  // Returning the refusal as soon as it is noticed would give the wrong status here.
  EXPECT_EQ(veldra_shots(many.memory, 2, nanThenRefused, nullptr, nullptr, nullptr),
            VELDRA_ERROR_NOT_FINITE);

  // With a count of 0 a null input array is accepted; with a count of 1 it is a null-argument
  // error, as the CoreErrors tests check.
  EXPECT_EQ(veldra_shots(many.memory, 0, nullptr, nullptr, nullptr, nullptr), VELDRA_OK)
      << "no shots, nothing to do";
}

TEST(CoreBounce, FollowsTheGroundPhaseFromAGivenLanding) {
  RawWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  const veldra_surface green = Surface("green", 11.0);

  // A drive's landing runs out; a wedge with heavy backspin on a firm green comes back.
  veldra_ground drive = veldra_default_ground(), wedge = veldra_default_ground();
  const veldra_landing driveLanding = Landing(60.0, 40.0, 2500.0);
  ASSERT_EQ(veldra_bounce(work.memory, &driveLanding, nullptr, &fairway, &drive), VELDRA_OK);
  EXPECT_EQ(drive.computed, 1);
  // A bounce starts at the touchdown and has no carry, so the run on the ground is the whole
  // distance.
  EXPECT_EQ(drive.roll_yd, drive.total_yd);
  // This and the next line are a loose band of 5 to 60 yd: wide enough to outlast small changes to
  // the surface values, narrow enough to catch a ball that stops dead or never seems to stop.
  EXPECT_GT(drive.total_yd, 5.0);
  EXPECT_LT(drive.total_yd, 60.0);
  EXPECT_GE(drive.bounces, 1);

  const veldra_landing wedgeLanding = Landing(45.0, 52.0, 9000.0);
  ASSERT_EQ(veldra_bounce(work.memory, &wedgeLanding, nullptr, &green, &wedge), VELDRA_OK);
  EXPECT_LT(wedge.total_yd, drive.total_yd);

  // The same code follows a shot's landing: the shot's landing fed back gives the same run.
  veldra_shot_result shot;
  ASSERT_EQ(Shot(work.memory, kDriver, nullptr, &fairway, nullptr, &shot), VELDRA_OK);
  // Flies the same drive in the internal core, because the touchdown below is read from the state
  // this leaves in Work(). The public result gives the landing speed, but not the velocity
  // components needed to rebuild the landing.
  veldra_test::Shot(167.0, 10.9, 0.0, 2600.0, 0.0);
  const veldra::Touchdown t = veldra::FindTouchdown(veldra_test::Work(), {167.0, 10.9, 0.0, 2600.0, 0.0});
  // Rebuilds the speed from the downrange and vertical components and turns it from metres per
  // second into mph. With 24 m/s forward and 18 m/s down it is 30 m/s, about 67.1 mph. No sideways
  // part is added, which suits a drive with no side angle, no axis tilt and no wind.
  const double speedMph = std::sqrt(t.DownrangeVelocity * t.DownrangeVelocity +
                                    t.VerticalVelocity * t.VerticalVelocity) *
                          veldra::kMphPerMetrePerSecond;
  // The vertical velocity is negative on the way down, and the minus sign makes the angle
  // positive, as veldra_bounce needs. With 24 m/s forward and 18 m/s down the angle is about 36.9
  // degrees.
  const double angleDeg = std::atan2(-t.VerticalVelocity, t.DownrangeVelocity) * 180.0 / veldra::kPi;
  // The spin goes from radians per second to rpm: 100 rad/s is about 954.9 rpm.
  const veldra_landing fed =
      Landing(speedMph, angleDeg, t.BackspinRadPerSecond * 60.0 / (2.0 * veldra::kPi));
  veldra_ground again = veldra_default_ground();
  ASSERT_EQ(veldra_bounce(work.memory, &fed, nullptr, &fairway, &again), VELDRA_OK);
  constexpr double kRunTolerance = 1e-6;  // yd: the landing rebuilt from speed and angle
  // The correction factor stretches the flight but not the run, so the touchdown is scaled before
  // it is taken off the rest point. A touchdown at 220 m is about 240.6 yd, or 245.4 yd with a
  // factor of 1.02; a ball at rest at 265.4 yd has then run 20 yd. Leaving the factor out would
  // count 4.8 yd of flight as run.
  const double shotRun = shot.ground.rest_downrange_yd -
                         t.Downrange * veldra::kYardsPerMetreExact * shot.correction_factor;
  EXPECT_NEAR(again.roll_yd, shotRun, kRunTolerance)
      << "shot's run " << shotRun;
}

TEST(CoreBounce, AirThatIsNotFiniteIsRefusedWithNothingComputed) {
  // The hops between bounces fly through the conditions' air; a NaN or infinite wind left the
  // air drag out altogether and gave a longer, finite run with VELDRA_OK.
  RawWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  const veldra_landing landing = Landing(60.0, 40.0, 2500.0);
  const veldra_landing before = Landing(45.0, 52.0, 9000.0);
  // A valid bounce comes first so that the workspace holds a known path. Its length is compared
  // after each refused call, to show that the refusal happened before the workspace was touched.
  veldra_ground earlier = veldra_default_ground();
  ASSERT_EQ(veldra_bounce(work.memory, &before, nullptr, &fairway, &earlier), VELDRA_OK);
  size_t earlierCount = 0;
  ASSERT_EQ(veldra_ground_path(work.memory, nullptr, 0, &earlierCount), VELDRA_ERROR_BUFFER_TOO_SMALL);
  const struct {
    const char* field;
    // A member pointer lets the loop spoil one field at a time, which gives five fields times
    // three bad values with the rest of the air at its defaults.
    double veldra_conditions::*member;
  } fields[] = {{"wind speed", &veldra_conditions::wind_speed_ft_s},
                {"wind direction", &veldra_conditions::wind_direction_deg},
                {"altitude", &veldra_conditions::altitude_ft},
                {"temperature", &veldra_conditions::temperature_f},
                {"humidity", &veldra_conditions::humidity_pct}};
  for (const auto& f : fields) {
    for (const double bad : {kNaN, kInf, -kInf}) {
      veldra_conditions air = veldra_default_conditions();
      air.*f.member = bad;
      veldra_ground ground;
      std::memset(&ground, 0x5A, sizeof ground);
      ground.struct_size = sizeof ground;
      // The copy is taken after the pattern fill and after the size is set, so it holds exactly
      // what the call receives. Any write by the refused call then shows as a differing byte.
      const veldra_ground untouched = ground;
      // A bounce reports bad air as out of range, whereas a shot with an infinite temperature
      // reports not finite. A caller that handles both calls has to expect both statuses.
      EXPECT_EQ(veldra_bounce(work.memory, &landing, &air, &fairway, &ground),
                VELDRA_ERROR_OUT_OF_RANGE)
          << f.field << " " << bad << ": total " << ground.total_yd;
      EXPECT_EQ(std::memcmp(&ground, &untouched, sizeof ground), 0) << f.field << " " << bad;
      size_t count = 0;
      // The status is ignored because a size query on a path that is still there reports too small
      // a buffer; the count is what matters.
      veldra_ground_path(work.memory, nullptr, 0, &count);
      EXPECT_EQ(count, earlierCount) << f.field << " " << bad << ": the earlier path stays";
    }
  }
}

TEST(CoreMouse, LaunchAndDrawsReproduceTheMouseExport) {
  // The same second goes to the public draws, to the internal draws and to the fixed clock, so the
  // export, which reads the clock itself, must arrive at the same scatter.
  constexpr int64_t kSecond = 1700000000;
  veldra_draws draws = veldra_default_draws();
  ASSERT_EQ(veldra_scatter_draws(kSecond, &draws), VELDRA_OK);
  const veldra::ScatterDraws internal = veldra::DrawScatter(kSecond);
  EXPECT_EQ(draws.spin, internal.Spin);
  EXPECT_EQ(draws.ball_speed, internal.BallSpeed);

  RawWorkspace work;
  // The list includes both ends of the club range, 0 and 26.
  for (int club : {0, 5, 12, 22, 26}) {
    const veldra_swing swing = Swing(club, 0.9, 1.1, 1.5, -2.0, 3.0);
    veldra_launch launch = veldra_default_launch();
    // The mouse export is rebuilt in two public steps: swing and draws give a launch, and that
    // launch is then flown as an ordinary shot in default air.
    ASSERT_EQ(veldra_mouse_launch(&swing, &draws, &launch), VELDRA_OK) << club;
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    ASSERT_EQ(Block(work.memory, launch, nullptr, nullptr, block.data()), VELDRA_OK);
    veldra_test::FixedClock clock(kSecond);
    // The export takes the swing first, then still air at sea level and 75 F, and the spin axis
    // last. The numbers repeat those of the swing above and have to change together with it.
    const std::vector<float> mouse = veldra_test::CopyBlock(
        CalculateTrajectoryMouse(club, 0.9, 1.1, 1.5, -2.0, 0.0, 0.0, 0.0, 75.0, 3.0));
    EXPECT_TRUE(veldra_test::SameBytes(block, mouse)) << "club " << club;
  }
  // Without draws: the club's typical launch, unscattered.
  const veldra_swing full = veldra_default_swing();
  veldra_launch typical = veldra_default_launch();
  ASSERT_EQ(veldra_mouse_launch(&full, nullptr, &typical), VELDRA_OK);
  // The default swing is club 0 at power and launch factor 1.0 with nothing added. The trailing
  // zeros are what null draws must amount to, so the public launch has to equal the internal one
  // exactly.
  const veldra::LaunchData expected = veldra::ScaleClubLaunch(0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0f, 0.0f);
  EXPECT_EQ(typical.ball_speed_mph, expected.BallSpeed);
  EXPECT_EQ(typical.spin_rpm, expected.Spin);
  EXPECT_EQ(typical.vla_deg, expected.VLA);
}

TEST(CoreMouse, ClubCodesAndIndicesRoundTrip) {
  std::set<std::string> codes;
  for (int i = 0; i < VELDRA_CORE_CLUB_COUNT; ++i) {
    const char* code = veldra_club_code(i);
    ASSERT_NE(code, nullptr) << i;
    codes.insert(code);
    // The index must come back from its own code. Had two clubs shared a code, at least one of
    // them would fail here, and the size of the set would fall short as well.
    EXPECT_EQ(veldra_club_index(code), i) << code;
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(VELDRA_CORE_CLUB_COUNT)) << "codes are distinct";
  // The lookup ignores case but needs the whole code: "dr" finds the driver, while the shorter "D"
  // and the longer "DRX" find nothing. An empty or null code gives -1 rather than an error status.
  const struct {
    const char* code;
    int index;
  } cases[] = {{"DR", 0}, {"dr", 0}, {"pW", veldra_club_index("PW")}, {"PT", 26},
               {"", -1},  {"D", -1}, {"DRX", -1}, {"7i", -1}, {nullptr, -1}};
  for (const auto& c : cases) {
    // A null char pointer must not be streamed, so the failure message prints a word in its place.
    EXPECT_EQ(veldra_club_index(c.code), c.index) << (c.code != nullptr ? c.code : "NULL");
  }
  EXPECT_EQ(veldra_club_code(-1), nullptr);
  EXPECT_EQ(veldra_club_code(VELDRA_CORE_CLUB_COUNT), nullptr);
}

TEST(CoreSurfaces, CautionOutsideWhatTheSourcesValidated) {
  const struct {
    const char* name;
    double stimpFeet;
    const char* parameter;  // overridden to value when not null
    double value;
    const char* says;       // a part of the caution, or null for none
  } cases[] = {
      {"fairway", 0.0, nullptr, 0.0, nullptr},
      {"fairway-firm", 0.0, nullptr, 0.0, nullptr},
      {"fairway-soft", 0.0, nullptr, 0.0, nullptr},
      {"green", 0.0, nullptr, 0.0, nullptr},  // the default 10 ft
      {"green-soft", 12.0, nullptr, 0.0, nullptr},
      {"green", 14.0, nullptr, 0.0, "Stimp 14 ft is outside the 10-12 ft"},
      {"green-soft", 8.0, nullptr, 0.0, "Stimp 8 ft is outside the 10-12 ft"},
      {"rough", 0.0, nullptr, 0.0, "no published source"},
      {"fairway", 0.0, "rolling_resistance", 0.01, "rolling_resistance 0.01 is outside"},
      {"fairway", 0.0, "friction", 1.9, "friction 1.9 is outside"},
      {"green", 11.0, "rolling_resistance", 0.01, nullptr},  // a green's follows from its reading
  };
  for (const auto& c : cases) {
    veldra_surface surface = veldra_default_surface();
    ASSERT_EQ(veldra_surface_named(c.name, c.stimpFeet, &surface), VELDRA_OK) << c.name;
    // The override is applied after the named surface is built, so the caution has to judge the
    // surface's current values and not just its name.
    if (c.parameter) {
      ASSERT_EQ(veldra_surface_set(&surface, c.parameter, c.value), VELDRA_OK) << c.parameter;
    }
    // Both outputs start with values the call must replace. Where no caution is due, the text has
    // to become empty and the length 0; leaving them alone would fail.
    char text[128] = "untouched";
    size_t length = 999;
    ASSERT_EQ(veldra_surface_caution(&surface, c.stimpFeet, text, sizeof text, &length), VELDRA_OK) << c.name;
    EXPECT_EQ(length, std::strlen(text)) << c.name;
    if (c.says) {
      EXPECT_NE(std::strstr(text, c.says), nullptr) << c.name << ": " << text;
    } else {
      EXPECT_EQ(length, 0u) << c.name << ": " << text;
      EXPECT_STREQ(text, "") << c.name;
    }
  }
  // Truncated to the capacity, always terminated; no text at all with none.
  veldra_surface rough = veldra_default_surface();
  ASSERT_EQ(veldra_surface_named("rough", 0.0, &rough), VELDRA_OK);
  char small[8];
  size_t whole = 0, asked = 0;
  // Eight bytes hold seven characters and the terminator, hence "the rou" out of a text of 43.
  // Truncation still returns VELDRA_OK, unlike veldra_ground_path, so a caller sees it by
  // comparing the reported length with its capacity.
  EXPECT_EQ(veldra_surface_caution(&rough, 0.0, small, sizeof small, &whole), VELDRA_OK);
  EXPECT_STREQ(small, "the rou");
  EXPECT_EQ(veldra_surface_caution(&rough, 0.0, nullptr, 0, &asked), VELDRA_OK);
  EXPECT_EQ(asked, whole) << "a size query gives the whole length";
  EXPECT_EQ(whole, std::strlen("the rough's values have no published source"));
}

TEST(CoreSurfaces, NamesParametersAndGreensByStimp) {
  // The list of names ends at the first null, as does the list of parameters below, so new
  // surfaces and parameters are covered without a change here.
  for (int i = 0; veldra_surface_name(i) != nullptr; ++i) {
    veldra_surface surface = veldra_default_surface();
    EXPECT_EQ(veldra_surface_named(veldra_surface_name(i), 0.0, &surface), VELDRA_OK)
        << veldra_surface_name(i);
    for (int p = 0; veldra_surface_parameter(p) != nullptr; ++p) {
      const veldra_range* range = veldra_surface_parameter(p);
      // If the call returned VELDRA_OK without writing the value, NaN would fail the range check
      // below, where a 0 might pass.
      double value = kNaN;
      ASSERT_EQ(veldra_surface_get(&surface, range->name, &value), VELDRA_OK);
      EXPECT_TRUE(value >= range->low && value <= range->high)
          << veldra_surface_name(i) << " " << range->name << " " << value;
    }
  }
  EXPECT_EQ(veldra_surface_name(-1), nullptr);
  // The short name is an alias: the surface it builds carries the full name of the medium fairway.
  EXPECT_STREQ(Surface("fairway").name, "fairway-medium");

  // A faster green (higher reading) rolls further: less rolling resistance.
  double slow = 0.0, fast = 0.0, standard = 0.0, defaulted = 0.0;
  veldra_surface green = Surface("green", 8.0);
  veldra_surface_get(&green, "rolling_resistance", &slow);
  green = Surface("green", 13.0);
  veldra_surface_get(&green, "rolling_resistance", &fast);
  green = Surface("green", 10.0);
  veldra_surface_get(&green, "rolling_resistance", &standard);
  green = Surface("green");
  veldra_surface_get(&green, "rolling_resistance", &defaulted);
  EXPECT_GT(slow, fast);
  EXPECT_EQ(standard, defaulted) << "a reading of 0 is the default 10 ft";

  // Overrides stay in range and are what the ground phase uses.
  veldra_surface custom = Surface("fairway");
  ASSERT_EQ(veldra_surface_set(&custom, "rolling_resistance", 0.05), VELDRA_OK);
  double read = 0.0;
  ASSERT_EQ(veldra_surface_get(&custom, "rolling_resistance", &read), VELDRA_OK);
  EXPECT_EQ(read, 0.05);
  RawWorkspace work;
  veldra_shot_result plain, slick;
  const veldra_surface fairway = Surface("fairway");
  ASSERT_EQ(Shot(work.memory, kDriver, nullptr, &fairway, nullptr, &plain), VELDRA_OK);
  ASSERT_EQ(Shot(work.memory, kDriver, nullptr, &custom, nullptr, &slick), VELDRA_OK);
  // The two surfaces differ in rolling resistance alone, so the longer roll must come from the
  // override. The check relies on 0.05 being lower than the fairway's own value.
  EXPECT_GT(slick.ground.roll_yd, plain.ground.roll_yd);
}

TEST(CoreInputs, RangesAndTheLaunchCheck) {
  std::set<std::string> names;
  for (int i = 0; i < VELDRA_INPUT_COUNT; ++i) {
    const veldra_range* r = veldra_input_range(i);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_LT(r->low, r->high) << r->name;
    names.insert(r->name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(VELDRA_INPUT_COUNT));
  EXPECT_EQ(veldra_input_range(-1), nullptr);
  EXPECT_EQ(veldra_input_range(VELDRA_INPUT_COUNT), nullptr);
  EXPECT_STREQ(veldra_input_range(VELDRA_INPUT_BALL_SPEED)->name, "ball_speed_mph");
  // The lower end of the Stimp range, which is why a green with a reading of 3.9 is refused
  // elsewhere in these tests.
  EXPECT_EQ(veldra_input_range(VELDRA_INPUT_STIMP)->low, 4.0);

  // Each launch and condition input at its bounds passes, and just past them or NaN fails
  // naming that input.
  for (int input = 0; input <= VELDRA_INPUT_HUMIDITY; ++input) {
    const veldra_range* r = veldra_input_range(input);
    // The step past a bound grows with the bound but never vanishes: it is 1e-9 at a bound of 0
    // and 1.01e-7 at a bound of 100. A purely relative step would be 0 at a zero bound and would
    // test the bound itself again.
    const struct {
      double value;
      int status;
    } cases[] = {{r->low, VELDRA_OK},
                 {r->high, VELDRA_OK},
                 {r->low - 1e-9 * (1.0 + std::fabs(r->low)), VELDRA_ERROR_OUT_OF_RANGE},
                 {r->high + 1e-9 * (1.0 + std::fabs(r->high)), VELDRA_ERROR_OUT_OF_RANGE},
                 {kNaN, VELDRA_ERROR_OUT_OF_RANGE},
                 {kInf, VELDRA_ERROR_OUT_OF_RANGE}};
    for (const auto& c : cases) {
      // Fresh valid copies for each case, so that one input at a time is off and the reported
      // index can only be that one.
      veldra_launch launch = kDriver;
      veldra_conditions conditions = kStill;
      // The order must follow the VELDRA_INPUT_ numbers, since the input's number picks the slot.
      // A mismatch would spoil one field while another one's range is being tested.
      double* slots[] = {&launch.ball_speed_mph, &launch.vla_deg, &launch.hla_deg,
                         &launch.spin_rpm, &launch.spin_axis_deg, &conditions.wind_speed_ft_s,
                         &conditions.wind_direction_deg, &conditions.altitude_ft,
                         &conditions.temperature_f, &conditions.humidity_pct};
      *slots[input] = c.value;
      int failed = -1;
      EXPECT_EQ(veldra_check_launch(&launch, &conditions, &failed), c.status)
          << r->name << " = " << c.value;
      // The failing input's number is reported on failure; on success the -1 set beforehand must
      // still be there, or be written again.
      EXPECT_EQ(failed, c.status == VELDRA_OK ? -1 : input) << r->name << " = " << c.value;
    }
  }
  // The conditions and the output for the failing input are both optional.
  EXPECT_EQ(veldra_check_launch(&kDriver, nullptr, nullptr), VELDRA_OK);
}

TEST(CoreInputs, TheSpinFloorIsTheBoundTheFlightTakes) {
  // Hosts echo the spin a shot flew with from VELDRA_LAUNCH_SPIN_FLOOR_RPM: every spin below it
  // must fly exactly as the bound does, and one above it not.
  RawWorkspace work;
  auto blockAt = [&](double spinRpm) {
    const veldra_launch launch = Launch(120.0, 20.0, 0.0, spinRpm, 0.0);
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    // A non-fatal check, because a fatal one returns without a value and cannot be used in a
    // lambda that returns a block.
    EXPECT_EQ(Block(work.memory, launch, nullptr, nullptr, block.data()), VELDRA_OK) << spinRpm;
    return block;
  };
  const double floor = VELDRA_LAUNCH_SPIN_FLOOR_RPM;
  const std::vector<float> atFloor = blockAt(floor);
  // Zero, one rpm under the floor, and the largest double below it. The last one catches a
  // comparison that is slightly off right at the bound.
  for (double below : {0.0, floor - 1.0, std::nextafter(floor, 0.0)}) {
    EXPECT_TRUE(veldra_test::SameBytes(blockAt(below), atFloor)) << below << " rpm flies unlike the floor";
  }
  // One rpm over the floor must already move the carry. Without this, a flight that ignored the
  // spin altogether would pass the loop above.
  const std::vector<float> above = blockAt(floor + 1.0);
  EXPECT_NE(above[VELDRA_SUMMARY_CARRY], atFloor[VELDRA_SUMMARY_CARRY])
      << "carry " << above[VELDRA_SUMMARY_CARRY] << " at " << floor + 1.0 << " rpm";
}

TEST(CoreInputs, AltitudeFromPressureInvertsTheFlightsPressure) {
  // The flight's pressure at the altitude found is the reading: a barometer's hPa and the
  // altitude the library would take for it describe the same air.
  constexpr double kRelative = 1e-12;
  constexpr double kHpaPerInHg = 33.86389;
  // The second reading is 29.92 times 33.86389, about 1013.208 hPa. That is slightly less than
  // 1013.25, so it belongs slightly above sea level, at 1.158 ft. The last reading is higher than
  // at sea level and must give a negative altitude.
  const struct {
    double hpa, altitudeFt, toleranceFt;
  } cases[] = {{1013.25, 0.0, 1e-9},               // sea level
               {29.92 * kHpaPerInHg, 1.158, 0.001}, // a launch monitor's standard day
               {837.0, 5288.11, 0.01},             // about a mile up
               {1050.0, -985.90, 0.01}};
  for (const auto& c : cases) {
    double altitude = kNaN;
    ASSERT_EQ(veldra_altitude_from_pressure(c.hpa, &altitude), VELDRA_OK) << c.hpa;
    EXPECT_NEAR(altitude, c.altitudeFt, c.toleranceFt) << c.hpa << " hPa gave " << altitude;
    const double psi = veldra::PressureFromAltitude(altitude);
    // The flight's pressure is in psi, so the reading is converted first: 1013.25 hPa times
    // 0.0145037738 is about 14.696 psi. Comparing the ratio with 1 makes the tolerance relative,
    // the same for high and low readings.
    EXPECT_NEAR(psi / (c.hpa * 0.0145037738), 1.0, kRelative) << c.hpa;
  }
  // One variable serves all the bad readings and is never reset, so a single check after the loop
  // shows that none of the calls wrote to it.
  double untouched = 7.0;
  for (double bad : {0.0, -1.0, kNaN, kInf}) {
    EXPECT_EQ(veldra_altitude_from_pressure(bad, &untouched), VELDRA_ERROR_OUT_OF_RANGE) << bad;
  }
  EXPECT_EQ(untouched, 7.0);
  EXPECT_EQ(veldra_altitude_from_pressure(1013.25, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
}

TEST(CoreErrors, NullArgumentsWriteNothing) {
  RawWorkspace work;
  float block[VELDRA_CORE_BLOCK_FLOATS];
  veldra_shot_result result = veldra_default_shot_result();
  veldra_surface surface = Surface("fairway");
  veldra_ground ground = veldra_default_ground();
  veldra_launch launch = veldra_default_launch();
  veldra_draws draws = veldra_default_draws();
  veldra_path_point point = veldra_default_path_point();
  const veldra_landing landing = veldra_default_landing();
  const veldra_swing swing = veldra_default_swing();
  const veldra_shot_input input = Input(kDriver);
  double value;
  size_t count;
  void* const w = work.memory;
  // Flies a shot first, so that the path calls below have a flight in the workspace and are
  // refused for their null argument rather than for a missing path.
  ASSERT_EQ(veldra_shot(w, &input, nullptr, nullptr), VELDRA_OK) << "a path to read";
  // Each row passes null for one argument the call requires and valid values for the other
  // required ones, and is named after the call and that argument. Optional pointers, such as a
  // bounce's conditions, may be null in the same row without being the reason for the refusal.
  const struct {
    const char* call;
    std::function<int()> run;
  } cases[] = {
      {"prepare: workspace", [&] { return veldra_workspace_prepare(nullptr, veldra_workspace_size()); }},
      {"shot: workspace", [&] { return veldra_shot(nullptr, &input, block, &result); }},
      {"shot: input", [&] { return veldra_shot(w, nullptr, block, &result); }},
      {"shots: workspace", [&] { return veldra_shots(nullptr, 1, &input, nullptr, nullptr, nullptr); }},
      {"shots: inputs", [&] { return veldra_shots(w, 1, nullptr, nullptr, nullptr, nullptr); }},
      {"path_at: workspace", [&] { return veldra_path_at(nullptr, 0.0, &point); }},
      {"path_at: point", [&] { return veldra_path_at(w, 0.0, nullptr); }},
      {"path_end: end", [&] { return veldra_path_end(w, nullptr); }},
      {"path_frames: count", [&] { return veldra_path_frames(w, 60.0, nullptr, 0, nullptr); }},
      {"path_frames: points with room", [&] { return veldra_path_frames(w, 60.0, nullptr, 10, &count); }},
      {"bounce: workspace", [&] { return veldra_bounce(nullptr, &landing, nullptr, &surface, &ground); }},
      {"bounce: landing", [&] { return veldra_bounce(w, nullptr, nullptr, &surface, &ground); }},
      {"bounce: surface", [&] { return veldra_bounce(w, &landing, nullptr, nullptr, &ground); }},
      {"bounce: ground", [&] { return veldra_bounce(w, &landing, nullptr, &surface, nullptr); }},
      {"ground_path: workspace", [&] { return veldra_ground_path(nullptr, nullptr, 0, &count); }},
      {"ground_path: count", [&] { return veldra_ground_path(w, nullptr, 0, nullptr); }},
      {"result_value: result", [&] { return veldra_result_value(nullptr, 0, &value); }},
      {"result_value: value", [&] { return veldra_result_value(&result, 0, nullptr); }},
      {"surface_named: name", [&] { return veldra_surface_named(nullptr, 0.0, &surface); }},
      {"surface_named: surface", [&] { return veldra_surface_named("rough", 0.0, nullptr); }},
      {"surface_get: surface", [&] { return veldra_surface_get(nullptr, "friction", &value); }},
      {"surface_get: name", [&] { return veldra_surface_get(&surface, nullptr, &value); }},
      {"surface_get: value", [&] { return veldra_surface_get(&surface, "friction", nullptr); }},
      {"surface_set: surface", [&] { return veldra_surface_set(nullptr, "friction", 0.5); }},
      {"surface_set: name", [&] { return veldra_surface_set(&surface, nullptr, 0.5); }},
      {"surface_caution: surface", [&] { return veldra_surface_caution(nullptr, 0.0, nullptr, 0, nullptr); }},
      {"scatter_draws", [&] { return veldra_scatter_draws(0, nullptr); }},
      {"mouse_launch: swing", [&] { return veldra_mouse_launch(nullptr, &draws, &launch); }},
      {"mouse_launch: launch", [&] { return veldra_mouse_launch(&swing, nullptr, nullptr); }},
      {"check_launch: launch", [&] { return veldra_check_launch(nullptr, nullptr, nullptr); }},
  };
  // Taken once, before the loop: no row may change the surface, so it must match this copy after
  // each of them.
  const veldra_surface before = surface;
  for (const auto& c : cases) {
    std::memset(block, 0x5A, sizeof block);
    const std::vector<float> untouched(block, block + VELDRA_CORE_BLOCK_FLOATS);
    // Reset for each row, together with the block's fill, so that a stray write is blamed on the
    // call that made it.
    count = 777;
    EXPECT_EQ(c.run(), VELDRA_ERROR_NULL_ARGUMENT) << c.call;
    EXPECT_EQ(std::memcmp(block, untouched.data(), sizeof block), 0) << c.call << " wrote the block";
    EXPECT_EQ(std::memcmp(&surface, &before, sizeof surface), 0) << c.call << " wrote the surface";
    EXPECT_EQ(count, 777u) << c.call << " wrote the count";
  }
}

TEST(CoreErrors, OutOfRangeNonFiniteAndUnknownInput) {
  RawWorkspace work;
  void* const w = work.memory;
  veldra_surface surface = veldra_default_surface();
  const veldra_surface fairway = Surface("fairway");
  veldra_surface garbage;
  std::memset(&garbage, 0xFF, sizeof garbage);  // NaN parameters: no veldra_surface_* filled it
  // The size is made valid again, so the refusals expected below come from the parameters.
  garbage.struct_size = sizeof garbage;
  veldra_ground ground = veldra_default_ground();
  veldra_shot_result result = veldra_default_shot_result();
  veldra_launch launch = veldra_default_launch();
  float block[VELDRA_CORE_BLOCK_FLOATS];
  auto bounce = [&](double speed, double angle, double spin) {
    const veldra_landing landing = Landing(speed, angle, spin);
    return veldra_bounce(w, &landing, nullptr, &fairway, &ground);
  };
  auto mouse = [&](veldra_swing swing, const veldra_draws* draws) {
    return veldra_mouse_launch(&swing, draws, &launch);
  };
  auto shot = [&](veldra_launch l, const veldra_conditions* c, const veldra_surface* s) {
    return Shot(w, l, c, s, block, &result);
  };
  const veldra_conditions hot = Air(0.0, 0.0, 0.0, kInf, 40.0);
  veldra_draws tooLarge = veldra_default_draws(), negative = veldra_default_draws();
  // One more than the largest draw accepted, 32767; the line below goes one under the smallest, 0.
  // The other draw keeps its default in both cases.
  tooLarge.spin = 32768;
  negative.ball_speed = -1;
  // The status depends on where the bad number goes. NaN in a landing, a surface parameter or a
  // Stimp reading is out of range, while NaN or infinity in a launch, in a shot's air or in a
  // swing's power is not finite.
  const struct {
    const char* call;
    std::function<int()> run;
    int status;
  } cases[] = {
      {"unknown surface", [&] { return veldra_surface_named("turf", 0.0, &surface); }, VELDRA_ERROR_UNKNOWN_NAME},
      {"surface names are exact", [&] { return veldra_surface_named("Fairway", 0.0, &surface); }, VELDRA_ERROR_UNKNOWN_NAME},
      {"stimp on a fairway", [&] { return veldra_surface_named("fairway", 10.0, &surface); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"stimp below the range", [&] { return veldra_surface_named("green", 3.9, &surface); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"stimp above the range", [&] { return veldra_surface_named("green-soft", 16.5, &surface); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"stimp NaN", [&] { return veldra_surface_named("green", kNaN, &surface); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"stimp at the bound", [&] { return veldra_surface_named("green", 16.0, &surface); }, VELDRA_OK},
      {"unknown parameter get", [&] { double v; return veldra_surface_get(&fairway, "bounce", &v); }, VELDRA_ERROR_UNKNOWN_NAME},
      {"unknown parameter set", [&] { return veldra_surface_set(&surface, "stimp_ft", 10.0); }, VELDRA_ERROR_UNKNOWN_NAME},
      {"parameter NaN", [&] { return veldra_surface_set(&surface, "friction", kNaN); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"parameter too large", [&] { return veldra_surface_set(&surface, "friction", 2.5); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"rolling resistance 0", [&] { return veldra_surface_set(&surface, "rolling_resistance", 0.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"shot on a garbage surface", [&] { return shot(kDriver, nullptr, &garbage); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"bounce on a garbage surface", [&] { const veldra_landing l = veldra_default_landing(); return veldra_bounce(w, &l, nullptr, &garbage, &ground); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing speed 0", [&] { return bounce(0.0, 40.0, 2500.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing speed NaN", [&] { return bounce(kNaN, 40.0, 2500.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing speed infinite", [&] { return bounce(kInf, 40.0, 2500.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing angle negative", [&] { return bounce(60.0, -1.0, 2500.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing angle past vertical", [&] { return bounce(60.0, 90.5, 2500.0); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing spin NaN", [&] { return bounce(60.0, 40.0, kNaN); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"landing straight down with topspin", [&] { return bounce(30.0, 90.0, -3000.0); }, VELDRA_OK},
      {"club -1", [&] { return mouse(Swing(-1, 1, 1, 0, 0, 0), nullptr); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"club 27", [&] { return mouse(Swing(27, 1, 1, 0, 0, 0), nullptr); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"draw above 32767", [&] { return mouse(veldra_default_swing(), &tooLarge); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"draw below 0", [&] { return mouse(veldra_default_swing(), &negative); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"power NaN", [&] { return mouse(Swing(0, kNaN, 1, 0, 0, 0), nullptr); }, VELDRA_ERROR_NOT_FINITE},
      {"speed NaN", [&] { return shot(Launch(kNaN, 10, 0, 2600, 0), nullptr, &fairway); }, VELDRA_ERROR_NOT_FINITE},
      {"spin infinite", [&] { return shot(Launch(160, 10, 0, kInf, 0), nullptr, &fairway); }, VELDRA_ERROR_NOT_FINITE},
      {"temperature infinite", [&] { return shot(kDriver, &hot, &fairway); }, VELDRA_ERROR_NOT_FINITE},
      {"block of a NaN angle", [&] { return Block(w, Launch(160, kNaN, 0, 2600, 0), nullptr, nullptr, block); }, VELDRA_ERROR_NOT_FINITE},
      {"result field past the list", [&] { double v; return veldra_result_value(&result, 1000, &v); }, VELDRA_ERROR_OUT_OF_RANGE},
      {"result field -1", [&] { double v; return veldra_result_value(&result, -1, &v); }, VELDRA_ERROR_OUT_OF_RANGE},
  };
  // The rows run in the order listed and share one surface: the accepted Stimp reading of 16 fills
  // it from a named green before the rows that set parameters work on it.
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.status) << c.call;
}

TEST(CoreErrors, GroundPathBufferSizes) {
  RawWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  const veldra_landing landing = veldra_default_landing();
  veldra_ground ground = veldra_default_ground();
  ASSERT_EQ(veldra_bounce(work.memory, &landing, nullptr, &fairway, &ground), VELDRA_OK);
  size_t needed = 0;
  ASSERT_EQ(veldra_ground_path(work.memory, nullptr, 0, &needed), VELDRA_ERROR_BUFFER_TOO_SMALL);
  // More than one point is needed so that a buffer one short of the path still has room for a
  // point, which makes it a different case from the size query.
  ASSERT_GT(needed, 1u);
  ASSERT_LE(needed, 512u);
  veldra_path_point sentinel = veldra_default_path_point();
  // A time no path point has, since times start at 0. It marks the points the call did not write.
  sentinel.time_s = -1.0;
  // One element more than the path, so that even when the capacity equals the path's length there
  // is a point behind it to show an overrun.
  std::vector<veldra_path_point> points(needed + 1);
  const struct {
    size_t capacity;
    int status;
  } cases[] = {{needed - 1, VELDRA_ERROR_BUFFER_TOO_SMALL}, {needed, VELDRA_OK}, {needed + 1, VELDRA_OK}};
  for (const auto& c : cases) {
    std::fill(points.begin(), points.end(), sentinel);
    size_t count = 0;
    EXPECT_EQ(veldra_ground_path(work.memory, points.data(), c.capacity, &count), c.status) << c.capacity;
    // The full count is reported for each capacity, including the one that is too small, so a
    // caller can allocate and call again.
    EXPECT_EQ(count, needed) << c.capacity;
    // A bounce's path starts at time 0, so the first point turns from -1 to 0 on success. With a
    // buffer one point short it stays at -1: the call copies the whole path or none of it.
    EXPECT_EQ(points[0].time_s, c.status == VELDRA_OK ? 0.0 : -1.0) << c.capacity << ": written only on success";
    EXPECT_EQ(points[needed].time_s, -1.0) << c.capacity << ": nothing past the path";
  }
}

TEST(CoreVersion, NumbersTextsAndStatuses) {
  EXPECT_STREQ(veldra_version(), VELDRA_VERSION_STRING);
  EXPECT_EQ(veldra_version_number(), VELDRA_VERSION_NUMBER);
  std::set<std::string> texts;
  // The statuses are taken to run without gaps from VELDRA_OK to VELDRA_ERROR_WRONG_MODEL. A
  // status added after the last one has to replace it as the bound here and in the count below.
  for (int status = VELDRA_OK; status <= VELDRA_ERROR_WRONG_MODEL; ++status) {
    ASSERT_NE(veldra_status_text(status), nullptr);
    texts.insert(veldra_status_text(status));
  }
  texts.insert(veldra_status_text(-1));
  // Starting at 0, the last status plus 1 is the number of statuses, and one more stands for the
  // unknown code -1. If the last status were 8, there would have to be 10 different texts.
  EXPECT_EQ(texts.size(), static_cast<size_t>(VELDRA_ERROR_WRONG_MODEL + 2))
      << "a text of its own for every status and one for unknown codes";
}

}  // namespace
