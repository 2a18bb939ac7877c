// The integrator's state vector in the launch frame (x downrange, y up, z sideways).
#pragma once

namespace veldra {

// Slot indices of a FlightState; slot 0 is never used.
enum FlightSlot : int {
  kVx = 1,    // ft/s
  kVy = 2,    // ft/s
  kVz = 3,    // ft/s
  kX = 4,     // ft
  kY = 5,     // ft, height above the ground plane
  kZ = 6,     // ft
  kPath = 7,  // ft flown through the air
};

// Eight doubles; AeroDerivative writes its time derivative in the same layout.
struct FlightState {
  double Slot[8];
};

}  // namespace veldra
