// Pins every output bit: the hashes below were recorded from the straightforward
// implementation, before any optimisation of the flight loop. A change to the maths that
// alters a single bit of a block or of the sample table shows here.
//
// The hashes hold for x86-64 Linux with glibc's libm (its sqrt, exp, log, pow, sin and cos);
// another C library's maths may differ in the last bits and give other hashes.
#include <gtest/gtest.h>

#include "flight/integrate.h"
#include "mouse/random_source.h"
#include "test_support.h"

namespace veldra {
namespace {

struct GoldenShot {
  const char* name;
  double speed, vla, hla, spin, axis, windSpeed, windDirection, altitude, temperature;
  uint64_t blockHash, sampleHash;
};

// Spread over the input range: clubs from driver to putter, winds from every side, altitude,
// temperature, curving shots, spins below the floor and beyond the table, odd launches.
const GoldenShot kShots[] = {
    {"driver", 167, 10.9, 0, 2600, 0, 0, 0, 0, 75, 0x56559661d42388b3ull,
     0x1081d174438c9ea4ull},
    {"driver draw", 171, 10.4, -2.5, 2545, -8, 0, 0, 0, 75, 0xe9b45b3fdfddebd2ull,
     0x16edfe2ee901eaf0ull},
    {"3-wood fade", 158, 9.2, 1.5, 3655, 6, 0, 0, 0, 75, 0x16391d35fdc8322aull,
     0x0f01e10a3e90a7acull},
    {"5-iron headwind", 132, 12.1, 0, 5361, 0, 15, 0, 0, 75, 0x012defea167303f3ull,
     0x1ea4f3f48db3cbc8ull},
    {"7-iron tailwind", 120, 16.3, 0, 7097, 0, 15, 180, 0, 75, 0x594c270f751a7600ull,
     0x4f26c34dd072c681ull},
    {"8-iron crosswind", 115, 18.1, 0, 7998, 0, 20, 90, 0, 75, 0x4cd7759ce7b569fdull,
     0x341951fb7711c640ull},
    {"9-iron quartering", 109, 20.4, 3, 8647, -4, 12, 225, 0, 75, 0xc874a8824d5a29b7ull,
     0xc5854b73c468520full},
    {"wedge at altitude", 102, 24.2, 0, 9304, 0, 0, 0, 5280, 75, 0x222c106792426c80ull,
     0x3393c08bd4f471d3ull},
    {"cold driver", 160, 12, 0, 2800, 2, 5, 30, 0, 35, 0x22f14516adc5d277ull,
     0xcd08d033c1aa3827ull},
    {"hot hybrid high", 146, 10.2, 0, 4437, 0, 0, 0, 7000, 100, 0x0685d3ae44b83bf2ull,
     0xaa280e687b85097cull},
    {"lob wedge", 80, 32, 0, 11000, 0, 0, 0, 0, 75, 0xd531456b69122af8ull,
     0x0ad45132e99eb88cull},
    {"chip", 40, 35, 0, 6000, 0, 0, 0, 0, 75, 0xdab9fda1f611ec18ull,
     0x7d34e19718487a26ull},
    {"putt", 8, 0, 0, 0, 0, 0, 0, 0, 75, 0xddfa44a7fc0b74a9ull,
     0xe496da156274f421ull},
    {"spin below floor", 150, 14, 0, 300, 0, 0, 0, 0, 75, 0x07ca93b8ef11b27full,
     0x6940544fa7de1589ull},
    {"spin beyond table", 120, 30, 0, 15000, 45, 0, 0, 0, 75, 0xb31e4a1995ded4bcull,
     0xa22e186341b053abull},
    {"speed beyond table", 240, 8, 0, 2000, 0, 0, 0, 0, 75, 0x77f18463a1ed0557ull,
     0xf7c8d8529bc2f6fbull},
    {"topped", 60, -5, 0, 1500, 0, 0, 0, 0, 75, 0x5162966016a62a20ull,
     0x0ff7e1822aa154baull},
    {"sky ball", 140, 60, 0, 7000, 0, 30, 180, 0, 75, 0x29f6b43166e65c17ull,
     0xa582c5b00d40fa19ull},
    {"big slice", 150, 11, 4, 4500, 30, 8, 300, 1000, 60, 0x5d2b2756472c352aull,
     0xc77dbf2d563b9eb1ull},
    {"ball at rest", 0, 0, 0, 0, 0, 0, 0, 0, 75, 0xc461c39aae06efb1ull,
     0xb8d5609b1d863c96ull},
};

uint64_t SampleHash() {
  const uint64_t records = veldra_test::HashBytes(SampleTable.Records, sizeof SampleTable.Records);
  return veldra_test::HashBytes(&SampleTable.FillCount, sizeof SampleTable.FillCount, records);
}

TEST(Golden, LaunchMonitorShots) {
  for (const GoldenShot& s : kShots) {
    const float* block = veldra_test::Shot(s.speed, s.vla, s.hla, s.spin, s.axis, s.windSpeed,
                                           s.windDirection, s.altitude, s.temperature);
    const uint64_t blockHash = veldra_test::HashBytes(block, VELDRA_BLOCK_BYTES);
    const uint64_t sampleHash = SampleHash();
    EXPECT_EQ(blockHash, s.blockHash) << s.name << ": actual block hash 0x" << std::hex << blockHash;
    EXPECT_EQ(sampleHash, s.sampleHash) << s.name << ": actual sample hash 0x" << std::hex << sampleHash;
  }
}

int64_t FixedSecond() { return 1767225600; }

TEST(Golden, MouseShots) {
  const CalendarClock previous = SetCalendarClockForTesting(&FixedSecond);
  const struct {
    int club;
    double power, launchFactor, launchOffset, hla, axis;
    uint64_t blockHash;
  } shots[] = {
      {0, 1.0, 1.0, 0.0, 0.0, 0.0, 0x72d72798e86cf640ull},   {12, 0.8, 1.1, 1.0, 2.0, -5.0, 0x8d24880e598608b1ull},
      {25, 1.1, 1.0, 0.0, 0.0, 0.0, 0x96d8fb50d9e65546ull},  {26, 0.5, 1.0, 0.0, 0.0, 0.0, 0x896030f394dbc25ull},
  };
  for (const auto& s : shots) {
    const float* block = CalculateTrajectoryMouse(s.club, s.power, s.launchFactor, s.launchOffset,
                                                  s.hla, 5.0, 45.0, 500.0, 70.0, s.axis);
    const uint64_t blockHash = veldra_test::HashBytes(block, VELDRA_BLOCK_BYTES);
    EXPECT_EQ(blockHash, s.blockHash) << "club " << s.club << ": actual 0x" << std::hex << blockHash;
  }
  SetCalendarClockForTesting(previous);
}

}  // namespace
}  // namespace veldra
