// Runge-Kutta integration of one flight into a sample table the caller owns.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "constants.h"
#include "flight/forces.h"
#include "flight/flight_state.h"

namespace veldra {

// One record every 0.01 s, in the output frame (the launch frame turned by the horizontal
// launch angle), metres and metres per second.
struct TrajectorySample {
  double Time;               // s since launch
  double Lateral;            // m, positive toward a positive horizontal launch angle
  double Height;             // m, negative after the landing
  double Downrange;          // m
  double LateralVelocity;    // m/s
  double VerticalVelocity;   // m/s
  double DownrangeVelocity;  // m/s
};
static_assert(sizeof(TrajectorySample) == 7 * sizeof(double), "records are 7 packed doubles");

// The records of one flight: 2000 of them, about 112 KB.
struct SampleTable {
  TrajectorySample Records[kSampleCount];
  int32_t FillCount;  // records written by the last run (2000 after every run)
};

// The records of a table to read: its FillCount, kept within the table (a table shared across
// threads against the rules may hold another run's count).
inline int32_t FilledRecords(const SampleTable& samples) {
  const int32_t n = samples.FillCount;
  return n >= 1 && n <= kSampleCount ? n : kSampleCount;
}

// What the integration finds on the way: where the flight lands and where it tops out, and
// the summary values taken there, before the correction factor.
struct FlightEvents {
  int32_t LandingIndex;  // first record on or below the ground while falling; -1 if none
  int32_t ApexIndex;     // record that gave the apex (the greatest height if it never tops)
  float Carry;           // yd, distance from the tee at the landing record (the last if none)
  float LandingLateral;  // yd, lateral position at that record
  double Apex;           // yd, height at the apex record, never negative
};

// The block's carry and landing lateral as read at one record, yards before the correction
// factor, in single precision as the block holds them.
inline float CarryAtRecord(const TrajectorySample& land) {
  return static_cast<float>(std::sqrt(land.Downrange * land.Downrange + land.Lateral * land.Lateral) *
                            kYardsPerMetreCarry);
}
inline float LandingLateralAtRecord(const TrajectorySample& land) {
  return static_cast<float>(land.Lateral) * kYardsPerMetreFloat;
}

// The wind in the launch frame, ft/s: the air moves along (cos d, 0, -sin d) for a wind speed
// in ft/s and a direction d in degrees as IntegrateFlight takes it (the host's direction + 180).
struct WindVector {
  double x, z;
};
WindVector WindInLaunchFrame(double windSpeed, double windDirectionDeg);

// Advances state by one classic fourth-order Runge-Kutta step of length dt from time t, in the
// plain form: four AeroDerivative calls over whole states. The flight loop runs the inlined
// AdvanceFlight instead, which a test holds to this step bit for bit.
// spinSurfaceSpeed ft/s; dt and t s.
void RungeKuttaStep(const AeroParameters& parameters, double spinSurfaceSpeed, double dt,
                    double t, FlightState& state);

// Integrates one flight into samples (2000 records) and fills events. Start position m; speed
// mph; angles degrees; spin rpm; wind ft/s and degrees (the air moves along (cos d, 0, -sin d));
// temperature F; humidity %; pressure psi. Returns the number of records written, always 2000.
int32_t IntegrateFlight(double startLateral, double startHeight, double startDownrange,
                        double ballSpeedMph, double verticalLaunchDeg, double horizontalLaunchDeg,
                        double spinRpm, double spinAxisDeg, double windSpeed,
                        double windDirectionDeg, double temperatureF,
                        double relativeHumidityPercent, double pressurePsi,
                        SampleTable& samples, FlightEvents& events);

// The events of a flight whose first `filled` records are written (2000 without the count):
// the apex record the flight found (-1: it never topped, and its greatest height among them
// stands in) and its landing record (-1: none).
void FinishFlight(int32_t foundApex, int32_t landing, int32_t filled, SampleTable& samples,
                  FlightEvents& events);
void FinishFlight(int32_t foundApex, int32_t landing, SampleTable& samples, FlightEvents& events);

// The stop height of a flight whose 2000 records are all read.
constexpr double kWholeFlight = -std::numeric_limits<double>::infinity();

// The launch and air of one flight, as IntegrateFlight takes them.
struct FlightInput {
  double StartLateral, StartHeight, StartDownrange;  // m
  double BallSpeedMph;
  double VerticalLaunchDeg, HorizontalLaunchDeg;
  double SpinRpm, SpinAxisDeg;
  double WindSpeed, WindDirectionDeg;  // ft/s; degrees, the air moving along (cos d, 0, -sin d)
  double TemperatureF, RelativeHumidityPercent, PressurePsi;
  // m: the flight ends at the first record past a top that falls at or below this height
  // (Height minus it at most 0, vertical velocity below 0), or at the last record when none
  // does; at minus infinity (the default) none does and all 2000 are written. At or below 0 such
  // a record is at or past the landing, and past the top: a ball launched downward may land at
  // once and then climb to its apex, which the flight must still reach.
  double StopHeight = kWholeFlight;
};

// Flights advanced together by IntegrateFlights. One flight's derivative is a dependency chain
// (square root, division, pow, logarithms) that leaves most of the processor idle; four packed
// lanes take about half the time per flight of one at a time, six and eight lanes more.
constexpr int kFlightLanes = 4;

// The lanes of a FlightQueue. Eight measured slower than four over whole batches (the
// batch's time 0.244 of the export loop's against 0.229): the calls' latency is already hidden.
constexpr int kQueueLanes = 4;

// Integrates count flights, inputs[i] into *samples[i] and *events[i], each to the bit as
// IntegrateFlight computes it alone; kFlightLanes of them at a time, the rest in a pair and
// alone. A flight with a stop height ends once it and the others of its lanes have reached
// theirs: each gets at least its own records, in its table's FillCount. Nothing allocated.
void IntegrateFlights(size_t count, const FlightInput* inputs, SampleTable* const* samples,
                      FlightEvents* const* events);

// What one lane of the flight loop starts from and what it finds on the way.
struct LaneFlight {
  AeroParameters parameters;
  FlightState state;        // at the launch
  double spinSurfaceSpeed;  // ft/s at the launch; the loop decays it once per step
  double x0, y0, z0;        // ft, the start
  double cosH, sinH;        // of the horizontal launch angle
  TrajectorySample* records;
  double stopHeight;  // m, as FlightInput::StopHeight
  int32_t apex, landing;
  SampleTable* samples;  // where the records and events go (FlightQueue)
  FlightEvents* events;
  int32_t record;  // the last record written (FlightQueue)
  bool flying;
};

// Flights in kQueueLanes lanes, each ending at its own stop height (or its last record), a
// lane taking the next flight as soon as its own ends, so that no lane waits on a longer
// flight. Each flight's records, count and events are bit for bit IntegrateFlight's up to its
// stop. Nothing allocated.
class FlightQueue {
 public:
  FlightQueue();
  bool Flying(int lane) const { return lanes_[lane].flying; }
  // Starts input's flight in a lane that is not flying, into samples and events, which the
  // lane writes until the flight ends.
  void Start(int lane, const FlightInput& input, SampleTable& samples, FlightEvents& events);
  // Advances the flying lanes until at least one flight ends, its records and events then
  // complete; returns those lanes, bit l for lane l (0 when none was flying).
  unsigned Advance();

 private:
  LaneFlight lanes_[kQueueLanes];
};

}  // namespace veldra
