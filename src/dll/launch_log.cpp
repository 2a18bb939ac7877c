#include "dll/launch_log.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "dll/debug_log.h"

namespace veldra {

namespace {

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
