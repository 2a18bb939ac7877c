// Forces on the ball and the air it flies through: pure functions, US customary units.
#pragma once

#include "flight/flight_state.h"

namespace veldra {

// What every derivative evaluation of one flight shares: the ball, the air and the spin axis.
struct AeroParameters {
  double CrossSection;  // ft^2, 0.015393082563463074 for a golf ball
  double Mass;          // lb, 0.10124979699779998
  double Density;       // lb/ft^3, about 0.0749 at 75 F, 40 %, sea level
  double DecayTime;     // s, spin decay time of the lift's spin factor (20)
  double SinSpinAxis;   // sine of the spin axis as integrated (the negated host axis)
  double CosSpinAxis;
  double WindX;         // ft/s, wind component along x in the launch frame
  double WindZ;         // ft/s, along z
};

// Time derivative of a FlightState under drag, spin lift and gravity at time t (s since
// launch) with spin surface speed u0 (ft/s, decayed by the caller per step). Reads slots 1-3
// of state, writes slots 1-7 of derivative.
void AeroDerivative(const AeroParameters& parameters, double u0, double t,
                    const FlightState& state, FlightState& derivative);

// Density of moist air, lb/ft^3 (about 0.0749 at 75 F, 40 %, sea level). Its vapour term is
// added to the whole pressure rather than taking its share of it, so it rises with humidity;
// the exports only ever use it at 40 %.
double AirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi);

// The density a flight flies through, lb/ft^3: AirDensity at 40 %, scaled by the physical
// moist-air density at the given humidity against that at 40 %. Exactly AirDensity at 40 %;
// more humidity, lighter air (about 2.4 % lighter saturated than dry at 100 F).
double FlightAirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi);

// Barometric pressure at an altitude in feet, psi (14.695949 at sea level).
double PressureFromAltitude(double altitudeFeet);

// The altitude in feet whose pressure PressureFromAltitude gives, for hosts that know the
// barometer's reading instead (NaN for a pressure that is not above 0).
double AltitudeFromPressure(double pressurePsi);

}  // namespace veldra
