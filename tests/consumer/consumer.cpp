// SPDX-License-Identifier: MIT
// A C++ host built against an installed Veldra with find_package: computes the driver shot
// through VeldraDLL's export and, where the package has Veldra::Core, through the reentrant
// core with a workspace of its own; checks both summaries.
#include <cmath>
#include <cstdio>
#include <vector>

#include "veldra/veldra.h"
#ifdef VELDRA_CONSUMER_CORE
#include "veldra/core.h"
#endif

int main() {
  // The driver shot's figures are quoted to 2 decimals.
  const double quoted = 0.005;
  const float* block = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  const double carry = block[VELDRA_SUMMARY_CARRY], apex = block[VELDRA_SUMMARY_APEX];
  std::printf("C++ consumer (Veldra %s): carry %.2f yd, apex %.2f yd", VELDRA_VERSION_STRING,
              carry, apex);
  bool ok = std::fabs(carry - 281.06) <= quoted && std::fabs(apex - 35.09) <= quoted;
#ifdef VELDRA_CONSUMER_CORE
  std::vector<unsigned char> workspace(veldra_workspace_size());
  const veldra_launch launch = {167.0, 10.9, 0.0, 2600.0, 0.0};
  veldra_shot_result result;
  const int status = veldra_shot(workspace.data(), &launch, nullptr, nullptr, nullptr, nullptr, &result);
  std::printf("; core %s: carry %.2f yd, descent %.1f deg", veldra_version(), result.carry_yd,
              result.descent_deg);
  ok = ok && status == VELDRA_OK && result.carry_yd == carry;
#endif
  std::printf("\n");
  if (!ok) {
    std::printf("C++ consumer: FAILED, expected carry 281.06 yd, apex 35.09 yd from both libraries\n");
    return 1;
  }
  return 0;
}
