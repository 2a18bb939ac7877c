// Cost of a shot against the floor of its own maths.
//
// The floor performs the maths calls of a shot and little else: 1999 steps of four derivative
// evaluations (plus, in the model's budget, the exp of the recorded spin per step). The calls depend on each other as in
// the integration: within an evaluation the logs and powers wait for the sqrt, the exp depends
// only on the time, and each evaluation's input is the output of the one before. What the floor
// leaves out is the model's own arithmetic between the calls.
//
// Two budgets of calls are timed. The model's budget is what the derivative is written with:
// per evaluation one sqrt, one exp, two logs and the two powers of the lift (L^2 and
// sigma^2.5, both as pow calls), and the recorded spin's exp per step. The shot's own budget is
// what a shot actually calls: L^2 is L * L, the spin decay comes from a table filled once per
// process, and no recorded spin, which no output reads. The headline ratio is against the
// model's budget; the second shows what the model's arithmetic costs on top of the calls that
// remain.
//
// Batch throughput: shots computed on 1, 2, 4, 8 and all hardware threads, each thread with its
// own workspace, as `veldra batch --jobs N` does.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "constants.h"
#include "flight/forces.h"
#include "flight/flight_step.h"
#include "flight/integrate.h"
#include "ground/ground.h"
#include "shot/measured_trajectory.h"
#include "shot/trajectory.h"
#include "veldra/veldra.h"

namespace {

using namespace veldra;

// Read at run time so the compiler cannot turn pow(L, 2) into a multiplication in the floor.
volatile double ReynoldsExponent = 2.0;
// Read at run time so the floor cannot be folded. Not benchmark::DoNotOptimize on a local
// double: with g++ 12 its "+m,r" constraint hands the function an uninitialised value, and the
// floor then times the maths on NaN, which is far cheaper than on real values.
volatile double FloorLaunchSpeedFeetPerSecond = 245.0;

enum class CallBudget { Model, Shot };

// The shot takes the spin decay of every stage time from a table filled once per process.
struct DecayTableForFloor {
  double decay[kSampleCount];
  DecayTableForFloor() {
    for (int c = 0; c < kSampleCount; ++c) {
      decay[c] = std::exp(-(c * kTimeStepSeconds) / kSpinDecayTimeSeconds);
    }
  }
} const FloorDecay;

template <CallBudget Budget>
double FloorShot(double launchSpeed) {
  constexpr bool kModel = Budget == CallBudget::Model;
  const double two = ReynoldsExponent;
  double vx = launchSpeed, vy = 0.2 * launchSpeed, surface = 15.0, path = 0.0, spin = 0.0;
  for (int c = 1; c < kSampleCount; ++c) {
    const double t = c * kTimeStepSeconds;
    for (int stage = 0; stage < 4; ++stage) {
      const double V = std::sqrt(vy * vy + vx * vx);
      const double decay = kModel ? std::exp(-t / kSpinDecayTimeSeconds) : FloorDecay.decay[c];
      const double sigma = (decay * surface) / V;
      const double logSigma = std::log(sigma);
      const double reynolds =
          std::log(kReynoldsScale * ((V * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
      const double power = std::pow(sigma, kLiftSigmaExponent);
      const double square = kModel ? std::pow(reynolds, two) : reynolds * reynolds;
      // A small, value-dependent change keeps the chain honest without leaving the ranges.
      vx = vx - (logSigma + square + power) * 1e-3;
      vy = vy - 0.1;
      path = path + V * 1e-3;
    }
    if (kModel) spin = spin + std::exp((path * kRecordedSpinPathCoefficient) / kBallRadiusMetres);
  }
  return vx + spin + path;
}

// The floor of the shot's own calls for kFlightLanes flights interleaved as the lanes
// interleave them: what the four flights together would cost if their arithmetic were free.
// Not FloorShot over lanes: it calls pow first, as the lanes' step does, while the single
// floor keeps the order its figures in docs/performance.md were measured with.
double FloorOfLanes(double launchSpeed) {
  constexpr int N = kFlightLanes;
  double vx[N], vy[N], surface[N], path[N];
  for (int l = 0; l < N; ++l) {
    vx[l] = launchSpeed + l, vy[l] = 0.2 * launchSpeed, surface[l] = 15.0 + l, path[l] = 0.0;
  }
  for (int c = 1; c < kSampleCount; ++c) {
    for (int stage = 0; stage < 4; ++stage) {
      double V[N], sigma[N], power[N], reynolds[N], logSigma[N];
      for (int l = 0; l < N; ++l) {
        V[l] = std::sqrt(vy[l] * vy[l] + vx[l] * vx[l]);
        sigma[l] = (FloorDecay.decay[c] * surface[l]) / V[l];
      }
      for (int l = 0; l < N; ++l) power[l] = std::pow(sigma[l], kLiftSigmaExponent);
      for (int l = 0; l < N; ++l) {
        reynolds[l] = std::log(kReynoldsScale *
                               ((V[l] * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
      }
      for (int l = 0; l < N; ++l) logSigma[l] = std::log(sigma[l]);
      for (int l = 0; l < N; ++l) {
        vx[l] = vx[l] - ((logSigma[l] + reynolds[l] * reynolds[l]) + power[l]) * 1e-3;
        vy[l] = vy[l] - 0.1;
        path[l] = path[l] + V[l] * 1e-3;
      }
    }
  }
  double sum = 0.0;
  for (int l = 0; l < N; ++l) sum = sum + vx[l] + path[l];
  return sum;
}

void RunFloorOfLanes() { benchmark::DoNotOptimize(FloorOfLanes(FloorLaunchSpeedFeetPerSecond)); }

template <CallBudget Budget>
void RunFloor() {
  benchmark::DoNotOptimize(FloorShot<Budget>(FloorLaunchSpeedFeetPerSecond));
}

template <CallBudget Budget>
void BM_Floor(benchmark::State& state) {
  for (auto _ : state) RunFloor<Budget>();
}
BENCHMARK_TEMPLATE(BM_Floor, CallBudget::Model)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Floor, CallBudget::Shot)->Unit(benchmark::kMicrosecond);

void RunDriver() {
  benchmark::DoNotOptimize(CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                               0.0, 75.0, 0.0, 0.0, 0.0));
  benchmark::ClobberMemory();
}

void RunPutt() {
  benchmark::DoNotOptimize(CalculateTrajectory(6.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                               75.0, 0.0, 0.0, 0.0));
  benchmark::ClobberMemory();
}

void RunLongDrive() {
  benchmark::DoNotOptimize(CalculateTrajectory(190.0, 12.0, 2.0, 2200.0, 0.0, 20.0, 200.0, 0.0,
                                               0.0, 6000.0, 95.0, 0.0, 0.0, -4.0));
  benchmark::ClobberMemory();
}

void BM_DriverShot(benchmark::State& state) {
  for (auto _ : state) RunDriver();
}
BENCHMARK(BM_DriverShot)->Unit(benchmark::kMicrosecond);

// The same shot through the core into a workspace of the caller's, as the tools compute.
void BM_DriverShotCore(benchmark::State& state) {
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  for (auto _ : state) {
    ComputeTrajectory({167.0, 10.9, 0.0, 2600.0, 0.0}, 0.0, 0.0, 0.0, 75.0, *work, block);
    benchmark::DoNotOptimize(block.Values[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DriverShotCore)->Unit(benchmark::kMicrosecond);

// The work of a shot is fixed (2000 records, 255 points): a putt costs what a drive costs.
void BM_Putt(benchmark::State& state) {
  for (auto _ : state) RunPutt();
}
BENCHMARK(BM_Putt)->Unit(benchmark::kMicrosecond);

void BM_LongDriveInWind(benchmark::State& state) {
  for (auto _ : state) RunLongDrive();
}
BENCHMARK(BM_LongDriveInWind)->Unit(benchmark::kMicrosecond);

void BM_MouseShot(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalculateTrajectoryMouse(0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0,
                                                      0.0)[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MouseShot)->Unit(benchmark::kMicrosecond);

const AeroParameters kDriveParameters = {kBallCrossSectionFeet2, kBallMassPounds, 0.0749,
                                         kSpinDecayTimeSeconds, 0.0, 1.0, 0.0, 0.0};

void BM_AeroDerivative(benchmark::State& state) {
  FlightState s = {}, d = {};
  s.Slot[kVx] = 200.0;
  s.Slot[kVy] = 40.0;
  double t = 0.0;
  for (auto _ : state) {
    AeroDerivative(kDriveParameters, 15.0, t, s, d);
    benchmark::DoNotOptimize(d);
    t += 1e-3;
  }
}
BENCHMARK(BM_AeroDerivative);

// The 1999 steps of a drive alone, by the plain reference step (four AeroDerivative calls over
// whole states) and by the flight loop's inlined step: the hand-written baseline of the
// optimisation. Both give the same bits; a test holds them to it. Here the inlined step takes
// its decay from three exp calls per step, as the reference does, not from the flight's table.
constexpr double kDriveSpeedFeetPerSecond = 245.0;

void StartDrive(FlightState& state) {
  state = {};
  state.Slot[kVx] = kDriveSpeedFeetPerSecond * 0.98;
  state.Slot[kVy] = kDriveSpeedFeetPerSecond * 0.19;
}

void RunReferenceSteps() {
  FlightState state;
  StartDrive(state);
  double surface = 25.0;
  for (int c = 1; c < kSampleCount; ++c) {
    surface = surface * kSpinDecayPerStep;
    RungeKuttaStep(kDriveParameters, surface, kTimeStepSeconds, c * kTimeStepSeconds, state);
  }
  benchmark::DoNotOptimize(state);
}

void RunInlinedSteps() {
  FlightState state;
  StartDrive(state);
  double surface = 25.0;
  for (int c = 1; c < kSampleCount; ++c) {
    surface = surface * kSpinDecayPerStep;
    const StepDecay decay =
        DecayOverStep(c * kTimeStepSeconds, kTimeStepSeconds, kSpinDecayTimeSeconds);
    AdvanceFlight(kDriveParameters, kTimeStepSeconds, decay, surface, state);
  }
  benchmark::DoNotOptimize(state);
}

// Workloads timed in turn, one call at a time, so all see the same machine; the minimum over
// many rounds is the cost without interference from other work on the machine.
struct Timing {
  double bestSeconds, medianSeconds;
};

template <size_t N>
std::array<Timing, N> MeasureInTurn(int rounds, const std::array<void (*)(), N>& workloads) {
  using Clock = std::chrono::steady_clock;
  std::array<std::vector<double>, N> seconds;
  for (int r = 0; r < rounds; ++r) {
    for (size_t w = 0; w < N; ++w) {
      const auto start = Clock::now();
      workloads[w]();
      seconds[w].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  std::array<Timing, N> timings;
  for (size_t w = 0; w < N; ++w) {
    std::sort(seconds[w].begin(), seconds[w].end());
    timings[w] = {seconds[w].front(), seconds[w][seconds[w].size() / 2]};
  }
  return timings;
}

// A drive through the core, alone and followed by its bounce and roll on the medium fairway.
TrajectoryWorkspace GroundWork;
ResultBlock GroundBlock;
GroundResult Ground;
const LaunchData kDrive = {167.0, 10.9, 0.0, 2600.0, 0.0};
const FlightConditions kStill = {0.0, 0.0, 0.0, 75.0, 40.0};

void RunDriveCore() {
  ComputeTrajectory(kDrive, kStill, GroundWork, GroundBlock);
  benchmark::DoNotOptimize(GroundBlock.Values[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

void RunDriveWithGround() {
  ComputeTrajectory(kDrive, kStill, GroundWork, GroundBlock);
  ComputeGroundPhase(GroundWork, kDrive, kStill, *FindSurface("fairway"), Ground);
  benchmark::DoNotOptimize(Ground.TotalYards);
  benchmark::ClobberMemory();
}

// The same drive to a fairway 20 ft below the tee falling 3 % to the front right: the landing
// found on the plane, the run followed along its slope.
void RunDriveOnTerrain() {
  static const Terrain kPlane = PlaneTerrain(-20.0, 3.0, 45.0);
  ComputeTrajectory(kDrive, kStill, GroundWork, GroundBlock);
  const TerrainLanding landing = FindTerrainLanding(GroundWork, kPlane);
  Touchdown touchdown = TouchdownAt(GroundWork, kDrive, landing.Record, landing.Fraction);
  touchdown.HeightYards = landing.HeightYards;
  ComputeGroundPhase(touchdown, kStill, GroundWork.Summary.CorrectionFactor, *FindSurface("fairway"),
                     kPlane, Ground);
  benchmark::DoNotOptimize(Ground.TotalYards);
  benchmark::ClobberMemory();
}

// The same drive with each flight model through the core: the classic model against the
// measured one (its own integration, pow and exp of Re and S at every evaluation, and the air's
// density and viscosity once per shot).
void RunDriveClassic() {
  ComputeModelTrajectory(VELDRA_MODEL_CLASSIC, kDrive, kStill, GroundWork, GroundBlock,
                         CarryCorrectionTable);
  benchmark::DoNotOptimize(GroundBlock.Values[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

void RunDriveMeasured() {
  ComputeModelTrajectory(VELDRA_MODEL_MEASURED, kDrive, kStill, GroundWork, GroundBlock,
                         UnitCorrectionTable);
  benchmark::DoNotOptimize(GroundBlock.Values[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

void BM_MeasuredDriverShot(benchmark::State& state) {
  for (auto _ : state) RunDriveMeasured();
}
BENCHMARK(BM_MeasuredDriverShot)->Unit(benchmark::kMicrosecond);

// Four different shots in different air, computed one at a time and through the multi-flight
// path (ComputeTrajectories, four flights advanced together); each workload computes all four.
constexpr int kTogether = kFlightLanes;
const LaunchData kFour[] = {{167.0, 10.9, 0.0, 2600.0, 0.0},
                            {120.0, 18.0, -3.0, 7000.0, 12.0},
                            {190.0, 12.0, 2.0, 2200.0, -20.0},
                            {95.0, 30.0, 4.0, 9000.0, 45.0}};
static_assert(sizeof kFour / sizeof kFour[0] == kTogether, "one shot per lane");
// At the exports' 40 % humidity, so the export computes the same flights.
const FlightConditions kFourAir[] = {{0.0, 0.0, 0.0, 75.0, 40.0},
                                     {10.0, 90.0, 1000.0, 60.0, 40.0},
                                     {20.0, 200.0, 0.0, 95.0, 40.0},
                                     {5.0, 30.0, 5000.0, 50.0, 40.0}};
struct FourWork {
  TrajectoryWorkspace work[kTogether];
  ResultBlock block[kTogether];
  TrajectoryWorkspace* works[kTogether];
  ResultBlock* blocks[kTogether];
  const CorrectionTable* tables[kTogether];  // the built-in table, as one at a time
  FourWork() {
    for (int i = 0; i < kTogether; ++i) {
      works[i] = &work[i], blocks[i] = &block[i], tables[i] = &CarryCorrectionTable;
    }
  }
};
FourWork& Four() {
  static const auto four = std::make_unique<FourWork>();
  return *four;
}

void RunFourAlone() {
  FourWork& f = Four();
  for (int i = 0; i < kTogether; ++i) ComputeTrajectory(kFour[i], kFourAir[i], f.work[i], f.block[i]);
  benchmark::DoNotOptimize(f.block[kTogether - 1].Values[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

void RunFourTogether() {
  FourWork& f = Four();
  ComputeTrajectories(kTogether, kFour, kFourAir, f.works, f.blocks, f.tables);
  benchmark::DoNotOptimize(f.block[kTogether - 1].Values[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

// The four shots through the export, the tools' baseline: a host computing many shots calls
// it once per shot.
void RunFourExport() {
  for (int i = 0; i < kTogether; ++i) {
    const LaunchData& l = kFour[i];
    const FlightConditions& a = kFourAir[i];
    benchmark::DoNotOptimize(CalculateTrajectory(l.BallSpeed, l.VLA, l.HLA, l.Spin, 0.0,
                                                 a.WindSpeed, a.WindDirection, 0.0, 0.0,
                                                 a.Altitude, a.Temperature, 0.0, 0.0,
                                                 l.SpinAxis));
  }
  benchmark::ClobberMemory();
}

// A spread of shots for the throughput runs: every one a different launch.
LaunchData BatchLaunch(int i) {
  return {90.0 + (i % 97) * 1.0, 8.0 + (i % 23) * 1.0, -4.0 + (i % 9), 2000.0 + (i % 61) * 150.0,
          -10.0 + (i % 21)};
}

// The four shots' flights advanced together, as the many-shot path with blocks flies them.
void BM_FourFlightsTogether(benchmark::State& state) {
  for (auto _ : state) RunFourTogether();
  state.SetItemsProcessed(state.iterations() * kTogether);
}
BENCHMARK(BM_FourFlightsTogether)->Unit(benchmark::kMicrosecond);

// A stream of shots through the queue of the many-shot path without blocks: each flight stops
// once it has come back down to the ground, and its lane takes the next shot at once.
constexpr int kQueuedShots = 64;

void BM_QueuedFlights(benchmark::State& state) {
  static const auto lanes = std::make_unique<std::array<TrajectoryWorkspace, kQueueLanes>>();
  std::array<TrajectoryWorkspace, kQueueLanes>& work = *lanes;
  std::vector<FlightInput> inputs;
  for (int i = 0; i < kQueuedShots; ++i) {
    FlightInput in = FlightInputOf(BatchLaunch(i), kStill);
    in.StopHeight = 0.0;
    inputs.push_back(in);
  }
  for (auto _ : state) {
    FlightQueue queue;
    int next = 0;
    auto start = [&](int lane) {
      if (next < kQueuedShots) queue.Start(lane, inputs[next++], work[lane].Samples, work[lane].Events);
    };
    for (int l = 0; l < kQueueLanes; ++l) start(l);
    for (unsigned ended = queue.Advance(); ended != 0; ended = queue.Advance()) {
      for (int l = 0; l < kQueueLanes; ++l) {
        if ((ended & (1u << l)) != 0) start(l);
      }
    }
    benchmark::DoNotOptimize(work[0].Events.Carry);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQueuedShots);
}
BENCHMARK(BM_QueuedFlights)->Unit(benchmark::kMicrosecond);

struct Throughput {
  double shotsPerSecond;
  uint64_t hash;  // of every block, in shot order
};

// Computes `shots` shots on `threads` threads pulling from one counter, as the batch does;
// the blocks' carry and apex are kept per shot and hashed afterwards in shot order.
Throughput MeasureThroughput(int threads, int shots) {
  std::vector<float> results(static_cast<size_t>(shots) * 2);
  std::atomic<int> next{0};
  auto worker = [&] {
    const auto work = std::make_unique<TrajectoryWorkspace>();
    ResultBlock block;
    for (int i = next++; i < shots; i = next++) {
      ComputeTrajectory(BatchLaunch(i), 5.0, (i * 37) % 360, 0.0, 75.0, *work, block);
      results[2 * static_cast<size_t>(i)] = block.Values[VELDRA_SUMMARY_CARRY];
      results[2 * static_cast<size_t>(i) + 1] = block.Values[VELDRA_SUMMARY_APEX];
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& thread : pool) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  uint64_t hash = 14695981039346656037ull;
  for (float value : results) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  return {shots / seconds, hash};
}

void ReportThroughput() {
  const int hardware = std::max(1u, std::thread::hardware_concurrency());
  std::vector<int> counts = {1, 2, 4, 8};
  counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n > hardware; }),
               counts.end());
  if (counts.back() != hardware) counts.push_back(hardware);
  constexpr int kShotsPerThread = 200;
  constexpr int kRepeats = 3;  // best of three: the machine is shared
  double single = 0.0;
  uint64_t singleHash = 0;
  std::printf("\nbatch throughput (%d hardware threads, %d shots, best of %d):\n", hardware,
              kShotsPerThread * hardware, kRepeats);
  for (int threads : counts) {
    Throughput best = {0.0, 0};
    bool sameBytes = true;
    for (int r = 0; r < kRepeats; ++r) {
      // The same set of shots for every count, so the hashes compare with one thread's.
      const Throughput t = MeasureThroughput(threads, kShotsPerThread * hardware);
      if (r > 0 && t.hash != best.hash) sameBytes = false;
      if (t.shotsPerSecond > best.shotsPerSecond) best = t;
    }
    if (threads == 1) {
      single = best.shotsPerSecond;
      singleHash = best.hash;
    }
    std::printf("  %2d threads: %8.0f shots/s, %5.2fx one thread, efficiency %5.1f %%, results %s\n",
                threads, best.shotsPerSecond, best.shotsPerSecond / single,
                100.0 * best.shotsPerSecond / single / threads,
                sameBytes && best.hash == singleHash ? "identical to one thread" : "DIFFER");
  }
}

// A fixed set of random shots in plausible ranges, each value as its CSV text reads back, for
// the comparison of `veldra batch` with the export's tight loop over the same flights.
struct RandomShot {
  double speed, vla, hla, spin, axis, wind, direction, altitude, temperature;
};

std::vector<RandomShot> RandomShots(int count) {
  std::mt19937_64 random(20261224);
  auto draw = [&](double low, double high) {
    const double x = std::uniform_real_distribution<double>(low, high)(random);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return std::strtod(text, nullptr);
  };
  std::vector<RandomShot> shots;
  for (int i = 0; i < count; ++i) {
    RandomShot s;
    s.speed = draw(60.0, 190.0);
    s.vla = draw(5.0, 35.0);
    s.hla = draw(-8.0, 8.0);
    s.spin = draw(1500.0, 9000.0);
    s.axis = draw(-25.0, 25.0);
    s.wind = draw(0.0, 20.0);
    s.direction = draw(0.0, 360.0);
    s.altitude = draw(0.0, 5000.0);
    s.temperature = draw(40.0, 100.0);
    shots.push_back(s);
  }
  return shots;
}

constexpr int kRandomShots = 3000;

// The shots as `veldra batch` reads them (humidity left out: the exports' 40 %).
int WriteRandomShots(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::fprintf(out, "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_ft_s,"
                    "wind_direction_deg,altitude_ft,temperature_f\n");
  for (const RandomShot& s : RandomShots(kRandomShots)) {
    std::fprintf(out, "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\n", s.speed, s.vla, s.hla,
                 s.spin, s.axis, s.wind, s.direction, s.altitude, s.temperature);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// Seconds of the export's tight loop over the random shots, best of rounds.
int TimeExportLoop(int rounds) {
  const std::vector<RandomShot> shots = RandomShots(kRandomShots);
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (const RandomShot& s : shots) {
      benchmark::DoNotOptimize(CalculateTrajectory(s.speed, s.vla, s.hla, s.spin, 0.0, s.wind,
                                                   s.direction, 0.0, 0.0, s.altitude,
                                                   s.temperature, 0.0, 0.0, s.axis));
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                              .count());
  }
  std::printf("%.6f\n", best);
  return 0;
}

// The export's carry, apex and landing lateral of each random shot, one line a shot, each float
// to the digits that give it back.
int WriteExportSummaries(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::fprintf(out, "carry_yd,apex_yd,landing_lateral_yd\n");
  for (const RandomShot& s : RandomShots(kRandomShots)) {
    const float* block = CalculateTrajectory(s.speed, s.vla, s.hla, s.spin, 0.0, s.wind,
                                             s.direction, 0.0, 0.0, s.altitude, s.temperature,
                                             0.0, 0.0, s.axis);
    std::fprintf(out, "%.9g,%.9g,%.9g\n", block[VELDRA_SUMMARY_CARRY], block[VELDRA_SUMMARY_APEX],
                 block[VELDRA_SUMMARY_LANDING_LATERAL]);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // For bench/batch_vs_export.sh: the random shots as CSV, the export's summaries of them, or
  // the export's loop over them.
  if (argc == 3 && std::strcmp(argv[1], "--write-random-shots") == 0) {
    return WriteRandomShots(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-export-summaries") == 0) {
    return WriteExportSummaries(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--time-export-loop") == 0) {
    return TimeExportLoop(std::atoi(argv[2]));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  constexpr int kRounds = 2000;
  const auto floors = MeasureInTurn<3>(
      kRounds, {RunDriver, RunFloor<CallBudget::Model>, RunFloor<CallBudget::Shot>});
  const double shot = floors[0].bestSeconds, modelFloor = floors[1].bestSeconds,
               shotFloor = floors[2].bestSeconds;
  std::printf("\nshot %.1f us, floor %.1f us, shot / floor = %.3f, %.1f ns per derivative "
              "evaluation (best of %d rounds in turn; medians %.1f and %.1f us)\n",
              shot * 1e6, modelFloor * 1e6, shot / modelFloor,
              shot * 1e9 / (4.0 * (kSampleCount - 1)), kRounds, floors[0].medianSeconds * 1e6,
              floors[1].medianSeconds * 1e6);
  std::printf("floor of the calls the shot makes (L * L, decay from a table, no recorded spin) "
              "%.1f us, "
              "shot / that floor = %.3f\n",
              shotFloor * 1e6, shot / shotFloor);
  const auto steps = MeasureInTurn<2>(kRounds, {RunReferenceSteps, RunInlinedSteps});
  std::printf("1999 steps: reference step %.1f us, inlined step %.1f us, inlined / reference = "
              "%.3f\n",
              steps[0].bestSeconds * 1e6, steps[1].bestSeconds * 1e6,
              steps[1].bestSeconds / steps[0].bestSeconds);
  const auto sizes = MeasureInTurn<2>(kRounds, {RunPutt, RunLongDrive});
  std::printf("putt %.1f us, long drive %.1f us, putt / drive = %.3f\n",
              sizes[0].bestSeconds * 1e6, sizes[1].bestSeconds * 1e6,
              sizes[0].bestSeconds / sizes[1].bestSeconds);
  const auto ground = MeasureInTurn<3>(kRounds, {RunDriveCore, RunDriveWithGround, RunDriveOnTerrain});
  std::printf("drive %.1f us, with bounce and roll on the medium fairway %.1f us: the ground phase "
              "adds %.1f %%\n",
              ground[0].bestSeconds * 1e6, ground[1].bestSeconds * 1e6,
              100.0 * (ground[1].bestSeconds / ground[0].bestSeconds - 1.0));
  std::printf("the same onto a sloped fairway 20 ft below %.1f us: %.1f %% more than on level ground\n",
              ground[2].bestSeconds * 1e6, 100.0 * (ground[2].bestSeconds / ground[1].bestSeconds - 1.0));
  const auto models = MeasureInTurn<2>(kRounds, {RunDriveClassic, RunDriveMeasured});
  std::printf("drive with the classic model %.1f us, with the measured model %.1f us: measured / "
              "classic = %.3f\n",
              models[0].bestSeconds * 1e6, models[1].bestSeconds * 1e6,
              models[1].bestSeconds / models[0].bestSeconds);
  // One flight at a time against four advanced together, and the export doing the same four.
  const auto multi =
      MeasureInTurn<4>(kRounds, {RunFourExport, RunFourAlone, RunFourTogether, RunFloorOfLanes});
  const double exportShot = multi[0].bestSeconds / kTogether;
  const double aloneShot = multi[1].bestSeconds / kTogether;
  const double togetherShot = multi[2].bestSeconds / kTogether;
  constexpr double kEvaluations = 4.0 * (kSampleCount - 1);
  std::printf("\nper core, %d different shots (best of %d rounds in turn):\n", kTogether, kRounds);
  std::printf("  export, one call per shot: %7.0f shots/s, %5.1f us per shot, %.1f ns per "
              "evaluation\n",
              1.0 / exportShot, exportShot * 1e6, exportShot * 1e9 / kEvaluations);
  std::printf("  core, one flight at a time: %6.0f shots/s, %5.1f us per shot, %.1f ns per "
              "evaluation\n",
              1.0 / aloneShot, aloneShot * 1e6, aloneShot * 1e9 / kEvaluations);
  std::printf("  core, %d flights together:  %6.0f shots/s, %5.1f us per shot, %.1f ns per "
              "evaluation: %.3f of one at a time, %.3f of the export\n",
              kTogether, 1.0 / togetherShot, togetherShot * 1e6, togetherShot * 1e9 / kEvaluations,
              togetherShot / aloneShot, togetherShot / exportShot);
  const double lanesFloorShot = multi[3].bestSeconds / kTogether;
  std::printf("  floor of the shot's own calls, %d flights interleaved: %.1f us per flight, %.1f ns "
              "per evaluation; %d flights together / that floor = %.3f\n",
              kTogether, lanesFloorShot * 1e6, lanesFloorShot * 1e9 / kEvaluations, kTogether,
              togetherShot / lanesFloorShot);
  ReportThroughput();
  return 0;
}
