// One bounce on turf: Penner's rigid bounce off a surface tilted by an effective contact angle,
// with a restitution that falls with the normal speed and friction that either brings the
// contact point to rolling or leaves the ball sliding.
#pragma once

#include "ground/surfaces.h"

namespace veldra {

// What one bounce does, in the vertical plane of travel: horizontal speed u (m/s, forward > 0),
// vertical speed w (m/s, < 0 coming in), backspin omega (rad/s).
struct BounceState {
  double u, w, omega;
};
BounceState Bounce(const BounceState& in, const SurfaceParameters& surface);

// Penner's restitution against the normal speed (m/s), in the tilted frame.
double PennerRestitution(double normalSpeed);

}  // namespace veldra
