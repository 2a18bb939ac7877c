// A host's launch and air as the flight takes them: the one conversion every road uses (the
// C interface, the exports through it, and the fit).
#pragma once

#include "launch_data.h"
#include "shot/trajectory.h"
#include "veldra/core.h"

namespace veldra {

// A launch-monitor launch: the spin floor applied, as the launch-monitor export applies it.
inline LaunchData MonitorLaunch(const veldra_launch& launch) {
  return {launch.ball_speed_mph, launch.vla_deg, launch.hla_deg,
          LaunchMonitorSpin(launch.spin_rpm), launch.spin_axis_deg};
}

// The conditions as the flight takes them.
inline FlightConditions ConditionsOf(const veldra_conditions& c) {
  return {c.wind_speed_ft_s, c.wind_direction_deg, c.altitude_ft, c.temperature_f, c.humidity_pct};
}

}  // namespace veldra
