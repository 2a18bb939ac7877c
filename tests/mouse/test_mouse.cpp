/*
 * Checks how a club, a power and two random draws become a launch, how that launch is written as
 * text, and how the mouse export joins these steps to a flight. The first tests feed fixed draws
 * straight to the synthesis, so they need no clock. The MouseExport tests go through
 * CalculateTrajectoryMouse, where the calendar second seeds the draws; they fix that second and
 * capture the debug text in static members. Blocks to be compared later are copied before the next
 * call.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "dll/debug_log.h"
#include "mouse/club_table.h"
#include "dll/launch_log.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "fixed_clock.h"
#include "test_support.h"

namespace veldra {
namespace {

using veldra_test::CopyBlock;
using veldra_test::SameBytes;

constexpr int kDriver = 0, kLobWedge = 25, kPutter = 26;

// Takes the raw draws as arguments, so a test can pin the scatter at either end or in the middle.
// The fixed 0.0 is the HLA, and the spin draw comes first in the braces.
LaunchData Launch(int club, int spinDraw, int speedDraw, double power = 1.0, double axis = 0.0,
                  double launchFactor = 1.0, double launchOffset = 0.0) {
  return SynthesizeMouseLaunch(club, power, launchFactor, launchOffset, 0.0, axis,
                               {spinDraw, speedDraw});
}

TEST(Random, DrawsFollowTheRecurrence) {
  // Worked by hand from state = state * 214013 + 2531011 (mod 2^32), draw = (state >> 16) & 0x7FFF:
  // seed 0: state 2531011 -> 38; 2531011 * 214014 = 541671788154 = 505908858 (mod 2^32) -> 7719.
  // seed 0xFFFFFFFF: -214013 + 2531011 = 2316998 -> 35.
  const struct {
    uint32_t seed;
    int first, second;
  } cases[] = {{1u, 41, 18467}, {0u, 38, 7719}, {4294967295u, 35, 29739}};
  for (const auto& c : cases) {
    uint32_t state = c.seed;
    EXPECT_EQ(NextRandom(state), c.first) << "seed " << c.seed;
    EXPECT_EQ(NextRandom(state), c.second) << "seed " << c.seed;
  }
  uint32_t state = 7u;
  for (int i = 0; i < 100000; ++i) {
    const int draw = NextRandom(state);
    ASSERT_TRUE(draw >= 0 && draw <= kRandMax) << draw;
  }
}

// Draws 0 and 32767 are the ends of the scatter: spin 2600 less or plus 5 %, speed 167 less or
// plus about a thirtieth. Each degree of axis adds 10 rpm at full power, so 20 turns 2470 into
// 2670.
TEST(MouseLaunch, DriverAtTheScatterExtremes) {
  const LaunchData low = Launch(kDriver, 0, 0);
  const LaunchData high = Launch(kDriver, 32767, 32767);
  EXPECT_EQ(low.VLA, 10.9);
  EXPECT_EQ(low.Spin, 2470.0);
  EXPECT_EQ(high.Spin, 2730.0);
  EXPECT_EQ(low.BallSpeed, 161.43333339691162);
  EXPECT_EQ(high.BallSpeed, 172.56666660308838);
  EXPECT_EQ(Launch(kDriver, 0, 0, 1.0, 20.0).Spin, 2670.0);
  EXPECT_EQ(Launch(kDriver, 32767, 0, 1.0, 20.0).Spin, 2930.0);
  EXPECT_EQ(Launch(kDriver, 0, 0, 0.5).Spin, 1800.0) << "raw 1235 is raised to 1800";
  EXPECT_EQ(Launch(kDriver, 32767, 0, 0.5).Spin, 1800.0) << "raw 1365 is raised to 1800";
}

TEST(MouseLaunch, UpperSpinBoundComesFirst) {
  // The two middle draws straddle 12000 rpm: 16383 / 32767 is just under a half and stays 0.018
  // below, while 16384 would land just above and is cut to the bound. At power 1.1 even draw 0
  // gives 11400 * 1.1 = 12540, so the bound applies after the power.
  EXPECT_EQ(Launch(kLobWedge, 16383, 0).Spin, 11999.981689453125);
  EXPECT_EQ(Launch(kLobWedge, 16384, 0).Spin, 12000.0);
  for (int draw : {0, 16383, 32767}) EXPECT_EQ(Launch(kLobWedge, draw, 0, 1.1).Spin, 12000.0);
}

TEST(MouseLaunch, Putter) {
  const LaunchData putt = Launch(kPutter, 32767, 32767, 1.0, 0.0, 7.0, 2.5);
  EXPECT_EQ(putt.VLA, 2.5) << "the putter's launch angle is 0, so only the offset counts";
  EXPECT_EQ(putt.Spin, 1800.0);
  EXPECT_NEAR(putt.BallSpeed, 15.5, 1e-6);
  // The axis spin is added before the floor of 1800 is applied; the other order would give 3800.
  EXPECT_EQ(Launch(kPutter, 0, 0, 2.0, 100.0).Spin, 2000.0) << "axis 100 * 10 rpm * power 2";
}

TEST(LaunchRecord, FiveLinesInTheirOrder) {
  char text[kLaunchTextCapacity];
  FormatLaunchData(Launch(kDriver, 0, 0), text);
  EXPECT_STREQ(text,
               "VeldraDLL -Spin 2470\n"
               "VeldraDLL -BallSpeed 161.433\n"
               "VeldraDLL -HLA 0\n"
               "VeldraDLL -VLA 10.9\n"
               "VeldraDLL -SpinAxis 0\n");
  // The braces fill BallSpeed, VLA, HLA, Spin and SpinAxis, which is not the order of the written
  // lines, so a swapped field shows.
  FormatLaunchData({1234567.0, -1e-300, -1.79769e308, NAN, INFINITY}, text);
  EXPECT_STREQ(text,
               "VeldraDLL -Spin nan\n"
               "VeldraDLL -BallSpeed 1.23457e+06\n"
               "VeldraDLL -HLA -1.79769e+308\n"
               "VeldraDLL -VLA -1e-300\n"
               "VeldraDLL -SpinAxis inf\n");
}

TEST(LaunchRecord, NumbersAreWrittenAsADefaultStreamWritesThem) {
  // The record is composed without allocating; it must read exactly as std::ostream's default
  // formatting of the same doubles would.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    LaunchData launch;
    double* fields[] = {&launch.BallSpeed, &launch.VLA, &launch.HLA, &launch.Spin, &launch.SpinAxis};
    for (double* field : fields) *field = mantissa(random) * std::pow(10.0, exponent(random));
    // Exact zeros and whole numbers hardly ever come out of the random product, so they are forced
    // in to cover numbers written without a fraction.
    if (i % 7 == 0) launch.HLA = 0.0;
    if (i % 11 == 0) launch.Spin = std::round(launch.Spin);
    std::ostringstream stream;
    stream << "VeldraDLL -Spin " << launch.Spin << std::endl
           << "VeldraDLL -BallSpeed " << launch.BallSpeed << std::endl
           << "VeldraDLL -HLA " << launch.HLA << std::endl
           << "VeldraDLL -VLA " << launch.VLA << std::endl
           << "VeldraDLL -SpinAxis " << launch.SpinAxis << std::endl;
    char text[kLaunchTextCapacity];
    FormatLaunchData(launch, text);
    ASSERT_EQ(std::string(text), stream.str()) << "case " << i;
  }
}

// Captures the debug text and fixes the calendar second.
class MouseExport : public ::testing::Test {
 protected:
  // Static because the sink is a plain function pointer and cannot carry a fixture. The values
  // outlive a test, so SetUp clears the text, and a test that depends on the second sets it before
  // calling Mouse.
  static std::string captured;
  static int64_t second;
  static void Capture(const char* text, std::size_t length) { captured.append(text, length); }
  void SetUp() override {
    previousSink_ = SetDebugSinkForTesting(&Capture);
    captured.clear();
  }
  void TearDown() override {
    // Debug output goes off while the capture is still installed, so any text from this call
    // cannot reach the restored sink.
    SetFolderD("", 0);
    SetDebugSinkForTesting(previousSink_);
    veldra_test::ReleaseClock();
  }
  static const float* Mouse(int club, double power = 1.0) {
    veldra_test::FixClock(second);
    return CalculateTrajectoryMouse(club, power, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
  }

 private:
  DebugSink previousSink_ = nullptr;
};
std::string MouseExport::captured;
int64_t MouseExport::second = 0;

TEST_F(MouseExport, SameSecondSameShot) {
  second = 1767225600;  // 2026-01-01
  const std::vector<float> first = CopyBlock(Mouse(kDriver));
  const std::vector<float> again = CopyBlock(Mouse(kDriver));
  EXPECT_TRUE(SameBytes(first, again));
  // One second more moves the first draw by only 3 or 4 (214013 / 65536 = 3.27), but the second,
  // which sets the speed, by about 10748 modulo 32768.
  second += 1;
  EXPECT_FALSE(SameBytes(first, CopyBlock(Mouse(kDriver)))) << "the next second draws anew";
}

TEST_F(MouseExport, FlightEqualsTheLaunchMonitorShotOfTheSameLaunch) {
  second = 123456789;
  SetFolderD("", VELDRA_DEBUG_CODE);
  // Drops any text from switching debug on, so only the shot's record is compared below.
  captured.clear();
  const std::vector<float> mouse = CopyBlock(Mouse(12));  // I6: spin well above 900
  const ScatterDraws draws = DrawScatter(second);
  uint32_t state = static_cast<uint32_t>(second);
  EXPECT_EQ(draws.Spin, NextRandom(state)) << "the first draw goes to the spin";
  EXPECT_EQ(draws.BallSpeed, NextRandom(state));
  const LaunchData launch = Launch(12, draws.Spin, draws.BallSpeed);
  const std::vector<float> measured = CopyBlock(veldra_test::Shot(
      launch.BallSpeed, launch.VLA, launch.HLA, launch.Spin, launch.SpinAxis));
  EXPECT_TRUE(SameBytes(mouse, measured));
  char text[kLaunchTextCapacity];
  FormatLaunchData(launch, text);
  EXPECT_EQ(captured, text) << "the launch record goes out as one text";
}

TEST_F(MouseExport, NoDebugTextWhenOffAndSameFlight) {
  second = 42;
  const std::vector<float> quiet = CopyBlock(Mouse(kDriver));
  EXPECT_TRUE(captured.empty());
  SetFolderD("", VELDRA_DEBUG_CODE);
  EXPECT_TRUE(SameBytes(quiet, CopyBlock(Mouse(kDriver))));
}

TEST_F(MouseExport, RejectedClubGivesAnAllZeroBlock) {
  SetFolderD("", VELDRA_DEBUG_CODE);
  for (int club : {-1, 27, INT_MIN, INT_MAX}) {
    // A valid shot first leaves non-zero values, so the zeros must come from the rejected call.
    Mouse(kDriver);
    captured.clear();
    const float* block = Mouse(club);
    for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) ASSERT_EQ(block[i], 0.0f) << club << " at " << i;
    EXPECT_EQ(captured.rfind("VeldraDLL -", 0), 0u) << captured;
    EXPECT_NE(captured.find(std::to_string(club)), std::string::npos) << captured;
    EXPECT_EQ(std::count(captured.begin(), captured.end(), '\n'), 1) << captured;
  }
}

TEST(ClubTable, CodesAndTypicalLaunches) {
  const char* codes[kClubCount] = {"DR", "W2", "W3", "W4", "W5", "W6", "W7", "I1", "I2",
                                   "I3", "I4", "I5", "I6", "I7", "I8", "I9", "H2", "H3",
                                   "H4", "H5", "H6", "H7", "PW", "GW", "SW", "LW", "PT"};
  for (int i = 0; i < kClubCount; ++i) {
    EXPECT_STREQ(ClubTable[i].Code, codes[i]);
    // The string comparison stops at the first NUL; this loop checks the bytes after the two
    // letters as well.
    for (std::size_t j = 2; j < sizeof ClubTable[i].Code; ++j) {
      EXPECT_EQ(ClubTable[i].Code[j], '\0') << "codes are padded with NULs: " << codes[i];
    }
  }
  EXPECT_EQ(ClubTable[13].LaunchAngle, 15.3);
  EXPECT_EQ(ClubTable[13].Spin, 7100.0);
  EXPECT_EQ(ClubTable[13].BallSpeed, 120.0);
  EXPECT_EQ(ClubTable[kPutter].BallSpeed, 15.0);
}

}  // namespace
}  // namespace veldra
