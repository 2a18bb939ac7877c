/*
 * Checks how a JSON column map turns a launch monitor's CSV export into the program's own columns
 * and units, first on single rows and then through the shot-file reader. A map is parsed from
 * text, bound to one export's header, given the units row if the map asks for one, and only then
 * used to translate rows. The later tests write small files to the temp directory and read them
 * back through the reader with the map attached. Failures come out in two ways: a bad map, header
 * or units row throws, while a bad value in a row is returned as error text.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/column_map.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace veldra_cli {
namespace {

using Row = std::vector<std::string>;

// A camera-type export: back and side spin, sided directions, yards.
const char* const kCameraMap = R"({
  "columns": {"Ball Speed": "ball_speed_mph", "Launch Angle": "vla_deg",
              "Azimuth": "hla_deg", "Back Spin": "backspin_rpm", "Side Spin": "sidespin_rpm",
              "Carry": "carry_yd", "Offline": "lateral_yd", "Club": "label"},
  "skip_when": {"Club": ["Average", "Std. Dev."]}})";

// A radar-type export with a units row, here in metric units.
const char* const kRadarMap = R"({"units_row": true,
  "columns": {"Ball Speed": "ball_speed_mph", "Launch Angle": "vla_deg",
              "Launch Direction": "hla_deg", "Spin Rate": "spin_rpm", "Spin Axis": "spin_axis_deg",
              "Carry": "carry_yd", "Height": {"column": "apex_yd", "unit": "ft"}}})";

// std::stod throws on text with no leading number, so an empty or worded cell fails the test
// instead of passing as 0.
double Number(const std::string& text) { return std::stod(text); }

// Covers the columns that need more than renaming: sided directions become signed numbers, and
// back and side spin become total spin and axis.
TEST(ColumnMap, CameraExportBecomesOurColumns) {
  const ColumnMap map = ParseColumnMap(kCameraMap, "camera.json");
  const ColumnTranslation t(map, {"Club", "Ball Speed", "Launch Angle", "Azimuth", "Back Spin",
                                  "Side Spin", "Total Spin", "Carry", "Offline"});
  // The output follows the export's column order, not the map's: Club comes last in the map but
  // first here. Total Spin is not in the map and is dropped. The two spin components leave their
  // places, and the pair computed from them goes at the end.
  EXPECT_EQ(t.Header(), (Row{"label", "ball_speed_mph", "vla_deg", "hla_deg", "carry_yd",
                             "lateral_yd", "spin_rpm", "spin_axis_deg"}));
  Row out;
  std::string error;
  // The export's own total of 7018 is a decoy. The spin must come from the components, sqrt(7000²
  // + 500²), about 7017.83, and the 1e-9 tolerance below would reject the rounded figure.
  ASSERT_TRUE(t.Translate({"7-iron", "120.1", "16.3", "1.5 L", "7000", "-500", "7018", "165.2", "6.8 R"},
                          out, error));
  ASSERT_EQ(error, "");
  EXPECT_EQ(out[0], "7-iron");
  EXPECT_EQ(out[3], "-1.5");  // left is negative
  EXPECT_EQ(out[5], "6.8");
  constexpr double kRpm = 1e-9, kDeg = 1e-9;
  EXPECT_NEAR(Number(out[6]), std::hypot(7000.0, 500.0), kRpm) << out[6];
  // Side spin is the first argument, so its sign becomes the sign of the axis: -500 over 7000
  // gives about -4.09 degrees.
  EXPECT_NEAR(Number(out[7]), std::atan2(-500.0, 7000.0) * 180.0 / M_PI, kDeg) << out[7];
  // False means the row was skipped on purpose, not that it was bad. Club serves both as the label
  // and as the column skip_when looks at.
  EXPECT_FALSE(t.Translate({"Average", "1", "1", "1", "1", "1", "1", "1", "1"}, out, error));
}

// Two sources of units meet here: the row under the header, and a unit written in the map for a
// column whose units cell is blank.
TEST(ColumnMap, UnitsRowAndTheMapsOwnUnitsConvert) {
  const ColumnMap map = ParseColumnMap(kRadarMap, "radar.json");
  // Not const, unlike in the test above, because SetUnitsRow changes the conversions after
  // construction.
  ColumnTranslation t(map, {"Date", "Ball Speed", "Launch Angle", "Launch Direction", "Spin Rate",
                            "Spin Axis", "Carry", "Height"});
  ASSERT_TRUE(t.WantsUnitsRow());
  // Must come before the first Translate, since the units decide how the numbers convert. The
  // cells line up with the export's header, so the unmapped Date has a blank one too.
  t.SetUnitsRow({"", "[km/h]", "[deg]", "[deg]", "[rpm]", "[deg]", "[m]", ""});
  Row out;
  std::string error;
  ASSERT_TRUE(t.Translate({"2026-01-01", "268.8", "10.9", "0", "2600", "-1.2", "257.0", "30"}, out, error));
  ASSERT_EQ(error, "");
  constexpr double kMph = 1e-9, kYards = 1e-9;
  // Date is dropped, so ball speed is output 0. 268.8 km/h / 3.6 is 74.67 m/s, and / 0.44704 is
  // about 167.02 mph.
  EXPECT_NEAR(Number(out[0]), 268.8 / 3.6 / 0.44704, kMph) << out[0];
  EXPECT_NEAR(Number(out[5]), 257.0 / 0.9144, kYards) << out[5];
  // 30 ft is exactly 10 yards. Had the height been taken as yards already, it would have come out
  // as 30.
  EXPECT_NEAR(Number(out[6]), 30 * 0.3048 / 0.9144, kYards) << out[6];  // the map's ft
}

// Celsius needs an offset as well as a factor: 25 * 9 / 5 + 32 = 77. The text is compared exactly,
// so a whole result must be written without a decimal point or trailing digits.
TEST(ColumnMap, TemperatureInCelsius) {
  const ColumnMap map =
      ParseColumnMap(R"({"columns": {"Temp": {"column": "temperature_f", "unit": "deg C"}}})", "t.json");
  const ColumnTranslation t(map, {"Temp"});
  Row out;
  std::string error;
  ASSERT_TRUE(t.Translate({"25"}, out, error));
  EXPECT_EQ(out[0], "77");
}

// Covers broken JSON, valid JSON that breaks the map's rules, and good maps that do not fit the
// header. Repeated names are refused both in the JSON object and in the header, as either would
// leave it unclear which column is meant.
TEST(ColumnMap, MalformedMapsAndHeadersAreNamed) {
  const struct {
    std::string map;
    Row header;
    // Only a part of the message, so the wording around it can change without breaking the test.
    const char* expected;
  } cases[] = {
      {"[1]", {"A"}, "JSON object"},
      {"{\"columns\": {}}", {"A"}, "\"columns\""},
      {"{\"columns\": {\"A\": \"altitude\"}}", {"A"}, "unknown column \"altitude\""},
      {"{\"columns\": {\"A\": {\"column\": \"carry_yd\", \"unit\": \"mph\"}}}", {"A"}, "not a unit for carry_yd"},
      {"{\"columns\": {\"A\": \"carry_yd\"}, \"extra\": 1}", {"A"}, "unknown key \"extra\""},
      {"{\"columns\": {\"A\": \"carry_yd\"}}", {"B"}, "\"A\" is not in the file's header"},
      {"{\"columns\": {\"A\": \"carry_yd\"}}", {"A", "A"}, "appears twice"},
      {"{\"columns\": {\"A\": \"carry_yd\", \"B\": \"carry_yd\"}}", {"A", "B"}, "two columns map to carry_yd"},
      {"{\"columns\": {\"A\": \"backspin_rpm\"}}", {"A"}, "go together"},
      {"{\"columns\": {\"A\": \"carry_yd\"}, \"skip_when\": {\"S\": [\"x\"]}}", {"A"}, "\"S\" is not in"},
      {"{\"columns\": ", {"A"}, "not a JSON column map"},
      // The JSON library quotes the Latin-1 byte it stopped at; the message stays UTF-8.
      {"{\"columns\": {\"Temp \xb0\": \"temperature_f\"}}", {"A"}, "not a JSON column map"},
      {"{\"columns\": {\"A\": \"carry_yd\"}, \"units_row\": 1e400}", {"A"}, "not a JSON column map"},
      {"{\"columns\": {\"A\": \"carry_yd\", \"A\": \"apex_yd\"}}", {"A"}, "\"A\" appears twice"},
      {"{\"columns\": {\"A\\u0000B\": \"carry_yd\"}}", {"A"}, "holds a NUL character"},
      {"{\"columns\": {\"A\": \"carry_yd\"}, \"skip_when\": {\"A\": [\"x\\u0000\"]}}", {"A"}, "holds a NUL"},
      {"{\"columns\": {\"" + std::string(5000, 'K') + "\": \"altitude\"}}", {"A"}, "... (5000 bytes)"},
      {"{\"columns\": {\"A\": \"" + std::string(100000, 'x'), {"A"}, "not a JSON column map"},
      {std::string(100000, '[') + std::string(100000, ']'), {"A"}, "nested deeper than 8 levels"},
  };
  for (const auto& c : cases) {
    try {
      // Parsing and binding to the header share one try block, so the checks below hold whichever
      // of the two steps refuses the case.
      const ColumnTranslation t(ParseColumnMap(c.map, "m.json"), c.header);
      ADD_FAILURE() << "accepted: " << c.map;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // rfind with position 0 can match only at the start, so this asks that the message begin
      // with the map's file name.
      EXPECT_EQ(std::string(e.what()).rfind("m.json: ", 0), 0u) << e.what();
      EXPECT_TRUE(IsUtf8(e.what())) << AsUtf8(e.what());
      // The 5000-byte key and the 100000-byte value would break this bound if a message quoted
      // them whole.
      EXPECT_LT(std::string(e.what()).size(), 600u) << "a message quotes only an excerpt";
    }
  }
}

// The map lists Carry before Dir and the header has them the other way round, so the column
// numbers expected below prove that errors count positions in the file.
TEST(ColumnMap, BadValuesAndUnitsNameTheirColumn) {
  ColumnTranslation t(ParseColumnMap(R"({"units_row": true, "columns": {"Carry": "carry_yd", "Dir": "hla_deg"}})", "m.json"),
                      {"Dir", "Carry"});
  // A speed unit cannot measure a carry. The same object then takes a correct units row, so a
  // refused one must leave it usable.
  EXPECT_THROW(t.SetUnitsRow({"[deg]", "[mph]"}), std::runtime_error);
  t.SetUnitsRow({"[deg]", "[yd]"});
  Row out;
  std::string error;
  // A side letter is accepted only for a direction, and not together with a minus sign, where
  // "-1.0 L" could mean either side. In the excerpt case, 39 x's, a two-byte é and 9 more bytes
  // make 50. The é would fill bytes 40 and 41, so the quote stops before it rather than splitting
  // it.
  const struct {
    Row row;
    std::string expected;
  } cases[] = {
      {{"1.0 X", "150"}, "column 1 (Dir as hla_deg): expected a number (or one with L or R)"},
      {{"-1.0 L", "150"}, "column 1 (Dir as hla_deg)"},
      {{"1.0", "150 L"}, "column 2 (Carry as carry_yd): expected a number, found \"150 L\""},
      {{"1.0", "nan"}, "column 2 (Carry as carry_yd)"},
      // The value quoted as every reader quotes it: an excerpt cut at a character, control
      // characters escaped.
      {{"1.0", std::string(39, 'x') + "\xC3\xA9 and more"},
       "found \"" + std::string(39, 'x') + "... (50 bytes)\""},
      {{"1.0", "\x1B[31mred"}, "found \"\\x1B[31mred\""},
  };
  for (const auto& c : cases) {
    // A row with a bad value still returns true, as false is kept for skipped rows. A caller has
    // to look at the error text as well as the result.
    EXPECT_TRUE(t.Translate(c.row, out, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(IsUtf8(error)) << AsUtf8(error);
  }
}

}  // namespace
}  // namespace veldra_cli

namespace veldra_cli {
namespace {

// Binary mode keeps the line ends as given on every platform. The unnamed stream closes at the end
// of its statement, so the text is on disk before the path is returned. A repeated name overwrites
// the earlier file.
std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The file holds a good shot, a bad one and a summary row, to show that an error in one row does
// not stop the reading.
TEST(ColumnMapReader, ExportRowsReachTheShotsInOurUnitsAndSkippedRowsAreCounted) {
  const std::string path = WriteTemp("radar-export.csv",
      "Shot,Club,Ball Speed,Launch Angle,Launch Direction,Spin Rate,Spin Axis,Carry\n"
      ",,[km/h],[deg],[deg],[rpm],[deg],[m]\n"
      "1,Driver,268.8,10.9,1.2 R,2600,0.5 L,257.0\n"
      "2,Driver,268.8,10.9,0.0,2600,0,fifty\n"
      "Average,Driver,268.8,10.9,0.6,2600,0,257.0\n");
  const ColumnMap map = ParseColumnMap(R"({"units_row": true,
      "columns": {"Club": "label", "Ball Speed": "ball_speed_mph", "Launch Angle": "vla_deg",
                  "Launch Direction": "hla_deg", "Spin Rate": "spin_rpm",
                  "Spin Axis": "spin_axis_deg", "Carry": "carry_yd"},
      "skip_when": {"Shot": ["Average"]}})", "radar.json");
  std::ostringstream notes;
  ShotCsvReader reader(path, true, false, &notes, &map);
  ShotRow row;
  std::string error;
  ASSERT_TRUE(reader.Next(row, error));
  ASSERT_EQ(error, "");
  constexpr double kTight = 1e-9;
  EXPECT_EQ(row.line, 3);
  EXPECT_EQ(row.label, "Driver");
  EXPECT_NEAR(row.input.ballSpeedMph, 268.8 / 3.6 / 0.44704, kTight) << row.input.ballSpeedMph;
  EXPECT_EQ(row.input.hlaDeg, 1.2);
  EXPECT_EQ(row.input.spinAxisDeg, -0.5);
  EXPECT_NEAR(*row.measuredCarryYards, 257.0 / 0.9144, kTight) << *row.measuredCarryYards;
  // Next returns true for the row with "fifty" and reports it through the error text, just as
  // Translate does.
  ASSERT_TRUE(reader.Next(row, error));
  EXPECT_NE(error.find(":4: column 8 (Carry as carry_yd): expected a number"), std::string::npos) << error;
  // The Average row is passed over inside Next, which then meets the end of the file. The note is
  // checked after this call, when the count of skipped rows is complete.
  EXPECT_FALSE(reader.Next(row, error));
  // A note as the reader's others are: the program, the file, then what it did.
  EXPECT_EQ(notes.str().rfind("veldra: " + path + ": 1 row skipped as the column map's skip_when asks\n", 0), 0u)
      << notes.str();
}

// The units row is read while the reader is being constructed, so these refusals arrive before a
// shot can be asked for. The first case is an export with no units row at all, whose first shot
// stands where the units should be.
TEST(ColumnMapReader, ABadUnitsRowIsNamedInTheShotFile) {
  const ColumnMap map = ParseColumnMap(R"({"units_row": true, "columns": {"Speed": "ball_speed_mph",
      "VLA": "vla_deg", "HLA": "hla_deg", "Spin": "spin_rpm", "Axis": "spin_axis_deg", "Carry": "carry_yd"}})",
                                       "radar.json");
  const struct {
    std::string units;
    std::string expected;
  } cases[] = {
      {"150,12,0,3000,0,200", ":2: column 1 (Speed as ball_speed_mph): the units row gives \"150\", not a unit"},
      {"[mph],[deg],[deg],[rpm],[deg],[mph]", ":2: column 6 (Carry as carry_yd): the units row gives \"[mph]\""},
      {"[furlong],[deg],[deg],[rpm],[deg],[m]", ":2: column 1 (Speed as ball_speed_mph): the units row gives \"[furlong]\""},
      {"[mph],[deg],[deg],[rpm],[deg],\x1B[2J" + std::string(60, 'm'), "the units row gives \"\\x1B[2J"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp("units-row.csv", std::string("Speed,VLA,HLA,Spin,Axis,Carry\n") + c.units +
                                                            "\n150,12,0,3000,0,200\n");
    try {
      ShotCsvReader reader(path, false, false, nullptr, &map);
      ADD_FAILURE() << c.units << ": accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path + ":2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
      EXPECT_NE(what.find("radar.json asks for a units row"), std::string::npos) << what;
      EXPECT_TRUE(IsUtf8(what)) << what;
      // The bound is counted from the length of the path, because the temp directory differs
      // between machines.
      EXPECT_LT(what.size(), path.size() + 240) << "a message quotes only an excerpt: " << what;
    }
  }
}

// A file with nothing but summary rows is refused at construction, while summary rows before or
// after real shots are only counted in the note.
TEST(ColumnMapReader, AFileOfSkippedRowsHasNoShots) {
  const ColumnMap map = ParseColumnMap(R"({"columns": {"Speed": {"column": "ball_speed_mph", "unit": "mph"},
      "VLA": "vla_deg", "HLA": "hla_deg", "Spin": "spin_rpm", "Axis": "spin_axis_deg"},
      "skip_when": {"Shot": ["Average", "Std. Dev."]}})", "m.json");
  const std::string header = "Shot,Speed,VLA,HLA,Spin,Axis\n";
  const std::string average = "Average,150,12,0,3000,0\n", spread = "Std. Dev.,2,0.5,0.1,80,0.3\n";
  const struct {
    const char* name;
    std::string rows;
    const char* refusal;  // the reader's message, or nullptr: the shots and the note
    int shots;
  } cases[] = {
      {"summary rows alone", average + spread, "no shots: 2 rows, all skipped as the column map's skip_when asks", 0},
      {"one summary row", average, "no shots: 1 row, skipped as the column map's skip_when asks", 0},
      {"summary rows first", average + spread + "1,150,12,0,3000,0\n", nullptr, 1},
      {"summary rows last", "1,150,12,0,3000,0\n2,151,12,0,3000,0\n" + average, nullptr, 2},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp("summaries.csv", header + c.rows);
    std::ostringstream notes;
    if (c.refusal != nullptr) {
      try {
        // Refusing here means the reader must look past the skipped rows for a first shot before
        // its constructor returns.
        ShotCsvReader reader(path, false, false, &notes, &map);
        ADD_FAILURE() << c.name << ": accepted";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.name << ": " << e.what();
      }
      continue;
    }
    ShotCsvReader reader(path, false, false, &notes, &map);
    ShotRow row;
    std::string error;
    int shots = 0;
    while (reader.Next(row, error)) {
      EXPECT_EQ(error, "") << c.name;
      ++shots;
    }
    EXPECT_EQ(shots, c.shots) << c.name;
    // The case with one shot has two summary rows and the case with two shots has one, which tests
    // both "rows" and "row" in the note. A new case with other counts needs this line changed.
    const int skipped = c.shots == 1 ? 2 : 1;
    EXPECT_NE(notes.str().find(std::to_string(skipped) + (skipped == 1 ? " row" : " rows") + " skipped"),
              std::string::npos) << c.name << ": " << notes.str();
  }
}

// The map says "Ball Speed" and the file "Ball Speed [mph]". They must match without the bracketed
// unit, yet the message for the speed of 520 must quote the header as the file writes it.
TEST(ColumnMapReader, RangeErrorsNameTheExportsColumn) {
  const std::string path = WriteTemp("camera-export.csv",
      "Club,Ball Speed [mph],Launch Angle,Azimuth,Back Spin,Side Spin,Carry [yd]\n"
      "7i,520,16,0,7000,0,165\n");
  const ColumnMap map = ParseColumnMap(R"({"columns": {"Ball Speed": "ball_speed_mph",
      "Launch Angle": "vla_deg", "Azimuth": "hla_deg", "Back Spin": "backspin_rpm",
      "Side Spin": "sidespin_rpm", "Carry": "carry_yd"}})", "camera.json");
  ShotCsvReader reader(path, true, false, nullptr, &map);
  ShotRow row;
  std::string error;
  ASSERT_TRUE(reader.Next(row, error));
  EXPECT_NE(error.find("column 2 (Ball Speed [mph] as ball_speed_mph)"), std::string::npos) << error;
}

}  // namespace
}  // namespace veldra_cli
