// SPDX-License-Identifier: MIT
// A C++ host built against an installed Veldra with find_package: computes the driver shot
// through VeldraDLL's export and through the reentrant core (Veldra::Core) with a workspace of
// its own; checks both summaries.
#include <cmath>
#include <cstdio>
#include <vector>

#include "veldra/core.h"
#include "veldra/veldra.h"

int main() {
  // The driver shot's figures are quoted to 2 decimals.
  const double quoted = 0.005;
  const float* block = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  const double carry = block[VELDRA_SUMMARY_CARRY], apex = block[VELDRA_SUMMARY_APEX];
  std::printf("C++ consumer (Veldra %s): carry %.2f yd, apex %.2f yd", VELDRA_VERSION_STRING,
              carry, apex);
  bool ok = std::fabs(carry - 281.06) <= quoted && std::fabs(apex - 35.09) <= quoted;

  std::vector<unsigned char> workspace(veldra_workspace_size());
  veldra_shot_input input = veldra_default_shot_input();
  input.launch.ball_speed_mph = 167.0;
  input.launch.vla_deg = 10.9;
  input.launch.spin_rpm = 2600.0;
  veldra_shot_result result = veldra_default_shot_result();
  int status = veldra_workspace_prepare(workspace.data(), workspace.size());
  if (status == VELDRA_OK) status = veldra_shot(workspace.data(), &input, nullptr, &result);
  std::printf("; core %s: %s, carry %.2f yd, descent %.1f deg", veldra_version(),
              veldra_status_text(status), result.carry_yd, result.descent_deg);
  ok = ok && status == VELDRA_OK && result.carry_yd == carry;
  std::printf("\n");
  if (!ok) {
    std::printf("C++ consumer: FAILED, expected carry 281.06 yd, apex 35.09 yd from both libraries\n");
    return 1;
  }
  return 0;
}
