// Hostile input: no argument of any export crashes, reads outside a table or leaves a value of
// an earlier call in the block. The sanitizer build runs these same tests.
#include <array>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "flight/integrate.h"
#include "fixed_clock.h"
#include "shot/trajectory.h"
#include "test_support.h"

namespace veldra {
namespace {

using veldra_test::CopyBlock;
using veldra_test::SameBytes;

const double kHostile[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e308,
                           -1e308,
                           std::numeric_limits<double>::denorm_min(),
                           -0.0};

// A normal shot: every hostile value replaces one of its arguments.
const std::array<double, 14> kBaseShot = {150, 12, 2, 4000, 0, 10, 45, 0, 0, 500, 70, 0, 0, 5};
const std::array<double, 9> kBaseMouse = {1.0, 1.0, 0.0, 1.5, 8.0, 120.0, 300.0, 65.0, -3.0};

// The pointer returned is the library's one block, not a fresh array, so a result that must
// outlive the next export call has to go through CopyBlock first.
const float* Shot(const std::array<double, 14>& a) {
  return CalculateTrajectory(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                             a[11], a[12], a[13]);
}
const float* Mouse(int32_t club, const std::array<double, 9>& a) {
  return CalculateTrajectoryMouse(club, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

// The static runs the export once, on first use, and keeps the pointer. That call also writes the
// block, so Poison fetches the address before its loop rather than after it.
const float* testBlockAddress() {
  static const float* const address =
      CalculateTrajectory(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  return address;
}

// Fills the block with a value no computation produces, so a slot the call skips shows.
constexpr float kPoison = -123456.75f;
void Poison() {
  // The block lives at one address for the life of the library; the test writes over it.
  float* block = const_cast<float*>(testBlockAddress());
  for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) block[i] = kPoison;
}
// Exact equality works because -123456.75 fits a float without rounding. A NaN slot compares
// unequal and so counts as written, which matters here because hostile arguments may legitimately
// leave NaN in the block.
int PoisonedFloats(const float* block) {
  int count = 0;
  for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) count += block[i] == kPoison;
  return count;
}

// One second shared by the FixedClock in this process and the command line given to the helper
// process, so that both compute a mouse call for the same time.
constexpr int64_t kFixedSecond = 1767225600;

TEST(Hostile, EveryArgumentOfCalculateTrajectory) {
  for (int arg = 0; arg < 14; ++arg) {
    for (double value : kHostile) {
      std::array<double, 14> a = kBaseShot;
      // Only this argument is hostile: the array is copied anew from kBaseShot on every pass, so a
      // failure points at a single argument and value.
      a[static_cast<std::size_t>(arg)] = value;
      Poison();
      const float* block = Shot(a);
      SCOPED_TRACE("argument " + std::to_string(arg + 1) + " = " + std::to_string(value));
      EXPECT_EQ(PoisonedFloats(block), 0) << "the whole block is rewritten";
      EXPECT_EQ(block[VELDRA_SUMMARY_POINT_COUNT], 201.0f);
      // Written as a negated less-than so that a NaN apex passes; EXPECT_GE would fail on it.
      EXPECT_FALSE(block[VELDRA_SUMMARY_APEX] < 0.0f) << "the apex is never negative";
      // The block is a function of the call alone.
      const std::vector<float> first = CopyBlock(block);
      // The first result was copied out beforehand because this second call writes the same block;
      // comparing through the old pointer would compare the block with itself.
      EXPECT_TRUE(SameBytes(first, CopyBlock(Shot(a))));
    }
  }
  // NaN flows into the numbers: a NaN ball speed leaves no finite carry.
  std::array<double, 14> a = kBaseShot;
  a[0] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Shot(a)[VELDRA_SUMMARY_CARRY]));
}

TEST(Hostile, EveryArgumentOfCalculateTrajectoryMouse) {
  const veldra_test::FixedClock clock(kFixedSecond);
  // 0 and 26 are the outermost clubs that yield a computed block; their neighbours -1 and 27
  // appear in the rejected list below.
  for (int club : {0, 13, 25, 26}) {
    for (int arg = 0; arg < 9; ++arg) {
      for (double value : kHostile) {
        std::array<double, 9> a = kBaseMouse;
        a[static_cast<std::size_t>(arg)] = value;
        Poison();
        const float* block = Mouse(club, a);
        SCOPED_TRACE("club " + std::to_string(club) + ", argument " + std::to_string(arg + 2) +
                     " = " + std::to_string(value));
        EXPECT_EQ(PoisonedFloats(block), 0);
        EXPECT_EQ(block[VELDRA_SUMMARY_POINT_COUNT], 201.0f);
        EXPECT_TRUE(SameBytes(CopyBlock(block), CopyBlock(Mouse(club, a))));
      }
    }
  }
  for (int32_t club : {-1, 27, INT_MIN, INT_MAX, INT_MIN + 1, 1 << 20}) {
    // A rejected club must still write the block: starting from poison, a zero in every slot can
    // only come from this call, not from an earlier one.
    Poison();
    const float* block = Mouse(club, kBaseMouse);
    for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) ASSERT_EQ(block[i], 0.0f) << club << " at " << i;
  }
}

// Kept at namespace scope because the sink is a plain function pointer and has no way to carry a
// reference to a local vector.
std::vector<std::string> Captured;
void Capture(const char* text, std::size_t length) { Captured.emplace_back(text, length); }

TEST(Hostile, FoldersAndDebugCodes) {
  const DebugSink previous = SetDebugSinkForTesting(&Capture);
  std::string everyByte;
  // Starts at 1 because a zero byte would end the C string and hide the bytes after it.
  for (int b = 1; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
  const std::string huge(1u << 20, '\\');
  // Only the exact code may switch debugging on, so the list holds its two neighbours, its
  // negation, zero, -1 and both ends of int.
  for (int code : {VELDRA_DEBUG_CODE - 1, VELDRA_DEBUG_CODE, VELDRA_DEBUG_CODE + 1, 0, -1,
                   INT_MIN, INT_MAX, -VELDRA_DEBUG_CODE}) {
    for (const char* folder : {static_cast<const char*>(nullptr), "", everyByte.c_str(), huge.c_str()}) {
      Captured.clear();
      SetFolderD(folder, code);
      EXPECT_EQ(BaseFolder(), folder != nullptr ? folder : "");
      EXPECT_EQ(DebugEnabled.load(), code == VELDRA_DEBUG_CODE ? 1 : 0) << code;
      // The four folders run back to back under the matching code, so the second to fourth calls
      // find debugging already on and must still send exactly one text each.
      EXPECT_EQ(Captured.size(), code == VELDRA_DEBUG_CODE ? 1u : 0u) << code;
    }
  }
  // Folder and debug flag are global to the process, so both are put back to empty and off before
  // the earlier sink returns.
  SetFolderD("", 0);
  SetDebugSinkForTesting(previous);
}

// The block a fresh process computes for one call, through the block_dump helper.
std::vector<float> FreshProcessBlock(const std::string& arguments) {
  const std::string command = std::string(VELDRA_BLOCK_DUMP) + " " + arguments;
  std::vector<float> block(VELDRA_BLOCK_FLOATS);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  // With an element size of 1 the result is a byte count, so output cut off in the middle of a
  // float is noticed too.
  const std::size_t read = std::fread(block.data(), 1, VELDRA_BLOCK_BYTES, pipe);
  const int status = pclose(pipe);
  // Failure comes back as an empty vector, which the caller catches by comparing sizes before it
  // looks at any value.
  if (read != VELDRA_BLOCK_BYTES || status != 0) return {};
  return block;
}

// Hexadecimal floating point carries each finite double exactly, for example 1.5 as 0x1.8p+0.
// Rounded decimals could give the helper slightly different inputs and break the byte comparison.
std::string HexArguments(const double* a, int n) {
  std::string text;
  char number[40];
  for (int i = 0; i < n; ++i) {
    std::snprintf(number, sizeof number, " %a", a[i]);
    text += number;
  }
  return text;
}

// The kind selects which members count: shot for kShot, club and mouse for kMouse. The others are
// zero-filled and ignored.
struct Call {
  enum Kind { kShot, kMouse } kind;
  std::array<double, 14> shot;
  int32_t club;
  std::array<double, 9> mouse;
  const char* name;
};

const float* Perform(const Call& call) {
  return call.kind == Call::kShot ? Shot(call.shot) : Mouse(call.club, call.mouse);
}
// Must describe the same call that Perform makes, in the same argument order, or the two processes
// would compute different shots.
std::string Arguments(const Call& call) {
  if (call.kind == Call::kShot) return "shot" + HexArguments(call.shot.data(), 14);
  return "mouse " + std::to_string(kFixedSecond) + " " + std::to_string(call.club) +
         HexArguments(call.mouse.data(), 9);
}

TEST(Hostile, NoValueOfAnEarlierCallSurvives) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Call normal = {Call::kShot, kBaseShot, 0, {}, "normal shot"};
  const Call nanShot = {Call::kShot, {nan, 12, 0, 3000, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0}, 0, {}, "NaN shot"};
  // In the thin air of a million feet a steep 400 mph launch is still up at 19.99 s.
  const Call neverLands = {Call::kShot, {400, 60, 0, 3000, 0, 0, 0, 0, 0, 1e6, 75, 0, 0, 0}, 0, {}, "shot that never lands"};
  const Call rejected = {Call::kMouse, {}, 27, kBaseMouse, "rejected club"};
  const Call mouse = {Call::kMouse, {}, 4, kBaseMouse, "mouse shot"};

  const veldra_test::FixedClock clock(kFixedSecond);
  // Point 200 is the last of the 201. If the ball were down by then, the sequences with this shot
  // would no longer cover a flight without a landing, so the test stops here.
  ASSERT_GT(Perform(neverLands)[200 * VELDRA_POINT_FIELDS + VELDRA_FIELD_HEIGHT], 0.0f)
      << "the fixture must not land";

  // Each row is an earlier call and the call under test. Most pairs run in both orders, since a
  // leftover shows only when the second call skips a slot that the first one filled.
  const Call* sequences[][2] = {{&nanShot, &normal},  {&normal, &nanShot},
                                {&normal, &neverLands}, {&neverLands, &normal},
                                {&normal, &rejected},  {&rejected, &normal},
                                {&mouse, &rejected},   {&rejected, &mouse},
                                {&nanShot, &mouse}};
  for (const auto& sequence : sequences) {
    // The result is dropped on purpose; this call matters only for what it might leave behind in
    // the block.
    Perform(*sequence[0]);
    const std::vector<float> after = CopyBlock(Perform(*sequence[1]));
    const std::vector<float> fresh = FreshProcessBlock(Arguments(*sequence[1]));
    ASSERT_EQ(fresh.size(), after.size()) << "block_dump failed for " << sequence[1]->name;
    EXPECT_TRUE(SameBytes(after, fresh))
        << sequence[1]->name << " after " << sequence[0]->name << ": carry " << after[1276]
        << " vs a fresh process's " << fresh[1276];
  }
}

}  // namespace
}  // namespace veldra
