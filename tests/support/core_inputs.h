// Inputs of the core API built from the few numbers a test varies, the rest at their defaults.
#pragma once

#include <gtest/gtest.h>

#include "veldra/core.h"

namespace veldra_test {

inline veldra_launch Launch(double speedMph, double vlaDeg, double hlaDeg, double spinRpm,
                            double axisDeg) {
  veldra_launch launch = veldra_default_launch();
  launch.ball_speed_mph = speedMph;
  launch.vla_deg = vlaDeg;
  launch.hla_deg = hlaDeg;
  launch.spin_rpm = spinRpm;
  launch.spin_axis_deg = axisDeg;
  return launch;
}

// A shot of launch; a null conditions leaves the default air, the other nulls mean none.
inline veldra_shot_input Input(const veldra_launch& launch,
                               const veldra_conditions* conditions = nullptr,
                               const veldra_table* table = nullptr,
                               const veldra_surface* surface = nullptr,
                               const veldra_terrain* terrain = nullptr) {
  veldra_shot_input input = veldra_default_shot_input();
  input.launch = launch;
  if (conditions != nullptr) input.conditions = *conditions;
  input.table = table;
  input.surface = surface;
  input.terrain = terrain;
  return input;
}

// A plane through the landing height (ft above the tee), falling by slopePct towards
// directionDeg.
inline veldra_terrain Plane(double heightFt, double slopePct = 0.0, double directionDeg = 0.0) {
  veldra_terrain terrain = veldra_default_terrain();
  terrain.landing_height_ft = heightFt;
  terrain.slope_pct = slopePct;
  terrain.slope_direction_deg = directionDeg;
  return terrain;
}

// A built-in surface by name (a green at its stimp); a name the library does not know fails the
// test that asked for it.
inline veldra_surface Surface(const char* name, double stimp = 0.0) {
  veldra_surface surface = veldra_default_surface();
  EXPECT_EQ(veldra_surface_named(name, stimp, &surface), VELDRA_OK) << name;
  return surface;
}

}  // namespace veldra_test
