// The ground phase through the C interface: surfaces by name and by value, a landing's bounce
// and roll, and the path to rest.
#include <cstring>

#include "capi/capi_internal.h"
#include "ground/surfaces.h"

namespace veldra {
namespace capi {

namespace {

// Store and Load move the parameters as raw bytes, so a larger SurfaceParameters would overrun the
// host's struct. Growth of the type stops the build here instead.
static_assert(sizeof(SurfaceParameters) <= sizeof(static_cast<veldra_surface*>(nullptr)->parameters),
              "a host's surface value holds the ground's parameters");
static_assert(sizeof(static_cast<SurfaceParameters*>(nullptr)->Name) <=
                  sizeof(static_cast<veldra_surface*>(nullptr)->name),
              "a surface's name fits the host's field");

// The return after the switch covers a value that is none of the three enumerators.
int StatusOf(SurfaceStatus status) {
  switch (status) {
    case SurfaceStatus::Ok: return VELDRA_OK;
    case SurfaceStatus::UnknownName: return VELDRA_ERROR_UNKNOWN_NAME;
    case SurfaceStatus::OutOfRange: return VELDRA_ERROR_OUT_OF_RANGE;
  }
  return VELDRA_ERROR_INTERNAL;
}

// The whole struct is zeroed first, so name bytes and parameter bytes beyond what is copied hold
// zeros and not the host's old memory.
void Store(const SurfaceParameters& parameters, veldra_surface& surface) {
  std::memset(&surface, 0, sizeof surface);
  std::memcpy(surface.name, parameters.Name, sizeof parameters.Name);
  // Ends the string even if the copied name fills the field to its last byte.
  surface.name[sizeof surface.name - 1] = '\0';
  std::memcpy(surface.parameters, &parameters, sizeof parameters);
}

// Copying into a real SurfaceParameters avoids reading the host's bytes through a pointer of
// another type, which would also depend on their alignment.
SurfaceParameters Load(const veldra_surface& surface) {
  SurfaceParameters parameters;
  std::memcpy(&parameters, surface.parameters, sizeof parameters);
  return parameters;
}

}  // namespace

// parameters is overwritten even when the check fails, so callers use it only after VELDRA_OK.
int SurfaceOf(const veldra_surface& surface, SurfaceParameters& parameters) {
  parameters = Load(surface);
  for (int i = 0; i < kSurfaceParameterCount; ++i) {
    const veldra_range& range = *SurfaceParameterRange(i);
    const double value = SurfaceParameterValue(parameters, i);
    // Written as a negation so that NaN, for which both comparisons are false, is refused. The
    // limits themselves are allowed.
    if (!(value >= range.low && value <= range.high)) return VELDRA_ERROR_OUT_OF_RANGE;
  }
  return VELDRA_OK;
}

}  // namespace capi
}  // namespace veldra

using namespace veldra;
using namespace veldra::capi;

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_named(const char* name, double stimp_ft,
                                                          veldra_surface* surface) {
  if (name == nullptr || surface == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  return Guarded([&] {
    SurfaceParameters parameters;
    const SurfaceStatus status = ResolveSurface(name, stimp_ft, parameters);
    // The host's surface is written only on success; an unknown name or a value out of range
    // leaves it unchanged.
    if (status == SurfaceStatus::Ok) Store(parameters, *surface);
    return StatusOf(status);
  });
}

VELDRA_CORE_API const char* VELDRA_CORE_CALL veldra_surface_name(int index) {
  return SurfaceName(index);
}

VELDRA_CORE_API const veldra_range* VELDRA_CORE_CALL veldra_surface_parameter(int index) {
  return SurfaceParameterRange(index);
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_get(const veldra_surface* surface,
                                                        const char* parameter, double* value) {
  if (surface == nullptr || parameter == nullptr || value == nullptr) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  const int index = SurfaceParameterIndex(parameter);
  // A negative index means that no parameter has this name, and *value is left alone.
  if (index < 0) return VELDRA_ERROR_UNKNOWN_NAME;
  *value = SurfaceParameterValue(Load(*surface), index);
  return VELDRA_OK;
}

// The parameters are loaded into a copy, changed there and written back only on success, so a
// refused value leaves the surface intact.
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_set(veldra_surface* surface,
                                                        const char* parameter, double value) {
  if (surface == nullptr || parameter == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  SurfaceParameters parameters = Load(*surface);
  const SurfaceStatus status = SetSurfaceParameter(parameters, parameter, value);
  if (status == SurfaceStatus::Ok) {
    // Only the parameter bytes are written back. surface->name keeps the name it had, even though
    // the values may no longer be those of the named surface.
    std::memcpy(surface->parameters, &parameters, sizeof parameters);
  }
  return StatusOf(status);
}

// Runs the ground phase from a landing the host describes, without a flight. Of the workspace it
// uses only the ground path and its count, so no earlier veldra_shot is needed, but the path of
// one is replaced.
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_bounce(void* workspace, const veldra_landing* landing,
                                                   const veldra_conditions* conditions,
                                                   const veldra_surface* surface,
                                                   veldra_ground* ground) {
  if (workspace == nullptr || landing == nullptr || surface == nullptr || ground == nullptr) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    const veldra_landing& in = *landing;
    // The negated comparisons refuse NaN. The speed also needs Finite, since infinity is greater
    // than 0, while the angle is bounded on both sides and does not. Angles of exactly 0 and 90
    // degrees pass; a speed of 0 does not.
    if (!(in.speed_mph > 0.0) || !Finite(in.speed_mph) || !(in.angle_deg >= 0.0) ||
        !(in.angle_deg <= 90.0) || !Finite(in.spin_rpm)) {
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    // The hops skip their air drag when the air speed is not a number, so a NaN wind would run
    // on as if in a vacuum and look like a result; air that is not finite is refused whole.
    if (conditions != nullptr) {
      const veldra_conditions& c = *conditions;
      if (!Finite(c.wind_speed_ft_s) || !Finite(c.wind_direction_deg) || !Finite(c.altitude_ft) ||
          !Finite(c.temperature_f) || !Finite(c.humidity_pct)) {
        return VELDRA_ERROR_OUT_OF_RANGE;
      }
    }
    SurfaceParameters parameters;
    // Every refusal comes before the workspace is touched, so after one the previous ground path
    // can still be read.
    const int status = SurfaceOf(*surface, parameters);
    if (status != VELDRA_OK) return status;
    Workspace& work = WorkspaceOf(workspace);
    GroundResult& out = work.Ground;
    ComputeGroundPhase(GroundLanding{in.speed_mph, in.angle_deg, in.spin_rpm},
                       ConditionsOf(conditions), parameters, out);
    work.GroundPoints = out.PointCount;
    ground->computed = 1;
    // There is no carry in front of this landing, so the total is the roll itself, whereas
    // ShotResults takes the roll as the total less the carry.
    ground->total_yd = out.RollYards;
    ground->roll_yd = out.RollYards;
    ground->rest_downrange_yd = out.RestDownrangeYards;
    ground->rest_lateral_yd = out.RestLateralYards;
    ground->time_to_rest_s = out.TimeToRestSeconds;
    ground->bounces = out.Bounces;
    ground->spun_back = out.SpunBack ? 1 : 0;
    // roll_yd is not listed because it holds the same value as total_yd.
    const bool finite = Finite(ground->total_yd) && Finite(ground->rest_downrange_yd) &&
                        Finite(ground->rest_lateral_yd) && Finite(ground->time_to_rest_s);
    return finite ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
  });
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_ground_path(const void* workspace,
                                                        veldra_ground_point* points,
                                                        size_t capacity, size_t* count) {
  if (workspace == nullptr || count == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const Workspace& work = WorkspaceOf(workspace);
  // Bounded, so that even a workspace that never computed anything is not read past its end.
  const int32_t stored = work.GroundPoints;
  // A count of zero or less gives 0 and a count above kGroundPoints is cut to it. The sign is
  // tested before the cast, since a negative count would turn into a huge size_t.
  const size_t n = stored > 0 ? static_cast<size_t>(stored < kGroundPoints ? stored : kGroundPoints)
                              : 0u;
  // A NULL buffer that claims room is a NULL argument and writes nothing, not even the count.
  if (points == nullptr && n > 0 && capacity >= n) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  *count = n;
  // *count is already set, so a caller can ask first with a NULL buffer and capacity 0: with 40
  // points stored it gets 40 and this status, allocates, and calls again. Too small a buffer
  // receives no points at all, not a part of them.
  if (capacity < n) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  // With no points stored the loop does not run, which is why a NULL buffer is then accepted.
  for (size_t i = 0; i < n; ++i) {
    const GroundPoint& p = work.Ground.Points[i];
    points[i].time_s = p.Time;
    points[i].downrange_yd = p.Downrange;
    points[i].height_yd = p.Height;
    points[i].lateral_yd = p.Lateral;
  }
  return VELDRA_OK;
}

}  // extern "C"
