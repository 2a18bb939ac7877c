// Structs that grow, prepared workspaces and tables, and the one list of results: what lets a
// host built against one header run against a later library, and refuses memory the library
// never filled instead of computing with it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capi/capi_internal.h"
#include "test_support.h"
#include "prepared_workspace.h"
#include "veldra/core.h"

namespace {

using veldra_test::PreparedWorkspace;

// Sets three launch values and leaves the rest at the defaults, struct sizes included. ExportCarry
// flies the same three numbers, so a change here has to be made there too.
veldra_shot_input Driver() {
  veldra_shot_input input = veldra_default_shot_input();
  input.launch.ball_speed_mph = 167.0;
  input.launch.vla_deg = 10.9;
  input.launch.spin_rpm = 2600.0;
  return input;
}

// The same drive through the exported function that takes plain numbers. It gives a float, which
// is why the tests narrow carry_yd before comparing for equality.
float ExportCarry() {
  return CalculateTrajectory(167.0, 10.9, 0.0, 2600.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0,
                             0.0, 0.0)[VELDRA_SUMMARY_CARRY];
}

// The structs a host built against an older header holds: the same members, fewer of them.
struct OlderInput {  // before the surface member
  // The size comes first, so the library can read it before it knows how much of the struct is
  // there. Order and types have to match the library's own struct, because the tests cast this one
  // to it.
  uint32_t struct_size;
  veldra_launch launch;
  veldra_conditions conditions;
  const veldra_table* table;
};
// Ends after landing_lateral_yd, so carry_yd lies inside the host's size and total_yd beyond it.
// The test of older hosts depends on that split.
struct OlderResult {  // the summary only
  uint32_t struct_size;
  int landed;
  double carry_yd;
  double landing_lateral_yd;
};

// Checks the sizes and values the defaults hand out, then flies a shot on them to show that they
// give the same carry as the export.
TEST(StructSize, DefaultsCarryTheirSizeAndTheExportsAir) {
  EXPECT_EQ(veldra_default_shot_input().struct_size, sizeof(veldra_shot_input));
  EXPECT_EQ(veldra_default_shot_input().launch.struct_size, sizeof(veldra_launch));
  EXPECT_EQ(veldra_default_shot_result().ground.struct_size, sizeof(veldra_ground));
  EXPECT_EQ(veldra_default_path_point().struct_size, sizeof(veldra_path_point));
  EXPECT_EQ(veldra_default_fit_report().struct_size, sizeof(veldra_fit_report));
  const veldra_conditions air = veldra_default_conditions();
  EXPECT_EQ(air.temperature_f, 75.0);
  EXPECT_EQ(air.humidity_pct, 40.0);
  EXPECT_EQ(air.wind_speed_ft_s, 0.0);
  // NaN stands for a value nobody measured, and since NaN equals nothing, not even itself, it
  // takes isnan to find it.
  EXPECT_TRUE(std::isnan(veldra_default_fit_shot().measured_apex_yd)) << "apex not measured";
  EXPECT_EQ(veldra_default_fit_options().folds, 5);
  EXPECT_STREQ(veldra_default_surface().name, "fairway-medium");

  PreparedWorkspace work;
  const veldra_shot_input driver = Driver();
  veldra_shot_result result = veldra_default_shot_result();
  ASSERT_EQ(veldra_shot(work.memory, &driver, nullptr, &result), VELDRA_OK);
  EXPECT_EQ(static_cast<float>(result.carry_yd), ExportCarry())
      << "the defaults' air is the exports' air: carry " << result.carry_yd;
}

// Each call gets a buffer filled with a pattern, so that any byte written where it shouldn't be
// stands out.
TEST(StructSize, DefaultsFillOnlyTheSizeTheCallerDeclares) {
  // A host of an older header asks for its shorter struct: nothing past it is written.
  unsigned char memory[sizeof(veldra_shot_result) + 16];
  // The pattern is not zero, so a stray zero written past the end shows up as well.
  std::memset(memory, 0x5A, sizeof memory);
  ASSERT_EQ(veldra_defaults(VELDRA_STRUCT_SHOT_RESULT, memory, sizeof(OlderResult)), VELDRA_OK);
  const OlderResult* older = reinterpret_cast<const OlderResult*>(memory);
  EXPECT_EQ(older->struct_size, sizeof(OlderResult));
  EXPECT_EQ(older->carry_yd, 0.0);
  // Covers both the members the older host doesn't have and the 16 spare bytes after the library's
  // full struct.
  for (size_t i = sizeof(OlderResult); i < sizeof memory; ++i) {
    ASSERT_EQ(memory[i], 0x5A) << "byte " << i << " past the caller's struct was written";
  }
  // A size the library cannot place, or a kind it does not know, writes nothing.
  std::memset(memory, 0x5A, sizeof memory);
  EXPECT_EQ(veldra_defaults(VELDRA_STRUCT_SHOT_RESULT, memory, sizeof(veldra_shot_result) + 8),
            VELDRA_ERROR_STRUCT_SIZE);
  // This size ends four bytes into vla_deg, which would leave that member cut in two.
  EXPECT_EQ(veldra_defaults(VELDRA_STRUCT_LAUNCH, memory, offsetof(veldra_launch, vla_deg) + 4),
            VELDRA_ERROR_STRUCT_SIZE)
      << "inside a member";
  // Kind 0 lies below the valid kinds and the next call's kind lies just above the last. A kind
  // added after VELDRA_STRUCT_TERRAIN_SAMPLE has to take its place there, or this check fails.
  EXPECT_EQ(veldra_defaults(0, memory, sizeof(veldra_launch)), VELDRA_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(veldra_defaults(VELDRA_STRUCT_TERRAIN_SAMPLE + 1, memory, sizeof(veldra_launch)),
            VELDRA_ERROR_OUT_OF_RANGE);
  // The first byte is enough to look at: the struct size sits there, so filling in defaults would
  // change it.
  EXPECT_EQ(memory[0], 0x5A);
  EXPECT_EQ(veldra_defaults(VELDRA_STRUCT_LAUNCH, nullptr, sizeof(veldra_launch)),
            VELDRA_ERROR_NULL_ARGUMENT);
}

// Feeds the library structs whose size is wrong in one place at a time, the input, a struct nested
// in it or the result, and expects the same error for each.
TEST(StructSize, ZeroFilledAndUnplaceableSizesAreRefusedWithNothingWritten) {
  PreparedWorkspace work;
  float block[VELDRA_CORE_BLOCK_FLOATS];
  veldra_shot_result result = veldra_default_shot_result();
  // A marker no carry can equal. It is looked at once, at the end, and so covers all the refused
  // calls that were given this result.
  result.carry_yd = -7.0;

  // A host that zero-fills its structs instead of taking the defaults (0 F air) is refused.
  veldra_shot_input zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(veldra_shot(work.memory, &zero, block, &result), VELDRA_ERROR_STRUCT_SIZE);
  veldra_shot_input zeroAir = Driver();
  // The outer struct is in order here and only the nested conditions have size 0, so the refusal
  // has to come from checking the nested size.
  std::memset(&zeroAir.conditions, 0, sizeof zeroAir.conditions);
  EXPECT_EQ(veldra_shot(work.memory, &zeroAir, block, &result), VELDRA_ERROR_STRUCT_SIZE)
      << "a nested struct carries its full size";
  // Conditions passed on their own go through the same size check as those inside a shot input.
  veldra_conditions air = {};
  const veldra_launch launch = Driver().launch;
  EXPECT_EQ(veldra_check_launch(&launch, &air, nullptr), VELDRA_ERROR_STRUCT_SIZE);

  // Each size is tried twice, first on the input and then on the result.
  const struct {
    const char* what;
    uint32_t size;
  } sizes[] = {
      {"0", 0},
      {"only the size", sizeof(uint32_t)},
      {"inside the launch", static_cast<uint32_t>(offsetof(veldra_shot_input, launch) + 4)},
      {"larger than the library's", static_cast<uint32_t>(sizeof(veldra_shot_input) + 8)},
  };
  // Both structs are made anew on each round, so the size under test is the only thing wrong in
  // either call.
  for (const auto& s : sizes) {
    veldra_shot_input input = Driver();
    input.struct_size = s.size;
    EXPECT_EQ(veldra_shot(work.memory, &input, block, &result), VELDRA_ERROR_STRUCT_SIZE) << s.what;
    veldra_shot_result shortResult = veldra_default_shot_result();
    shortResult.struct_size = s.size;
    const veldra_shot_input driver = Driver();
    EXPECT_EQ(veldra_shot(work.memory, &driver, block, &shortResult), VELDRA_ERROR_STRUCT_SIZE)
        << "result " << s.what;
  }
  EXPECT_EQ(result.carry_yd, -7.0) << "a refused call wrote the result";
}

// Plays a host that knows only the shorter structs: it fills them itself, casts them to the
// library's types and expects the carry of a current host.
TEST(StructSize, AnOlderHostsShorterStructsRunUnchanged) {
  PreparedWorkspace work;
  OlderInput input;
  // This size ends before the surface member, which tells the library that there is none to read.
  input.struct_size = sizeof input;
  input.launch = Driver().launch;
  input.conditions = veldra_default_conditions();
  input.table = nullptr;
  // The result sits in a larger buffer so that a write past its size shows.
  unsigned char buffer[sizeof(veldra_shot_result) + 16];
  std::memset(buffer, 0x5A, sizeof buffer);
  OlderResult* result = reinterpret_cast<OlderResult*>(buffer);
  result->struct_size = sizeof(OlderResult);
  // The casts promise more memory than there is behind the pointers. The call is sound only
  // because the library goes by struct_size and not by its own sizeof.
  ASSERT_EQ(veldra_shot(work.memory, reinterpret_cast<const veldra_shot_input*>(&input), nullptr,
                        reinterpret_cast<veldra_shot_result*>(result)),
            VELDRA_OK);
  EXPECT_EQ(result->struct_size, sizeof(OlderResult)) << "the host's size is left as it was";
  EXPECT_EQ(result->landed, 1);
  EXPECT_EQ(static_cast<float>(result->carry_yd), ExportCarry()) << result->carry_yd;
  for (size_t i = sizeof(OlderResult); i < sizeof buffer; ++i) {
    ASSERT_EQ(buffer[i], 0x5A) << "byte " << i << " past the host's result was written";
  }
  // A result field beyond the host's size is not read from its memory.
  double value = -1.0;
  // The list has no count of its own; the first index without a field ends it. Of the statuses,
  // the two checked are a field inside the host's size and one beyond it.
  for (int i = 0; veldra_result_field(i) != nullptr; ++i) {
    const std::string name = veldra_result_field(i)->name;
    const int status = veldra_result_value(reinterpret_cast<veldra_shot_result*>(result), i, &value);
    if (name == "carry_yd") {
      EXPECT_EQ(status, VELDRA_OK);
      EXPECT_EQ(value, result->carry_yd);
    } else if (name == "total_yd") {
      EXPECT_EQ(status, VELDRA_ERROR_STRUCT_SIZE);
    }
  }
}

// Runs three shots in one call on the shorter structs and holds each against the same shot flown
// alone with full-size ones.
TEST(StructSize, ArraysAreStridedByTheirFirstElement) {
  // The batch and the single shots each get their own workspace, so neither leaves anything behind
  // for the other.
  PreparedWorkspace many, one;
  OlderInput inputs[3];
  const double speeds[3] = {167.0, 120.0, 90.0};
  for (int i = 0; i < 3; ++i) {
    inputs[i].struct_size = sizeof(OlderInput);
    inputs[i].launch = Driver().launch;
    inputs[i].launch.ball_speed_mph = speeds[i];
    inputs[i].conditions = veldra_default_conditions();
    inputs[i].table = nullptr;
  }
  OlderResult results[3];
  for (OlderResult& r : results) r.struct_size = sizeof r;
  // The elements lie sizeof(OlderInput) bytes apart. Stepping by the library's larger struct would
  // read the second shot from the wrong place.
  ASSERT_EQ(veldra_shots(many.memory, 3, reinterpret_cast<const veldra_shot_input*>(inputs), nullptr,
                         reinterpret_cast<veldra_shot_result*>(results), nullptr),
            VELDRA_OK);
  for (int i = 0; i < 3; ++i) {
    veldra_shot_input alone = Driver();
    alone.launch.ball_speed_mph = speeds[i];
    veldra_shot_result r = veldra_default_shot_result();
    ASSERT_EQ(veldra_shot(one.memory, &alone, nullptr, &r), VELDRA_OK);
    // Compared without a tolerance: the size of the struct and the place in the array must not
    // change a single bit.
    EXPECT_EQ(results[i].carry_yd, r.carry_yd) << "shot " << i;
  }
  // Results after the first take its size, whatever their own memory held.
  OlderResult garbage[3];
  // This leaves the second and third results with a struct size of 0xFFFFFFFF, far beyond any real
  // one. Only the first gets a valid size, so the call can succeed only if the others' sizes are
  // not trusted.
  std::memset(garbage, 0xFF, sizeof garbage);
  garbage[0].struct_size = sizeof(OlderResult);
  ASSERT_EQ(veldra_shots(many.memory, 3, reinterpret_cast<const veldra_shot_input*>(inputs), nullptr,
                         reinterpret_cast<veldra_shot_result*>(garbage), nullptr),
            VELDRA_OK);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(garbage[i].struct_size, sizeof(OlderResult)) << "result " << i;
    EXPECT_EQ(garbage[i].carry_yd, results[i].carry_yd) << "result " << i;
  }
  // An element whose size differs from the first's is refused on its own.
  inputs[1].struct_size = sizeof(veldra_shot_input);
  int statuses[3];
  // The return value reports the failure of the one shot, while statuses tells which it was and
  // that the shots on either side of it still ran.
  EXPECT_EQ(veldra_shots(many.memory, 3, reinterpret_cast<const veldra_shot_input*>(inputs), nullptr,
                         nullptr, statuses),
            VELDRA_ERROR_STRUCT_SIZE);
  EXPECT_EQ(statuses[0], VELDRA_OK);
  EXPECT_EQ(statuses[1], VELDRA_ERROR_STRUCT_SIZE);
  EXPECT_EQ(statuses[2], VELDRA_OK);
}

// Takes one piece of memory through its states in order: zeroed, wrongly prepared, prepared but
// empty, and holding a shot.
TEST(Workspace, MemoryTheLibraryDidNotPrepareIsRefused) {
  const size_t bytes = veldra_workspace_size();
  // Doubles give the storage their alignment. The division may drop up to 7 bytes, and the
  // misaligned try starts one byte in, so two more doubles are added: 100 bytes would give 12 + 2
  // = 14 doubles, or 112 bytes, where 101 are needed.
  std::vector<double> storage(bytes / sizeof(double) + 2);
  void* memory = storage.data();
  const veldra_shot_input driver = Driver();
  veldra_path_point point = veldra_default_path_point();

  std::memset(memory, 0, bytes);
  EXPECT_EQ(veldra_shot(memory, &driver, nullptr, nullptr), VELDRA_ERROR_NOT_PREPARED) << "never prepared";
  EXPECT_EQ(veldra_path_at(memory, 0.0, &point), VELDRA_ERROR_NOT_PREPARED);
  EXPECT_EQ(veldra_workspace_prepare(memory, bytes - 1), VELDRA_ERROR_NOT_PREPARED) << "too small";
  // A failed prepare must not leave the memory looking prepared, so the shot is tried again after
  // it.
  EXPECT_EQ(veldra_shot(memory, &driver, nullptr, nullptr), VELDRA_ERROR_NOT_PREPARED);
  void* misaligned = static_cast<char*>(memory) + 1;
  EXPECT_EQ(veldra_workspace_prepare(misaligned, bytes), VELDRA_ERROR_NOT_PREPARED) << "misaligned";
  EXPECT_EQ(veldra_shot(misaligned, &driver, nullptr, nullptr), VELDRA_ERROR_NOT_PREPARED);

  ASSERT_EQ(veldra_workspace_prepare(memory, bytes), VELDRA_OK);
  // Prepared memory without a path gives an error of its own, so a host can tell a missing shot
  // from a missing prepare.
  EXPECT_EQ(veldra_path_at(memory, 0.0, &point), VELDRA_ERROR_NO_DATA) << "no shot yet";
  EXPECT_EQ(veldra_shot(memory, &driver, nullptr, nullptr), VELDRA_OK);
  EXPECT_EQ(veldra_path_at(memory, 0.0, &point), VELDRA_OK);
}

// Holds the workspace inside an inner block and tries every kind of call on it. Leaving the block
// destroys the hold, and the last check shows that the workspace is free again.
TEST(Workspace, AComputationRunningInItRefusesAnother) {
  PreparedWorkspace work;
  const veldra_shot_input driver = Driver();
  // A path has to be there before the hold. Otherwise the read after the release would find no
  // data instead of succeeding.
  ASSERT_EQ(veldra_shot(work.memory, &driver, nullptr, nullptr), VELDRA_OK);
  veldra_path_point point = veldra_default_path_point();
  {
    // Another thread's shot in progress, held as the library holds it.
    const veldra::capi::WorkspaceUse held(work.memory);
    ASSERT_EQ(held.status(), VELDRA_OK);
    float block[VELDRA_CORE_BLOCK_FLOATS];
    // A marker for the block, which a refused shot must leave as it was.
    block[VELDRA_SUMMARY_CARRY] = -1.0f;
    EXPECT_EQ(veldra_shot(work.memory, &driver, block, nullptr), VELDRA_ERROR_BUSY);
    EXPECT_EQ(block[VELDRA_SUMMARY_CARRY], -1.0f);
    EXPECT_EQ(veldra_shots(work.memory, 1, &driver, nullptr, nullptr, nullptr), VELDRA_ERROR_BUSY);
    // Reading is refused as well as computing, since a running shot may be replacing the very path
    // that would be read.
    EXPECT_EQ(veldra_path_at(work.memory, 1.0, &point), VELDRA_ERROR_BUSY);
  }
  EXPECT_EQ(veldra_path_at(work.memory, 1.0, &point), VELDRA_OK) << "released when done";
}

// Tries each use of a table on zeroed memory, then fills that same memory and flies with it.
TEST(Tables, MemoryNoTableCallFilledIsRefused) {
  std::vector<unsigned char> memory(veldra_table_size(), 0);
  const veldra_table* zero = reinterpret_cast<const veldra_table*>(memory.data());
  PreparedWorkspace work;
  veldra_shot_input input = Driver();
  // The input keeps this pointer for the whole test, so the second shot sees the filled table
  // without any change to the input.
  input.table = zero;
  double factor = 0.0;
  char hash[VELDRA_TABLE_HASH_CHARS];
  size_t length = 0;
  EXPECT_EQ(veldra_shot(work.memory, &input, nullptr, nullptr), VELDRA_ERROR_NOT_PREPARED)
      << "a zero-filled table flew with carry 0";
  EXPECT_EQ(veldra_table_lookup(zero, 167.0, 2600.0, &factor), VELDRA_ERROR_NOT_PREPARED);
  EXPECT_EQ(veldra_table_hash(zero, hash), VELDRA_ERROR_NOT_PREPARED);
  // Even a question about the length alone, with no buffer, is refused for a table that was never
  // filled.
  EXPECT_EQ(veldra_table_format(zero, nullptr, 0, &length), VELDRA_ERROR_NOT_PREPARED);
  veldra_table* filled = reinterpret_cast<veldra_table*>(memory.data());
  // A null source is accepted here, and the table it gives leaves the carry equal to the export's,
  // as the last check shows.
  ASSERT_EQ(veldra_table_copy(filled, nullptr), VELDRA_OK);
  veldra_shot_result result = veldra_default_shot_result();
  EXPECT_EQ(veldra_shot(work.memory, &input, nullptr, &result), VELDRA_OK);
  EXPECT_EQ(static_cast<float>(result.carry_yd), ExportCarry());
}

// Holds the library's list of result fields against a table written out here, in both directions.
// A member added to the result needs a row in the table as well as an entry in the list.
TEST(ResultFields, OneNamedListCoversEveryQuantityOfTheResult) {
  PreparedWorkspace work;
  veldra_surface fairway = veldra_default_surface();
  veldra_shot_input input = Driver();
  // The tilted axis curves the shot, which the strict comparison at the end of the test needs: a
  // straight shot would have a downrange equal to its carry.
  input.launch.spin_axis_deg = 12.0;
  // With a surface the ground phase runs too, so the fields for roll, total and rest come from a
  // real computation.
  input.surface = &fairway;
  veldra_shot_result r = veldra_default_shot_result();
  ASSERT_EQ(veldra_shot(work.memory, &input, nullptr, &r), VELDRA_OK);
  // Every member of the result, by the name the list gives it.
  const struct {
    const char* name;
    // Whole-number members are multiplied by 1.0 in the rows, because braces don't allow an int
    // variable to narrow into a double.
    double value;
  } members[] = {{"landed", 1.0 * r.landed},
                 {"carry_yd", r.carry_yd},
                 {"landing_downrange_yd", r.landing_downrange_yd},
                 {"landing_lateral_yd", r.landing_lateral_yd},
                 {"apex_yd", r.apex_yd},
                 {"apex_time_s", r.apex_time_s},
                 {"greatest_height_yd", r.greatest_height_yd},
                 {"lateral_curve_yd", r.lateral_curve_yd},
                 {"hang_time_s", r.hang_time_s},
                 {"descent_deg", r.descent_deg},
                 {"landing_speed_mph", r.landing_speed_mph},
                 {"landing_spin_rpm", r.landing_spin_rpm},
                 {"late_spin_rpm", r.late_spin_rpm},
                 {"correction_factor", r.correction_factor},
                 {"ground_computed", 1.0 * r.ground.computed},
                 {"roll_yd", r.ground.roll_yd},
                 {"total_yd", r.ground.total_yd},
                 {"rest_downrange_yd", r.ground.rest_downrange_yd},
                 {"rest_lateral_yd", r.ground.rest_lateral_yd},
                 {"time_to_rest_s", r.ground.time_to_rest_s},
                 {"bounces", 1.0 * r.ground.bounces},
                 {"spun_back", 1.0 * r.ground.spun_back},
                 {"landing_height_yd", r.landing_height_yd},
                 {"rest_height_yd", r.rest_height_yd},
                 {"at_rest", 1.0 * r.at_rest}};
  std::set<std::string> listed;
  int count = 0;
  for (; veldra_result_field(count) != nullptr; ++count) {
    const veldra_range* field = veldra_result_field(count);
    // insert reports false when the name is already in the set, which is how a repeated entry is
    // caught.
    EXPECT_TRUE(listed.insert(field->name).second) << field->name << " listed twice";
    EXPECT_GT(std::strlen(field->label), 0u) << field->name;
    // Starting from NaN catches a call that reports success without writing: NaN fails both range
    // comparisons below.
    double value = std::nan("");
    ASSERT_EQ(veldra_result_value(&r, count, &value), VELDRA_OK) << field->name;
    EXPECT_TRUE(value >= field->low && value <= field->high)
        << field->name << " = " << value << " outside its range";
    bool found = false;
    for (const auto& m : members) {
      // Making a string of one side compares the text; two plain char pointers would be compared
      // by address.
      if (field->name == std::string(m.name)) {
        EXPECT_EQ(value, m.value) << field->name;
        found = true;
      }
    }
    EXPECT_TRUE(found) << field->name << " is no member of the result";
  }
  // No name is listed twice and each was found in the table, so equal counts mean that the two
  // match one for one.
  EXPECT_EQ(count, static_cast<int>(sizeof members / sizeof members[0]))
      << "a member of the result is missing from the list";
  // The index is checked at the low end too, not just past the last field.
  EXPECT_EQ(veldra_result_field(-1), nullptr);
  // The landing's downrange coordinate and lateral make up the carry, a distance from the tee.
  constexpr double kCarryToleranceYd = 0.01;
  // For 240 yd downrange and 10 yd to the side the distance is the root of 57700, about 240.21 yd,
  // and the carry has to be within 0.01 yd of it.
  EXPECT_NEAR(std::hypot(r.landing_downrange_yd, r.landing_lateral_yd), r.carry_yd,
              kCarryToleranceYd);
  EXPECT_LT(r.landing_downrange_yd, r.carry_yd) << "a curved shot lands short of its carry downrange";
}

}  // namespace
