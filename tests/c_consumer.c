/* A pure C99 host: includes the public header, links the shared library and calls every
 * export. Exits non-zero on the first mismatch, printing what it saw. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "veldra/veldra.h"

static int failures = 0;

static void check(int ok, const char* what, double actual) {
  if (!ok) {
    fprintf(stderr, "c_consumer: %s (actual %.9g)\n", what, actual);
    ++failures;
  }
}

int main(void) {
  /* Summary figures quoted to 2 decimals. */
  const double quoted = 0.005;
  const float* block = CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                           0.0, 75.0, 0.0, 0.0, 0.0);
  const float* test = testinga();
  const float* rejected;
  int k;

  check(block != NULL, "block address", 0.0);
  check(fabs(block[VELDRA_SUMMARY_CARRY] - 281.06) < quoted, "driver carry",
        block[VELDRA_SUMMARY_CARRY]);
  check(fabs(block[VELDRA_SUMMARY_APEX] - 35.09) < quoted, "driver apex",
        block[VELDRA_SUMMARY_APEX]);
  check(block[VELDRA_SUMMARY_POINT_COUNT] == 201.0f, "point count",
        block[VELDRA_SUMMARY_POINT_COUNT]);
  check(block[1 * VELDRA_POINT_FIELDS + VELDRA_FIELD_SPIN] > 2591.15f &&
            block[1 * VELDRA_POINT_FIELDS + VELDRA_FIELD_SPIN] < 2591.17f,
        "point 1 spin", block[1 * VELDRA_POINT_FIELDS + VELDRA_FIELD_SPIN]);

  for (k = 0; k < VELDRA_TEST_BLOCK_FLOATS; ++k) check(test[k] == (float)(k + 1), "test block", test[k]);

  SetFolder("C:/Sim/");
  SetFolderD("C:/Sim/", 0); /* a wrong code: output stays off, nothing reaches stderr */

  block = CalculateTrajectoryMouse(0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
  check(block[VELDRA_SUMMARY_CARRY] > 250.0f && block[VELDRA_SUMMARY_CARRY] < 300.0f,
        "mouse driver carry", block[VELDRA_SUMMARY_CARRY]);
  rejected = CalculateTrajectoryMouse(VELDRA_CLUB_COUNT, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
  check(rejected == block, "same block address", 0.0);
  check(rejected[VELDRA_SUMMARY_POINT_COUNT] == 0.0f, "rejected club point count",
        rejected[VELDRA_SUMMARY_POINT_COUNT]);

  if (failures == 0) printf("c_consumer: all exports answered as documented\n");
  return failures == 0 ? 0 : 1;
}
