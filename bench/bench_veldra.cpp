// Cost of a shot and of its innermost derivative evaluation.
#include <benchmark/benchmark.h>

#include "constants.h"
#include "flight/aero.h"
#include "veldra/veldra.h"

namespace {

void BM_DriverShot(benchmark::State& state) {
  for (auto _ : state) {
    const float* block = CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                             0.0, 75.0, 0.0, 0.0, 0.0);
    benchmark::DoNotOptimize(block[VELDRA_SUMMARY_CARRY]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DriverShot)->Unit(benchmark::kMicrosecond);

void BM_AeroDerivative(benchmark::State& state) {
  veldra::FlightState s = {}, d = {};
  s.Slot[veldra::kVx] = 200.0;
  s.Slot[veldra::kVy] = 40.0;
  double t = 0.0;
  for (auto _ : state) {
    veldra::AeroDerivative(veldra::kBallCrossSectionFeet2, 0.0749, 15.0, 20.0,
                           veldra::kBallMassPounds, 0.0, 1.0, 0.0, 0.0, t, s, d);
    benchmark::DoNotOptimize(d);
    t += 1e-3;
  }
}
BENCHMARK(BM_AeroDerivative);

}  // namespace

BENCHMARK_MAIN();
