// Forces on the ball and the air it flies through: pure functions, US customary units.
#pragma once

#include "flight/flight_state.h"

namespace veldra {

// Time derivative of a FlightState under drag, spin lift and gravity. Reads slots 1-3 of
// state, writes slots 1-7 of derivative. A: ft^2, rho: lb/ft^3, u0: spin surface speed ft/s,
// tau: spin decay time s, m: lb, wind components ft/s, t: s since launch.
void AeroDerivative(double A, double rho, double u0, double tau, double m, double sinPhi,
                    double cosPhi, double windX, double windZ, double t, const FlightState& state,
                    FlightState& derivative);

// Density of moist air, lb/ft^3 (about 0.0749 at 75 F, 40 %, sea level).
double AirDensity(double temperatureF, double relativeHumidityPercent, double pressurePsi);

// Barometric pressure at an altitude in feet, psi (14.695949 at sea level).
double PressureFromAltitude(double altitudeFeet);

}  // namespace veldra
