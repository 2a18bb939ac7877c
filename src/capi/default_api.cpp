// veldra_defaults: each public struct filled with its defaults, as far as the caller's size
// reaches, so that a host of an older header is never handed more bytes than it declares.
#include <cstring>

#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

// The host's bytes are built in three layers whose order matters: zeros over its whole size, the
// defaults over the part both sides know, then its own size at the front.
template <class T>
int Fill(void* value, size_t size) {
  // The size field has 32 bits: without this test, a size of 2^32 + 8 would be cut to 8 by the
  // casts below.
  if (size > UINT32_MAX) return VELDRA_ERROR_STRUCT_SIZE;
  const size_t covered = CoveredBytes<T>(static_cast<uint32_t>(size));
  // Four bytes or fewer hold at most the size field itself and leave no room for a member to fill.
  if (covered <= sizeof(uint32_t)) return VELDRA_ERROR_STRUCT_SIZE;
  const T defaults = Default<T>();
  // This clears the tail of a host struct longer than T. With a size of 120 and a T of 104 bytes,
  // the defaults cover at most the first 104, and the last 16 read zero.
  std::memset(value, 0, size);
  std::memcpy(value, &defaults, covered);
  const uint32_t hostSize = static_cast<uint32_t>(size);
  // The copied defaults begin with the size of T, so the host's own size must replace it
  // afterwards; later calls read that field to know how far the struct reaches.
  std::memcpy(value, &hostSize, sizeof hostSize);
  return VELDRA_OK;
}

}  // namespace
}  // namespace capi
}  // namespace veldra

using namespace veldra::capi;

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_defaults(int kind, void* value, size_t struct_size) {
  if (value == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // The kind alone picks the type, and the size isn't compared with it, so the caller must pass
  // the two as a pair.
  switch (kind) {
    case VELDRA_STRUCT_ERROR: return Fill<veldra_error>(value, struct_size);
    case VELDRA_STRUCT_LAUNCH: return Fill<veldra_launch>(value, struct_size);
    case VELDRA_STRUCT_CONDITIONS: return Fill<veldra_conditions>(value, struct_size);
    case VELDRA_STRUCT_SURFACE: return Fill<veldra_surface>(value, struct_size);
    case VELDRA_STRUCT_SHOT_INPUT: return Fill<veldra_shot_input>(value, struct_size);
    case VELDRA_STRUCT_GROUND: return Fill<veldra_ground>(value, struct_size);
    case VELDRA_STRUCT_SHOT_RESULT: return Fill<veldra_shot_result>(value, struct_size);
    case VELDRA_STRUCT_PATH_POINT: return Fill<veldra_path_point>(value, struct_size);
    case VELDRA_STRUCT_LANDING: return Fill<veldra_landing>(value, struct_size);
    case VELDRA_STRUCT_SWING: return Fill<veldra_swing>(value, struct_size);
    case VELDRA_STRUCT_DRAWS: return Fill<veldra_draws>(value, struct_size);
    case VELDRA_STRUCT_FIT_SHOT: return Fill<veldra_fit_shot>(value, struct_size);
    case VELDRA_STRUCT_FIT_OPTIONS: return Fill<veldra_fit_options>(value, struct_size);
    case VELDRA_STRUCT_FIT_REPORT: return Fill<veldra_fit_report>(value, struct_size);
    case VELDRA_STRUCT_TERRAIN: return Fill<veldra_terrain>(value, struct_size);
    case VELDRA_STRUCT_TERRAIN_SAMPLE: return Fill<veldra_terrain_sample>(value, struct_size);
    default: return VELDRA_ERROR_OUT_OF_RANGE;
  }
}

}  // extern "C"
