// Helpers shared by the unit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "shot/trajectory.h"
#include "veldra/veldra.h"

namespace veldra_test {

// FNV-1a over raw bytes: a compact fingerprint of a block or table for determinism checks.
inline uint64_t HashBytes(const void* data, std::size_t size, uint64_t hash = 14695981039346656037ull) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// A copy of the 1280 floats of a result block.
inline std::vector<float> CopyBlock(const float* block) {
  return std::vector<float>(block, block + VELDRA_BLOCK_FLOATS);
}

// Byte equality, so NaN blocks compare equal to themselves.
inline bool SameBytes(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The tests' own workspace and block: what the core left of the last shot of Shot().
inline veldra::TrajectoryWorkspace& Work() {
  static veldra::TrajectoryWorkspace work;
  return work;
}
inline veldra::ResultBlock& CoreBlock() {
  static veldra::ResultBlock block;
  return block;
}

// The launch-monitor export with the conditions most tests use (still air, sea level, 75 F).
// The same shot also goes through the core into Work() and CoreBlock(), so a test can read the
// samples, points and summary behind the export's block; the two blocks are checked equal.
inline const float* Shot(double speedMph, double vlaDeg, double hlaDeg, double spinRpm,
                         double spinAxisDeg, double windSpeed = 0.0, double windDirection = 0.0,
                         double altitudeFeet = 0.0, double temperatureF = 75.0) {
  const float* block =
      CalculateTrajectory(speedMph, vlaDeg, hlaDeg, spinRpm, 0.0, windSpeed, windDirection, 0.0,
                          0.0, altitudeFeet, temperatureF, 0.0, 0.0, spinAxisDeg);
  const double spin = 900.0 > spinRpm ? 900.0 : spinRpm;
  veldra::ComputeTrajectory({speedMph, vlaDeg, hlaDeg, spin, spinAxisDeg}, windSpeed,
                            windDirection, altitudeFeet, temperatureF, Work(), CoreBlock());
  if (std::memcmp(block, CoreBlock().Values, VELDRA_BLOCK_BYTES) != 0) {
    ADD_FAILURE() << "the export's block differs from the core's for " << speedMph << " mph";
  }
  return block;
}

}  // namespace veldra_test
