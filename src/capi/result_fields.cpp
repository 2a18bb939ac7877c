// The one list of a shot's result quantities: every tool, binding and page names, labels and
// reads a result through it.
#include <cmath>
#include <cstring>

#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

// Describes each result quantity by a row holding its name, label, unit and limits, its byte span
// in the result struct, and its stored type. A host walks the rows by index until it gets null,
// then uses the same index to read that quantity from a result. Reading goes by byte offset in the
// host's own struct, so a struct too short to hold a quantity is refused for that one and still
// serves the others.
enum class Kind { Int, Double };

struct ResultField {
  veldra_range Range;
  MemberSpan Member;  // within veldra_shot_result
  // Decides how many bytes are copied and how they are read, so it must match the member's
  // declared type; nothing in the table checks that it does.
  Kind Type;
};

#define VELDRA_RESULT(member) VELDRA_SPAN(veldra_shot_result, member)
// Adds the offset of the nested ground struct to the member's offset within it, giving a span
// counted from the start of the result. If ground began at byte 100 and a double lay 8 bytes into
// it, the span would be 108 to 116. The null pointer is only an operand of sizeof and is never
// followed.
#define VELDRA_GROUND(member)                                                 \
  MemberSpan {                                                                \
    offsetof(veldra_shot_result, ground) + offsetof(veldra_ground, member),   \
        offsetof(veldra_shot_result, ground) + offsetof(veldra_ground, member) + \
            sizeof(static_cast<veldra_ground*>(nullptr)->member)              \
  }

// Infinity on the usual platforms, so a limit of this size excludes no finite value.
constexpr double kUnbounded = HUGE_VAL;

// A row's position is the index hosts use, so rows must not be moved or removed. Members of the
// nested ground struct need VELDRA_GROUND; rest_height_yd and at_rest sit in the result itself and
// use VELDRA_RESULT.
const ResultField kFields[] = {
    {{"landed", "landed", "", 0.0, 1.0}, VELDRA_RESULT(landed), Kind::Int},
    {{"carry_yd", "carry", "yd", -kUnbounded, kUnbounded}, VELDRA_RESULT(carry_yd), Kind::Double},
    {{"landing_downrange_yd", "landing downrange", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(landing_downrange_yd), Kind::Double},
    {{"landing_lateral_yd", "landing lateral", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(landing_lateral_yd), Kind::Double},
    {{"apex_yd", "apex", "yd", 0.0, kUnbounded}, VELDRA_RESULT(apex_yd), Kind::Double},
    {{"apex_time_s", "apex time", "s", 0.0, kUnbounded}, VELDRA_RESULT(apex_time_s), Kind::Double},
    {{"greatest_height_yd", "greatest height", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(greatest_height_yd), Kind::Double},
    {{"lateral_curve_yd", "lateral curve", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(lateral_curve_yd), Kind::Double},
    {{"hang_time_s", "hang time", "s", 0.0, kUnbounded}, VELDRA_RESULT(hang_time_s), Kind::Double},
    {{"descent_deg", "descent angle", "deg", -90.0, 90.0}, VELDRA_RESULT(descent_deg),
     Kind::Double},
    {{"landing_speed_mph", "landing speed", "mph", 0.0, kUnbounded},
     VELDRA_RESULT(landing_speed_mph), Kind::Double},
    {{"landing_spin_rpm", "landing spin", "rpm", -kUnbounded, kUnbounded},
     VELDRA_RESULT(landing_spin_rpm), Kind::Double},
    {{"late_spin_rpm", "late spin", "rpm", -kUnbounded, kUnbounded}, VELDRA_RESULT(late_spin_rpm),
     Kind::Double},
    {{"correction_factor", "correction factor", "", 0.0, kUnbounded},
     VELDRA_RESULT(correction_factor), Kind::Double},
    {{"ground_computed", "ground phase computed", "", 0.0, 1.0}, VELDRA_GROUND(computed),
     Kind::Int},
    {{"roll_yd", "roll", "yd", -kUnbounded, kUnbounded}, VELDRA_GROUND(roll_yd), Kind::Double},
    {{"total_yd", "total", "yd", 0.0, kUnbounded}, VELDRA_GROUND(total_yd), Kind::Double},
    {{"rest_downrange_yd", "rest downrange", "yd", -kUnbounded, kUnbounded},
     VELDRA_GROUND(rest_downrange_yd), Kind::Double},
    {{"rest_lateral_yd", "rest lateral", "yd", -kUnbounded, kUnbounded},
     VELDRA_GROUND(rest_lateral_yd), Kind::Double},
    {{"time_to_rest_s", "time to rest", "s", 0.0, kUnbounded}, VELDRA_GROUND(time_to_rest_s),
     Kind::Double},
    {{"bounces", "bounces", "", 0.0, kUnbounded}, VELDRA_GROUND(bounces), Kind::Int},
    {{"spun_back", "spun back", "", 0.0, 1.0}, VELDRA_GROUND(spun_back), Kind::Int},
    // Later members at the end, so that an index a host holds keeps its meaning.
    {{"landing_height_yd", "landing height", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(landing_height_yd), Kind::Double},
    {{"rest_height_yd", "rest height", "yd", -kUnbounded, kUnbounded},
     VELDRA_RESULT(rest_height_yd), Kind::Double},
    {{"at_rest", "at rest", "", 0.0, 1.0}, VELDRA_RESULT(at_rest), Kind::Int},
};

#undef VELDRA_RESULT
#undef VELDRA_GROUND

// Taken from the table, so an appended row is reachable without changing a count elsewhere.
constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);

}  // namespace
}  // namespace capi
}  // namespace veldra

using namespace veldra::capi;

extern "C" {

// The pointer leads into a constant table that lasts as long as the library is loaded; the host
// must not free it.
VELDRA_CORE_API const veldra_range* VELDRA_CORE_CALL veldra_result_field(int index) {
  return index >= 0 && index < kFieldCount ? &kFields[index].Range : nullptr;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_result_value(const veldra_shot_result* result,
                                                         int index, double* value) {
  if (result == nullptr || value == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (index < 0 || index >= kFieldCount) return VELDRA_ERROR_OUT_OF_RANGE;
  // The host's struct is read in place rather than copied into a full-size one, so a member it
  // lacks gives an error and not a filled-in value. Zero covered bytes means the stated size is
  // unusable.
  const size_t covered = CoveredBytes<veldra_shot_result>(HostSize(result));
  if (covered == 0) return VELDRA_ERROR_STRUCT_SIZE;
  const ResultField& field = kFields[index];
  if (!Covers(covered, field.Member)) return VELDRA_ERROR_STRUCT_SIZE;
  const char* at = reinterpret_cast<const char*>(result) + field.Member.Begin;
  // An int must be read as an int and then converted, so a flag of 1 becomes 1.0; copying its
  // bytes into the double would give an unrelated number.
  if (field.Type == Kind::Int) {
    int whole;
    std::memcpy(&whole, at, sizeof whole);
    *value = whole;
  } else {
    std::memcpy(value, at, sizeof *value);
  }
  return VELDRA_OK;
}

}  // extern "C"
