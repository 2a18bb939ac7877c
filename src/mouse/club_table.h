// Typical launches of the 27 clubs a mouse-played shot can use.
#pragma once

namespace veldra {

struct ClubEntry {
  char Code[8];        // "DR", "W2".."W7", "I1".."I9", "H2".."H7", "PW", "GW", "SW", "LW", "PT"
  double LaunchAngle;  // degrees, vertical launch angle
  double Spin;         // rpm
  double BallSpeed;    // mph
};

constexpr int kClubCount = 27;
extern const ClubEntry ClubTable[kClubCount];

}  // namespace veldra
