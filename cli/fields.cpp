/*
 * Turns numbers into text for tables, CSV and JSON. Text comes from the shortest round-trip
 * conversion or from a fixed number of decimals, and negative zero loses its sign. Values that are
 * not finite become words in tables, an empty field in CSV and null in JSON.
 */
#include "fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace veldra_cli {

std::string Shortest(double value) {
  if (value == 0.0) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string FloatText(float value) {
  if (value == 0.0f) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string TimeText(double seconds) {
  if (!std::isfinite(seconds)) return "not finite";
  // Rounded to hundredths: 6.4567 becomes 645.67, then 646, and prints as 6.46.
  return Shortest(std::round(seconds * 100.0) / 100.0);
}

nlohmann::json JsonTime(double seconds) { return JsonNumber(std::round(seconds * 100.0) / 100.0); }

std::string CsvNumber(double value) { return std::isfinite(value) ? Shortest(value) : ""; }
std::string CsvFloat(float value) { return std::isfinite(value) ? FloatText(value) : ""; }

std::string CsvField(const std::string& text) {
  // Blanks at either end would be trimmed by a reader, CR and LF would end the row.
  const bool blankEnd = !text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                          text.back() == ' ' || text.back() == '\t');
  if (text.find_first_of(",\"\r\n") == std::string::npos && !blankEnd) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "not finite";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // A small negative value that rounds away, such as -0.004 at 2 decimals, is printed as -0.00;
  // with only zeros left, the sign is dropped.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string SignedFixed(double value) {
  const std::string text = Fixed(value, 2);
  return text[0] == '-' || text == "not finite" ? text : "+" + text;
}

nlohmann::json JsonFloat(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Widening the float directly would turn 0.1f into 0.10000000149011612; parsing its shortest
  // text gives 0.1.
  return std::strtod(FloatText(value).c_str(), nullptr);
}

nlohmann::json JsonNumber(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value == 0.0 ? 0.0 : value;
}

}  // namespace veldra_cli
