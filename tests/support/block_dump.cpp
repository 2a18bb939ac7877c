// A fresh process that makes exactly one trajectory call and writes the 5120 bytes of the
// block to standard output. Arguments are doubles in any strtod form (hex floats, nan, inf):
//   block_dump shot  <14 arguments of CalculateTrajectory>
//   block_dump mouse <calendar second> <club index> <9 doubles of CalculateTrajectoryMouse>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixed_clock.h"
#include "veldra/veldra.h"

int main(int argc, char** argv) {
  double a[14] = {};
  const float* block = nullptr;
  if (argc == 16 && std::strcmp(argv[1], "shot") == 0) {
    for (int i = 0; i < 14; ++i) a[i] = std::strtod(argv[i + 2], nullptr);
    block = CalculateTrajectory(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                a[10], a[11], a[12], a[13]);
  } else if (argc == 13 && std::strcmp(argv[1], "mouse") == 0) {
    veldra_test::FixClock(std::strtoll(argv[2], nullptr, 10));
    const long club = std::strtol(argv[3], nullptr, 10);
    for (int i = 0; i < 9; ++i) a[i] = std::strtod(argv[i + 4], nullptr);
    block = CalculateTrajectoryMouse(static_cast<int32_t>(club), a[0], a[1], a[2], a[3], a[4],
                                     a[5], a[6], a[7], a[8]);
  } else {
    std::fprintf(stderr, "usage: block_dump shot <14 doubles> | mouse <second> <club> <9 doubles>\n");
    return 2;
  }
  return std::fwrite(block, 1, VELDRA_BLOCK_BYTES, stdout) == VELDRA_BLOCK_BYTES ? 0 : 1;
}
