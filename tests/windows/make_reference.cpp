// Writes the blocks the Linux build computes for a table of shots, for the Windows host
// program to compare against: "VLDRREF1", a uint32 count, then per shot the 14 doubles of
// CalculateTrajectory and the 1280 floats of its block (little-endian).
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "veldra/veldra.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_reference <output file>\n");
    return 2;
  }
  std::vector<std::vector<double>> shots = {
      {167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0},     // the driver shot
      {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0},             // a putt
      {240, 8, 0, 2000, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0},        // beyond the correction table
      {120, 30, 0, 15000, 0, 0, 0, 0, 0, 0, 75, 0, 0, 45},     // spin beyond the table
      {150, 11, 4, 4500, 0, 8, 300, 0, 0, 1000, 60, 0, 0, 30}, // a big slice in wind
  };
  std::mt19937 random(4);
  std::uniform_real_distribution<double> speed(20, 200), vla(-5, 45), hla(-10, 10),
      spin(0, 12000), wind(0, 30), direction(0, 360), altitude(-500, 8000), temperature(20, 110),
      axis(-40, 40);
  for (int i = 0; i < 120; ++i) {
    shots.push_back({speed(random), vla(random), hla(random), spin(random), 0, wind(random),
                     direction(random), 0, 0, altitude(random), temperature(random), 0, 0,
                     axis(random)});
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const uint32_t count = static_cast<uint32_t>(shots.size());
  std::fwrite("VLDRREF1", 1, 8, out);
  std::fwrite(&count, sizeof count, 1, out);
  for (const std::vector<double>& a : shots) {
    const float* block = CalculateTrajectory(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                             a[9], a[10], a[11], a[12], a[13]);
    std::fwrite(a.data(), sizeof(double), 14, out);
    std::fwrite(block, 1, VELDRA_BLOCK_BYTES, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
