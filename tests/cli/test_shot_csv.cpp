// The shot reader's own counts and texts: line numbers past 2^31, labels as the CSV writer
// wrote them, and messages whose numbers no host locale changes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "io/fields.h"
#include "io/shot_csv.h"
#include "io/table_file.h"

namespace veldra_cli {

// A file of 2^31 lines takes minutes to read: the tests move the reader's line count instead.
class ShotCsvReaderProbe {
 public:
  static void SetNextLine(ShotCsvReader& reader, std::int64_t line) { reader.line_ = line; }
};

namespace {

const char* const kHeader = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,label\n";

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ShotCsvReader, CountsLinesPastTwoToThe31) {
  const std::string path = WriteTemp("many-lines.csv", std::string(kHeader) +
                                                           "160,11,0,2600,0,250,first\n"
                                                           "160,11,0,2600,0,250,a\n"
                                                           "\n"
                                                           "# a comment\n"
                                                           "160,11,0,2600,0,250,b\n"
                                                           "160,11,0,2600,0,fifty,c\n"
                                                           "160,11,0,2600,0,250,\"two\nlines\"\n"
                                                           "160,11,0,2600,0,250,last\n");
  ShotCsvReader reader(path, true);
  ShotRow row;
  std::string error;
  ASSERT_TRUE(reader.Next(row, error));
  EXPECT_EQ(row.line, 2);
  // The line after "first" is now the 2^31 - 1st: every line from there on is past an int's.
  constexpr std::int64_t kFirst = std::numeric_limits<std::int32_t>::max();
  ShotCsvReaderProbe::SetNextLine(reader, kFirst);
  struct Expected {
    std::int64_t line;
    const char* label;
  };
  const Expected rows[] = {{kFirst, "a"}, {kFirst + 3, "b"}, {kFirst + 4, ""},
                           {kFirst + 5, "two\nlines"}, {kFirst + 7, "last"}};
  for (const Expected& expected : rows) {
    ASSERT_TRUE(reader.Next(row, error));
    EXPECT_EQ(row.line, expected.line) << expected.label;
    if (*expected.label != '\0') {
      EXPECT_EQ(error, "");
      EXPECT_EQ(row.label, expected.label);
    } else {
      // The malformed row names its line as the reader counts it.
      EXPECT_NE(error.find(":" + std::to_string(kFirst + 4) + ": column 6 (carry_yd)"), std::string::npos)
          << error;
    }
  }
  EXPECT_FALSE(reader.Next(row, error));
}

TEST(ShotCsvReader, ReadsLabelsBackAsTheCsvWriterWroteThem) {
  const std::string labels[] = {"=HYPERLINK(\"x\")", "@SUM(1+1)", "+1", "-x", "'=a", "''-b",
                                "'plain", "'", "\tTab", "-1.5", "plain"};
  std::string text = kHeader;
  for (const std::string& label : labels) text += "160,11,0,2600,0,250," + CsvField(label) + "\n";
  // A formula another program wrote without the quote reads as it is.
  text += "160,11,0,2600,0,250,=1+1\n";
  ShotCsvReader reader(WriteTemp("labels.csv", text), true);
  ShotRow row;
  std::string error;
  for (const std::string& label : labels) {
    ASSERT_TRUE(reader.Next(row, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(row.label, label);
  }
  ASSERT_TRUE(reader.Next(row, error));
  EXPECT_EQ(row.label, "=1+1");
}

TEST(ShotCsvReader, MessagesKeepTheirPointsUnderACommaDecimalHost) {
  const veldra_cli_test::CommaLocale host;
  if (host.Name().empty()) GTEST_SKIP() << "no comma-decimal locale here (scripts/install-deps.sh test)";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%g", 0.5);
  ASSERT_STREQ(printed, "0,5") << "the locale " << host.Name() << " is not in force";

  // The command line's own message.
  ShotCsvReader reader(WriteTemp("far.csv", std::string(kHeader) + "160,11,0,2600,0,450.5,x\n"), true);
  ShotRow row;
  std::string error;
  ASSERT_TRUE(reader.Next(row, error));
  EXPECT_NE(error.find("450.5 is outside the plausible range 0 to 450 yd"), std::string::npos) << error;

  // The library's, as the command line passes it on.
  std::string table = "speed_mph,0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000\n";
  for (int speed = 0; speed <= 220; speed += 10) {
    table += std::to_string(speed) + (speed == 90 ? ",1,1,1,0.3" : ",1,1,1,1") + ",1,1,1,1,1,1,1,1,1\n";
  }
  try {
    ReadCorrectionTable(WriteTemp("low.csv", table), false);
    ADD_FAILURE() << "a factor of 0.3 was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("low.csv:11: column 5: 0.3 is outside the plausible 0.5 to 2"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace veldra_cli
