#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "constants.h"
#include "flight/forces.h"
#include "flight/flight_step.h"
#include "flight/integrate.h"

#if defined(VELDRA_PLAIN_LANES)
// The program built over plain lanes runs the array path, not the vectors.
static_assert(std::is_same_v<veldra::Lanes<4>, veldra::LaneArray<4>>, "plain lanes are arrays");
#endif

namespace veldra {
namespace {

const double kSeaLevelPsi = PressureFromAltitude(0.0);

// The table and events of the last Fly().
SampleTable& Samples() {
  static SampleTable samples;
  return samples;
}
FlightEvents& Events() {
  static FlightEvents events;
  return events;
}

// The flights of inputs integrated in one call, flight i into samples[i] and events[i].
void IntegrateTogether(const std::vector<FlightInput>& inputs, std::vector<SampleTable>& samples,
                       std::vector<FlightEvents>& events) {
  std::vector<SampleTable*> tables;
  std::vector<FlightEvents*> found;
  for (size_t i = 0; i < inputs.size(); ++i) {
    tables.push_back(&samples[i]);
    found.push_back(&events[i]);
  }
  IntegrateFlights(inputs.size(), inputs.data(), tables.data(), found.data());
}

int32_t Fly(double speedMph, double vlaDeg, double spinRpm, double hlaDeg = 0.0,
            double axisDeg = 0.0, double startHeight = 0.0) {
  return IntegrateFlight(0.0, startHeight, 0.0, speedMph, vlaDeg, hlaDeg, spinRpm, axisDeg, 0.0,
                         180.0, 75.0, 40.0, kSeaLevelPsi, Samples(), Events());
}

const TrajectorySample& Record(int i) { return Samples().Records[i]; }

TEST(IntegrateFlight, FillsAllRecordsWithTime) {
  EXPECT_EQ(Fly(40.0, 5.0, 3000.0), kSampleCount);
  EXPECT_EQ(Samples().FillCount, kSampleCount);
  for (int i = 0; i < kSampleCount; ++i) {
    ASSERT_EQ(Record(i).Time, i * 0.01) << "time stamps are c * 0.01, not accumulated";
  }
  EXPECT_EQ(Record(1999).Time, 1999 * 0.01);
  EXPECT_LT(Record(1999).Height, 0.0) << "the flight runs on below the ground";
}

TEST(IntegrateFlight, LaunchRecordHoldsLaunchInMetres) {
  const double hla = 12.0;
  Fly(150.0, 20.0, 4000.0, hla);
  const TrajectorySample& launch = Record(0);
  EXPECT_EQ(launch.Time, 0.0);
  EXPECT_EQ(launch.Lateral, 0.0);
  EXPECT_EQ(launch.Height, 0.0);
  EXPECT_EQ(launch.Downrange, 0.0);
  const double speed = std::sqrt(launch.LateralVelocity * launch.LateralVelocity +
                                 launch.VerticalVelocity * launch.VerticalVelocity +
                                 launch.DownrangeVelocity * launch.DownrangeVelocity);
  constexpr double kRoundOff = 1e-12;
  EXPECT_NEAR(speed, 150.0 * 88 / 60 * kMetresPerFoot, kRoundOff);
  EXPECT_GT(launch.LateralVelocity, 0.0) << "a positive HLA turns the flight to positive lateral";
}

TEST(IntegrateFlight, SpinBelowOneRpmIsOneRpm) {
  Fly(100.0, 15.0, 1.0);
  const TrajectorySample atOneRpm = Record(kSampleCount - 1);
  for (double spin : {0.0, -500.0}) {
    Fly(100.0, 15.0, spin);
    EXPECT_EQ(std::memcmp(&Record(kSampleCount - 1), &atOneRpm, sizeof atOneRpm), 0) << spin;
  }
}

TEST(IntegrateFlight, LevelLaunchWithoutSpinLandsAtRecordOne) {
  Fly(100.0, 0.0, 0.0);
  const TrajectorySample& first = Record(1);
  ASSERT_LE(first.Height, 0.0);
  ASSERT_LT(first.VerticalVelocity, 0.0);
  const float expected = static_cast<float>(
      std::sqrt(first.Downrange * first.Downrange + first.Lateral * first.Lateral) *
      kYardsPerMetreCarry);
  EXPECT_EQ(Events().Carry, expected);
  EXPECT_EQ(Events().LandingIndex, 1);
}

TEST(IntegrateFlight, ApexIsTheFirstRecordPastTheTop) {
  Fly(167.0, 10.9, 2600.0);
  int top = -1;
  for (int c = 2; c < kSampleCount; ++c) {
    if (Record(c).VerticalVelocity <= 0.0 && Record(c - 1).VerticalVelocity >= 0.0) top = c;
  }
  ASSERT_GT(top, 0);
  EXPECT_EQ(Events().ApexIndex, top);
  EXPECT_EQ(Events().Apex, Record(top).Height * kYardsPerMetre);
  EXPECT_LE(Record(top).Height, Record(top - 1).Height + 1e-3) << "no interpolation to the top";
}

TEST(IntegrateFlight, BallThatNeverClimbsTakesItsGreatestHeightAsApex) {
  // From 10 m up, launched downward: the start is the highest point of the flight.
  const double startHeight = 10.0;
  Fly(80.0, -20.0, 3000.0, 0.0, 0.0, startHeight);
  EXPECT_EQ(Events().ApexIndex, 0);
  EXPECT_EQ(Events().Apex, Record(0).Height * kYardsPerMetre);
  EXPECT_NEAR(Events().Apex, startHeight * kYardsPerMetre, 1e-6);

  // From the ground: the greatest height is 0, never a negative apex.
  Fly(80.0, -20.0, 3000.0);
  EXPECT_EQ(Events().Apex, 0.0);
}

TEST(IntegrateFlight, FlightThatNeverLandsReportsItsLastRecord) {
  Fly(167.0, 10.9, 2600.0);
  const float earlierCarry = Events().Carry;
  Fly(100.0, 30.0, 3000.0, 0.0, 0.0, 5000.0);  // from 5 km up: still falling at 19.99 s
  const TrajectorySample& last = Record(kSampleCount - 1);
  ASSERT_GT(last.Height, 0.0);
  const float expected = static_cast<float>(
      std::sqrt(last.Downrange * last.Downrange + last.Lateral * last.Lateral) *
      kYardsPerMetreCarry);
  EXPECT_EQ(Events().Carry, expected);
  EXPECT_NE(Events().Carry, earlierCarry);
  EXPECT_EQ(Events().LandingIndex, -1);
  EXPECT_EQ(Events().LandingLateral, static_cast<float>(last.Lateral) * kYardsPerMetreFloat);
}

TEST(IntegrateFlight, StraightShotStaysOnTheLine) {
  Fly(167.0, 10.9, 2600.0);
  for (int i = 0; i < kSampleCount; ++i) {
    ASSERT_EQ(Record(i).Lateral, 0.0) << i;
    ASSERT_EQ(Record(i).LateralVelocity, 0.0) << i;
  }
}

TEST(RungeKuttaStep, ConvergesWithFourthOrder) {
  const AeroParameters kParameters = {kBallCrossSectionFeet2, kBallMassPounds, 0.075, 20.0,
                                      0.0, 1.0, -10.0, 0.0};
  // Halving the step divides the error by about 2^4 = 16. The reference is a run at 1/64 of
  // the coarsest step over the same second of flight.
  auto flyOneSecond = [&](int steps) {
    FlightState state = {};
    state.Slot[kVx] = 200.0;
    state.Slot[kVy] = 60.0;
    const double dt = 1.0 / steps;
    for (int i = 0; i < steps; ++i) {
      RungeKuttaStep(kParameters, 20.0, dt, i * dt, state);
    }
    return state.Slot[kY];
  };
  const double reference = flyOneSecond(1024);
  const double coarse = std::fabs(flyOneSecond(16) - reference);
  const double fine = std::fabs(flyOneSecond(32) - reference);
  const double ratio = coarse / fine;
  EXPECT_GT(ratio, 12.0) << "error ratio " << ratio;
  EXPECT_LT(ratio, 20.0) << "error ratio " << ratio;
}

// Bit for bit, signed zeros included; a NaN matches any NaN, since which operand's NaN an
// operation passes on is the compiler's choice of operand order, not a value.
template <typename T>
bool SameBits(T x, T y) {
  return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
}

bool SameState(const FlightState& a, const FlightState& b) {
  for (int slot = kVx; slot <= kPath; ++slot) {
    if (!SameBits(a.Slot[slot], b.Slot[slot])) return false;
  }
  return true;
}

struct StepCase {
  AeroParameters parameters;
  double surface;
  FlightState state;
};

// Lane l of AdvanceFlights<N> over cases[first + l], all at the step time t.
template <int N>
void AdvanceLanes(std::vector<StepCase>& cases, size_t first, double t) {
  const AeroParameters* parameters[N];
  double surface[N];
  FlightState* states[N];
  for (int l = 0; l < N; ++l) {
    parameters[l] = &cases[first + l].parameters;
    surface[l] = cases[first + l].surface;
    states[l] = &cases[first + l].state;
  }
  AdvanceFlights<N>(parameters, 0.01, DecayOverStep(t, 0.01, 20.0), surface, states);
}

TEST(RungeKuttaStep, InlinedStepsOfTheFlightLoopAreBitForBitTheReference) {
  // The flight loop runs its own inlined step, on one flight or on several lanes at once; each
  // lane must equal the reference step to the bit, for ordinary states and for the odd ones
  // (rest, NaN, infinities, subnormals), whatever its neighbours in the other lanes hold.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> velocity(-300.0, 300.0), unit(-1.0, 1.0),
      spin(0.0, 80.0), wind(-40.0, 40.0);
  constexpr int kCases = 20000;  // a multiple of every lane count
  std::vector<StepCase> cases;
  for (int i = 0; i < kCases; ++i) {
    StepCase one;
    FlightState& state = one.state;
    state = {};
    for (int slot = kVx; slot <= kPath; ++slot) state.Slot[slot] = velocity(random);
    const double odd[] = {0.0, -0.0, nan, inf, -inf, tiny, -tiny, 1e308};
    if (i % 4 == 0) state.Slot[kVx + i % 3] = odd[(i / 4) % 8];
    if (i % 97 == 0) state.Slot[kVx] = state.Slot[kVy] = state.Slot[kVz] = 0.0;
    // Every eighth case has a zero axis, whose cosine is exactly one.
    const double sinAxis = i % 8 == 3 ? 0.0 : unit(random);
    const double cosAxis = std::sqrt(1.0 - sinAxis * sinAxis);
    const double windX = i % 3 ? wind(random) : 0.0, windZ = i % 5 ? wind(random) : 0.0;
    one.surface = i % 50 == 0 ? tiny : spin(random);
    const double rho = 0.06 + 0.02 * unit(random);
    one.parameters = {kBallCrossSectionFeet2, kBallMassPounds, rho, 20.0, sinAxis, cosAxis,
                      i % 97 ? windX : 0.0, i % 97 ? windZ : 0.0};
    cases.push_back(one);
  }
  // Lanes advance together, so a group of four cases shares its step time.
  auto stepTime = [](size_t i) { return static_cast<double>((i / 4) % 1999 + 1) * 0.01; };
  std::vector<StepCase> reference = cases;
  for (size_t i = 0; i < reference.size(); ++i) {
    RungeKuttaStep(reference[i].parameters, reference[i].surface, 0.01, stepTime(i),
                   reference[i].state);
  }
  auto check = [&](const std::vector<StepCase>& stepped, const char* path) {
    for (size_t i = 0; i < stepped.size(); ++i) {
      const FlightState& want = reference[i].state;
      const FlightState& got = stepped[i].state;
      ASSERT_TRUE(SameState(want, got))
          << path << ", case " << i << ": vx " << want.Slot[kVx] << " vs " << got.Slot[kVx]
          << ", vy " << want.Slot[kVy] << " vs " << got.Slot[kVy] << ", path "
          << want.Slot[kPath] << " vs " << got.Slot[kPath];
    }
  };

  std::vector<StepCase> single = cases;
  for (size_t i = 0; i < single.size(); ++i) {
    AdvanceFlight(single[i].parameters, 0.01, DecayOverStep(stepTime(i), 0.01, 20.0),
                  single[i].surface, single[i].state);
  }
  check(single, "one flight");
  // The step for lanes whose axis cosines are all exactly one, on those cases.
  std::vector<StepCase> unitAxis = cases;
  for (size_t i = 0; i < unitAxis.size(); ++i) {
    if (unitAxis[i].parameters.CosSpinAxis != 1.0) {
      unitAxis[i].state = reference[i].state;  // not this path's case
      continue;
    }
    const AeroParameters* parameters = &unitAxis[i].parameters;
    FlightState* state = &unitAxis[i].state;
    AdvanceFlights<1, AxisCosine::ExactlyOne>(&parameters, 0.01,
                                              DecayOverStep(stepTime(i), 0.01, 20.0),
                                              &unitAxis[i].surface, &state);
  }
  check(unitAxis, "one flight, axis cosine exactly one");
  std::vector<StepCase> pairs = cases;
  for (size_t i = 0; i < pairs.size(); i += 2) AdvanceLanes<2>(pairs, i, stepTime(i));
  check(pairs, "two lanes");
  std::vector<StepCase> fours = cases;
  for (size_t i = 0; i < fours.size(); i += 4) AdvanceLanes<4>(fours, i, stepTime(i));
  check(fours, "four lanes");
}

// Flight i's landing and apex, their records and their distances the same bits.
void ExpectSameEvents(const FlightEvents& want, const FlightEvents& got, size_t i) {
  EXPECT_EQ(got.LandingIndex, want.LandingIndex) << i;
  EXPECT_EQ(got.ApexIndex, want.ApexIndex) << i;
  EXPECT_TRUE(SameBits(got.Carry, want.Carry)) << i << ": " << got.Carry << " vs " << want.Carry;
  EXPECT_TRUE(SameBits(got.LandingLateral, want.LandingLateral))
      << i << ": " << got.LandingLateral << " vs " << want.LandingLateral;
  EXPECT_TRUE(SameBits(got.Apex, want.Apex)) << i << ": " << got.Apex << " vs " << want.Apex;
}

TEST(IntegrateFlights, EveryFlightOfABatchIsTheFlightAlone) {
  // Counts that fill the lanes, leave a pair and leave one; flights that differ in every input
  // and flights that never land, start at rest in still air or carry NaN, next to ordinary ones.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{7}, size_t{9}}) {
    std::vector<FlightInput> inputs;
    for (size_t i = 0; i < count; ++i) {
      FlightInput in = {unit(random) * 2 - 1,  unit(random) * 3,      unit(random),
                        40 + unit(random) * 160, unit(random) * 40 - 5, unit(random) * 20 - 10,
                        unit(random) * 9000,   unit(random) * 60 - 30, unit(random) * 40,
                        unit(random) * 360,    40 + unit(random) * 60, unit(random) * 100,
                        kSeaLevelPsi * (0.8 + 0.2 * unit(random))};
      if (count == 4) in.SpinAxisDeg = 0.0;  // every lane's axis cosine exactly one
      if (i == 1) in.StartHeight = 5000.0;  // still falling at the last record
      if (i == 2) in.BallSpeedMph = in.WindSpeed = 0.0;  // at rest in still air
      if (i == 5) in.SpinRpm = nan;
      if (i == 6) in.VerticalLaunchDeg = nan;
      inputs.push_back(in);
    }
    std::vector<SampleTable> together(count), alone(count);
    std::vector<FlightEvents> togetherEvents(count), aloneEvents(count);
    IntegrateTogether(inputs, together, togetherEvents);
    for (size_t i = 0; i < count; ++i) {
      const FlightInput& in = inputs[i];
      IntegrateFlight(in.StartLateral, in.StartHeight, in.StartDownrange, in.BallSpeedMph,
                      in.VerticalLaunchDeg, in.HorizontalLaunchDeg, in.SpinRpm, in.SpinAxisDeg,
                      in.WindSpeed, in.WindDirectionDeg, in.TemperatureF,
                      in.RelativeHumidityPercent, in.PressurePsi, alone[i], aloneEvents[i]);
      // The same bits in every record and event (a NaN matches any NaN, as above).
      for (int c = 0; c < kSampleCount; ++c) {
        const double* want = &alone[i].Records[c].Time;
        const double* got = &together[i].Records[c].Time;
        for (int field = 0; field < 7; ++field) {
          ASSERT_TRUE(SameBits(want[field], got[field]))
              << "flight " << i << " of " << count << ", record " << c << ", field " << field
              << ": " << want[field] << " vs " << got[field];
        }
      }
      EXPECT_EQ(together[i].FillCount, kSampleCount);
      ExpectSameEvents(aloneEvents[i], togetherEvents[i], i);
    }
    if (count > 2) {
      EXPECT_EQ(aloneEvents[1].LandingIndex, -1) << "the flight from 5 km lands";
    }
  }
}

TEST(IntegrateFlights, AFlightWithAStopHeightIsTheWholeFlightUpToIt) {
  // Lanes that stop at the tee's height, below it and never, beside each other: each stopped
  // flight's records up to its count, its landing and apex and its carry are the whole flight's,
  // and it holds the record where it fell to its stop height.
  std::mt19937_64 random(20270102);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double stops[] = {0.0, -12.0, kWholeFlight, 0.0, -0.5, 0.0, -30.0};
  int cut = 0;
  for (size_t count : {size_t{1}, size_t{3}, size_t{4}, size_t{7}}) {
    std::vector<FlightInput> inputs;
    for (size_t i = 0; i < count; ++i) {
      FlightInput in = {0.0, 0.0, 0.0, 20 + unit(random) * 200, unit(random) * 60 - 10,
                        unit(random) * 20 - 10, unit(random) * 12000, unit(random) * 80 - 40,
                        unit(random) * 60, unit(random) * 360, 40 + unit(random) * 60,
                        unit(random) * 100, kSeaLevelPsi * (0.8 + 0.2 * unit(random))};
      in.StopHeight = stops[(i + count) % 7];
      inputs.push_back(in);
    }
    std::vector<SampleTable> stopped(count), whole(count);
    std::vector<FlightEvents> stoppedEvents(count), wholeEvents(count);
    IntegrateTogether(inputs, stopped, stoppedEvents);
    for (size_t i = 0; i < count; ++i) {
      FlightInput in = inputs[i];
      in.StopHeight = kWholeFlight;
      SampleTable* table = &whole[i];
      FlightEvents* events = &wholeEvents[i];
      IntegrateFlights(1, &in, &table, &events);
      ASSERT_EQ(whole[i].FillCount, kSampleCount);
      const int32_t n = stopped[i].FillCount;
      if (n < kSampleCount) ++cut;
      if (inputs[i].StopHeight == kWholeFlight) {
        EXPECT_EQ(n, kSampleCount) << i;
      }
      ASSERT_GE(n, 1);
      ASSERT_EQ(std::memcmp(stopped[i].Records, whole[i].Records, sizeof(TrajectorySample) * n), 0)
          << "flight " << i << " of " << count;
      // It ran on to its own stop: the first record past a top at or below it while falling.
      int32_t own = kSampleCount - 1;
      bool topped = false;
      for (int32_t c = 1; c < kSampleCount; ++c) {
        const TrajectorySample& r = whole[i].Records[c];
        topped = topped || (c >= 2 && r.VerticalVelocity <= 0.0 &&
                            whole[i].Records[c - 1].VerticalVelocity >= 0.0);
        if (topped && r.Height - inputs[i].StopHeight <= 0.0 && r.VerticalVelocity < 0.0) {
          own = c;
          break;
        }
      }
      EXPECT_GE(n, own + 1) << "flight " << i << " of " << count;
      ExpectSameEvents(wholeEvents[i], stoppedEvents[i], i);
    }
  }
  EXPECT_GT(cut, 4) << "flights that can stop do";
}

}  // namespace
}  // namespace veldra
