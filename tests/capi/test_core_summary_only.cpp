// A shot asked for no block follows its flight only as far as anything it reports reads: its
// result, its ground phase and its path are bit for bit those of the same shot with the block,
// on level ground, on planes above and below the tee and on a host's ground, alone and many at
// once.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_inputs.h"
#include "prepared_workspace.h"
#include "veldra/core.h"

namespace {

using veldra_test::Plane;
using veldra_test::PreparedWorkspace;

// A rolling host ground: a bowl that rises away from the tee.
int VELDRA_CORE_CALL Bowl(void*, double downrange, double lateral, veldra_terrain_sample* s) {
  s->height_yd = 0.0004 * (downrange - 120.0) * (downrange - 120.0) + 0.002 * lateral * lateral - 6.0;
  s->normal[0] = -0.0008 * (downrange - 120.0);
  s->normal[1] = 1.0;
  s->normal[2] = -0.004 * lateral;
  return 0;
}

struct Ground {
  const char* what;
  veldra_terrain terrain;
  bool hasTerrain;
};

std::vector<Ground> Grounds() {
  veldra_terrain bowl = veldra_default_terrain();
  bowl.kind = VELDRA_TERRAIN_CALLBACK;
  bowl.callback = Bowl;
  return {{"level at the tee", veldra_default_terrain(), false},
          {"a green 30 ft up", Plane(30.0, 2.0, 180.0), true},
          {"a fairway 40 ft down", Plane(-40.0, 6.0, 45.0), true},
          {"a plane 400 ft up, out of most shots' reach", Plane(400.0, 0.0, 0.0), true},
          {"a host's bowl", bowl, true}};
}

// Random launches over the whole of their ranges, and a few at the edges: falling from the
// start, straight up, no speed, hard curves, landing at once before the apex.
std::vector<veldra_shot_input> Shots(size_t count) {
  std::mt19937_64 random(20270102);
  auto in = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::vector<veldra_shot_input> shots;
  for (size_t i = 0; i < count; ++i) {
    veldra_shot_input s = veldra_default_shot_input();
    s.launch.ball_speed_mph = in(0.0, 250.0);
    s.launch.vla_deg = in(-20.0, 80.0);
    s.launch.hla_deg = in(-45.0, 45.0);
    s.launch.spin_rpm = in(0.0, 15000.0);
    s.launch.spin_axis_deg = in(-90.0, 90.0);
    s.conditions.wind_speed_ft_s = in(0.0, 100.0);
    s.conditions.wind_direction_deg = in(-360.0, 360.0);
    s.conditions.altitude_ft = in(-1500.0, 15000.0);
    s.conditions.temperature_f = in(-40.0, 130.0);
    s.conditions.humidity_pct = in(0.0, 100.0);
    shots.push_back(s);
  }
  const double edges[][5] = {{160, -20, 0, 2500, 0}, {60, 80, 0, 9000, 0}, {0, 10, 0, 3000, 0},
                             {250, 45, 0, 15000, 0}, {180, 12, 5, 2200, 90}, {5, 10, 0, 0, 0},
                             // Launched just below the horizontal: it lands at the first record,
                             // then climbs to its apex 2 s later.
                             {135.8, -0.92, 9.37, 6956.02, -22.6}, {148.56, -1.3, -8.29, 2948.91, 16.09}};
  for (const auto& e : edges) {
    shots.push_back(veldra_test::Input(veldra_test::Launch(e[0], e[1], e[2], e[3], e[4])));
  }
  return shots;
}

// Every quantity of two results the same bits, named where they differ.
void ExpectSameResult(const veldra_shot_result& want, const veldra_shot_result& got,
                      const std::string& where) {
  for (int i = 0; veldra_result_field(i) != nullptr; ++i) {
    double a = 0.0, b = 0.0;
    ASSERT_EQ(veldra_result_value(&want, i, &a), VELDRA_OK);
    ASSERT_EQ(veldra_result_value(&got, i, &b), VELDRA_OK);
    EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)))
        << where << ": " << veldra_result_field(i)->name << " " << a << " with the block, " << b
        << " without";
  }
}

// The path at every frame of 1/50 s and at its end, the same bits.
void ExpectSamePath(const void* want, const void* got, const std::string& where) {
  double endWant = 0.0, endGot = 0.0;
  const int status = veldra_path_end(want, &endWant);
  ASSERT_EQ(veldra_path_end(got, &endGot), status) << where;
  if (status != VELDRA_OK) return;
  ASSERT_EQ(std::memcmp(&endWant, &endGot, sizeof endWant), 0) << where << ": " << endWant << " vs " << endGot;
  for (double t = 0.0; t <= endWant + 0.5; t += 0.02) {
    veldra_path_point a = veldra_default_path_point(), b = veldra_default_path_point();
    ASSERT_EQ(veldra_path_at(want, t, &a), veldra_path_at(got, t, &b)) << where << " at " << t;
    const double av[] = {a.downrange_yd, a.height_yd, a.lateral_yd, a.speed_mph, a.spin_rpm,
                         a.downrange_velocity_yd_s, a.height_velocity_yd_s, a.lateral_velocity_yd_s};
    const double bv[] = {b.downrange_yd, b.height_yd, b.lateral_yd, b.speed_mph, b.spin_rpm,
                         b.downrange_velocity_yd_s, b.height_velocity_yd_s, b.lateral_velocity_yd_s};
    ASSERT_EQ(std::memcmp(av, bv, sizeof av), 0) << where << " at " << t << " s: height "
                                                  << av[1] << " vs " << bv[1];
    ASSERT_EQ(a.phase, b.phase) << where << " at " << t;
  }
}

TEST(SummaryOnly, AShotWithoutItsBlockReportsWhatTheShotWithItDoes) {
  const std::vector<veldra_shot_input> shots = Shots(120);
  veldra_surface fairway = veldra_default_surface();
  ASSERT_EQ(veldra_surface_named("fairway", 0.0, &fairway), VELDRA_OK);
  PreparedWorkspace withBlock, without;
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  int landedOnTerrain = 0;
  for (const Ground& ground : Grounds()) {
    for (const veldra_surface* surface : {static_cast<const veldra_surface*>(nullptr), static_cast<const veldra_surface*>(&fairway)}) {
      for (size_t i = 0; i < shots.size(); ++i) {
        veldra_shot_input input = shots[i];
        input.terrain = ground.hasTerrain ? &ground.terrain : nullptr;
        input.surface = surface;
        const std::string where = std::string(ground.what) + (surface ? ", fairway" : "") +
                                  ", shot " + std::to_string(i);
        veldra_shot_result a = veldra_default_shot_result(), b = veldra_default_shot_result();
        const int sa = veldra_shot(withBlock.memory, &input, block.data(), &a);
        const int sb = veldra_shot(without.memory, &input, nullptr, &b);
        ASSERT_EQ(sa, sb) << where;
        if (sa != VELDRA_OK && sa != VELDRA_ERROR_NOT_FINITE) continue;
        ExpectSameResult(a, b, where);
        ExpectSamePath(withBlock.memory, without.memory, where);
        if (ground.hasTerrain && a.landed) ++landedOnTerrain;
      }
    }
  }
  EXPECT_GT(landedOnTerrain, 200) << "the terrains' landings are exercised";
}

TEST(SummaryOnly, ManyShotsWithoutBlocksAreEachTheShotAlone) {
  // Long and short flights sharing lanes, on level ground and on a plane below the tee, where
  // each flight stops at its own height; then shots of the other model among them, each
  // computed alone, and a refused last shot, after which the workspace keeps the path of the
  // last shot computed.
  const std::vector<veldra_shot_input> base = Shots(45);
  const veldra_terrain below = Plane(-25.0, 0.0, 0.0);
  for (int variant = 0; variant < 3; ++variant) {
    const veldra_terrain* terrain = variant == 1 ? &below : nullptr;
    std::vector<veldra_shot_input> inputs = base;
    for (size_t i = 0; i < inputs.size(); ++i) {
      inputs[i].terrain = terrain;
      if (variant == 2 && i % 7 == 3) inputs[i].model = VELDRA_MODEL_MEASURED;
    }
    if (variant == 2) inputs.back().model = -1;  // refused: an unknown model
    PreparedWorkspace many, one;
    std::vector<veldra_shot_result> results(inputs.size(), veldra_default_shot_result());
    std::vector<int> statuses(inputs.size(), -1);
    veldra_shots(many.memory, inputs.size(), inputs.data(), nullptr, results.data(), statuses.data());
    std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
    for (size_t i = 0; i < inputs.size(); ++i) {
      veldra_shot_result alone = veldra_default_shot_result();
      ASSERT_EQ(statuses[i], veldra_shot(one.memory, &inputs[i], block.data(), &alone)) << i;
      if (statuses[i] != VELDRA_OK && statuses[i] != VELDRA_ERROR_NOT_FINITE) continue;
      ExpectSameResult(alone, results[i], "variant " + std::to_string(variant) + ", shot " + std::to_string(i));
    }
    if (variant == 2) {
      EXPECT_EQ(statuses.back(), VELDRA_ERROR_OUT_OF_RANGE);
    }
    // The workspace keeps the last computed shot's path.
    ExpectSamePath(one.memory, many.memory, "variant " + std::to_string(variant) + ", the last shot");
  }
}

}  // namespace
