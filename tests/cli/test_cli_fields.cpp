// The command line's number texts: the exact decimal difference that keeps carry + roll equal
// to the total as printed.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "io/fields.h"
#include "report/result_fields.h"

namespace veldra_cli {
namespace {

TEST(DecimalDifference, IsExactInPlainNotation) {
  struct Case {
    const char *minuend, *subtrahend, *difference;
  };
  const Case cases[] = {
      {"168.60", "165.67", "2.93"},         // two decimals stay two
      {"168.603", "165.67107", "2.93193"},  // the finer of the two sets the decimals
      {"165.67", "168.60", "-2.93"},        // a ball that spun back
      {"1.5", "1e-3", "1.499"},             // exponents as Shortest writes them
      {"2.5e+02", "0.5", "249.5"},
      {"-1.25", "-1.25", "0.00"},           // never "-0.00"
      {"-1.25", "2", "-3.25"},              // unlike signs add
      {"0.001", "0.0005", "0.0005"},        // leading zeros kept before the point
      {"100", "99.99", "0.01"},             // borrows across the point
      {"0", "-0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalDifference(c.minuend, c.subtrahend), c.difference)
        << c.minuend << " - " << c.subtrahend;
  }
}

TEST(Fixed, WritesEveryDigitOfAnyDouble) {
  // Tables print what --allow-extreme lets through, up to the largest double: every digit, so
  // the text reads back as the value (a fixed buffer once cut them at 47 characters).
  struct Case {
    double value;
    int decimals;
    const char* start;  // the text's first characters
    std::size_t size;   // and its length
  };
  const Case cases[] = {
      {281.0572509765625, 2, "281.06", 6},
      {-0.001, 2, "0.00", 4},  // never "-0.00"
      {1e45, 2, "999999999999999929757289024535551219930759168.00", 48},
      {-1e300, 0, "-100000000000000005250476", 302},
      {1.7976931348623157e308, 2, "179769313486231570814527", 312},
      {NAN, 2, "not finite", 10},
      {-INFINITY, 1, "not finite", 10},
  };
  for (const Case& c : cases) {
    const std::string text = Fixed(c.value, c.decimals);
    EXPECT_EQ(text.substr(0, std::string(c.start).size()), c.start) << c.value;
    EXPECT_EQ(text.size(), c.size) << c.value;
    if (std::isfinite(c.value) && std::fabs(c.value) > 1e15) {
      EXPECT_EQ(std::stod(text), c.value) << text;
    }
  }
}

TEST(DecimalDifference, RefusesWhatIsNoNumber) {
  for (const char* text : {"", "not finite", "nan", "inf", "1.2.3", "e5", "1e", "-"}) {
    EXPECT_EQ(DecimalDifference(text, "1"), "") << text;
    EXPECT_EQ(DecimalDifference("1", text), "") << text;
  }
}

TEST(ResultFields, EveryStyledNameIsOneTheLibraryLists) {
  // A quantity the library renames would lose its style (a block float written as a double, a
  // ground value shown without a ground phase) without a word: the names must match.
  for (const std::string& name : StyledResultNames()) {
    EXPECT_NE(FindResultField(name), nullptr) << name << " is not in the library's result list";
  }
  ASSERT_FALSE(ResultFields().empty());
  EXPECT_EQ(ResultFields().size(), static_cast<std::size_t>(ResultFields().back().index + 1));
}

}  // namespace
}  // namespace veldra_cli
