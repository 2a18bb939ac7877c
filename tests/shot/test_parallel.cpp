// The core is reentrant: threads that each own a workspace compute different shots at once and
// get exactly the blocks a single thread gets. The ThreadSanitizer build runs this too.
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shot/flight_metrics.h"
#include "shot/trajectory.h"

namespace veldra {
namespace {

// The fields are filled by position in Shots, so a change of their order would swap inputs without
// a compile error.
struct Shot {
  LaunchData launch;
  double windSpeed, windDirection, altitude, temperature;
};

// Derives each input from the index alone, so every call gives the same list. Shot 20, for
// example, gets 60 + 140 % 140 = 60 mph and 900 + 12260 % 11000 = 2160 rpm. Spin starts at 900,
// the least the export flies, so the export and the core see the same spin.
std::vector<Shot> Shots(int count) {
  std::vector<Shot> shots;
  for (int i = 0; i < count; ++i) {
    shots.push_back({{60.0 + (i * 7) % 140, 4.0 + (i * 3) % 35, -5.0 + i % 11,
                      900.0 + (i * 613) % 11000, -20.0 + (i * 5) % 41},
                     (i * 3) % 25 * 1.0, (i * 47) % 360 * 1.0, (i * 311) % 6000 * 1.0,
                     40.0 + (i * 13) % 60});
  }
  return shots;
}

// Leaves the flight in work, where ComputeFlightMetrics reads it, so the metrics must be taken
// before work is used again.
void Compute(const Shot& s, TrajectoryWorkspace& work, ResultBlock& block) {
  ComputeTrajectory(s.launch, s.windSpeed, s.windDirection, s.altitude, s.temperature, work,
                    block);
}

TEST(Parallel, ThreadsComputingDifferentShotsMatchTheSerialBlocks) {
  constexpr int kShots = 48;
  constexpr int kThreads = 6;
  const std::vector<Shot> shots = Shots(kShots);

  std::vector<ResultBlock> serial(kShots);
  std::vector<double> serialHang(kShots);
  {
    const auto work = std::make_unique<TrajectoryWorkspace>();
    for (int i = 0; i < kShots; ++i) {
      Compute(shots[i], *work, serial[i]);
      serialHang[i] = ComputeFlightMetrics(*work, shots[i].launch.HLA).HangTimeSeconds;
    }
  }

  // Each thread runs every shot, starting at its own offset, so different shots overlap.
  std::vector<ResultBlock> parallel(static_cast<size_t>(kShots) * kThreads);
  // Both result vectors get their full size before a thread starts and are not resized, so the
  // threads can write to them without a lock.
  std::vector<double> parallelHang(parallel.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads are
    // still running.
    threads.emplace_back([&, t] {
      const auto work = std::make_unique<TrajectoryWorkspace>();
      for (int k = 0; k < kShots; ++k) {
        const int i = (k + t * 7) % kShots;
        // Each thread owns a separate run of 48 slots: thread 2 writes shot 5 to slot 2 * 48 + 5 =
        // 101.
        const size_t slot = static_cast<size_t>(t) * kShots + i;
        Compute(shots[i], *work, parallel[slot]);
        parallelHang[slot] = ComputeFlightMetrics(*work, shots[i].launch.HLA).HangTimeSeconds;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kShots; ++i) {
      const size_t slot = static_cast<size_t>(t) * kShots + i;
      // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and lets equal NaN
      // patterns match.
      ASSERT_EQ(std::memcmp(parallel[slot].Values, serial[i].Values, VELDRA_BLOCK_BYTES), 0)
          << "thread " << t << ", shot " << i << ": carry "
          << parallel[slot].Values[VELDRA_SUMMARY_CARRY] << " vs serial "
          << serial[i].Values[VELDRA_SUMMARY_CARRY];
      ASSERT_EQ(parallelHang[slot], serialHang[i]) << "thread " << t << ", shot " << i;
    }
  }
}

TEST(Parallel, ExportBlockEqualsTheCoreBlock) {
  // The export is the core over the library's own workspace: same bytes for the same shot.
  const auto work = std::make_unique<TrajectoryWorkspace>();
  ResultBlock block;
  for (const Shot& s : Shots(8)) {
    Compute(s, *work, block);
    // The spin axis goes last; the literal zeros fill slots the export ignores.
    const float* exported = CalculateTrajectory(
        s.launch.BallSpeed, s.launch.VLA, s.launch.HLA, s.launch.Spin, 0.0, s.windSpeed,
        s.windDirection, 0.0, 0.0, s.altitude, s.temperature, 0.0, 0.0, s.launch.SpinAxis);
    EXPECT_EQ(std::memcmp(exported, block.Values, VELDRA_BLOCK_BYTES), 0)
        << s.launch.BallSpeed << " mph: carry " << exported[VELDRA_SUMMARY_CARRY] << " vs "
        << block.Values[VELDRA_SUMMARY_CARRY];
  }
}

}  // namespace
}  // namespace veldra
