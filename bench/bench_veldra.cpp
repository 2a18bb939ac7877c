// Cost of a shot against the floor of its own maths.
//
// The floor performs the maths calls of a shot and little else: 1999 steps of four derivative
// evaluations, each one sqrt, one exp, two logs and the two powers of the lift (L^2 and
// sigma^2.5, both as pow calls), plus the exp of the recorded spin per step. The calls depend
// on each other as in the integration: within an evaluation the logs and powers wait for the
// sqrt, the exp depends only on the time, and each evaluation's input is the output of the one
// before. What the floor leaves out is the model's own arithmetic between the calls.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "constants.h"
#include "flight/aero.h"
#include "veldra/veldra.h"

namespace {

using namespace veldra;

// Read at run time so the compiler cannot turn pow(L, 2) into a multiplication in the floor.
volatile double ReynoldsExponent = 2.0;

double FloorShot(double launchSpeed) {
  const double two = ReynoldsExponent;
  double vx = launchSpeed, vy = 0.2 * launchSpeed, surface = 15.0, path = 0.0, spin = 0.0;
  for (int c = 1; c < kSampleCount; ++c) {
    const double t = c * kTimeStepSeconds;
    for (int stage = 0; stage < 4; ++stage) {
      const double V = std::sqrt(vy * vy + vx * vx);
      const double sigma = (std::exp(-t / kSpinDecayTimeSeconds) * surface) / V;
      const double logSigma = std::log(sigma);
      const double reynolds =
          std::log(kReynoldsScale * ((V * kBallDiameterFeet) / kKinematicViscosityFeet2PerSecond));
      const double power = std::pow(sigma, kLiftSigmaExponent);
      const double square = std::pow(reynolds, two);
      // A small, value-dependent change keeps the chain honest without leaving the ranges.
      vx = vx - (logSigma + square + power) * 1e-3;
      vy = vy - 0.1;
      path = path + V * 1e-3;
    }
    spin = spin + std::exp((path * kRecordedSpinPathCoefficient) / kBallRadiusMetres);
  }
  return vx + spin;
}

void BM_Floor(benchmark::State& state) {
  for (auto _ : state) {
    double speed = 245.0;
    benchmark::DoNotOptimize(speed);
    benchmark::DoNotOptimize(FloorShot(speed));
  }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

const float* DriverShot() {
  return CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0,
                             0.0, 0.0);
}

void BM_DriverShot(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(DriverShot()[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DriverShot)->Unit(benchmark::kMicrosecond);

// The work of a shot is fixed (2000 records, 255 points): a putt costs what a drive costs.
void BM_Putt(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CalculateTrajectory(6.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0, 0.0,
                            0.0)[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Putt)->Unit(benchmark::kMicrosecond);

void BM_LongDriveInWind(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CalculateTrajectory(190.0, 12.0, 2.0, 2200.0, 0.0, 20.0, 200.0, 0.0, 0.0, 6000.0, 95.0,
                            0.0, 0.0, -4.0)[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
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

void BM_AeroDerivative(benchmark::State& state) {
  FlightState s = {}, d = {};
  s.Slot[kVx] = 200.0;
  s.Slot[kVy] = 40.0;
  double t = 0.0;
  for (auto _ : state) {
    AeroDerivative(kBallCrossSectionFeet2, 0.0749, 15.0, 20.0, kBallMassPounds, 0.0, 1.0, 0.0,
                   0.0, t, s, d);
    benchmark::DoNotOptimize(d);
    t += 1e-3;
  }
}
BENCHMARK(BM_AeroDerivative);

// Keeps each benchmark's CPU time per iteration so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds[run.benchmark_name()] =
            run.cpu_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Shot and floor timed alternately, one call at a time, so both see the same machine; the
// minimum over many rounds is the cost without interference from other work on the machine.
struct Paired {
  double shotSeconds, floorSeconds;
};

Paired MeasurePaired(int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> shots, floors;
  for (int r = 0; r < rounds; ++r) {
    double speed = 245.0;
    benchmark::DoNotOptimize(speed);
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(FloorShot(speed));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(DriverShot()[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    floors.push_back(std::chrono::duration<double>(t1 - t0).count());
    shots.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  std::sort(shots.begin(), shots.end());
  std::sort(floors.begin(), floors.end());
  std::printf("alternating rounds: shot median %.1f us, floor median %.1f us\n",
              shots[shots.size() / 2] * 1e6, floors[floors.size() / 2] * 1e6);
  return {shots.front(), floors.front()};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& s = reporter.seconds;
  if (s.count("BM_Putt") && s.count("BM_LongDriveInWind")) {
    std::printf("\nputt / long drive = %.3f\n", s.at("BM_Putt") / s.at("BM_LongDriveInWind"));
  }
  const Paired paired = MeasurePaired(2000);
  std::printf("shot %.1f us, floor %.1f us, shot / floor = %.3f (best of 2000 alternating "
              "rounds), %.1f ns per derivative evaluation\n",
              paired.shotSeconds * 1e6, paired.floorSeconds * 1e6,
              paired.shotSeconds / paired.floorSeconds,
              paired.shotSeconds * 1e9 / (4.0 * (kSampleCount - 1)));
  return 0;
}
