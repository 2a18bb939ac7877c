// The ball's whole path: the block's points at their times, no jump anywhere from the launch
// to rest, the flight cut at the touchdown, and frames at a fixed rate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core_inputs.h"
#include "prepared_workspace.h"
#include "veldra/core.h"
#include "veldra/veldra.h"

namespace {

using veldra_test::Input;
using veldra_test::Launch;
using veldra_test::PreparedWorkspace;
using veldra_test::Surface;

// Reads one point of the path that the last shot or bounce left in work, so one of them must have
// run there first. A function that returns a value can't use ASSERT, so a refused time is recorded
// as a failure naming t, and the test goes on with the default point.
veldra_path_point At(const void* work, double t) {
  veldra_path_point p = veldra_default_path_point();
  EXPECT_EQ(veldra_path_at(work, t, &p), VELDRA_OK) << t;
  return p;
}

double Distance(const veldra_path_point& a, const veldra_path_point& b) {
  return std::sqrt((a.downrange_yd - b.downrange_yd) * (a.downrange_yd - b.downrange_yd) +
                   (a.height_yd - b.height_yd) * (a.height_yd - b.height_yd) +
                   (a.lateral_yd - b.lateral_yd) * (a.lateral_yd - b.lateral_yd));
}

// Taken from the velocity components in yards per second, not from speed_mph, so that speed times
// a step in seconds can be compared directly with Distance.
double Speed(const veldra_path_point& p) {
  return std::sqrt(p.downrange_velocity_yd_s * p.downrange_velocity_yd_s +
                   p.height_velocity_yd_s * p.height_velocity_yd_s +
                   p.lateral_velocity_yd_s * p.lateral_velocity_yd_s);
}

struct Case {
  const char* what;
  double speed, vla, hla, spin, axis;
  const char* surface;  // nullptr: flight only
  double stimp;
};

// A new row needs a hang time above 3.01 s, because the block test demands more than 30 compared
// points at 0.1 s.
const Case kCases[] = {
    {"drive on the fairway", 167.0, 10.9, 0.0, 2600.0, 0.0, "fairway", 0.0},
    {"fade on firm fairway", 150.0, 12.0, 3.0, 3200.0, 20.0, "fairway-firm", 0.0},
    {"wedge spinning back", 70.0, 35.0, -2.0, 10000.0, 0.0, "green", 12.0},
    {"iron into rough", 120.0, 16.3, 0.0, 7097.0, -8.0, "rough", 0.0},
    {"flight only", 140.0, 14.0, 1.0, 5000.0, 5.0, nullptr, 0.0},
};

// A case's shot, onto its surface (written into surface, which the input points at) or none.
veldra_shot_input InputOf(const Case& c, veldra_surface& surface) {
  // The input keeps the address of surface, so the caller has to keep it alive for as long as the
  // input is used. Without a surface name it stays untouched and the input gets a null pointer.
  if (c.surface != nullptr) surface = Surface(c.surface, c.stimp);
  return Input(Launch(c.speed, c.vla, c.hla, c.spin, c.axis), nullptr, nullptr,
               c.surface != nullptr ? &surface : nullptr);
}

// One shot fills both the block and the workspace's path, and the two are then read side by side.
TEST(Path, MeetsTheBlocksPointsInFlight) {
  for (const Case& c : kCases) {
    PreparedWorkspace work;
    veldra_surface surface{};
    const veldra_shot_input input = InputOf(c, surface);
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    veldra_shot_result result = veldra_default_shot_result();
    ASSERT_EQ(veldra_shot(work.memory, &input, block.data(), &result), VELDRA_OK) << c.what;
    // The block's points at 0.1 s until the touchdown, float for float.
    int checked = 0;
    // The touchdown can come up to 0.01 s before hang_time_s, so points that close to it are left
    // out. With a hang time of 6.305 s the limit is 6.295 s and the last k is 62. Dividing k
    // afresh avoids the rounding that adding 0.1 again and again would pile up.
    for (int k = 0; k < 200 && k / 10.0 < result.hang_time_s - 0.01; ++k) {
      const veldra_path_point p = At(work.memory, k / 10.0);
      ASSERT_EQ(p.phase, VELDRA_PHASE_FLIGHT) << c.what << " point " << k;
      const float* point = &block[k * VELDRA_POINT_FIELDS];
      // The path is in doubles and the block in floats. Narrowing the double must give the very
      // same float, hence no tolerance here or below.
      EXPECT_EQ(static_cast<float>(p.downrange_yd), point[VELDRA_FIELD_DOWNRANGE]) << c.what << " " << k;
      EXPECT_EQ(static_cast<float>(p.height_yd), point[VELDRA_FIELD_HEIGHT]) << c.what << " " << k;
      EXPECT_EQ(static_cast<float>(p.lateral_yd), point[VELDRA_FIELD_LATERAL]) << c.what << " " << k;
      EXPECT_EQ(static_cast<float>(p.speed_mph), point[VELDRA_FIELD_SPEED]) << c.what << " " << k;
      EXPECT_EQ(static_cast<float>(p.spin_rpm), point[VELDRA_FIELD_SPIN]) << c.what << " " << k;
      ++checked;
    }
    // Without this, a shot with a tiny hang time would pass with next to nothing compared.
    EXPECT_GT(checked, 30) << c.what;
  }
}

// Walks each path in steps of a millisecond, comparing every point with the one before, then
// checks where the walk ended against the shot's result.
TEST(Path, RunsWithoutJumpsFromTheLaunchToRest) {
  constexpr double kStepS = 0.001;
  // Within one millisecond the ball moves no further than its speed allows; the slack covers
  // the speed's change within the step and the bounce turning the ball round at once.
  constexpr double kSlack = 1.05, kFloorYd = 1e-6;
  for (const Case& c : kCases) {
    PreparedWorkspace work;
    veldra_surface surface{};
    const veldra_shot_input input = InputOf(c, surface);
    veldra_shot_result result = veldra_default_shot_result();
    ASSERT_EQ(veldra_shot(work.memory, &input, nullptr, &result), VELDRA_OK) << c.what;
    double end = 0.0;
    ASSERT_EQ(veldra_path_end(work.memory, &end), VELDRA_OK);
    veldra_path_point previous = At(work.memory, 0.0);
    EXPECT_EQ(previous.downrange_yd, 0.0) << c.what;
    int phase = VELDRA_PHASE_FLIGHT;
    double worst = 0.0;
    // Runs half a second past the end, so that the ball lying still is walked too and the last
    // point read is one at rest.
    for (double t = kStepS; t < end + 0.5; t += kStepS) {
      const veldra_path_point p = At(work.memory, t);
      const double moved = Distance(previous, p);
      // The faster end of the step sets the limit: at 80 yd/s it is 1.05 * 80 * 0.001 + 0.000001 =
      // 0.084001 yd. The floor keeps the limit above zero for a ball at rest, where the division
      // below would otherwise be zero by zero.
      const double allowed = kSlack * std::max(Speed(previous), Speed(p)) * kStepS + kFloorYd;
      worst = std::max(worst, moved / allowed);
      ASSERT_LE(moved, allowed) << c.what << " at " << t << " s: " << moved << " yd in one step";
      // Relies on the phase constants rising in the order the ball goes through them, with the
      // flight lowest and rest highest.
      ASSERT_GE(p.phase, phase) << c.what << " at " << t << " s: the phases go back";
      phase = p.phase;
      if (p.phase != VELDRA_PHASE_FLIGHT) {
        EXPECT_GE(p.height_yd, 0.0) << c.what << " at " << t << " s: under the ground";
      }
      previous = p;
    }
    EXPECT_EQ(phase, VELDRA_PHASE_REST) << c.what;
    // At rest where the ground phase stopped (without one: where it came down).
    constexpr double kRestToleranceYd = 1e-9;
    if (c.surface != nullptr) {
      EXPECT_NEAR(previous.downrange_yd, result.ground.rest_downrange_yd, kRestToleranceYd) << c.what;
      EXPECT_NEAR(previous.lateral_yd, result.ground.rest_lateral_yd, kRestToleranceYd) << c.what;
      // The path's end and time_to_rest_s agree, so for a shot both count from the launch, not
      // from the touchdown.
      EXPECT_NEAR(end, result.ground.time_to_rest_s, kRestToleranceYd) << c.what;
    } else {
      EXPECT_EQ(previous.height_yd, 0.0) << c.what;
      // The touchdown lies between the record before the landing record and that record.
      EXPECT_GT(end, result.hang_time_s - 0.01) << c.what;
      EXPECT_LE(end, result.hang_time_s) << c.what;
      constexpr double kLandingToleranceYd = 0.5;  // the touchdown is within a step of it
      EXPECT_NEAR(previous.downrange_yd, result.landing_downrange_yd, kLandingToleranceYd) << c.what;
    }
    EXPECT_EQ(Speed(previous), 0.0) << c.what << ": moving at rest";
  }
}

// Closes in on the touchdown by bisection and compares the ball just before it with the ball just
// after.
TEST(Path, FlightIsCutAtTheTouchdownAndTheBounceLeavesUpward) {
  PreparedWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  const veldra_shot_input drive = Input(Launch(167.0, 10.9, 0.0, 2600.0, 0.0), nullptr, nullptr, &fairway);
  veldra_shot_result result = veldra_default_shot_result();
  ASSERT_EQ(veldra_shot(work.memory, &drive, nullptr, &result), VELDRA_OK);
  // Without a bounce the phase after the touchdown would not be the one checked below.
  ASSERT_GE(result.ground.bounces, 1);
  // Find the touchdown: the first time the phase is no longer the flight.
  double lo = 0.0, hi = result.hang_time_s;
  // The loop keeps lo in the flight and hi past it. Sixty halvings shrink 6 s to about 5e-18 s,
  // finer than doubles near 6 can tell apart, so lo and hi end up next to each other.
  for (int i = 0; i < 60; ++i) {
    // The conditional below picks which variable is assigned: mid replaces lo while the ball still
    // flies there, otherwise hi. This works because the phase leaves the flight once and does not
    // return.
    const double mid = 0.5 * (lo + hi);
    (At(work.memory, mid).phase == VELDRA_PHASE_FLIGHT ? lo : hi) = mid;
  }
  const veldra_path_point before = At(work.memory, lo), after = At(work.memory, hi);
  constexpr double kGroundToleranceYd = 1e-6;
  EXPECT_NEAR(before.height_yd, 0.0, kGroundToleranceYd) << "the flight ends on the ground";
  EXPECT_LT(before.height_velocity_yd_s, 0.0) << "coming down";
  EXPECT_EQ(after.phase, VELDRA_PHASE_BOUNCE);
  EXPECT_GT(after.height_velocity_yd_s, 0.0) << "the bounce sends the ball up again";
  for (double t = hi; t < result.hang_time_s + 1.0; t += 0.01) {
    EXPECT_GE(At(work.memory, t).height_yd, 0.0) << t << " s: the flight went on under the ground";
  }
}

// A bounce computed from a landing alone fills the workspace with a path that has no flight, so
// its clock and its distances start at the pitch mark.
TEST(Path, ALandingsPathStartsAtThePitchMark) {
  PreparedWorkspace work;
  const veldra_surface green = Surface("green", 11.0);
  veldra_landing landing = veldra_default_landing();
  landing.speed_mph = 45.0;
  landing.angle_deg = 50.0;
  landing.spin_rpm = 9000.0;
  veldra_ground ground = veldra_default_ground();
  ASSERT_EQ(veldra_bounce(work.memory, &landing, nullptr, &green, &ground), VELDRA_OK);
  const veldra_path_point start = At(work.memory, 0.0);
  EXPECT_EQ(start.downrange_yd, 0.0);
  EXPECT_EQ(start.height_yd, 0.0);
  EXPECT_EQ(start.phase, VELDRA_PHASE_BOUNCE);
  // A second after the ball stopped, the path still answers with the resting place, equal to the
  // result to the last bit.
  const veldra_path_point rest = At(work.memory, ground.time_to_rest_s + 1.0);
  EXPECT_EQ(rest.phase, VELDRA_PHASE_REST);
  EXPECT_EQ(rest.downrange_yd, ground.rest_downrange_yd);
}

TEST(Path, FramesAtAFixedRate) {
  PreparedWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  const veldra_shot_input drive = Input(Launch(167.0, 10.9, 0.0, 2600.0, 0.0), nullptr, nullptr, &fairway);
  ASSERT_EQ(veldra_shot(work.memory, &drive, nullptr, nullptr), VELDRA_OK);
  double end = 0.0;
  ASSERT_EQ(veldra_path_end(work.memory, &end), VELDRA_OK);
  constexpr double kFps = 60.0;
  size_t count = 0;
  // A null buffer with room for none is the way to ask for the count: the call reports the buffer
  // as too small but still sets count.
  ASSERT_EQ(veldra_path_frames(work.memory, kFps, nullptr, 0, &count), VELDRA_ERROR_BUFFER_TOO_SMALL);
  // An end of 10.01 s gives 600.6 frames, rounded up to 601, plus one for the frame at time 0: 602
  // frames. The last, number 601, falls at about 10.017 s, just past the end.
  EXPECT_EQ(count, static_cast<size_t>(std::ceil(end * kFps)) + 1) << "end " << end;
  // Each frame starts from the default point, which carries the struct size.
  std::vector<veldra_path_point> frames(count, veldra_default_path_point());
  size_t written = 0;
  EXPECT_EQ(veldra_path_frames(work.memory, kFps, frames.data(), count - 1, &written),
            VELDRA_ERROR_BUFFER_TOO_SMALL);
  ASSERT_EQ(veldra_path_frames(work.memory, kFps, frames.data(), count, &written), VELDRA_OK);
  for (size_t i = 0; i < count; i += 37) {
    // The time has to be worked out as i / kFps, since the comparison is bit for bit and includes
    // the time itself.
    const veldra_path_point p = At(work.memory, static_cast<double>(i) / kFps);
    EXPECT_EQ(std::memcmp(&frames[i], &p, sizeof p), 0) << "frame " << i;
  }
  EXPECT_EQ(frames.back().phase, VELDRA_PHASE_REST);
  EXPECT_GE(frames.back().time_s, end);
  for (double bad : {0.0, -30.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e9}) {
    // The rate is judged before the buffer: with a good rate, the same null buffer gives the
    // too-small error instead.
    EXPECT_EQ(veldra_path_frames(work.memory, bad, nullptr, 0, &count), VELDRA_ERROR_OUT_OF_RANGE) << bad;
  }
}

TEST(Path, TimesOutsideThePath) {
  PreparedWorkspace work;
  const veldra_shot_input drive = Input(Launch(167.0, 10.9, 0.0, 2600.0, 0.0), nullptr, nullptr, nullptr);
  ASSERT_EQ(veldra_shot(work.memory, &drive, nullptr, nullptr), VELDRA_OK);
  veldra_path_point p = veldra_default_path_point();
  // A marker that shows whether a refused call touched the point.
  p.time_s = -5.0;
  for (double bad : {-0.001, -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(veldra_path_at(work.memory, bad, &p), VELDRA_ERROR_OUT_OF_RANGE) << bad;
  }
  EXPECT_EQ(p.time_s, -5.0) << "a refused time wrote the point";
  // Any finite time after the end is accepted, and the point carries the time that was asked for,
  // not the time the ball stopped.
  const veldra_path_point late = At(work.memory, 1000.0);
  EXPECT_EQ(late.phase, VELDRA_PHASE_REST);
  EXPECT_EQ(late.time_s, 1000.0);
}

}  // namespace
