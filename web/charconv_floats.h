// Floating-point std::to_chars and std::from_chars for a C++ library that has only the integer
// ones (emscripten's older libc++), so the command line's readers compile for the page
// unchanged. Forced into every source of the module by web/CMakeLists.txt, and only when the
// library lacks them.
//
// The digits are the standard's: the shortest text that reads back to the same value, fixed
// or scientific whichever is shorter (fixed on a tie); with a precision, printf's %f and %g,
// which the standard defines them by. Reading takes the standard's grammar (no leading '+' or
// blank, no hexadecimal) and strtod's correctly rounded value. The module runs in the "C"
// locale, so printf's and strtod's decimal mark is a point.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace veldra_web_charconv {

inline bool Fits(char* first, char* last, const std::string& text) {
  return text.size() <= static_cast<std::size_t>(last - first);
}

inline std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (!Fits(first, last, text)) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

inline std::string Printed(const char* format, int precision, double value) {
  const int size = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  text.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return text;
}

// The shortest of %e's texts that reads back as value (read by parse: strtod or strtof), and
// those digits as %f would write them: in the format asked for, or for general the fixed one
// when it is not longer.
template <typename Parse>
std::string Shortest(double value, int mostDigits, Parse parse,
                     std::chars_format format = std::chars_format::general) {
  if (value != value) return value < 0 ? "-nan" : "nan";
  if (value == 1.0 / 0.0) return "inf";
  if (value == -1.0 / 0.0) return "-inf";
  std::string scientific;
  for (int digits = 1; digits <= mostDigits; ++digits) {
    scientific = Printed("%.*e", digits - 1, value);
    if (parse(scientific.c_str()) == value) break;
  }
  // "-1.2345e+06": sign, digits and the decimal exponent.
  const bool negative = scientific[0] == '-';
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string fixed = negative ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= count) {
    // A whole number is written with its exact digits, as %.0f writes it (past 2^53 these are
    // not the shortest digits padded with zeros).
    fixed = Printed("%.*f", 0, value);
  } else {
    fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
             digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  if (format == std::chars_format::fixed) return fixed;
  if (format == std::chars_format::scientific) return scientific;
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

inline bool Letters(const char*& at, const char* last, const char* word) {
  const char* p = at;
  for (; *word != '\0'; ++word, ++p) {
    if (p == last || (*p | 0x20) != *word) return false;
  }
  at = p;
  return true;
}

// The end of the longest prefix the standard's grammar reads as a number, or first for none.
inline const char* NumberEnd(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* word = p;
  if (Letters(word, last, "inf")) {
    const char* longer = word;
    return Letters(longer, last, "inity") ? longer : word;
  }
  if (Letters(word, last, "nan")) {
    const char* close = word;
    if (close != last && *close == '(') {
      ++close;
      while (close != last && (std::isalnum(static_cast<unsigned char>(*close)) || *close == '_')) ++close;
      if (close != last && *close == ')') return close + 1;
    }
    return word;
  }
  std::size_t digits = 0;
  while (p != last && *p >= '0' && *p <= '9') ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p >= '0' && *p <= '9') ++p, ++digits;
  }
  if (digits == 0) return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exponentDigits = q;
    while (q != last && *q >= '0' && *q <= '9') ++q;
    if (q != exponentDigits) p = q;
  }
  return p;
}

}  // namespace veldra_web_charconv

namespace std {

#ifndef VELDRA_WEB_HAS_FLOAT_TO_CHARS
inline to_chars_result to_chars(char* first, char* last, double value) {
  return veldra_web_charconv::Put(first, last, veldra_web_charconv::Shortest(value, 17, [](const char* s) { return std::strtod(s, nullptr); }));
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return veldra_web_charconv::Put(first, last, veldra_web_charconv::Shortest(value, 9, [](const char* s) {
    return static_cast<double>(std::strtof(s, nullptr));
  }));
}
// Fixed and scientific, which the readers and writers ask for. (The standard's general form
// picks among %g's precisions in a way no caller here needs; it is refused rather than guessed.)
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  if (format != chars_format::fixed && format != chars_format::scientific) return {first, errc::not_supported};
  return veldra_web_charconv::Put(first, last, veldra_web_charconv::Shortest(value, 17, [](const char* s) { return std::strtod(s, nullptr); }, format));
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  const char* spec = format == chars_format::fixed ? "%.*f" : format == chars_format::scientific ? "%.*e" : "%.*g";
  return veldra_web_charconv::Put(first, last, veldra_web_charconv::Printed(spec, precision, value));
}
#endif

#ifndef VELDRA_WEB_HAS_FLOAT_FROM_CHARS
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const char* end = veldra_web_charconv::NumberEnd(first, last);
  if (end == first) return {first, errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const double read = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {end, errc::result_out_of_range};
  value = read;
  return {end, errc()};
}
#endif

}  // namespace std
