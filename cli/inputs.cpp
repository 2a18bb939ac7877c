/*
 * Checks, parses and words decimal numbers: ParseDecimal converts only text whose form IsDecimal
 * accepts, and CheckRange builds its complaint from Describe and Shortest.
 */
#include "inputs.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace veldra_cli {

namespace {

std::string Shortest(double value) {
  char text[32];
  // Writes the shortest text that reads back as the same double, at most 24 characters; to_chars
  // adds no NUL, so result.ptr marks the end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string Describe(const Plausible& range) {
  std::string text = Shortest(range.low) + " to " + Shortest(range.high);
  if (*range.unit != '\0') text += std::string(" ") + range.unit;
  return text;
}

bool IsDecimal(const std::string& text) {
  // [+-] digits [. digits] [e [+-] digits], with a digit before or after the point.
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digits = [&] {
    const std::size_t start = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == n;
}

std::optional<double> ParseDecimal(const std::string& text) {
  if (!IsDecimal(text)) return std::nullopt;
  const char* first = text.data();
  // from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  // Refuses numbers of valid form that a double cannot hold, such as "1e999".
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string CheckRange(double value, const Plausible& range) {
  // Both ends belong to the range; NaN fails the comparisons and so draws the complaint.
  if (value >= range.low && value <= range.high) return "";
  return Shortest(value) + " is outside the plausible range " + Describe(range);
}

}  // namespace veldra_cli
