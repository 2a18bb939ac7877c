// Shots on a terrain through the core API: a level plane at the tee is the flat shot bit for
// bit, landings above and below the tee change the carry as the ball's descent says, slopes
// bend and shorten the run, a host's ground agrees with the plane, and a host's ground that
// fails is reported, never followed.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core_inputs.h"
#include "prepared_workspace.h"
#include "veldra/core.h"

namespace {

using veldra_test::Plane;
using veldra_test::PreparedWorkspace;
using veldra_test::Surface;

constexpr double kPi = 3.14159265358979323846;

veldra_shot_result Shot(void* work, const veldra_shot_input& input, int expected = VELDRA_OK) {
  veldra_shot_result r = veldra_default_shot_result();
  EXPECT_EQ(veldra_shot(work, &input, nullptr, &r), expected);
  return r;
}

veldra_ground Bounce(void* work, double mph, double deg, double rpm, const veldra_surface& surface,
                     const veldra_terrain* terrain, int expected = VELDRA_OK) {
  veldra_landing landing = veldra_default_landing();
  landing.speed_mph = mph;
  landing.angle_deg = deg;
  landing.spin_rpm = rpm;
  landing.terrain = terrain;
  veldra_ground g = veldra_default_ground();
  EXPECT_EQ(veldra_bounce(work, &landing, nullptr, &surface, &g), expected);
  return g;
}

struct Club {
  const char* name;
  double speed, vla, spin;
};
// Tour launches (a drive, a 5-iron, a 7-iron, a wedge).
const Club kClubs[] = {{"driver", 167.0, 10.9, 2600.0},
                       {"5-iron", 140.0, 12.0, 5000.0},
                       {"7-iron", 120.0, 16.3, 7097.0},
                       {"PW", 102.0, 24.2, 9304.0}};
// The launch the host-ground tests fly.
const Club kMidIron = {"mid iron", 150.0, 12.0, 3000.0};

// A club's straight launch in still air onto surface and terrain (none where null).
veldra_shot_input Input(const Club& club, const veldra_surface* surface,
                        const veldra_terrain* terrain) {
  return veldra_test::Input(veldra_test::Launch(club.speed, club.vla, 0.0, club.spin, 0.0),
                            nullptr, nullptr, surface, terrain);
}

TEST(Terrain, ALevelPlaneAtTheTeeIsTheFlatShotBitForBit) {
  PreparedWorkspace work;
  const veldra_surface surfaces[] = {Surface("fairway"), Surface("green", 12.0), Surface("rough")};
  for (const Club& club : kClubs) {
    for (const veldra_surface& surface : surfaces) {
      for (double direction : {0.0, 90.0, 213.0}) {
        const veldra_terrain level = Plane(0.0, 0.0, direction);
        std::vector<float> flatBlock(VELDRA_CORE_BLOCK_FLOATS), planeBlock(VELDRA_CORE_BLOCK_FLOATS);
        veldra_shot_result flat = veldra_default_shot_result(), plane = veldra_default_shot_result();
        veldra_shot_input input = Input(club, &surface, nullptr);
        ASSERT_EQ(veldra_shot(work.memory, &input, flatBlock.data(), &flat), VELDRA_OK);
        input.terrain = &level;
        ASSERT_EQ(veldra_shot(work.memory, &input, planeBlock.data(), &plane), VELDRA_OK);
        EXPECT_EQ(std::memcmp(&flat, &plane, sizeof flat), 0) << club.name << " on " << surface.name;
        EXPECT_EQ(std::memcmp(flatBlock.data(), planeBlock.data(), flatBlock.size() * sizeof(float)), 0);
        const veldra_ground a = Bounce(work.memory, club.speed / 2.5, 45.0, club.spin, surface, nullptr);
        const veldra_ground b = Bounce(work.memory, club.speed / 2.5, 45.0, club.spin, surface, &level);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << club.name << " landing on " << surface.name;
      }
    }
  }
}

TEST(Terrain, LandingAboveOrBelowTheTeeChangesTheCarryAsTheDescentSays) {
  // A landing h above the tee is met earlier on the way down: to first order carry falls by
  // h / tan(descent) (about 1 yd per yd for mid-irons, more for a drive, less for a wedge, as
  // the launch-monitor rule of thumb and the flown model agree). Within 15 % of that for
  // 10 ft either way; the 5-iron to a green 30 ft up and down within the figures a simulator
  // user expects (5 to 16 yd less, 4 to 14 yd more).
  constexpr double kFirstOrderShare = 0.15;
  PreparedWorkspace work;
  for (const Club& club : kClubs) {
    const veldra_shot_result flat = Shot(work.memory, Input(club, nullptr, nullptr));
    const double firstOrder = 1.0 / std::tan(flat.descent_deg * kPi / 180.0);
    for (double feet : {10.0, -10.0}) {
      const veldra_terrain plane = Plane(feet);
      const veldra_shot_result r = Shot(work.memory, Input(club, nullptr, &plane));
      ASSERT_EQ(r.landed, 1);
      const double perYard = (flat.carry_yd - r.carry_yd) / (feet / 3.0);
      std::printf("%-6s descent %.1f deg, %+.0f ft: %.2f yd of carry per yd (1/tan %.2f)\n", club.name,
                  flat.descent_deg, feet, perYard, firstOrder);
      EXPECT_NEAR(perYard, firstOrder, kFirstOrderShare * firstOrder) << club.name << " " << feet << " ft";
      EXPECT_NEAR(r.landing_height_yd, feet / 3.0, 1e-12);
      EXPECT_EQ(static_cast<double>(static_cast<float>(r.carry_yd)), r.carry_yd)
          << "read as the block reads it, in single precision";
    }
  }
  const veldra_terrain up = Plane(30.0), down = Plane(-30.0);
  const Club& iron = kClubs[1];
  const double flat = Shot(work.memory, Input(iron, nullptr, nullptr)).carry_yd;
  const double shorter = flat - Shot(work.memory, Input(iron, nullptr, &up)).carry_yd;
  const double longer = Shot(work.memory, Input(iron, nullptr, &down)).carry_yd - flat;
  EXPECT_TRUE(shorter >= 5.0 && shorter <= 16.0) << "30 ft up: " << shorter << " yd shorter";
  EXPECT_TRUE(longer >= 4.0 && longer <= 14.0) << "30 ft down: " << longer << " yd longer";
}

TEST(Terrain, ALandingAboveTheFlightsTopNeverComes) {
  PreparedWorkspace work;
  const veldra_surface green = Surface("green");
  const Club& iron = kClubs[2];
  const veldra_shot_result flat = Shot(work.memory, Input(iron, &green, nullptr));
  for (double aboveApexFeet : {1.0, 60.0}) {
    const veldra_terrain plane = Plane(flat.apex_yd * 3.0 + aboveApexFeet);
    const veldra_shot_result r = Shot(work.memory, Input(iron, &green, &plane));
    EXPECT_EQ(r.landed, 0) << aboveApexFeet << " ft above the apex";
    EXPECT_EQ(r.ground.computed, 0);
    EXPECT_EQ(r.at_rest, 0);
    double end = 0.0;
    ASSERT_EQ(veldra_path_end(work.memory, &end), VELDRA_OK);
    EXPECT_NEAR(end, 19.99, 1e-9) << "the path is the whole flight";
  }
  // Just below the top it lands, on the way down.
  const veldra_terrain justBelow = Plane(flat.apex_yd * 3.0 - 1.0);
  const veldra_shot_result r = Shot(work.memory, Input(iron, &green, &justBelow));
  EXPECT_EQ(r.landed, 1);
  EXPECT_GT(r.hang_time_s, r.apex_time_s) << "landed on the way down";
}

TEST(Terrain, SlopesShortenTheRunUphillLengthenItDownhillAndBendItAcross) {
  PreparedWorkspace work;
  const veldra_surface fairway = Surface("fairway"), green = Surface("green", 11.0);
  const veldra_terrain upslope = Plane(0.0, 8.0, 180.0), downslope = Plane(0.0, 8.0, 0.0);
  for (const auto& landing : {std::vector<double>{60.0, 40.0, 2500.0}, std::vector<double>{45.0, 48.0, 6000.0}}) {
    const double flat = Bounce(work.memory, landing[0], landing[1], landing[2], fairway, nullptr).total_yd;
    const double up = Bounce(work.memory, landing[0], landing[1], landing[2], fairway, &upslope).total_yd;
    const double down = Bounce(work.memory, landing[0], landing[1], landing[2], fairway, &downslope).total_yd;
    std::printf("%.0f mph %.0f deg on 8 %%: up %.2f, flat %.2f, down %.2f yd\n", landing[0], landing[1], up, flat, down);
    EXPECT_LT(up, flat);
    EXPECT_GT(down, flat);
  }
  // A green falling right breaks the run right, one falling left as far left.
  const veldra_terrain right = Plane(0.0, 2.0, 90.0), left = Plane(0.0, 2.0, 270.0);
  const veldra_ground toRight = Bounce(work.memory, 30.0, 45.0, 4000.0, green, &right);
  const veldra_ground toLeft = Bounce(work.memory, 30.0, 45.0, 4000.0, green, &left);
  constexpr double kMirrorYards = 1e-9;
  EXPECT_GT(toRight.rest_lateral_yd, 0.5) << toRight.rest_lateral_yd;
  EXPECT_NEAR(toLeft.rest_lateral_yd, -toRight.rest_lateral_yd, kMirrorYards);
  EXPECT_NEAR(toLeft.rest_downrange_yd, toRight.rest_downrange_yd, kMirrorYards);
  // A drive onto a 5 % upslope runs shorter than onto level ground.
  const Club& driver = kClubs[0];
  const veldra_terrain drivingUp = Plane(0.0, 5.0, 180.0);
  const veldra_shot_result level = Shot(work.memory, Input(driver, &fairway, nullptr));
  const veldra_shot_result uphill = Shot(work.memory, Input(driver, &fairway, &drivingUp));
  EXPECT_LT(uphill.ground.roll_yd, level.ground.roll_yd);
  EXPECT_GT(uphill.rest_height_yd, 0.0) << "rests up the slope";
}

// A host's ground: a plane through a point, with an optional surface of its own.
struct HostPlane {
  double x0, z0, h0;   // yd
  double gx, gz;       // rise per yard downrange and to the right
  const veldra_surface* surface;
  int calls;
};

int VELDRA_CORE_CALL HostPlaneGround(void* user, double x, double z, veldra_terrain_sample* sample) {
  HostPlane& p = *static_cast<HostPlane*>(user);
  ++p.calls;
  sample->height_yd = p.h0 + p.gx * (x - p.x0) + p.gz * (z - p.z0);
  sample->normal[0] = -p.gx;
  sample->normal[1] = 1.0;
  sample->normal[2] = -p.gz;
  sample->surface = p.surface;
  return 0;
}

TEST(Terrain, AHostsGroundAgreesWithTheSamePlane) {
  // The host's ground is followed step by step where the plane's run is worked in closed form:
  // they agree to a few centimetres.
  constexpr double kRunToleranceYards = 0.05;
  PreparedWorkspace work;
  const veldra_surface fairway = Surface("fairway"), green = Surface("green", 12.0);
  for (const Club& club : kClubs) {
    for (const auto& slope : {std::vector<double>{30.0, 0.0, 0.0}, std::vector<double>{-20.0, 3.0, 60.0}}) {
      const veldra_terrain plane = Plane(slope[0], slope[1], slope[2]);
      const veldra_shot_result byPlane = Shot(work.memory, Input(club, &green, &plane));
      // The same plane, through the plane's own touchdown, reported by the host.
      veldra_path_point first = veldra_default_path_point();
      size_t count = 0;
      ASSERT_EQ(veldra_ground_path(work.memory, &first, 1, &count), VELDRA_ERROR_BUFFER_TOO_SMALL);
      std::vector<veldra_path_point> points(count, veldra_default_path_point());
      ASSERT_EQ(veldra_ground_path(work.memory, points.data(), count, &count), VELDRA_OK);
      const double d = slope[2] * kPi / 180.0, grade = slope[1] / 100.0;
      HostPlane host = {points[0].downrange_yd, points[0].lateral_yd, slope[0] / 3.0,
                        -grade * std::cos(d), -grade * std::sin(d), &green, 0};
      veldra_terrain callback = veldra_default_terrain();
      callback.kind = VELDRA_TERRAIN_CALLBACK;
      callback.callback = HostPlaneGround;
      callback.user = &host;
      // The shot's own surface is the fairway: the host's green must be the one followed.
      const veldra_shot_result byHost = Shot(work.memory, Input(club, &fairway, &callback));
      EXPECT_EQ(byHost.carry_yd, byPlane.carry_yd) << club.name;
      EXPECT_NEAR(byHost.ground.total_yd, byPlane.ground.total_yd, kRunToleranceYards) << club.name;
      EXPECT_NEAR(byHost.ground.rest_lateral_yd, byPlane.ground.rest_lateral_yd, kRunToleranceYards) << club.name;
      EXPECT_NEAR(byHost.rest_height_yd, byPlane.rest_height_yd, kRunToleranceYards) << club.name;
      EXPECT_GT(host.calls, 0);
    }
  }
}

int VELDRA_CORE_CALL FailingGround(void* user, double, double, veldra_terrain_sample* sample) {
  const int mode = *static_cast<int*>(user);
  sample->height_yd = 0.0;
  if (mode == 0) return 1;                                  // cannot say
  if (mode == 1) sample->height_yd = std::nan("");          // a height that is no number
  if (mode == 2) sample->normal[1] = -1.0;                  // a normal pointing down
  if (mode == 3) sample->normal[0] = HUGE_VAL;              // a normal that is not finite
  return 0;
}

TEST(Terrain, AHostsGroundThatFailsIsReportedAndNothingIsFollowed) {
  PreparedWorkspace work;
  const veldra_surface fairway = Surface("fairway");
  // A path to keep, then each failure.
  ASSERT_EQ(veldra_shot(work.memory, &static_cast<const veldra_shot_input&>(Input(kMidIron, &fairway, nullptr)),
                        nullptr, nullptr),
            VELDRA_OK);
  for (int mode = 0; mode < 4; ++mode) {
    veldra_terrain t = veldra_default_terrain();
    t.kind = VELDRA_TERRAIN_CALLBACK;
    t.callback = FailingGround;
    t.user = &mode;
    veldra_shot_result r;
    std::memset(&r, 0x5A, sizeof r);
    r.struct_size = sizeof r;
    const veldra_shot_input input = Input(kMidIron, &fairway, &t);
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS, -1.0f);
    EXPECT_EQ(veldra_shot(work.memory, &input, block.data(), &r), VELDRA_ERROR_TERRAIN) << "mode " << mode;
    EXPECT_NE(block[VELDRA_SUMMARY_CARRY], -1.0f) << "the block is the flight's, written";
    unsigned char expected[sizeof r];
    std::memset(expected, 0x5A, sizeof expected);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&r) + sizeof(uint32_t),
                          expected + sizeof(uint32_t), sizeof r - sizeof(uint32_t)),
              0)
        << "mode " << mode << ": the result is not written";
    double end = 0.0;
    EXPECT_EQ(veldra_path_end(work.memory, &end), VELDRA_ERROR_NO_DATA) << "mode " << mode;
    veldra_landing landing = veldra_default_landing();
    landing.terrain = &t;
    veldra_ground g = veldra_default_ground();
    EXPECT_EQ(veldra_bounce(work.memory, &landing, nullptr, &fairway, &g), VELDRA_ERROR_TERRAIN) << "mode " << mode;
  }
  // Terrains the library refuses before computing anything.
  veldra_terrain noCallback = veldra_default_terrain();
  noCallback.kind = VELDRA_TERRAIN_CALLBACK;
  veldra_terrain unknownKind = veldra_default_terrain();
  unknownKind.kind = 7;
  const veldra_terrain tooSteep = Plane(0.0, 40.5), tooHigh = Plane(501.0), notANumber = Plane(0.0, 2.0, std::nan(""));
  const struct {
    const veldra_terrain* terrain;
    int status;
  } refused[] = {{&noCallback, VELDRA_ERROR_NULL_ARGUMENT},
                 {&unknownKind, VELDRA_ERROR_OUT_OF_RANGE},
                 {&tooSteep, VELDRA_ERROR_OUT_OF_RANGE},
                 {&tooHigh, VELDRA_ERROR_OUT_OF_RANGE},
                 {&notANumber, VELDRA_ERROR_OUT_OF_RANGE}};
  for (const auto& c : refused) {
    const veldra_shot_input input = Input(kMidIron, &fairway, c.terrain);
    EXPECT_EQ(veldra_shot(work.memory, &input, nullptr, nullptr), c.status);
    Bounce(work.memory, 50, 40, 3000, fairway, c.terrain, c.status);
  }
}

TEST(Terrain, ThePathMeetsTheGroundWhereItIs) {
  // The path on a terrain: the flight cut where it meets the plane, then on the ground at the
  // ground's height, to rest at the result's rest point, with no jump in between.
  constexpr double kStepYards = 2.0;  // the most a ball moves in 1/240 s
  PreparedWorkspace work;
  const veldra_surface green = Surface("green", 10.0);
  const veldra_terrain plane = Plane(-24.0, 3.0, 45.0);
  const Club& iron = kClubs[1];
  const veldra_shot_result r = Shot(work.memory, Input(iron, &green, &plane));
  size_t frames = 0;
  ASSERT_EQ(veldra_path_frames(work.memory, 240.0, nullptr, 0, &frames), VELDRA_ERROR_BUFFER_TOO_SMALL);
  std::vector<veldra_path_point> points(frames, veldra_default_path_point());
  ASSERT_EQ(veldra_path_frames(work.memory, 240.0, points.data(), frames, &frames), VELDRA_OK);
  bool sawGround = false;
  for (size_t i = 1; i < frames; ++i) {
    const veldra_path_point& a = points[i - 1];
    const veldra_path_point& b = points[i];
    const double step = std::hypot(std::hypot(b.downrange_yd - a.downrange_yd, b.lateral_yd - a.lateral_yd),
                                   b.height_yd - a.height_yd);
    EXPECT_LT(step, kStepYards) << "jump at " << b.time_s << " s";
    if (b.phase == VELDRA_PHASE_ROLL) sawGround = true;
  }
  EXPECT_TRUE(sawGround);
  const veldra_path_point& last = points.back();
  EXPECT_EQ(last.phase, VELDRA_PHASE_REST);
  EXPECT_NEAR(last.downrange_yd, r.ground.rest_downrange_yd, 1e-9);
  EXPECT_NEAR(last.lateral_yd, r.ground.rest_lateral_yd, 1e-9);
  EXPECT_NEAR(last.height_yd, r.rest_height_yd, 1e-9);
  EXPECT_LT(r.rest_height_yd, r.landing_height_yd) << "ran on down the slope";
}

}  // namespace
