// The command line's number and text fields: the exact decimal difference that keeps carry +
// roll equal to the total as printed, digits that no locale changes, and CSV text that no
// spreadsheet runs as a formula.
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "io/fields.h"
#include "io/inputs.h"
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

TEST(NumberText, KeepsItsPointUnderACommaDecimalHost) {
  const veldra_cli_test::CommaLocale host;
  if (host.Name().empty()) GTEST_SKIP() << "no comma-decimal locale here (scripts/install-deps.sh test)";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  ASSERT_STREQ(printed, "0,5") << "the locale " << host.Name() << " is not in force";
  EXPECT_EQ(Fixed(0.5, 1), "0.5");
  EXPECT_EQ(Fixed(-1234.5678, 2), "-1234.57");
  EXPECT_EQ(SignedFixed(0.25, 3), "+0.250");
  EXPECT_EQ(Significant(1.5e-9, 3), "1.5e-09");
  EXPECT_EQ(Significant(0.000123456, 3), "0.000123");
  EXPECT_EQ(Shortest(0.5), "0.5");
  EXPECT_EQ(Describe(kPowerRange), "0 to 1.5");
  EXPECT_EQ(CheckRange(2.5, kPowerRange), "2.5 is outside the plausible range 0 to 1.5");
  EXPECT_EQ(ParseDecimal("0.5").value_or(0.0), 0.5);
}

TEST(PlainNumbers, HaveNoExponentWherePeopleReadThem) {
  struct Case {
    double value;
    const char *shortest, *significant6;
  };
  const Case cases[] = {
      {1e5, "100000", "100000"},
      {316227.7660168379, "316227.7660168379", "316228"},
      {1e-4, "0.0001", "0.0001"},
      {3.1622776601683794e-4, "0.00031622776601683794", "0.000316228"},
      {1e6, "1000000", "1000000"},
      {1e12, "1000000000000", "1000000000000"},
      {-2.5, "-2.5", "-2.5"},
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      {1e300, "1e+300", "1e+300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainShortest(c.value), c.shortest) << c.value;
    EXPECT_EQ(PlainSignificant(c.value, 6), c.significant6) << c.value;
    // The shortest plain form reads back to the same double.
    EXPECT_EQ(std::strtod(PlainShortest(c.value).c_str(), nullptr), c.value) << c.value;
  }
  EXPECT_EQ(PlainSignificant(999999.6, 6), "1000000");
  EXPECT_EQ(PlainShortest(std::nan("")), Shortest(std::nan("")));
}

TEST(CsvField, TextThatStartsAFormulaIsWrittenAsTextAndReadsBack) {
  struct Case {
    std::string text, field;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"@SUM(1+1)", "\"'@SUM(1+1)\""},
      {"+1", "\"'+1\""},
      {"-x", "\"'-x\""},
      {"-1.5", "\"'-1.5\""},  // a label that looks like a number is still text
      {"\tTab", "\"'\tTab\""},
      {"\rCR", "\"'\rCR\""},
      {"'=a", "\"''=a\""},  // quotes before a formula get one more
      {"''@b", "\"'''@b\""},
      {"'plain", "'plain"},  // a quote before anything else is the text's own
      {"'", "'"},
      {"a=b, c", "\"a=b, c\""},
      {"7-iron", "7-iron"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    // The reader undoes the CSV quotes, then the formula's quote.
    std::string unquoted = c.field;
    if (!unquoted.empty() && unquoted[0] == '"') {
      unquoted = unquoted.substr(1, unquoted.size() - 2);
      for (std::size_t at = 0; (at = unquoted.find("\"\"", at)) != std::string::npos; ++at) {
        unquoted.erase(at, 1);
      }
    }
    EXPECT_EQ(CsvFieldText(unquoted), c.text) << c.field;
  }
  // Numbers are written as numbers.
  EXPECT_EQ(CsvNumber(-1.5), "-1.5");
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
