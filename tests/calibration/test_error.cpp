// The library's messages: printf's text in the "C" locale, whatever locale the host has set,
// and the host's locale left as the host set it.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "calibration/error.h"
#include "capi/capi_internal.h"
#include "veldra/core.h"

namespace {

// The host's LC_NUMERIC for one test, put back after it.
class NumericLocale {
 public:
  // With nullptr setlocale only asks for the current name. The string it returns may be
  // overwritten by the next call, so the name is copied.
  NumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
  // Runs on every way out of a test, a failed ASSERT or a skip included, so the comma does not
  // reach the tests that follow.
  ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  // Sets the first of the comma-decimal locales this machine has; "" if it has none.
  std::string SetCommaDecimal() {
    // Systems spell and install these locales differently. A name that is not available returns
    // null and leaves the locale as it was, so the loop can simply try the next.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) return name;
    }
    return "";
  }

 private:
  std::string saved_;
};

// Copies the message out of its array, so that EXPECT_EQ compares the text and not two addresses.
std::string Message(const veldra_error& error) { return error.message; }

// What snprintf writes in the "C" locale for one conversion.
template <class T>
std::string Printf(const char* format, T value) {
  // The longest text printed here is 1e300 with two decimals, 304 characters, which fits with room
  // to spare.
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(ErrorMessage, WritesEveryConversionAsPrintfDoesInTheCLocale) {
  // Printf supplies the expected text, so it must itself run in the "C" locale; otherwise both
  // sides could be wrong together.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* format;
    double value;
  };
  // Among these are the places where formatting by hand goes wrong: %g turns to an exponent at 1e6
  // (1e+06) but not at 0.001, 2.675 prints as 2.67 because its double lies just below, and 2.5
  // without decimals is a tie that rounds to the even 2.
  const Case doubles[] = {
      {"%g", 0.5},       {"%g", 2.0},        {"%g", 1e6},         {"%g", 1e12},     {"%g", 0.001},
      {"%g", 1e-5},      {"%g", -1.5},       {"%g", 123456789.0}, {"%.3g", 1e-9},   {"%.3g", 0.000123456},
      {"%.0g", 0.5},     {"%f", 0.5},        {"%.2f", 2.675},     {"%.0f", 2.5},    {"%+.3f", 0.25},
      {"%+.3f", -0.25},  {"% .1f", 3.0},     {"%8.2f", 3.14159},  {"%-8.2f|", 3.1}, {"%08.2f", -3.1},
      {"%e", 12345.678}, {"%.2E", 0.000321}, {"%G", 1e-20},       {"%g", inf},      {"%g", -inf},
      {"%G", inf},       {"%5.1f", nan},     {"%g", 0.0},         {"%g", -0.0},     {"%.2f", 1e300},
      {"%F", inf},
  };
  for (const Case& c : doubles) {
    veldra_error error = veldra_default_error();
    veldra::SetError(error, 0, 0, c.format, c.value);
    // The expected text is cut to what the message can hold before its NUL, which matters for the
    // 304 characters of 1e300.
    EXPECT_EQ(Message(error), Printf(c.format, c.value).substr(0, sizeof error.message - 1))
        << c.format << " of " << c.value;
  }
  veldra_error error = veldra_default_error();
  // Each argument has the type its conversion reads. 4000000000 does not fit a signed 32-bit int,
  // so %u read as %d would print a negative number.
  veldra::SetError(error, 4, 2, "%d rows, %5d|%-3d|, %ld, %lld, %zu, 0x%02X, %u, %c, '%s', 100%%",
                   -22, 7, 8, -123456789012L, 1234567890123LL, std::size_t{42}, 0x0Cu, 4000000000u,
                   'x', "text");
  EXPECT_EQ(Message(error),
            "-22 rows,     7|8  |, -123456789012, 1234567890123, 42, 0x0C, 4000000000, x, 'text', 100%");
  EXPECT_EQ(error.line, 4);
  EXPECT_EQ(error.column, 2);
}

TEST(ErrorMessage, IsCutAtTheMessagesLastByte) {
  const std::string long_(400, 'a');
  veldra_error error = veldra_default_error();
  veldra::SetError(error, 0, 0, "%s then %g", long_.c_str(), 0.5);
  // The 400 letters alone overfill the message, so nothing of " then 0.5" is left and the text
  // ends in a NUL at the last byte.
  EXPECT_EQ(Message(error), long_.substr(0, sizeof error.message - 1));
}

TEST(ErrorMessage, KeepsTheCLocalesDigitsUnderACommaDecimalHost) {
  // Declared before the skip below, so the locale is put back on that path too.
  NumericLocale host;
  const std::string name = host.SetCommaDecimal();
  if (name.empty()) {
    GTEST_SKIP() << "no comma-decimal locale here (de_DE.UTF-8: scripts/install-deps.sh test)";
  }
  // The locale is in force: printf itself now writes a comma.
  ASSERT_EQ(Printf("%g", 0.5), "0,5") << name;

  // A table cell below the plausible factors.
  std::string text = "speed_mph,0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000\n";
  for (int speed = 0; speed <= 220; speed += 10) {
    // In the 90 mph row the fourth factor, the one for 3000 rpm, is 0.3. Both branches give 13
    // factors, so the value is the one thing wrong with the text.
    text += std::to_string(speed) + (speed == 90 ? ",1,1,1,0.3" : ",1,1,1,1") + ",1,1,1,1,1,1,1,1,1\n";
  }
  veldra_table table;
  veldra_error error = veldra_default_error();
  // The 0 disallows extreme factors, which makes 0.5 the lower limit. The table may stay
  // uninitialised, as the parser writes it on success alone.
  ASSERT_EQ(veldra_table_parse(text.data(), text.size(), 0, &table, &error), VELDRA_ERROR_PARSE);
  EXPECT_NE(Message(error).find("0.3 is outside the plausible 0.5 to 2"), std::string::npos)
      << error.message;

  // A fit's argument, refused before any shot is read.
  veldra_fit_options options = veldra_default_fit_options();
  options.apex_weight = -1.5;
  veldra_table fitted;
  veldra_fit_report report = veldra_default_fit_report();
  error = veldra_default_error();
  // There are no shots either, yet the error names the weight: the options are judged before the
  // shots are counted.
  ASSERT_EQ(veldra_fit(nullptr, 0, nullptr, &options, &fitted, &report, &error),
            VELDRA_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(Message(error), "apex weight -1.5 is outside 0 to 1e+06");

  // The library changed nothing of the host's locale.
  EXPECT_EQ(Printf("%g", 0.5), "0,5");
  // Both questions are needed. A thread can have a locale of its own that printf follows while
  // setlocale still reports the global one, so one could be changed without the other.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), name);
}

}  // namespace

TEST(ErrorMessage, SurfaceCautionsKeepTheCLocalesDigits) {
  NumericLocale host;
  const std::string name = host.SetCommaDecimal();
  if (name.empty()) {
    GTEST_SKIP() << "no comma-decimal locale here (de_DE.UTF-8: scripts/install-deps.sh test)";
  }
  veldra_surface surface = veldra_default_surface();
  // Setting the value succeeds although it lies outside the range the caution names: a caution is
  // advice, not a refusal.
  ASSERT_EQ(veldra_surface_set(&surface, "friction", 1.9), VELDRA_OK);
  char text[160];
  size_t length = 0;
  ASSERT_EQ(veldra_surface_caution(&surface, 0.0, text, sizeof text, &length), VELDRA_OK);
  // The space after 0.6 is part of the search, so the upper limit must end there, and a comma in
  // any of the three numbers would make the search fail.
  EXPECT_NE(std::string(text).find("friction 1.9 is outside the 0.25-0.6 "), std::string::npos) << name << ": " << text;
}
