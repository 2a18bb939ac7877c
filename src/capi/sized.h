// Structs that grow: every public struct begins with its struct_size, and the library reads and
// writes only the members that lie wholly within it. A struct's layout is the list of its
// members' byte spans; a size is placed when it ends after one member and before the next
// begins (so a host's tail padding is allowed), and never beyond the library's own struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "veldra/core.h"

namespace veldra {
namespace capi {

struct MemberSpan {
  size_t Begin, End;
};

#define VELDRA_SPAN(Type, member) \
  MemberSpan { offsetof(Type, member), offsetof(Type, member) + sizeof(static_cast<Type*>(nullptr)->member) }

// Layout<T>::Members lists T's members after struct_size, in declaration order.
template <class T>
struct Layout;

#define VELDRA_LAYOUT(Type, ...)                          \
  template <>                                             \
  struct Layout<Type> {                                   \
    static constexpr MemberSpan Members[] = {__VA_ARGS__}; \
  }

VELDRA_LAYOUT(veldra_error, VELDRA_SPAN(veldra_error, line), VELDRA_SPAN(veldra_error, column),
              VELDRA_SPAN(veldra_error, message));
VELDRA_LAYOUT(veldra_launch, VELDRA_SPAN(veldra_launch, ball_speed_mph),
              VELDRA_SPAN(veldra_launch, vla_deg), VELDRA_SPAN(veldra_launch, hla_deg),
              VELDRA_SPAN(veldra_launch, spin_rpm), VELDRA_SPAN(veldra_launch, spin_axis_deg));
VELDRA_LAYOUT(veldra_conditions, VELDRA_SPAN(veldra_conditions, wind_speed_ft_s),
              VELDRA_SPAN(veldra_conditions, wind_direction_deg),
              VELDRA_SPAN(veldra_conditions, altitude_ft),
              VELDRA_SPAN(veldra_conditions, temperature_f),
              VELDRA_SPAN(veldra_conditions, humidity_pct));
VELDRA_LAYOUT(veldra_surface, VELDRA_SPAN(veldra_surface, name),
              VELDRA_SPAN(veldra_surface, parameters));
VELDRA_LAYOUT(veldra_shot_input, VELDRA_SPAN(veldra_shot_input, launch),
              VELDRA_SPAN(veldra_shot_input, conditions), VELDRA_SPAN(veldra_shot_input, table),
              VELDRA_SPAN(veldra_shot_input, surface), VELDRA_SPAN(veldra_shot_input, terrain),
              VELDRA_SPAN(veldra_shot_input, model));
VELDRA_LAYOUT(veldra_ground, VELDRA_SPAN(veldra_ground, computed),
              VELDRA_SPAN(veldra_ground, roll_yd), VELDRA_SPAN(veldra_ground, total_yd),
              VELDRA_SPAN(veldra_ground, rest_downrange_yd),
              VELDRA_SPAN(veldra_ground, rest_lateral_yd),
              VELDRA_SPAN(veldra_ground, time_to_rest_s), VELDRA_SPAN(veldra_ground, bounces),
              VELDRA_SPAN(veldra_ground, spun_back));
VELDRA_LAYOUT(veldra_shot_result, VELDRA_SPAN(veldra_shot_result, landed),
              VELDRA_SPAN(veldra_shot_result, carry_yd),
              VELDRA_SPAN(veldra_shot_result, landing_lateral_yd),
              VELDRA_SPAN(veldra_shot_result, apex_yd),
              VELDRA_SPAN(veldra_shot_result, late_spin_rpm),
              VELDRA_SPAN(veldra_shot_result, apex_time_s),
              VELDRA_SPAN(veldra_shot_result, greatest_height_yd),
              VELDRA_SPAN(veldra_shot_result, lateral_curve_yd),
              VELDRA_SPAN(veldra_shot_result, hang_time_s),
              VELDRA_SPAN(veldra_shot_result, descent_deg),
              VELDRA_SPAN(veldra_shot_result, landing_speed_mph),
              VELDRA_SPAN(veldra_shot_result, landing_spin_rpm),
              VELDRA_SPAN(veldra_shot_result, correction_factor),
              VELDRA_SPAN(veldra_shot_result, ground),
              VELDRA_SPAN(veldra_shot_result, landing_downrange_yd),
              VELDRA_SPAN(veldra_shot_result, landing_height_yd),
              VELDRA_SPAN(veldra_shot_result, rest_height_yd),
              VELDRA_SPAN(veldra_shot_result, at_rest));
VELDRA_LAYOUT(veldra_path_point, VELDRA_SPAN(veldra_path_point, phase),
              VELDRA_SPAN(veldra_path_point, time_s), VELDRA_SPAN(veldra_path_point, downrange_yd),
              VELDRA_SPAN(veldra_path_point, height_yd), VELDRA_SPAN(veldra_path_point, lateral_yd),
              VELDRA_SPAN(veldra_path_point, downrange_velocity_yd_s),
              VELDRA_SPAN(veldra_path_point, height_velocity_yd_s),
              VELDRA_SPAN(veldra_path_point, lateral_velocity_yd_s),
              VELDRA_SPAN(veldra_path_point, speed_mph), VELDRA_SPAN(veldra_path_point, spin_rpm));
VELDRA_LAYOUT(veldra_landing, VELDRA_SPAN(veldra_landing, speed_mph),
              VELDRA_SPAN(veldra_landing, angle_deg), VELDRA_SPAN(veldra_landing, spin_rpm),
              VELDRA_SPAN(veldra_landing, terrain));
VELDRA_LAYOUT(veldra_terrain, VELDRA_SPAN(veldra_terrain, kind),
              VELDRA_SPAN(veldra_terrain, landing_height_ft),
              VELDRA_SPAN(veldra_terrain, slope_pct),
              VELDRA_SPAN(veldra_terrain, slope_direction_deg),
              VELDRA_SPAN(veldra_terrain, callback), VELDRA_SPAN(veldra_terrain, user));
VELDRA_LAYOUT(veldra_terrain_sample, VELDRA_SPAN(veldra_terrain_sample, height_yd),
              VELDRA_SPAN(veldra_terrain_sample, normal),
              VELDRA_SPAN(veldra_terrain_sample, surface));
VELDRA_LAYOUT(veldra_swing, VELDRA_SPAN(veldra_swing, club_index), VELDRA_SPAN(veldra_swing, power),
              VELDRA_SPAN(veldra_swing, launch_factor),
              VELDRA_SPAN(veldra_swing, launch_offset_deg), VELDRA_SPAN(veldra_swing, hla_deg),
              VELDRA_SPAN(veldra_swing, spin_axis_deg));
VELDRA_LAYOUT(veldra_draws, VELDRA_SPAN(veldra_draws, spin), VELDRA_SPAN(veldra_draws, ball_speed));
VELDRA_LAYOUT(veldra_fit_shot, VELDRA_SPAN(veldra_fit_shot, launch),
              VELDRA_SPAN(veldra_fit_shot, conditions),
              VELDRA_SPAN(veldra_fit_shot, measured_carry_yd),
              VELDRA_SPAN(veldra_fit_shot, measured_apex_yd), VELDRA_SPAN(veldra_fit_shot, group));
VELDRA_LAYOUT(veldra_fit_options, VELDRA_SPAN(veldra_fit_options, apex_weight),
              VELDRA_SPAN(veldra_fit_options, smoothness), VELDRA_SPAN(veldra_fit_options, folds),
              VELDRA_SPAN(veldra_fit_options, model), VELDRA_SPAN(veldra_fit_options, run_tasks),
              VELDRA_SPAN(veldra_fit_options, progress), VELDRA_SPAN(veldra_fit_options, user));
VELDRA_LAYOUT(veldra_fit_report, VELDRA_SPAN(veldra_fit_report, smoothness),
              VELDRA_SPAN(veldra_fit_report, carry_rmse_before_yd),
              VELDRA_SPAN(veldra_fit_report, carry_rmse_after_yd),
              VELDRA_SPAN(veldra_fit_report, carry_rmse_cv_yd),
              VELDRA_SPAN(veldra_fit_report, apex_rmse_before_yd),
              VELDRA_SPAN(veldra_fit_report, apex_rmse_after_yd),
              VELDRA_SPAN(veldra_fit_report, apex_rmse_cv_yd), VELDRA_SPAN(veldra_fit_report, shots),
              VELDRA_SPAN(veldra_fit_report, touched_cells),
              VELDRA_SPAN(veldra_fit_report, pinned_cells),
              VELDRA_SPAN(veldra_fit_report, clamped_shots));

#undef VELDRA_LAYOUT

// The bytes of T a host's struct_size covers: the end of its last whole member; 0 when the
// size cannot be placed (0, inside a member, no member at all, or beyond the library's T).
template <class T>
size_t CoveredBytes(uint32_t size) {
  if (size > sizeof(T)) return 0;
  const MemberSpan* members = Layout<T>::Members;
  constexpr size_t count = sizeof(Layout<T>::Members) / sizeof(MemberSpan);
  size_t covered = 0;
  for (size_t i = 0; i < count; ++i) {
    if (members[i].End <= size) {
      covered = members[i].End;
    } else {
      // The size stops before this member: placed only if it does not end inside it.
      return size <= members[i].Begin ? covered : 0;
    }
  }
  return covered;
}

// A host struct's size as read from its first member.
template <class T>
uint32_t HostSize(const T* host) {
  uint32_t size;
  std::memcpy(&size, host, sizeof size);
  return size;
}

// The defaults of each struct (defaults.cpp), the veldra_default_* functions' values.
template <class T>
T Default();
template <> veldra_error Default<veldra_error>();
template <> veldra_launch Default<veldra_launch>();
template <> veldra_conditions Default<veldra_conditions>();
template <> veldra_surface Default<veldra_surface>();
template <> veldra_shot_input Default<veldra_shot_input>();
template <> veldra_ground Default<veldra_ground>();
template <> veldra_shot_result Default<veldra_shot_result>();
template <> veldra_path_point Default<veldra_path_point>();
template <> veldra_landing Default<veldra_landing>();
template <> veldra_swing Default<veldra_swing>();
template <> veldra_draws Default<veldra_draws>();
template <> veldra_fit_shot Default<veldra_fit_shot>();
template <> veldra_fit_options Default<veldra_fit_options>();
template <> veldra_fit_report Default<veldra_fit_report>();
template <> veldra_terrain Default<veldra_terrain>();
template <> veldra_terrain_sample Default<veldra_terrain_sample>();

// Reads a host's struct over T's defaults: false when its size cannot be placed.
template <class T>
bool ReadSized(const T* host, T& out) {
  const size_t covered = CoveredBytes<T>(HostSize(host));
  if (covered <= sizeof(uint32_t)) return false;
  out = Default<T>();
  std::memcpy(reinterpret_cast<char*>(&out) + sizeof(uint32_t),
              reinterpret_cast<const char*>(host) + sizeof(uint32_t), covered - sizeof(uint32_t));
  out.struct_size = static_cast<uint32_t>(sizeof(T));
  return true;
}

// A host's struct to be written: its size can be placed.
template <class T>
bool WritableSized(const T* host) {
  return CoveredBytes<T>(HostSize(host)) != 0;
}

// Writes value into a host's struct as far as its size reaches, its struct_size untouched.
// The host's size was checked with WritableSized.
template <class T>
void WriteSized(const T& value, T* host) {
  const size_t covered = CoveredBytes<T>(HostSize(host));
  if (covered <= sizeof(uint32_t)) return;
  std::memcpy(reinterpret_cast<char*>(host) + sizeof(uint32_t),
              reinterpret_cast<const char*>(&value) + sizeof(uint32_t), covered - sizeof(uint32_t));
}

// Whether the bytes of member span lie within a host's struct of the given covered bytes.
inline bool Covers(size_t covered, const MemberSpan& member) { return member.End <= covered; }

// A struct nested in another never grows: it carries its full size.
template <class T>
bool NestedWhole(const T& nested) {
  return nested.struct_size == sizeof(T);
}

}  // namespace capi
}  // namespace veldra
