/* A host built against an installed Veldra: by find_package (CMakeLists.txt here) or by
 * pkg-config. Computes the driver shot and checks the summary. */
#include <math.h>
#include <stdio.h>

#include "veldra/veldra.h"

int main(void) {
  /* The driver shot's figures are quoted to 2 decimals. */
  const double quoted = 0.005;
  const float* block = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  const double carry = block[VELDRA_SUMMARY_CARRY], apex = block[VELDRA_SUMMARY_APEX];
  printf("consumer (Veldra %s): carry %.2f yd, apex %.2f yd, %d points\n", VELDRA_VERSION_STRING,
         carry, apex, (int)block[VELDRA_SUMMARY_POINT_COUNT]);
  if (fabs(carry - 281.06) > quoted || fabs(apex - 35.09) > quoted ||
      block[VELDRA_SUMMARY_POINT_COUNT] != 201.0f) {
    printf("consumer: FAILED, expected carry 281.06 yd, apex 35.09 yd, 201 points\n");
    return 1;
  }
  return 0;
}
