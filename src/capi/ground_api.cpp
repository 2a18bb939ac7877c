// The ground phase through the C interface: surfaces by name and by value, a landing's bounce
// and roll, and the path to rest.
#include <cstring>

#include "calibration/error.h"
#include "capi/capi_internal.h"
#include "ground/surfaces.h"

namespace veldra {
namespace capi {

namespace {

// Takes a host's surfaces and landings, checks their pointers and struct sizes, works on full-size
// local copies, and turns each outcome into a status code. A surface crosses the interface as a
// block of parameter bytes: naming one fills the block, and the get, set and caution calls load it
// back into the ground's own type. The bounce call runs the ground phase from a landing alone and
// leaves its points and path state in the workspace, where the path functions find them
// afterwards. The two asserts here keep the byte copies inside the host's fields.
static_assert(sizeof(SurfaceParameters) <= sizeof(static_cast<veldra_surface*>(nullptr)->parameters),
              "a host's surface value holds the ground's parameters");
static_assert(sizeof(static_cast<SurfaceParameters*>(nullptr)->Name) <=
                  sizeof(static_cast<veldra_surface*>(nullptr)->name),
              "a surface's name fits the host's field");

// The switch has no default, so a value outside the three cases falls through to the internal
// error.
int StatusOf(SurfaceStatus status) {
  switch (status) {
    case SurfaceStatus::Ok: return VELDRA_OK;
    case SurfaceStatus::UnknownName: return VELDRA_ERROR_UNKNOWN_NAME;
    case SurfaceStatus::OutOfRange: return VELDRA_ERROR_OUT_OF_RANGE;
  }
  return VELDRA_ERROR_INTERNAL;
}

// Copies the bytes out rather than casting the host's array, so neither its alignment nor C++
// aliasing rules matter. Only the size of SurfaceParameters is read; the rest of the array is
// ignored.
SurfaceParameters Load(const veldra_surface& surface) {
  SurfaceParameters parameters;
  std::memcpy(&parameters, surface.parameters, sizeof parameters);
  return parameters;
}

}  // namespace

}  // namespace capi
}  // namespace veldra

using namespace veldra;
using namespace veldra::capi;

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_named(const char* name, double stimp_ft,
                                                          veldra_surface* surface) {
  if (name == nullptr || surface == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // Checked before the name is resolved, so a host struct that cannot be written is refused first.
  if (!WritableSized(surface)) return VELDRA_ERROR_STRUCT_SIZE;
  return Guarded([&] {
    SurfaceParameters parameters;
    const SurfaceStatus status = ResolveSurface(name, stimp_ft, parameters);
    // An unknown name or a refused Stimp value leaves the host's surface as it was.
    if (status == SurfaceStatus::Ok) {
      WriteSized(SurfaceValue(parameters), surface);
    }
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
  veldra_surface full;
  if (!ReadSized(surface, full)) return VELDRA_ERROR_STRUCT_SIZE;
  const int index = SurfaceParameterIndex(parameter);
  // A negative index means that no parameter has this name; value is then left untouched.
  if (index < 0) return VELDRA_ERROR_UNKNOWN_NAME;
  *value = SurfaceParameterValue(Load(full), index);
  return VELDRA_OK;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_set(veldra_surface* surface,
                                                        const char* parameter, double value) {
  if (surface == nullptr || parameter == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  veldra_surface full;
  if (!ReadSized(surface, full)) return VELDRA_ERROR_STRUCT_SIZE;
  // The change is made on a local copy and goes back only when accepted, so a refused value never
  // leaves a half-changed surface. The copy in full also carries the members other than the
  // parameters, which return to the host with it.
  SurfaceParameters parameters = Load(full);
  const SurfaceStatus status = SetSurfaceParameter(parameters, parameter, value);
  if (status == SurfaceStatus::Ok) {
    std::memcpy(full.parameters, &parameters, sizeof parameters);
    WriteSized(full, surface);
  }
  return StatusOf(status);
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_caution(const veldra_surface* surface, double stimp_ft,
                                                            char* text, size_t capacity,
                                                            size_t* length) {
  if (surface == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  // A null text is allowed with zero capacity, which lets a host ask for the length first and call
  // again with a buffer.
  if (text == nullptr && capacity > 0) return VELDRA_ERROR_NULL_ARGUMENT;
  veldra_surface full;
  if (!ReadSized(surface, full)) return VELDRA_ERROR_STRUCT_SIZE;
  return Guarded([&] {
    const SurfaceFinding finding = SurfaceCaution(Load(full), stimp_ft);
    size_t needed = 0;
    switch (finding.What) {
      // No caution still goes through FormatText with an empty string, so text and length are
      // handled as for the other kinds.
      case SurfaceFinding::Kind::None:
        needed = FormatText(text, capacity, "%s", "");
        break;
      case SurfaceFinding::Kind::Unsourced:
        needed = FormatText(text, capacity, "%s", "the rough's values have no published source");
        break;
      case SurfaceFinding::Kind::Stimp:
        needed = FormatText(text, capacity, "Stimp %g ft is outside the %g-%g ft the bounce measurements cover",
                            finding.Value, finding.Low, finding.High);
        break;
      case SurfaceFinding::Kind::Parameter:
        // Equal limits mean a single fitted value, so the text names it once: limits 4 and 4 give
        // "differs from the 4", limits 4 and 6 give "is outside the 4-6".
        if (finding.Low == finding.High) {
          needed = FormatText(text, capacity, "%s %g differs from the %g every named surface was fitted with",
                              SurfaceParameterRange(finding.Parameter)->name, finding.Value, finding.Low);
        } else {
          needed = FormatText(text, capacity, "%s %g is outside the %g-%g the named surfaces were fitted in",
                              SurfaceParameterRange(finding.Parameter)->name, finding.Value, finding.Low,
                              finding.High);
        }
        break;
    }
    // The call returns OK whether or not there is a caution and whatever the capacity was, so a
    // host tells these cases apart by the length.
    if (length != nullptr) *length = needed;
    return VELDRA_OK;
  });
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_bounce(void* workspace, const veldra_landing* landing,
                                                   const veldra_conditions* conditions,
                                                   const veldra_surface* surface,
                                                   veldra_ground* ground) {
  if (workspace == nullptr || landing == nullptr || surface == nullptr || ground == nullptr) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    veldra_landing in;
    veldra_conditions air = Default<veldra_conditions>();
    veldra_surface groundSurface;
    // Null conditions skip the read and keep the defaults set above. The output's size is checked
    // here too, before any work is done.
    if (!ReadSized(landing, in) || (conditions != nullptr && !ReadSized(conditions, air)) ||
        !ReadSized(surface, groundSurface) || !WritableSized(ground)) {
      return VELDRA_ERROR_STRUCT_SIZE;
    }
    // The comparisons are negated so that NaN, which fails every comparison, is refused. Speed
    // needs its own finite check because infinity is above zero; the angle is bounded on both
    // sides and needs none. A speed of 0 is refused, angles of 0 and 90 pass, and spin may have
    // either sign.
    if (!(in.speed_mph > 0.0) || !Finite(in.speed_mph) || !(in.angle_deg >= 0.0) ||
        !(in.angle_deg <= 90.0) || !Finite(in.spin_rpm)) {
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    // The hops skip their air drag when the air speed is not a number, so a NaN wind would run
    // on as if in a vacuum and look like a result; air that is not finite is refused whole.
    if (!Finite(air.wind_speed_ft_s) || !Finite(air.wind_direction_deg) || !Finite(air.altitude_ft) ||
        !Finite(air.temperature_f) || !Finite(air.humidity_pct)) {
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    SurfaceParameters parameters;
    const int status = SurfaceOf(groundSurface, parameters);
    if (status != VELDRA_OK) return status;
    Terrain plane;
    HostGround host;
    const int terrainStatus = TerrainOf(in.terrain, plane, host);
    if (terrainStatus != VELDRA_OK) return terrainStatus;
    const Terrain terrain = RequestTerrain(plane, host);
    // Taken only after the input checks, so a refused landing leaves the path already in the
    // workspace alone. The status must be read before work() is used.
    const WorkspaceUse use(workspace);
    if (use.status() != VELDRA_OK) return use.status();
    Workspace& work = use.work();
    GroundResult& out = work.Ground;
    // The pitch mark at the origin, on the plane at its height or on the host's ground there.
    Touchdown touchdown = TouchdownFromLanding(GroundLanding{in.speed_mph, in.angle_deg, in.spin_rpm});
    touchdown.HeightYards = terrain.PlaneHeightYards;
    if (terrain.Function != nullptr) {
      GroundSample there;
      if (!terrain.Function(terrain.Context, 0.0, 0.0, there)) {
        // The workspace may still hold an earlier shot; clearing the kind and the point count
        // keeps that shot from being read as this landing's path.
        work.Path.Kind = PathKind::None;
        work.Ground.PointCount = 0;
        return VELDRA_ERROR_TERRAIN;
      }
      touchdown.HeightYards = there.HeightYards;
    }
    ComputeGroundPhase(touchdown, ConditionsOf(air), 1.0, parameters, terrain, out);
    // Clears what an earlier flight left in the path state, such as its touchdown and lane. It has
    // to come before the assignments below, which it would otherwise wipe.
    std::memset(&work.Path, 0, sizeof work.Path);
    if (out.TerrainFailed) {
      work.Path.Kind = PathKind::None;
      work.Ground.PointCount = 0;
      return VELDRA_ERROR_TERRAIN;
    }
    // This kind sends the path functions straight to the ground points, without looking for flight
    // records.
    work.Path.Kind = PathKind::Landing;
    work.Path.HasGround = 1;
    work.Path.EndTime = out.TimeToRestSeconds;
    // From the pitch mark, the total is the run.
    const veldra_ground g = GroundOf(out, out.RollYards, out.RollYards);
    // Written before the finite check, so a host that gets VELDRA_ERROR_NOT_FINITE still receives
    // the numbers that caused it.
    WriteSized(g, ground);
    const bool finite = Finite(g.total_yd) && Finite(g.rest_downrange_yd) &&
                        Finite(g.rest_lateral_yd) && Finite(g.time_to_rest_s) &&
                        GroundPathFinite(out);
    return finite ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
  });
}

}  // extern "C"
