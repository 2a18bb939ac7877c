// The launch of one shot, shared by the exports, the mouse synthesis and the trajectory driver.
#pragma once

namespace veldra {

// The five launch quantities of one shot, in host units.
struct LaunchData {
  double BallSpeed;  // mph (a drive: 167)
  double VLA;        // degrees, vertical launch angle (10.9)
  double HLA;        // degrees, horizontal launch angle, positive to the right (0)
  double Spin;       // rpm (2600)
  double SpinAxis;   // degrees, positive curves to the right (0)
};

}  // namespace veldra
