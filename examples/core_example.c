/* A host of the reentrant core: a drive onto a fairway, with its ground phase.
 * Build: cc core_example.c -lveldra (or link Veldra::Core). */
#include <stdio.h>
#include <stdlib.h>

#include "veldra/core.h"

int main(void) {
  const veldra_launch drive = {167.0, 10.9, 0.0, 2600.0, 0.0}; /* mph, deg, deg, rpm, deg */
  const veldra_conditions air = VELDRA_CONDITIONS_DEFAULT;     /* still, sea level, 75 F, 40 % */
  veldra_surface fairway;
  veldra_shot_result shot;
  int status;
  void *workspace = malloc(veldra_workspace_size()); /* one per thread; reuse it */
  if (workspace == NULL) return 1;

  status = veldra_surface_named("fairway", 0.0, &fairway);
  if (status == VELDRA_OK) {
    status = veldra_shot(workspace, &drive, &air, NULL /* built-in table */, &fairway,
                         NULL /* no block needed */, &shot);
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
