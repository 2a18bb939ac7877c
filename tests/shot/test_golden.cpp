// Pins every output bit: the block hashes below were recorded from the straightforward
// implementation, before any optimisation of the flight loop. A change to the maths that
// alters a single bit of a block or of the sample table shows here. (The sample hashes were
// recorded again when the records lost the slots no output read: spin, index and constants.)
//
// The hashes hold for x86-64 Linux with glibc's libm (its sqrt, exp, log, pow, sin and cos);
// another C library's maths may differ in the last bits and give other hashes.
#include <gtest/gtest.h>

#include "fixed_clock.h"
#include "flight/integrate.h"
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
     0x940c3412a56ea6a5ull},
    {"driver draw", 171, 10.4, -2.5, 2545, -8, 0, 0, 0, 75, 0xe9b45b3fdfddebd2ull,
     0x080049ba6303c374ull},
    {"3-wood fade", 158, 9.2, 1.5, 3655, 6, 0, 0, 0, 75, 0x16391d35fdc8322aull,
     0xa22e5e0ea058a36dull},
    {"5-iron headwind", 132, 12.1, 0, 5361, 0, 15, 0, 0, 75, 0x012defea167303f3ull,
     0x6fda9deb4d530a91ull},
    {"7-iron tailwind", 120, 16.3, 0, 7097, 0, 15, 180, 0, 75, 0x594c270f751a7600ull,
     0x2bb35e5ddd460dfeull},
    {"8-iron crosswind", 115, 18.1, 0, 7998, 0, 20, 90, 0, 75, 0x4cd7759ce7b569fdull,
     0x52a39e4d9d83f764ull},
    {"9-iron quartering", 109, 20.4, 3, 8647, -4, 12, 225, 0, 75, 0xc874a8824d5a29b7ull,
     0x7182c67441120e43ull},
    {"wedge at altitude", 102, 24.2, 0, 9304, 0, 0, 0, 5280, 75, 0x222c106792426c80ull,
     0x4aca87696f1c610dull},
    {"cold driver", 160, 12, 0, 2800, 2, 5, 30, 0, 35, 0x22f14516adc5d277ull,
     0xc06fea2be26fa244ull},
    {"hot hybrid high", 146, 10.2, 0, 4437, 0, 0, 0, 7000, 100, 0x0685d3ae44b83bf2ull,
     0x81b29fef78bcb4bcull},
    {"lob wedge", 80, 32, 0, 11000, 0, 0, 0, 0, 75, 0xd531456b69122af8ull,
     0xc2f0929c0ddd8e33ull},
    {"chip", 40, 35, 0, 6000, 0, 0, 0, 0, 75, 0xdab9fda1f611ec18ull,
     0x7fd67ea4826909e3ull},
    {"putt", 8, 0, 0, 0, 0, 0, 0, 0, 75, 0xddfa44a7fc0b74a9ull,
     0x00de8d3ec6080b4bull},
    {"spin below floor", 150, 14, 0, 300, 0, 0, 0, 0, 75, 0x07ca93b8ef11b27full,
     0xb4d4760412642c49ull},
    {"spin beyond table", 120, 30, 0, 15000, 45, 0, 0, 0, 75, 0xb31e4a1995ded4bcull,
     0xc173ff8a85fb64a3ull},
    {"speed beyond table", 240, 8, 0, 2000, 0, 0, 0, 0, 75, 0x77f18463a1ed0557ull,
     0xcb454624fec5cb8bull},
    {"topped", 60, -5, 0, 1500, 0, 0, 0, 0, 75, 0x5162966016a62a20ull,
     0xf20e05d212a39db6ull},
    {"sky ball", 140, 60, 0, 7000, 0, 30, 180, 0, 75, 0x29f6b43166e65c17ull,
     0xc5e8da7b4c3c626cull},
    {"big slice", 150, 11, 4, 4500, 30, 8, 300, 1000, 60, 0x5d2b2756472c352aull,
     0x1bc8a8c337f3ad02ull},
    {"ball at rest", 0, 0, 0, 0, 0, 0, 0, 0, 75, 0xc461c39aae06efb1ull,
     0x889edf95e9bc7cc6ull},
};

uint64_t SampleHash() {
  const SampleTable& samples = veldra_test::Work().Samples;
  const uint64_t records = veldra_test::HashBytes(samples.Records, sizeof samples.Records);
  return veldra_test::HashBytes(&samples.FillCount, sizeof samples.FillCount, records);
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

TEST(Golden, MouseShots) {
  const veldra_test::FixedClock clock(1767225600);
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
}

}  // namespace
}  // namespace veldra
