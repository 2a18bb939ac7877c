// The defaults of every public struct: what veldra_default_<name>() returns and what a member
// beyond a host's struct_size reads as.
#include <cstring>
#include <limits>

#include "capi/capi_internal.h"
#include "ground/surfaces.h"

namespace veldra {
namespace capi {

namespace {

template <class T>
T Sized() {
  T value;
  // Clearing the bytes also zeroes any padding, which assigning members one by one would not. It
  // must come before struct_size is set.
  std::memset(&value, 0, sizeof value);
  value.struct_size = static_cast<uint32_t>(sizeof value);
  return value;
}

}  // namespace

veldra_surface SurfaceValue(const SurfaceParameters& parameters) {
  static_assert(sizeof(SurfaceParameters::Name) <= sizeof(veldra_surface::name),
                "a surface's name fits the host's field");
  veldra_surface surface = Sized<veldra_surface>();
  std::memcpy(surface.name, parameters.Name, sizeof parameters.Name);
  // Ends the name inside the host's field even if the copied bytes hold no terminator.
  surface.name[sizeof surface.name - 1] = '\0';
  // The parameters travel as raw bytes, so the host's field depends on the layout of
  // SurfaceParameters; SurfaceOf reads them back out.
  std::memcpy(surface.parameters, &parameters, sizeof parameters);
  return surface;
}

template <>
veldra_error Default<veldra_error>() {
  return Sized<veldra_error>();
}

template <>
veldra_launch Default<veldra_launch>() {
  return Sized<veldra_launch>();
}

template <>
veldra_conditions Default<veldra_conditions>() {
  veldra_conditions c = Sized<veldra_conditions>();
  c.temperature_f = 75.0;
  // Taken from the shared constant, so this default follows it when it changes.
  c.humidity_pct = kRelativeHumidityPercent;
  return c;
}

template <>
veldra_surface Default<veldra_surface>() {
  // The result is dereferenced at once, so the surface list has to keep an entry named fairway.
  return SurfaceValue(*FindSurface("fairway"));
}

template <>
veldra_shot_input Default<veldra_shot_input>() {
  veldra_shot_input input = Sized<veldra_shot_input>();
  // The nested structs carry a struct_size of their own, which the clearing in Sized leaves at 0;
  // their defaults set it.
  input.launch = Default<veldra_launch>();
  input.conditions = Default<veldra_conditions>();
  // The language doesn't promise that zeroed bytes make a null pointer, so pointers are set by
  // hand here and in the defaults below.
  input.table = nullptr;
  input.surface = nullptr;
  input.terrain = nullptr;
  // Together with the null table this selects the classic model's built-in table.
  input.model = VELDRA_MODEL_CLASSIC;
  return input;
}

template <>
veldra_ground Default<veldra_ground>() {
  return Sized<veldra_ground>();
}

template <>
veldra_shot_result Default<veldra_shot_result>() {
  veldra_shot_result result = Sized<veldra_shot_result>();
  // Replaces the zeroed ground so that its struct_size is set as well.
  result.ground = Default<veldra_ground>();
  return result;
}

template <>
veldra_path_point Default<veldra_path_point>() {
  return Sized<veldra_path_point>();
}

template <>
veldra_landing Default<veldra_landing>() {
  veldra_landing landing = Sized<veldra_landing>();
  landing.speed_mph = 60.0;
  landing.angle_deg = 40.0;
  landing.spin_rpm = 2500.0;
  landing.terrain = nullptr;
  return landing;
}

template <>
veldra_swing Default<veldra_swing>() {
  veldra_swing swing = Sized<veldra_swing>();
  swing.club_index = 0;
  swing.power = 1.0;
  swing.launch_factor = 1.0;
  return swing;
}

template <>
veldra_draws Default<veldra_draws>() {
  veldra_draws draws = Sized<veldra_draws>();
  draws.spin = 16384;
  draws.ball_speed = 16384;
  return draws;
}

template <>
veldra_fit_shot Default<veldra_fit_shot>() {
  veldra_fit_shot shot = Sized<veldra_fit_shot>();
  shot.launch = Default<veldra_launch>();
  shot.conditions = Default<veldra_conditions>();
  // The zero left by Sized would read as a measured apex of 0 yd, while NaN can't be taken for a
  // measurement. Test it with isnan, since NaN doesn't even equal itself.
  shot.measured_apex_yd = std::numeric_limits<double>::quiet_NaN();
  return shot;
}

template <>
veldra_fit_options Default<veldra_fit_options>() {
  veldra_fit_options options = Sized<veldra_fit_options>();
  // The same number as kFoldsDefault in calibration/fit.h, which this file doesn't include; change
  // both together.
  options.folds = 5;
  options.model = VELDRA_MODEL_CLASSIC;
  return options;
}

template <>
veldra_fit_report Default<veldra_fit_report>() {
  return Sized<veldra_fit_report>();
}

template <>
veldra_terrain Default<veldra_terrain>() {
  veldra_terrain terrain = Sized<veldra_terrain>();
  terrain.kind = VELDRA_TERRAIN_PLANE;
  terrain.callback = nullptr;
  terrain.user = nullptr;
  return terrain;
}

template <>
veldra_terrain_sample Default<veldra_terrain_sample>() {
  veldra_terrain_sample sample = Sized<veldra_terrain_sample>();
  // The second component is height, so the default normal (0, 1, 0) points straight up, as on
  // level ground. An all-zero normal has no direction and could not be made unit.
  sample.normal[1] = 1.0;
  sample.surface = nullptr;
  return sample;
}

}  // namespace capi
}  // namespace veldra
