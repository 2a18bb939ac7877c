// veldra_default_<name>(): each public struct filled with its defaults and its size.
#include "capi/capi_internal.h"

using veldra::capi::Default;

extern "C" {

#define VELDRA_DEFAULT_FUNCTION(name)                                   \
  VELDRA_CORE_API veldra_##name VELDRA_CORE_CALL veldra_default_##name(void) { \
    return Default<veldra_##name>();                                    \
  }

VELDRA_DEFAULT_FUNCTION(error)
VELDRA_DEFAULT_FUNCTION(launch)
VELDRA_DEFAULT_FUNCTION(conditions)
VELDRA_DEFAULT_FUNCTION(surface)
VELDRA_DEFAULT_FUNCTION(shot_input)
VELDRA_DEFAULT_FUNCTION(ground)
VELDRA_DEFAULT_FUNCTION(shot_result)
VELDRA_DEFAULT_FUNCTION(path_point)
VELDRA_DEFAULT_FUNCTION(landing)
VELDRA_DEFAULT_FUNCTION(swing)
VELDRA_DEFAULT_FUNCTION(draws)
VELDRA_DEFAULT_FUNCTION(fit_shot)
VELDRA_DEFAULT_FUNCTION(fit_options)
VELDRA_DEFAULT_FUNCTION(fit_report)

#undef VELDRA_DEFAULT_FUNCTION

}  // extern "C"
