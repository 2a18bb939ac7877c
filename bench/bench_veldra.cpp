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

// Two workloads timed alternately, one call at a time, so both see the same machine; the
// minimum over many rounds is the cost without interference from other work on the machine.
struct Paired {
  double firstSeconds, secondSeconds, firstMedian, secondMedian;
};

template <typename First, typename Second>
Paired MeasurePaired(int rounds, First first, Second second) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    first();
    const auto t1 = Clock::now();
    second();
    const auto t2 = Clock::now();
    a.push_back(std::chrono::duration<double>(t1 - t0).count());
    b.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a.front(), b.front(), a[a.size() / 2], b[b.size() / 2]};
}

void RunDriver() {
  benchmark::DoNotOptimize(DriverShot()[VELDRA_SUMMARY_CARRY]);
  benchmark::ClobberMemory();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  constexpr int kRounds = 2000;
  const Paired floor = MeasurePaired(
      kRounds, RunDriver, [] {
        double speed = 245.0;
        benchmark::DoNotOptimize(speed);
        benchmark::DoNotOptimize(FloorShot(speed));
      });
  std::printf("\nshot %.1f us, floor %.1f us, shot / floor = %.3f, %.1f ns per derivative "
              "evaluation (best of %d alternating rounds; medians %.1f and %.1f us)\n",
              floor.firstSeconds * 1e6, floor.secondSeconds * 1e6,
              floor.firstSeconds / floor.secondSeconds,
              floor.firstSeconds * 1e9 / (4.0 * (kSampleCount - 1)), kRounds,
              floor.firstMedian * 1e6, floor.secondMedian * 1e6);
  const Paired sizes = MeasurePaired(
      kRounds,
      [] {
        benchmark::DoNotOptimize(CalculateTrajectory(6.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                                     0.0, 75.0, 0.0, 0.0, 0.0));
        benchmark::ClobberMemory();
      },
      [] {
        benchmark::DoNotOptimize(CalculateTrajectory(190.0, 12.0, 2.0, 2200.0, 0.0, 20.0, 200.0,
                                                     0.0, 0.0, 6000.0, 95.0, 0.0, 0.0, -4.0));
        benchmark::ClobberMemory();
      });
  std::printf("putt %.1f us, long drive %.1f us, putt / drive = %.3f\n",
              sizes.firstSeconds * 1e6, sizes.secondSeconds * 1e6,
              sizes.firstSeconds / sizes.secondSeconds);
  return 0;
}
