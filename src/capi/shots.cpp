// Many shots in one call. Each is computed exactly as veldra_shot computes it alone.
#include "capi/capi_internal.h"

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shots(void* workspace, size_t count,
                                                  const veldra_launch* launches,
                                                  const veldra_conditions* conditions,
                                                  const veldra_table* table,
                                                  const veldra_surface* surface, float* blocks,
                                                  veldra_shot_result* results, int* statuses) {
  if (count == 0) return VELDRA_OK;
  if (workspace == nullptr || launches == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  int first = VELDRA_OK;
  for (size_t i = 0; i < count; ++i) {
    veldra_shot_result scratch;
    const int status =
        veldra_shot(workspace, &launches[i], conditions != nullptr ? &conditions[i] : nullptr,
                    table, surface, blocks != nullptr ? blocks + i * VELDRA_CORE_BLOCK_FLOATS : nullptr,
                    results != nullptr ? &results[i] : &scratch);
    if (statuses != nullptr) statuses[i] = status;
    if (first == VELDRA_OK) first = status;
  }
  return first;
}

}  // extern "C"
