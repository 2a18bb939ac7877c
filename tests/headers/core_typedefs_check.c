/* Compiled under every C and C++ standard (header_matrix.cmake): each run-time loading typedef
 * of core.h has the type of its function, so a mismatch, such as a dropped calling convention,
 * does not compile. */
#include "veldra/core.h"

int veldra_header_check(void);

int veldra_header_check(void) {
  veldra_workspace_size_fn workspace_size = &veldra_workspace_size;
  veldra_block_fn block = &veldra_block;
  veldra_shot_fn shot = &veldra_shot;
  veldra_shots_fn shots = &veldra_shots;
  veldra_bounce_fn bounce = &veldra_bounce;
  veldra_surface_named_fn surface_named = &veldra_surface_named;
  veldra_mouse_launch_fn mouse_launch = &veldra_mouse_launch;
  veldra_table_parse_fn table_parse = &veldra_table_parse;
  veldra_version_fn version = &veldra_version;
  veldra_conditions conditions = VELDRA_CONDITIONS_DEFAULT;
  veldra_fit_options options = VELDRA_FIT_OPTIONS_DEFAULT;
  return (workspace_size != 0) + (block != 0) + (shot != 0) + (shots != 0) + (bounce != 0) +
         (surface_named != 0) + (mouse_launch != 0) + (table_parse != 0) + (version != 0) +
         (conditions.humidity_pct > 0.0) + options.folds + VELDRA_VERSION_NUMBER / 10000;
}
