// The page's stand-in for floating-point to_chars (its compiler's library lacks one) against the
// standard library's own: the command line's readers and writers print through it in the page,
// so its digits must be the same, shortest in every format.
#define VELDRA_WEB_HAS_FLOAT_TO_CHARS 1
#define VELDRA_WEB_HAS_FLOAT_FROM_CHARS 1
#include "charconv_floats.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The standard library's shortest text: in a format, or (general) the plain to_chars(value).
std::string Standard(double value, std::chars_format format) {
  char text[400];
  const auto result = format == std::chars_format::general
                          ? std::to_chars(text, text + sizeof text, value)
                          : std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

std::string StandIn(double value, std::chars_format format) {
  return veldra_web_charconv::Shortest(value, 17, [](const char* s) { return std::strtod(s, nullptr); }, format);
}

TEST(PageCharconv, ShortestDigitsInEveryFormatAreTheStandardLibrarys) {
  std::vector<double> values = {0.5, 1.0, -2.25, 100000.0, 316227.7660168379, 1e-7, 123456789012345678.0,
                                3.0e21, 5e-324, std::numeric_limits<double>::max(), 0.1 + 0.2, 281.06};
  std::mt19937_64 random(20270102);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  for (int i = 0; i < 3000; ++i) values.push_back(std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1));
  for (const double value : values) {
    for (const std::chars_format format :
         {std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general}) {
      ASSERT_EQ(StandIn(value, format), Standard(value, format))
          << "value " << value << " in format " << static_cast<int>(format);
    }
  }
}

}  // namespace
