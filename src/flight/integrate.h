// Runge-Kutta integration of one flight into the process-wide sample table.
#pragma once

#include <cstdint>

#include "constants.h"
#include "flight/flight_state.h"

namespace veldra {

// One record every 0.01 s, in the output frame (the launch frame turned by the horizontal
// launch angle), metres and metres per second.
struct TrajectorySample {
  double Time = 0.0;              // s since launch
  double Lateral = 0.0;           // m, positive toward a positive horizontal launch angle
  double Height = 0.0;            // m, negative after the landing
  double Downrange = 0.0;         // m
  double LateralVelocity = 0.0;   // m/s
  double VerticalVelocity = 0.0;  // m/s
  double DownrangeVelocity = 0.0; // m/s
  double SpinRate = 0.0;          // rpm, the path-length spin law (not used by the output)
  double Index = 0.0;             // the record's own index
  double YardsPerMetre = kSampleYardsPerMetre;             // constant from load on
  double MphPerMetrePerSecond = kSampleMphPerMetrePerSecond;  // constant from load on
};
static_assert(sizeof(TrajectorySample) == 11 * sizeof(double), "records are 11 packed doubles");

struct SampleTableData {
  TrajectorySample Records[kSampleCount];
  int32_t FillCount = -1;  // records written by the current run; -1 before the first
};

// The flight just computed; constant-initialised, so slots 9 and 10 hold from load on.
extern SampleTableData SampleTable;

// Advances state by one classic fourth-order Runge-Kutta step of length dt from time t, in the
// plain form: four AeroDerivative calls over whole states. The flight loop runs the inlined
// AdvanceFlight instead, which a test holds to this step bit for bit.
// rho lb/ft^3, spinSurfaceSpeed ft/s, decayTime s, wind components ft/s.
void RungeKuttaStep(double rho, double spinSurfaceSpeed, double decayTime, double sinSpinAxis,
                    double cosSpinAxis, double windX, double windZ, double dt, double t,
                    FlightState& state);

// Integrates one flight into SampleTable (2000 records) and writes the raw Carry, LandingLateral
// and Apex of FlightSummary. Start position m; speed mph; angles degrees; spin rpm; wind ft/s
// and degrees (the air moves along (cos d, 0, -sin d)); temperature F; humidity %; pressure psi.
// Returns the number of records written, always 2000.
int32_t IntegrateFlight(double startLateral, double startHeight, double startDownrange,
                        double ballSpeedMph, double verticalLaunchDeg, double horizontalLaunchDeg,
                        double spinRpm, double spinAxisDeg, double windSpeed,
                        double windDirectionDeg, double temperatureF,
                        double relativeHumidityPercent, double pressurePsi);

}  // namespace veldra
