// The command line's number texts: the exact decimal difference that keeps carry + roll equal
// to the total as printed.
#include <string>

#include <gtest/gtest.h>

#include "fields.h"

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

TEST(DecimalDifference, RefusesWhatIsNoNumber) {
  for (const char* text : {"", "not finite", "nan", "inf", "1.2.3", "e5", "1e", "-"}) {
    EXPECT_EQ(DecimalDifference(text, "1"), "") << text;
    EXPECT_EQ(DecimalDifference("1", text), "") << text;
  }
}

}  // namespace
}  // namespace veldra_cli
