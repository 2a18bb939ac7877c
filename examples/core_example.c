/* A host of the reentrant core: a drive onto a fairway, with its ground phase.
 * Build: cc core_example.c -lveldra (or link Veldra::Core). */
#include <stdio.h>
#include <stdlib.h>

#include "veldra/core.h"

int main(void) {
  /* Every struct from its default: the size it carries, and still air at sea level, 75 F, 40 %. */
  veldra_shot_input input = veldra_default_shot_input();
  veldra_surface fairway = veldra_default_surface();
  veldra_shot_result shot = veldra_default_shot_result();
  int status;
  void *workspace = malloc(veldra_workspace_size()); /* one per thread; reuse it */
  if (workspace == NULL) return 1;

  input.launch.ball_speed_mph = 167.0;
  input.launch.vla_deg = 10.9;
  input.launch.hla_deg = 0.0;
  input.launch.spin_rpm = 2600.0;
  input.launch.spin_axis_deg = 0.0;
  input.surface = &fairway; /* input.table stays NULL: the built-in table */

  status = veldra_workspace_prepare(workspace, veldra_workspace_size());
  if (status == VELDRA_OK) status = veldra_surface_named("fairway", 0.0, &fairway);
  if (status == VELDRA_OK) {
    status = veldra_shot(workspace, &input, NULL /* no block needed */, &shot);
  }
  if (status != VELDRA_OK) {
    fprintf(stderr, "shot: %s\n", veldra_status_text(status));
    free(workspace);
    return 1;
  }
  printf("carry %.2f yd + roll %.2f yd = total %.2f yd, apex %.2f yd, descent %.1f deg\n",
         shot.carry_yd, shot.ground.roll_yd, shot.ground.total_yd, shot.apex_yd,
         shot.descent_deg);
  free(workspace);
  return 0;
}
