// How a shot file is written: the character between its fields, its decimal mark and the line
// its header is on, given or found from its first lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra_cli {

// The most columns a header may have: far more than any export writes (70 to a few hundred),
// few enough that a line that is no header is refused before its fields fill the memory.
constexpr std::size_t kMostHeaderFields = 4096;

enum class Separator { Auto, Comma, Semicolon, Tab };
enum class DecimalMark { Auto, Point, Comma };

// What the command line gives (--delimiter, --decimal); Auto: found from the file.
struct CsvDialect {
  Separator separator = Separator::Auto;
  DecimalMark decimal = DecimalMark::Auto;
};

char SeparatorChar(Separator separator);  // ',' for Auto
// "commas", "semicolons", "tabs": as notes name the separator.
const char* SeparatorName(char separator);

// A line of the file's start that is neither blank nor a comment, and its number.
struct SniffedLine {
  std::int64_t line = 0;
  std::string text;  // without its line break
};

// The layout the first lines give. The header is the first line with two fields or more; lines
// above it with at most one field that is not empty (a title, "Session 3;;;;") are skipped, as
// is a spreadsheet's "sep=;" line, which names the separator. Of comma, semicolon and tab the
// separator is the one under which most of the rows below the header have the header's count
// of fields (ties: the header with more fields, then that order). The decimal mark is a comma
// when numbers written with one ("12,5", "1.234,5") are found and none with a point ("12.5").
struct Layout {
  char separator = ',';
  bool decimalComma = false;
  std::int64_t headerLine = 1;  // 0: no line
  bool titleSkipped = false;    // lines above the header that are not blank or comments
  bool separatorFound = false;  // not given: found from the lines
  bool decimalFound = false;
};

// headerRow: the header's line as the column map gives it; 0 finds it. Throws
// std::runtime_error ("line 5, field 3: ...") when the rows write numbers with both marks and
// none is given.
Layout SniffLayout(const std::vector<SniffedLine>& lines, const CsvDialect& given,
                   std::int64_t headerRow);

// The fields of one line split at the separator, quotes undone, for finding the layout (the
// reader proper reads records that span lines): at most `most` of them, and one empty field
// more when the line holds more.
std::vector<std::string> SplitLine(std::string_view line, char separator, std::size_t most = kMostHeaderFields + 1);

// The field is a number written with a decimal comma ("12,5", "-1.234,5", "2,5 L"), for the
// messages that tell a tuner to give --decimal comma.
bool WrittenWithDecimalComma(const std::string& field);

// A number written with a decimal comma as the same with a decimal point: "-12,5" is "-12.5",
// "1.234,5" "1234.5", "2,5 L" "2.5 L"; text without digits as it is. None when a point in it
// is not a thousands separator ("12.5" in a file of decimal commas).
std::optional<std::string> WithDecimalPoint(std::string_view field);

}  // namespace veldra_cli
