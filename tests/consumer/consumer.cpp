// SPDX-License-Identifier: MIT
// A C++ host built against an installed Veldra with find_package: computes the driver shot
// through VeldraDLL's export and checks the summary.
#include <cmath>
#include <cstdio>

#include "veldra/veldra.h"

int main() {
  // The driver shot's figures are quoted to 2 decimals.
  const double quoted = 0.005;
  const float* block = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  const double carry = block[VELDRA_SUMMARY_CARRY], apex = block[VELDRA_SUMMARY_APEX];
  std::printf("C++ consumer (Veldra %s): carry %.2f yd, apex %.2f yd\n", VELDRA_VERSION_STRING,
              carry, apex);
  if (std::fabs(carry - 281.06) > quoted || std::fabs(apex - 35.09) > quoted) {
    std::printf("C++ consumer: FAILED, expected carry 281.06 yd, apex 35.09 yd\n");
    return 1;
  }
  return 0;
}
