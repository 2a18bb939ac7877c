#include "flight/integrate.h"

#include <cmath>

#include "flight/forces.h"
#include "flight/flight_step.h"

namespace veldra {

namespace {

double Radians(double degrees) { return (degrees * kPi) / kDegreesPerHalfTurn; }

// exp(-t / tau) over every step of a flight, the same for all flights: filled on the first
// flight, read by every later one. A function-local static, so threads that start flights at
// once still see it filled exactly once.
struct DecayTable {
  StepDecay steps[kSampleCount];  // index c: the step that ends at record c; 0 unused
  DecayTable() {
    steps[0] = {};
    for (int32_t c = 1; c < kSampleCount; ++c) {
      steps[c] = DecayOverStep(static_cast<double>(c) * kTimeStepSeconds, kTimeStepSeconds,
                               kSpinDecayTimeSeconds);
    }
  }
};

const DecayTable& FlightDecay() {
  static const DecayTable table;
  return table;
}

}  // namespace

WindVector WindInLaunchFrame(double windSpeed, double windDirectionDeg) {
  const double windDirection = Radians(windDirectionDeg);
  return {std::cos(windDirection) * windSpeed, std::sin(windDirection) * (-windSpeed)};
}

void RungeKuttaStep(const AeroParameters& parameters, double spinSurfaceSpeed, double dt,
                    double t, FlightState& state) {
  FlightState k, stage;
  double a[8], b[8], c[8], d[8];
  auto derive = [&](double time, const FlightState& at) {
    AeroDerivative(parameters, spinSurfaceSpeed, time, at, k);
  };
  double* y = state.Slot;

  derive(t, state);  // k1 at the start of the step
  for (int i = 1; i <= 7; ++i) a[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + a[i] * kHalf;
  derive((dt * kHalf) + t, stage);  // k2 at the midpoint, from k1
  for (int i = 1; i <= 7; ++i) b[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + b[i] * kHalf;
  derive((dt * kHalf) + t, stage);  // k3 at the midpoint, from k2
  for (int i = 1; i <= 7; ++i) c[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) stage.Slot[i] = y[i] + c[i];
  derive(dt + t, stage);  // k4 at the end, from k3
  for (int i = 1; i <= 7; ++i) d[i] = k.Slot[i] * dt;

  for (int i = 1; i <= 7; ++i) {
    y[i] = ((((b[i] + c[i]) + (b[i] + c[i])) + a[i]) + d[i]) / kRungeKuttaDivisor + y[i];
  }
}

namespace {

// Everything a flight computes before its first step; writes record 0.
void StartFlight(const FlightInput& in, SampleTable& samples, LaneFlight& f) {
  const double spinAxis = Radians(in.SpinAxisDeg);
  const double verticalLaunch = Radians(in.VerticalLaunchDeg);
  const double horizontalLaunch = Radians(in.HorizontalLaunchDeg);

  // Written as a comparison so that a NaN spin stays NaN.
  const double spin = kSpinFloorRpm > in.SpinRpm ? kSpinFloorRpm : in.SpinRpm;
  f.spinSurfaceSpeed = (spin / kSecondsPerMinute) * kSurfaceTravelPerRevolutionFeet;

  const WindVector wind = WindInLaunchFrame(in.WindSpeed, in.WindDirectionDeg);
  const double sinSpinAxis = std::sin(spinAxis);
  const double cosSpinAxis = std::cos(spinAxis);
  const double launchSpeed =
      (in.BallSpeedMph * kMphToFeetPerSecondNumerator) / kMphToFeetPerSecondDenominator;

  FlightState& state = f.state;
  state = {};
  state.Slot[kVx] = std::cos(verticalLaunch) * launchSpeed;
  state.Slot[kVy] = std::sin(verticalLaunch) * launchSpeed;
  state.Slot[kVz] = 0.0;
  f.x0 = in.StartDownrange * kFeetPerMetre;
  f.y0 = in.StartHeight * kFeetPerMetre;
  f.z0 = in.StartLateral * kFeetPerMetre;
  state.Slot[kX] = f.x0;
  state.Slot[kY] = f.y0;
  state.Slot[kZ] = f.z0;
  state.Slot[kPath] = 0.0;

  f.cosH = std::cos(horizontalLaunch);
  f.sinH = std::sin(horizontalLaunch);
  constexpr double k = kMetresPerFoot;
  f.records = samples.Records;

  samples.FillCount = 0;
  TrajectorySample& launch = f.records[0];
  launch.Time = 0.0;
  launch.Lateral = f.z0 * k;
  launch.Height = f.y0 * k;
  launch.Downrange = f.x0 * k;
  launch.LateralVelocity = (f.sinH * state.Slot[kVx]) * k;
  launch.VerticalVelocity = state.Slot[kVy] * k;
  launch.DownrangeVelocity = (f.cosH * state.Slot[kVx]) * k;
  samples.FillCount = 1;

  f.parameters = {kBallCrossSectionFeet2, kBallMassPounds,
                  FlightAirDensity(in.TemperatureF, in.RelativeHumidityPercent, in.PressurePsi),
                  kSpinDecayTimeSeconds, sinSpinAxis, cosSpinAxis, wind.x, wind.z};
  f.stopHeight = in.StopHeight;
  f.apex = -1;
  f.landing = -1;
}

// Where N lanes started and their turns by the horizontal launch angle, lane by lane.
template <int N>
struct LaneStart {
  Lanes<N> x0, y0, z0, cosH, sinH;
};

// What the loop over N lanes holds in registers: the lanes' air and ball, their state and spin,
// and their starts.
template <int N>
struct LanesAloft {
  LaneAero<N> aero;
  LaneState<N> state;
  Lanes<N> spinSurfaceSpeed;
  LaneStart<N> start;
};

// The lanes of N flights gathered from their own, each as it stands at its last record.
template <int N>
VELDRA_FORCE_INLINE LanesAloft<N> GatherLanes(const LaneFlight* f) {
  LanesAloft<N> lanes;
  const AeroParameters* parameters[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { parameters[l] = &f[l].parameters; });
  lanes.aero = GatherAero<N>(parameters);
  for (int i = kVx; i <= kPath; ++i) {
    lanes.state.Slot[i] = PerLane<N>([&](int l) { return f[l].state.Slot[i]; });
  }
  lanes.spinSurfaceSpeed = PerLane<N>([&](int l) { return f[l].spinSurfaceSpeed; });
  lanes.start = {PerLane<N>([&](int l) { return f[l].x0; }),
                 PerLane<N>([&](int l) { return f[l].y0; }),
                 PerLane<N>([&](int l) { return f[l].z0; }),
                 PerLane<N>([&](int l) { return f[l].cosH; }),
                 PerLane<N>([&](int l) { return f[l].sinH; })};
  return lanes;
}

// A record's positions and velocities in metres, lane by lane, turned back from the launch
// frame by the horizontal launch angle.
template <int N>
struct LaneRecord {
  Lanes<N> lateral, height, downrange;
  Lanes<N> lateralVelocity, verticalVelocity, downrangeVelocity;
};

template <int N>
VELDRA_FORCE_INLINE LaneRecord<N> RecordOfLanes(const LaneStart<N>& start,
                                                const LaneState<N>& state) {
  constexpr double k = kMetresPerFoot;
  const Lanes<N> vx = state.Slot[kVx];
  const Lanes<N> vz = state.Slot[kVz];
  const Lanes<N> dx = state.Slot[kX] - start.x0;
  const Lanes<N> dz = state.Slot[kZ] - start.z0;
  LaneRecord<N> r;
  r.lateral = ((start.cosH * dz + start.sinH * dx) + start.z0) * k;
  r.height = ((state.Slot[kY] - start.y0) + start.y0) * k;
  r.downrange = ((start.cosH * dx - start.sinH * dz) + start.x0) * k;
  r.lateralVelocity = (start.cosH * vz + start.sinH * vx) * k;
  r.verticalVelocity = state.Slot[kVy] * k;
  r.downrangeVelocity = (start.cosH * vx - start.sinH * vz) * k;
  return r;
}

// Writes lane l's record c and tests it: the last record at or just past a top is the apex (no
// interpolation), the first at or below height zero going down is the landing. Returns
// whether the lane, past its top, has fallen to its stop height.
template <int N>
VELDRA_FORCE_INLINE bool WriteLaneRecord(LaneFlight& f, const LaneRecord<N>& at, int l,
                                         int32_t c) {
  TrajectorySample* records = f.records;
  TrajectorySample& record = records[c];
  record.Time = static_cast<double>(c) * kTimeStepSeconds;
  record.Lateral = Lane(at.lateral, l);
  record.Height = Lane(at.height, l);
  record.Downrange = Lane(at.downrange, l);
  record.LateralVelocity = Lane(at.lateralVelocity, l);
  record.VerticalVelocity = Lane(at.verticalVelocity, l);
  record.DownrangeVelocity = Lane(at.downrangeVelocity, l);
  if (c >= 2 && record.VerticalVelocity <= 0.0 && records[c - 1].VerticalVelocity >= 0.0) {
    f.apex = c;
  }
  if (f.landing < 0 && record.Height <= 0.0 && record.VerticalVelocity < 0.0) f.landing = c;
  return f.apex >= 0 && record.Height - f.stopHeight <= 0.0 && record.VerticalVelocity < 0.0;
}

// Record c of N flights whose state has just reached it, and the landing and apex tests there.
// Returns whether every lane has fallen to its stop height, at this record or before (`stopped`
// keeps each lane's).
template <int N>
VELDRA_FORCE_INLINE bool RecordStep(LaneFlight* f, const LaneStart<N>& start, int32_t c,
                                    const LaneState<N>& state, bool* stopped) {
  const LaneRecord<N> at = RecordOfLanes<N>(start, state);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    if (WriteLaneRecord<N>(f[l], at, l, c)) stopped[l] = true;
  });
  bool all = true;
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { all = all && stopped[l]; });
  return all;
}

}  // namespace

void FinishFlight(int32_t foundApex, int32_t landing, SampleTable& samples,
                  FlightEvents& events) {
  FinishFlight(foundApex, landing, kSampleCount, samples, events);
}

void FinishFlight(int32_t foundApex, int32_t landing, int32_t filled, SampleTable& samples,
                  FlightEvents& events) {
  const TrajectorySample* records = samples.Records;
  samples.FillCount = filled;
  // A ball that never climbs has no top of its own: its greatest height stands in.
  int32_t apex = foundApex;
  if (apex < 0) {
    apex = 0;
    for (int32_t c = 1; c < filled; ++c) {
      if (records[c].Height > records[apex].Height) apex = c;
    }
  }

  // Carry and landing lateral come from one record: the landing, or the last record of a
  // flight that never came down, rather than another shot's values.
  const TrajectorySample& land = records[landing >= 0 ? landing : kSampleCount - 1];
  events.LandingIndex = landing;
  events.ApexIndex = apex;
  events.Carry = CarryAtRecord(land);
  events.LandingLateral = LandingLateralAtRecord(land);
  events.Apex = records[apex].Height * kYardsPerMetre;
  if (events.Apex < 0.0) events.Apex = 0.0;
}

namespace {

// The steps of N lanes and their records: 1999, or fewer when every lane has reached its stop
// height. Returns the records written.
template <int N, AxisCosine Axis>
VELDRA_FORCE_INLINE int32_t FlyLanes(LaneFlight* f) {
  LanesAloft<N> lanes = GatherLanes<N>(f);
  const StepDecay* decay = FlightDecay().steps;
  bool stopped[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { stopped[l] = false; });
  for (int32_t c = 1; c < kSampleCount; ++c) {
    // The first step already decays.
    lanes.spinSurfaceSpeed = lanes.spinSurfaceSpeed * kSpinDecayPerStep;
    AdvanceLanes<N, Axis>(lanes.aero, kTimeStepSeconds, decay[c], lanes.spinSurfaceSpeed,
                          lanes.state);
    if (RecordStep<N>(f, lanes.start, c, lanes.state, stopped)) return c + 1;
  }
  return kSampleCount;
}

// N flights from launch to the last record, or to where all have reached their stop heights,
// their steps advanced together.
template <int N>
VELDRA_FORCE_INLINE void IntegrateLanes(const FlightInput* inputs, SampleTable* const* samples,
                    FlightEvents* const* events) {
  LaneFlight started[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { StartFlight(inputs[l], *samples[l], started[l]); });
  // The flight loop works on a copy that no call outside sees, so the compiler knows that the
  // records it writes never overwrite what it holds in registers.
  LaneFlight f[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { f[l] = started[l]; });
  bool unitCosine = true;
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    unitCosine = unitCosine && f[l].parameters.CosSpinAxis == 1.0;
  });
  const int32_t filled =
      unitCosine ? FlyLanes<N, AxisCosine::ExactlyOne>(f) : FlyLanes<N, AxisCosine::Any>(f);
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    FinishFlight(f[l].apex, f[l].landing, filled, *samples[l], *events[l]);
  });
}

// The lanes' loop once more for processors of the x86-64-v3 level, chosen at run time: its
// three-operand instructions spare the copies that the baseline's two-operand ones need
// (measured 2 to 3 % on the four lanes). Contraction stays off, so each operation rounds as in
// the baseline loop and the bits are the same. Not under ThreadSanitizer: the resolver runs,
// instrumented, while the program is relocated, before the sanitizer starts. Not when the
// compile flags already give those instructions (-march=x86-64-v3 and above, or a native build
// on such a host): the one loop is then the fast one, and g++ 12 fails with an internal error
// cloning it for the AVX-512 levels.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__AVX2__)
#define VELDRA_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VELDRA_CLONES
#endif

VELDRA_CLONES void IntegrateFourLanes(const FlightInput* inputs, SampleTable* const* samples,
                                      FlightEvents* const* events) {
  IntegrateLanes<kFlightLanes>(inputs, samples, events);
}

}  // namespace

void IntegrateFlights(size_t count, const FlightInput* inputs, SampleTable* const* samples,
                      FlightEvents* const* events) {
  size_t i = 0;
  for (; i + kFlightLanes <= count; i += kFlightLanes) {
    IntegrateFourLanes(inputs + i, samples + i, events + i);
  }
  // The rest in pairs, then alone.
  for (; i + 2 <= count; i += 2) IntegrateLanes<2>(inputs + i, samples + i, events + i);
  for (; i < count; ++i) IntegrateLanes<1>(inputs + i, samples + i, events + i);
}

int32_t IntegrateFlight(double startLateral, double startHeight, double startDownrange,
                        double ballSpeedMph, double verticalLaunchDeg, double horizontalLaunchDeg,
                        double spinRpm, double spinAxisDeg, double windSpeed,
                        double windDirectionDeg, double temperatureF,
                        double relativeHumidityPercent, double pressurePsi,
                        SampleTable& samples, FlightEvents& events) {
  const FlightInput input = {startLateral,     startHeight,       startDownrange,
                             ballSpeedMph,     verticalLaunchDeg, horizontalLaunchDeg,
                             spinRpm,          spinAxisDeg,       windSpeed,
                             windDirectionDeg, temperatureF,      relativeHumidityPercent,
                             pressurePsi};
  SampleTable* table = &samples;
  FlightEvents* found = &events;
  IntegrateLanes<1>(&input, &table, &found);
  // The count of every flight, not read back from the table: a caller that shares the table
  // across threads (against the rules) still indexes within it.
  return kSampleCount;
}

FlightQueue::FlightQueue() {
  for (LaneFlight& lane : lanes_) {
    lane = LaneFlight{};
    lane.flying = false;
  }
}

void FlightQueue::Start(int lane, const FlightInput& input, SampleTable& samples,
                        FlightEvents& events) {
  LaneFlight& f = lanes_[lane];
  StartFlight(input, samples, f);
  f.samples = &samples;
  f.events = &events;
  f.record = 0;
  f.flying = true;
}

namespace {

// The loop of FlightQueue::Advance, cloned as the lanes' loop is.
VELDRA_CLONES unsigned AdvanceQueue(LaneFlight* queued) {
  constexpr int N = kQueueLanes;
  // The loop works on a copy that no call outside sees, as the lanes' loop does.
  LaneFlight f[N];
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { f[l] = queued[l]; });
  LanesAloft<N> lanes = GatherLanes<N>(f);
  const StepDecay* decay = FlightDecay().steps;
  unsigned ended = 0;
  while (ended == 0) {
    // Each lane's next record; a lane without a flight steps on as if at the first.
    int32_t c[N];
    ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { c[l] = f[l].flying ? f[l].record + 1 : 1; });
    lanes.spinSurfaceSpeed = lanes.spinSurfaceSpeed * kSpinDecayPerStep;
    const StepDecay* stepDecay[N];
    ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { stepDecay[l] = &decay[c[l]]; });
    const Lanes<N> decayStart = PerLane<N>([&](int l) { return stepDecay[l]->start; });
    const Lanes<N> decayMidpoint = PerLane<N>([&](int l) { return stepDecay[l]->midpoint; });
    const Lanes<N> decayEnd = PerLane<N>([&](int l) { return stepDecay[l]->end; });
    const LaneDecay<N> laneDecay = {decayStart, decayMidpoint, decayEnd};
    AdvanceLanes<N, AxisCosine::Any>(lanes.aero, kTimeStepSeconds, laneDecay,
                                     lanes.spinSurfaceSpeed, lanes.state);

    const LaneRecord<N> at = RecordOfLanes<N>(lanes.start, lanes.state);
    ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
      if (!f[l].flying) return;
      const int32_t r = c[l];
      f[l].record = r;
      if (WriteLaneRecord<N>(f[l], at, l, r) || r == kSampleCount - 1) {
        f[l].flying = false;
        FinishFlight(f[l].apex, f[l].landing, r + 1, *f[l].samples, *f[l].events);
        ended |= 1u << l;
      }
    });
  }
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE {
    for (int i = kVx; i <= kPath; ++i) f[l].state.Slot[i] = Lane(lanes.state.Slot[i], l);
    f[l].spinSurfaceSpeed = Lane(lanes.spinSurfaceSpeed, l);
    queued[l] = f[l];
  });
  return ended;
}

}  // namespace

unsigned FlightQueue::Advance() {
  bool any = false;
  for (const LaneFlight& lane : lanes_) any = any || lane.flying;
  return any ? AdvanceQueue(lanes_) : 0;
}

}  // namespace veldra
