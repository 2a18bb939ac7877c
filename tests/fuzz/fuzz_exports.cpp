// libFuzzer target: the input bytes become a sequence of export calls with arbitrary
// arguments. After every trajectory call the block must equal a recomputation of the same
// call, and when every argument lies in a physical range the block must be finite and within
// physical bounds. The sanitizers catch reads outside a table and undefined behaviour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dll/debug_log.h"
#include "fixed_clock.h"
#include "veldra/veldra.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return used_ >= size_; }
  uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
  uint64_t Raw(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
    return value;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

struct Range {
  double low, high;
};

// One argument: mostly a value in its physical range, sometimes any 64-bit pattern.
double Argument(Bytes& in, Range range, bool& physical) {
  const uint8_t mode = in.Byte();
  if (mode < 200) {
    const double unit = static_cast<double>(in.Raw(2)) / 65535.0;
    return range.low + (range.high - range.low) * unit;
  }
  physical = false;
  const uint64_t bits = in.Raw(8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Fail(const char* what, double value) {
  std::fprintf(stderr, "fuzz_exports: %s (%.9g)\n", what, value);
  std::abort();
}

// Bounds from energy: without wind, drag takes energy and lift (perpendicular to the air
// speed) adds none, so the ball rises at most v0^2 / 2g and moves at most at v0 while above the
// ground. Wind can add energy; twice its speed added to v0 is a generous allowance.
struct PhysicalBounds {
  double apexYards, carryYards;
};

PhysicalBounds BoundsFor(double ballSpeedMph, double windFeetPerSecond) {
  constexpr double kGravity = 32.174, kFeetPerYard = 3.0, kLargestFactor = 1.03;
  constexpr double kSlackYards = 5.0, kLongestFlightSeconds = 19.99;
  const double speed = ballSpeedMph * 88.0 / 60.0 + 2.0 * windFeetPerSecond;
  return {speed * speed / (2.0 * kGravity) / kFeetPerYard * kLargestFactor + kSlackYards,
          kLongestFlightSeconds * speed / kFeetPerYard * kLargestFactor + kSlackYards};
}

void CheckBlock(const float* block, bool physical, PhysicalBounds bounds) {
  if (!physical) return;
  for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) {
    if (!std::isfinite(block[i])) Fail("non-finite number from physical inputs", block[i]);
  }
  const float carry = block[VELDRA_SUMMARY_CARRY];
  const float apex = block[VELDRA_SUMMARY_APEX];
  const float lateral = block[VELDRA_SUMMARY_LANDING_LATERAL];
  if (block[VELDRA_SUMMARY_POINT_COUNT] != 201.0f) Fail("point count", block[VELDRA_SUMMARY_POINT_COUNT]);
  if (!(carry >= 0.0f && carry <= bounds.carryYards)) Fail("carry out of physical bounds", carry);
  if (!(apex >= 0.0f && apex <= bounds.apexYards)) Fail("apex out of physical bounds", apex);
  if (!(std::fabs(lateral) <= carry + 1.0f)) Fail("landing lateral beyond the carry", lateral);
}

// The same call again must give the same bytes.
template <typename Call>
void CheckRecomputed(const float* block, Call call) {
  float first[VELDRA_BLOCK_FLOATS];
  std::memcpy(first, block, sizeof first);
  if (std::memcmp(first, call(), sizeof first) != 0) Fail("recomputation differs", 0.0);
}

void QuietSink(const char* text, std::size_t length) {
  if (length < 11 || std::memcmp(text, "VeldraDLL -", 11) != 0) Fail("message without prefix", 0.0);
  if (text[length - 1] != '\n') Fail("message not ended by a line feed", 0.0);
}

const Range kAny = {-1e6, 1e6};
const Range kShotRanges[14] = {{0, 250},  {-20, 80}, {-45, 45},   {0, 15000}, kAny,
                               {0, 60},   {0, 360},  kAny,        kAny,       {-1000, 15000},
                               {-20, 120}, kAny,     kAny,        {-90, 90}};
const Range kMouseRanges[9] = {{0, 1.5},  {0, 2},     {-10, 10},     {-45, 45}, {0, 60},
                               {0, 360},  {-1000, 15000}, {-20, 120}, {-45, 45}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  veldra::SetDebugSinkForTesting(&QuietSink);
  veldra_test::FixClock(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  for (int call = 0; call < 16 && !in.empty(); ++call) {
    switch (in.Byte() % 5) {
      case 0: {
        bool physical = true;
        double a[14];
        for (int i = 0; i < 14; ++i) a[i] = Argument(in, kShotRanges[i], physical);
        auto shot = [&] {
          return CalculateTrajectory(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                     a[10], a[11], a[12], a[13]);
        };
        const float* block = shot();
        if (block[VELDRA_SUMMARY_POINT_COUNT] != 201.0f) Fail("point count", block[1275]);
        CheckBlock(block, physical, BoundsFor(a[0], a[5]));
        CheckRecomputed(block, shot);
        break;
      }
      case 1: {
        bool physical = true;
        veldra_test::FixClock(static_cast<int64_t>(in.Raw(5)));
        const uint8_t clubMode = in.Byte();
        const int32_t club = clubMode < 220 ? clubMode % 27 : static_cast<int32_t>(in.Raw(4));
        double a[9];
        for (int i = 0; i < 9; ++i) a[i] = Argument(in, kMouseRanges[i], physical);
        auto mouse = [&] {
          return CalculateTrajectoryMouse(club, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        };
        const float* block = mouse();
        if (club < 0 || club >= VELDRA_CLUB_COUNT) {
          for (int i = 0; i < VELDRA_BLOCK_FLOATS; ++i) {
            if (block[i] != 0.0f) Fail("rejected club left a number in the block", block[i]);
          }
        } else {
          // The fastest club at the greatest power, with its scatter.
          CheckBlock(block, physical, BoundsFor(167.0 * 1.5 + 6.0, a[4]));
        }
        CheckRecomputed(block, mouse);
        break;
      }
      case 2:
      case 3: {
        std::string folder;
        const uint8_t length = in.Byte();
        for (int i = 0; i < length && !in.empty(); ++i) {
          const char c = static_cast<char>(in.Byte());
          if (c != '\0') folder += c;
        }
        const bool null = length == 255;
        if (in.Byte() % 2 == 0) {
          SetFolder(null ? nullptr : folder.c_str());
        } else {
          const uint8_t codeMode = in.Byte();
          const int32_t code = codeMode < 128 ? VELDRA_DEBUG_CODE + (codeMode % 3) - 1
                                              : static_cast<int32_t>(in.Raw(4));
          SetFolderD(null ? nullptr : folder.c_str(), code);
        }
        if (veldra::BaseFolder() != (null ? std::string() : folder)) Fail("folder not stored", 0.0);
        break;
      }
      default: {
        const float* test = testinga();
        for (int k = 0; k < VELDRA_TEST_BLOCK_FLOATS; ++k) {
          if (test[k] != static_cast<float>(k + 1)) Fail("test block changed", test[k]);
        }
      }
    }
  }
  return 0;
}
