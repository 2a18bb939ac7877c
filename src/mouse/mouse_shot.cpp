#include "mouse/mouse_shot.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "mouse/club_table.h"
#include "mouse/random_source.h"

namespace veldra {

namespace {

constexpr double kSpinUpperRpm = 12000.0;
constexpr double kSpinLowerRpm = 1800.0;
constexpr double kSpinPerAxisDegreeRpm = 10.0;

// r in [0, 1], single precision.
float UnitDraw(int draw) {
  return static_cast<float>(draw) / static_cast<float>(kRandMax);
}

// r * (span) - half, with the product and then the difference rounded to single precision:
// a value within +-half.
float Scatter(float r, double span, double half) {
  const float product = static_cast<float>(static_cast<double>(r) * span);
  return static_cast<float>(static_cast<double>(product) - half);
}

// Appends text to out; false when it does not fit.
bool Append(char*& out, char* end, const char* text) {
  const std::size_t length = std::strlen(text);
  if (static_cast<std::size_t>(end - out) < length) return false;
  std::memcpy(out, text, length);
  out += length;
  return true;
}

// A double as a stream writes it by default: %g with 6 significant digits, locale-free.
bool AppendNumber(char*& out, char* end, double value) {
#if defined(__EMSCRIPTEN__)
  // Emscripten's C++ library has no floating-point to_chars; its C library's %g, in the only
  // locale it has, writes the same text.
  const int written = std::snprintf(out, static_cast<std::size_t>(end - out), "%.6g", value);
  if (written < 0 || written >= end - out) return false;
  out += written;
#else
  const std::to_chars_result result =
      std::to_chars(out, end, value, std::chars_format::general, 6);
  if (result.ec != std::errc()) return false;
  out = result.ptr;
#endif
  return true;
}

}  // namespace

ScatterDraws DrawScatter(int64_t calendarSecond) {
  SeedRandom(static_cast<uint32_t>(calendarSecond));
  ScatterDraws draws;
  draws.Spin = NextRandom();
  draws.BallSpeed = NextRandom();
  return draws;
}

LaunchData ScaleClubLaunch(int32_t clubIndex, double power, double launchFactor,
                           double launchOffset, double hla, double spinAxis, float spinScatter,
                           float speedScatter) {
  const ClubEntry& club = ClubTable[clubIndex];
  LaunchData launch;
  launch.VLA = launchFactor * club.LaunchAngle + launchOffset;
  const double rawSpin =
      ((static_cast<double>(spinScatter) + club.Spin) + spinAxis * kSpinPerAxisDegreeRpm) * power;
  // The upper bound is tested first; a NaN spin passes both tests unchanged.
  launch.Spin = rawSpin > kSpinUpperRpm   ? kSpinUpperRpm
                : rawSpin < kSpinLowerRpm ? kSpinLowerRpm
                                          : rawSpin;
  launch.BallSpeed = club.BallSpeed * power + static_cast<double>(speedScatter);
  launch.HLA = hla;
  launch.SpinAxis = spinAxis;
  return launch;
}

LaunchData SynthesizeMouseLaunch(int32_t clubIndex, double power, double launchFactor,
                                 double launchOffset, double hla, double spinAxis,
                                 ScatterDraws draws) {
  const ClubEntry& club = ClubTable[clubIndex];
  const float spinScatter = Scatter(UnitDraw(draws.Spin), club.Spin / 10, club.Spin / 20);
  const float speedScatter =
      Scatter(UnitDraw(draws.BallSpeed), club.BallSpeed / 15, club.BallSpeed / 30);
  return ScaleClubLaunch(clubIndex, power, launchFactor, launchOffset, hla, spinAxis,
                         spinScatter, speedScatter);
}

int FormatLaunchData(const LaunchData& launch, char (&text)[kLaunchTextCapacity]) {
  struct Line {
    const char* label;
    double value;
  };
  const Line lines[] = {
      {"VeldraDLL -Spin ", launch.Spin},         {"VeldraDLL -BallSpeed ", launch.BallSpeed},
      {"VeldraDLL -HLA ", launch.HLA},           {"VeldraDLL -VLA ", launch.VLA},
      {"VeldraDLL -SpinAxis ", launch.SpinAxis},
  };
  char* out = text;
  char* const end = text + kLaunchTextCapacity - 1;  // room for the NUL
  for (const Line& line : lines) {
    // The longest line (a 26-character label and "-1.79769e+308") fits many times over.
    if (!Append(out, end, line.label) || !AppendNumber(out, end, line.value) ||
        !Append(out, end, "\n")) {
      break;
    }
  }
  *out = '\0';
  return static_cast<int>(out - text);
}

void LogLaunchData(const LaunchData& launch) {
  char text[kLaunchTextCapacity];
  const int length = FormatLaunchData(launch, text);
  DebugLog(text, static_cast<std::size_t>(length));
}

void LogRejectedClub(int32_t clubIndex) {
  char text[96] = "VeldraDLL - : CalculateTrajectoryMouse rejected club index ";
  char* out = text + std::strlen(text);
  char* const end = text + sizeof text - 1;
  const std::to_chars_result result = std::to_chars(out, end, clubIndex);
  out = result.ptr;
  Append(out, end, " (valid 0 to 26)\n");
  *out = '\0';
  DebugLog(text, static_cast<std::size_t>(out - text));
}

}  // namespace veldra
