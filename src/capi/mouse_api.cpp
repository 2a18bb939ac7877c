// Mouse-played shots through the C interface: clubs, the scatter draws of a second, the launch.
#include "capi/capi_internal.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"

using namespace veldra;
using namespace veldra::capi;

// Turns a mouse swing into launch numbers in steps that the host joins. A club code is looked up
// for its index, a calendar second gives a pair of draws, and the launch call combines a swing
// with those draws. The draws pass through the host, so it can give the same pair again or none at
// all.
static_assert(VELDRA_CORE_CLUB_COUNT == kClubCount, "the header counts the club table's clubs");

namespace {

// Changes only A to Z, whatever the locale; digits and other characters pass through.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters alike in either case: "dr" is "DR".
bool SameCode(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
  }
  // The loop ends at the shorter code, so this is true only if both ended together: "P" and "PW"
  // compare a terminator with 'W' and differ.
  return *a == *b;
}

bool ValidDraw(int draw) { return draw >= 0 && draw <= kRandMax; }

}  // namespace

extern "C" {

VELDRA_CORE_API const char* VELDRA_CORE_CALL veldra_club_code(int club_index) {
  return club_index >= 0 && club_index < kClubCount ? ClubTable[club_index].Code : nullptr;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_club_index(const char* code) {
  if (code == nullptr) return -1;
  // The first matching club wins; -1 means none, and veldra_club_code answers null for it.
  for (int i = 0; i < kClubCount; ++i) {
    if (SameCode(code, ClubTable[i].Code)) return i;
  }
  return -1;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_scatter_draws(int64_t calendar_second,
                                                          veldra_draws* draws) {
  if (draws == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!WritableSized(draws)) return VELDRA_ERROR_STRUCT_SIZE;
  const ScatterDraws d = DrawScatter(calendar_second);
  veldra_draws out = Default<veldra_draws>();
  out.spin = d.Spin;
  out.ball_speed = d.BallSpeed;
  WriteSized(out, draws);
  return VELDRA_OK;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_mouse_launch(const veldra_swing* swing,
                                                         const veldra_draws* draws,
                                                         veldra_launch* launch) {
  if (swing == nullptr || launch == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  veldra_swing s;
  veldra_draws drawn = Default<veldra_draws>();
  if (!ReadSized(swing, s) || (draws != nullptr && !ReadSized(draws, drawn)) ||
      !WritableSized(launch)) {
    return VELDRA_ERROR_STRUCT_SIZE;
  }
  // Checked before the index reaches the club table. Power, factor and angles are not checked
  // here; a launch they make non-finite is reported at the end.
  if (s.club_index < 0 || s.club_index >= kClubCount) return VELDRA_ERROR_OUT_OF_RANGE;
  if (draws != nullptr && (!ValidDraw(drawn.spin) || !ValidDraw(drawn.ball_speed))) {
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  // Without draws the club's launch is scaled with zeros in the last two places, rather than with
  // the default draws, which are never used as if drawn.
  const LaunchData out =
      draws != nullptr
          ? SynthesizeMouseLaunch(s.club_index, s.power, s.launch_factor, s.launch_offset_deg,
                                  s.hla_deg, s.spin_axis_deg, {drawn.spin, drawn.ball_speed})
          : ScaleClubLaunch(s.club_index, s.power, s.launch_factor, s.launch_offset_deg,
                            s.hla_deg, s.spin_axis_deg, 0.0f, 0.0f);
  veldra_launch result = Default<veldra_launch>();
  result.ball_speed_mph = out.BallSpeed;
  result.vla_deg = out.VLA;
  result.hla_deg = out.HLA;
  result.spin_rpm = out.Spin;
  result.spin_axis_deg = out.SpinAxis;
  WriteSized(result, launch);
  // The launch has already been written, so the host can see which value was not finite.
  const bool finite = Finite(out.BallSpeed) && Finite(out.VLA) && Finite(out.HLA) &&
                      Finite(out.Spin) && Finite(out.SpinAxis);
  return finite ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
}

}  // extern "C"
