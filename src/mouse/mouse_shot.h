// Launch synthesis for mouse-played shots: a club's typical launch, scaled and scattered.
#pragma once

#include <cstdint>

#include "launch_data.h"

namespace veldra {

// Scatter draws of one shot, each 0 to 32767; the first goes to the spin, the second to the speed.
struct ScatterDraws {
  int Spin;
  int BallSpeed;
};

// Seeds the generator with a calendar second and takes the two draws, as every mouse call does
// with the second of the call. Tools pass the second they want to reproduce.
ScatterDraws DrawScatter(int64_t calendarSecond);

// The club's launch scaled by the swing factors, with the given scatter (spin rpm, speed mph)
// and the spin bounded to 1800..12000 rpm. Zero scatter gives the club's typical mouse launch.
LaunchData ScaleClubLaunch(int32_t clubIndex, double power, double launchFactor,
                           double launchOffset, double hla, double spinAxis, float spinScatter,
                           float speedScatter);

// The launch of club clubIndex (0..26) for the given swing factors and draws.
LaunchData SynthesizeMouseLaunch(int32_t clubIndex, double power, double launchFactor,
                                 double launchOffset, double hla, double spinAxis,
                                 ScatterDraws draws);

}  // namespace veldra
