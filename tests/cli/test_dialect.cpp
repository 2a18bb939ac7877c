// The layout of a shot file found from its first lines, decimal commas read, and the rules by
// which an export's headers and cells are compared.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dialect.h"
#include "io/export_text.h"

namespace veldra_cli {
namespace {

// Numbers the lines from 1, as an editor does. Blank lines keep their numbers, so the header line
// found can be compared with the line in the file.
std::vector<SniffedLine> Lines(const std::vector<std::string>& texts) {
  std::vector<SniffedLine> lines;
  for (std::size_t i = 0; i < texts.size(); ++i) lines.push_back({static_cast<std::int64_t>(i + 1), texts[i]});
  return lines;
}

// An empty dialect and a header row of 0 ask for everything to be found from the lines. The last
// three cases give one setting each, and a given setting wins over what the lines suggest: a comma
// given for a file of semicolons stays a comma.
TEST(Layout, SeparatorDecimalMarkAndHeaderFromTheFirstLines) {
  // Points alone do not make a decimal point: 1.12.2026 is a date, so 150,5 decides that file. The
  // last case has both 120,1 and 16.5, which pass only because the decimal mark is given.
  const struct {
    const char* name;
    std::vector<std::string> lines;
    CsvDialect given;
    std::int64_t headerRow;
    char separator;
    bool decimalComma;
    std::int64_t headerLine;
  } cases[] = {
      {"commas", {"label,ball_speed_mph,vla_deg", "a,150.5,12", "b,151,12.5"}, {}, 0, ',', false, 1},
      {"semicolons and decimal commas", {"Datum;Ball;VLA", "1.12.2026;150,5;12", "1.12.2026;151;12,5"}, {}, 0, ';', true, 1},
      {"tabs", {"Club\tBall Speed\tVLA", "7i\t120.1\t16", "7i\t121\t16.2"}, {}, 0, '\t', false, 1},
      // A label with semicolons in it does not outweigh the commas every row has.
      {"semicolons inside fields", {"label,speed,vla", "\"a;b;c\",150,12", "d;e,151,12"}, {}, 0, ',', false, 1},
      // Integers only: nothing says comma, so the point reads them as they are.
      {"whole numbers", {"A;B;C", "1;2;3", "4;5;6"}, {}, 0, ';', false, 1},
      // "2.650" groups thousands in a file of decimal commas: it says neither mark.
      {"thousands points", {"A;B;C", "2.650;12,5;1", "2.810;12,1;2"}, {}, 0, ';', true, 1},
      {"title line", {"Session 3 - 14.11.2026", "Club;Speed;VLA", "7i;120,1;16"}, {}, 0, ';', true, 2},
      {"a spreadsheet's title row", {"Session 3;;", "", "Club;Speed;VLA", "7i;120,1;16"}, {}, 0, ';', true, 3},
      {"two title lines", {"Export", "Player: K. Adler", "Club,Speed,VLA", "7i,120.1,16"}, {}, 0, ',', false, 3},
      {"sep= line", {"sep=;", "Club;Speed,Carry;VLA", "7i;120,1;16"}, {}, 0, ';', true, 2},
      // Lines of one field over lines of numbers are no title: the first line is the header.
      {"one column", {"speed", "150", "151"}, {}, 0, ',', false, 1},
      {"header_row given", {"Device,Serial,Firmware", "R10,123,4.2", "Club,Speed,VLA", "7i,120.1,16"}, {}, 3, ',', false, 3},
      {"separator given", {"Club;Speed;VLA", "7i;120;16"}, {Separator::Comma, DecimalMark::Auto}, 0, ',', false, 1},
      {"decimal mark given", {"Club;Speed;VLA", "7i;120,1;16.5"}, {Separator::Auto, DecimalMark::Comma}, 0, ';', true, 1},
  };
  for (const auto& c : cases) {
    const Layout layout = SniffLayout(Lines(c.lines), c.given, c.headerRow);
    EXPECT_EQ(layout.separator, c.separator) << c.name;
    EXPECT_EQ(layout.decimalComma, c.decimalComma) << c.name;
    EXPECT_EQ(layout.headerLine, c.headerLine) << c.name;
    EXPECT_EQ(layout.titleSkipped, c.headerLine > 1) << c.name;
  }
}

// The marks are on different lines, so the message must point to both places, with lines and
// fields counted from 1, and name the option that settles the matter.
TEST(Layout, BothDecimalMarksAreRefusedNamingWhereEachIs) {
  try {
    SniffLayout(Lines({"A;B;C", "1;2;3", "4;12,5;6", "7;8;9.25"}), {}, 0);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("line 4, field 3: '9.25'"), std::string::npos) << what;
    EXPECT_NE(what.find("line 3, field 2: '12,5'"), std::string::npos) << what;
    EXPECT_NE(what.find("--decimal"), std::string::npos) << what;
  }
}

// Points are dropped only where they group thousands in threes, and the one comma becomes the
// point: 1.234,5 gives 1234.5. In 1.23,4 the group has two digits, so it is refused instead of
// being read as 123.4.
TEST(DecimalComma, NumbersTakeADecimalPoint) {
  const struct {
    const char* field;
    // No value means the number breaks the decimal comma rules. Text that is no number, such as
    // n/a, comes back unchanged.
    std::optional<std::string> expected;
  } cases[] = {
      {"12,5", "12.5"},        {"-12,5", "-12.5"},        {"1.234,5", "1234.5"},
      {"12.345.678", "12345678"}, {"2,5 L", "2.5 L"},     {"R0,8", "R0.8"},
      {"150", "150"},          {"", ""},                  {"n/a", "n/a"},
      {"12.5", std::nullopt},  {"1,2,3", std::nullopt},   {"1.23,4", std::nullopt},
      {"1,5.0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithDecimalPoint(c.field), c.expected) << c.field;
  }
  EXPECT_TRUE(WrittenWithDecimalComma("265,9"));
  EXPECT_FALSE(WrittenWithDecimalComma("265.9"));
}

TEST(ExportText, HeadersAndCellsCompareWithoutCaseBlanksOrUnits) {
  // The two bytes C2 A0 are a no-break space. It counts as a blank, and a run of blanks shrinks to
  // one.
  EXPECT_EQ(FoldedText("  Ball\xC2\xA0 SPEED\t "), "ball speed");
  EXPECT_EQ(FoldedText("SCHEITELH\xC3\x96HE"), "scheitelh\xC3\xB6he");
  // Capital and small letters in this range differ by 0x20 in the second byte. The same step would
  // turn the multiplication sign, C3 97, into C3 B7, the division sign.
  EXPECT_EQ(FoldedText("\xC3\x97"), "\xC3\x97");  // the multiplication sign has no small letter

  // Only a bracket at the very end is split off, and only when a name is left before it. The
  // degree sign and the C are separate literals because a hex escape would take the C as one more
  // digit.
  const struct {
    const char* header;
    const char* name;
    const char* bracketed;
  } parts[] = {
      {"Ball Speed [mph]", "Ball Speed", "mph"}, {"Carry (yds)", "Carry", "yds"},
      {"Temperatur [\xC2\xB0" "C] ", "Temperatur", "\xC2\xB0" "C"}, {"(mph)", "(mph)", ""},
      {"Speed", "Speed", ""},                    {"Spin [rpm] total", "Spin [rpm] total", ""},
  };
  for (const auto& p : parts) {
    const HeaderParts got = SplitTrailingBracket(p.header);
    EXPECT_EQ(got.name, p.name) << p.header;
    EXPECT_EQ(got.bracketed, p.bracketed) << p.header;
  }

  const std::vector<std::string> header = {"Club Speed [mph]", "Ball Speed [mph]", "Ball Spin", "Carry"};
  // The result holds positions in the header, best match first, at most as many as asked for. The
  // doubled letter and the missing unit must not keep Ball Speed from coming first.
  const std::vector<std::size_t> nearest = NearestNames("ball speeed", header, 2);
  ASSERT_EQ(nearest.size(), 2u);
  EXPECT_EQ(header[nearest[0]], "Ball Speed [mph]");
}

TEST(ExportText, SkipRulesAndSummaryNamesMatchCaseBlanksAndPrefixesAside) {
  // The value must open the cell and end at a word's end: "Average: Driver" matches but "Averages"
  // does not. An empty value matches nothing, though every text begins with it.
  const struct {
    const char* cell;
    const char* value;
    bool named;
  } rules[] = {
      {"Average", "average", true},          {"  AVERAGE  ", "Average", true},
      {"Average (3 shots)", "average", true}, {"Average: Driver", "Average", true},
      {"Averages", "Average", false},        {"Std. Dev. 7i", "Std.", true},
      {"", "Average", false},                {"Average", "", false},
  };
  for (const auto& r : rules) EXPECT_EQ(CellNamedBy(r.cell, r.value), r.named) << r.cell << " / " << r.value;

  // The answer is the name in its listed spelling, not the cell's: "std. dev." gives "Std. Dev.".
  // "Maxwell 7i" must stay a shot although it begins like "Max.", or a player's rows would be
  // taken for summaries.
  const struct {
    const char* cell;
    const char* summary;  // "" for a shot's cell
  } cells[] = {
      {"Average", "Average"},       {"std. dev.", "Std. Dev."},      {"Mittelwert", "Mittelwert"},
      {"Std.-Abw.", "Std.-Abw."},   {"\xC3\x89" "CART-TYPE", "\xC3\x89" "cart-type"},
      {"M\xC3\xA9" "diane", "M\xC3\xA9" "diane"}, {"Desv. est.", "Desv. est."},
      {"Mediana", "Mediana"},       {"Max.", "Max."},                {"Driver", ""},
      {"Maxwell 7i", ""},           {"7 Iron", ""},                  {"2026-11-14", ""},
  };
  for (const auto& c : cells) EXPECT_EQ(SummaryNameOf(c.cell), c.summary) << c.cell;
}

}  // namespace
}  // namespace veldra_cli
