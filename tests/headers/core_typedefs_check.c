/* Compiled under every C and C++ standard (header_matrix.cmake): each run-time loading typedef
 * of core.h takes the address of its function, so a mismatch, such as a dropped calling
 * convention or a parameter the function gained, does not compile. check_typedefs.cmake fails
 * when a function of the header is missing here. */
#include "veldra/core.h"

/* The prototype ahead of the definition satisfies warnings about functions defined without a prior
   declaration. The (void) matters: before C23, empty parentheses in C declare a function with
   unspecified parameters, not one with none. */
int veldra_header_check(void);

/* The check happens while this compiles. Nothing is called through the pointers, so neither
   arguments nor library state matter when it runs. A function added to core.h needs two edits
   here: a pointer initialised with its address and a term in the returned sum. */
int veldra_header_check(void) {
  /* The initialisers carry no casts, because a cast would accept a pointer of the wrong type and
     hide the mismatch. All the declarations stand before the return, since C90 allows none after a
     statement in a block. */
  veldra_status_text_fn status_text = &veldra_status_text;
  veldra_defaults_fn defaults = &veldra_defaults;
  veldra_version_fn version = &veldra_version;
  veldra_version_number_fn version_number = &veldra_version_number;
  veldra_input_range_fn input_range = &veldra_input_range;
  veldra_check_launch_fn check_launch = &veldra_check_launch;
  veldra_altitude_from_pressure_fn altitude_from_pressure = &veldra_altitude_from_pressure;
  veldra_workspace_size_fn workspace_size = &veldra_workspace_size;
  veldra_workspace_prepare_fn workspace_prepare = &veldra_workspace_prepare;
  veldra_table_size_fn table_size = &veldra_table_size;
  veldra_table_builtin_fn table_builtin = &veldra_table_builtin;
  veldra_table_builtin_for_model_fn table_builtin_for_model = &veldra_table_builtin_for_model;
  veldra_table_copy_fn table_copy = &veldra_table_copy;
  veldra_table_parse_fn table_parse = &veldra_table_parse;
  veldra_table_format_fn table_format = &veldra_table_format;
  veldra_table_hash_fn table_hash = &veldra_table_hash;
  veldra_table_factor_fn table_factor = &veldra_table_factor;
  veldra_table_set_factor_fn table_set_factor = &veldra_table_set_factor;
  veldra_table_lookup_fn table_lookup = &veldra_table_lookup;
  veldra_surface_named_fn surface_named = &veldra_surface_named;
  veldra_surface_name_fn surface_name = &veldra_surface_name;
  veldra_surface_parameter_fn surface_parameter = &veldra_surface_parameter;
  veldra_surface_get_fn surface_get = &veldra_surface_get;
  veldra_surface_set_fn surface_set = &veldra_surface_set;
  veldra_surface_caution_fn surface_caution = &veldra_surface_caution;
  veldra_shot_fn shot = &veldra_shot;
  veldra_shots_fn shots = &veldra_shots;
  veldra_result_field_fn result_field = &veldra_result_field;
  veldra_result_value_fn result_value = &veldra_result_value;
  veldra_path_at_fn path_at = &veldra_path_at;
  veldra_path_end_fn path_end = &veldra_path_end;
  veldra_path_frames_fn path_frames = &veldra_path_frames;
  veldra_ground_path_fn ground_path = &veldra_ground_path;
  veldra_bounce_fn bounce = &veldra_bounce;
  veldra_club_code_fn club_code = &veldra_club_code;
  veldra_model_name_fn model_name = &veldra_model_name;
  veldra_club_index_fn club_index = &veldra_club_index;
  veldra_scatter_draws_fn scatter_draws = &veldra_scatter_draws;
  veldra_mouse_launch_fn mouse_launch = &veldra_mouse_launch;
  veldra_fit_fn fit = &veldra_fit;
  /* A function's address is not null, so each comparison gives 1 and the sum is 40, one for each
     pointer above. Reading every pointer also keeps unused-variable warnings away. The comparison
     is with 0 because nullptr is unknown to C before C23 and to C++ before C++11. */
  return (status_text != 0) + (defaults != 0) + (version != 0) + (version_number != 0) +
         (input_range != 0) +
         (check_launch != 0) + (altitude_from_pressure != 0) + (workspace_size != 0) +
         (workspace_prepare != 0) + (table_size != 0) + (table_builtin != 0) + (table_builtin_for_model != 0) +
         (table_copy != 0) +
         (table_parse != 0) + (table_format != 0) + (table_hash != 0) + (table_factor != 0) +
         (table_set_factor != 0) + (table_lookup != 0) + (surface_named != 0) + (surface_name != 0) + (surface_parameter != 0) +
         (surface_get != 0) + (surface_set != 0) + (surface_caution != 0) + (shot != 0) + (shots != 0) +
         (result_field != 0) + (result_value != 0) + (path_at != 0) +
         (path_end != 0) + (path_frames != 0) + (ground_path != 0) + (bounce != 0) + (club_code != 0) + (model_name != 0) + (club_index != 0) + (scatter_draws != 0) + (mouse_launch != 0) +
         (fit != 0);
}
