// The launch of one shot, shared by the exports, the mouse synthesis and the trajectory driver.
#pragma once

#include "constants.h"

namespace veldra {

// The five launch quantities of one shot, in host units.
struct LaunchData {
  double BallSpeed;  // mph (a drive: 167)
  double VLA;        // degrees, vertical launch angle (10.9)
  double HLA;        // degrees, horizontal launch angle, positive to the right (0)
  double Spin;       // rpm (2600)
  double SpinAxis;   // degrees, positive curves to the right (0)
};

// A launch monitor's spin as the launch-monitor export computes it: below 900 rpm it counts as
// 900. Written as a comparison so that a NaN spin stays NaN.
inline double LaunchMonitorSpin(double spinRpm) {
  return kLaunchSpinFloorRpm > spinRpm ? kLaunchSpinFloorRpm : spinRpm;
}

}  // namespace veldra
