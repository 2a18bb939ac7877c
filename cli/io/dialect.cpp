/*
 * Works out how a shot file is written from its first lines and rewrites decimal commas as points.
 * SniffLayout has Weigh split the lines at each possible separator, pick a header and count the
 * rows that agree with it. The best candidate fixes the separator, and only then are the fields
 * below the header searched for decimal marks, since the split decides what a field is. A
 * separator or decimal mark given by the caller replaces the search for it. WithDecimalPoint works
 * on single fields and shares the grouping rule in Grouped with the search.
 */
#include "io/dialect.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "io/inputs.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

// Rows below the header that decide the separator and the decimal mark.
constexpr std::size_t kRowsWeighed = 10;

// Compares with the ASCII range, so neither the locale nor a negative char matters.
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// The digits of a number without its sign and its side ("-1,5", "2,5 L", "R0.5").
std::string Unsided(std::string text) {
  // The side letter goes before the sign, so "-1,5 L" ends as "1,5". One letter and one sign are
  // taken at most: "--5" keeps a minus and then fails the callers' digit tests.
  text = Trimmed(text);
  auto side = [](char c) { return c == 'L' || c == 'l' || c == 'R' || c == 'r'; };
  if (!text.empty() && side(text.back())) text = Trimmed(text.substr(0, text.size() - 1));
  else if (!text.empty() && side(text.front())) text = Trimmed(text.substr(1));
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.erase(0, 1);
  return text;
}

// Digits in groups of three after one to three: "1.234", "12.345.678" with '.'.
bool Grouped(std::string_view s, char mark) {
  const std::size_t first = s.find(mark);
  // Text without the mark is not grouped, so callers test for plain digits separately.
  if (first == std::string_view::npos || first == 0 || first > 3) return false;
  for (std::size_t i = 0; i < first; ++i) if (!Digit(s[i])) return false;
  std::size_t at = first;
  while (at < s.size()) {
    // Here at must stand on a mark. "1.234" goes from 1 to 5, the end; "1.2345" has a '5' where a
    // mark is due; "1.23" has too few characters left.
    if (s[at] != mark || at + 4 > s.size()) return false;
    for (std::size_t k = 1; k <= 3; ++k) if (!Digit(s[at + k])) return false;
    at += 4;
  }
  return true;
}

bool Digits(std::string_view s) {
  // all_of is true for an empty range, so emptiness is refused first; otherwise "12," would pass
  // as having a fraction.
  return !s.empty() && std::all_of(s.begin(), s.end(), Digit);
}

// "12,5", "1.234,5": a decimal comma.
bool CommaDecimal(const std::string& field) {
  const std::string s = Unsided(field);
  const std::size_t comma = s.find(',');
  // A second comma means the commas are not decimal marks, as in "1,234,567".
  if (comma == std::string::npos || s.find(',', comma + 1) != std::string::npos) return false;
  const std::string_view whole(s.data(), comma), fraction(s.data() + comma + 1, s.size() - comma - 1);
  return Digits(fraction) && (Digits(whole) || Grouped(whole, '.'));
}

// "12.5", ".5", "1,234.5": a decimal point ("1.234" might group thousands, so it says neither).
bool PointDecimal(const std::string& field) {
  const std::string s = Unsided(field);
  const std::size_t point = s.find('.');
  if (point == std::string::npos || s.find('.', point + 1) != std::string::npos) return false;
  const std::string_view whole(s.data(), point), fraction(s.data() + point + 1, s.size() - point - 1);
  if (!Digits(fraction)) return false;
  // Only one point is left in s here, so this catches one to three digits, the point and three
  // digits. "1,234.567" gets past it and counts as a decimal point.
  if (Grouped(s, '.')) return false;
  return whole.empty() || Digits(whole) || Grouped(whole, ',');
}

// Looser than the two decimal tests: digits, points and commas in any arrangement, so "1.2.3"
// counts. A blank field does not.
bool LooksNumeric(const std::string& field) {
  const std::string s = Unsided(field);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return Digit(c) || c == '.' || c == ','; });
}

std::size_t NonEmpty(const std::vector<std::string>& fields) {
  return static_cast<std::size_t>(
      std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return !Trimmed(f).empty(); }));
}

// A header names its columns: at most half of its fields are numbers.
bool LooksLikeHeader(const std::vector<std::string>& fields) {
  const std::size_t filled = NonEmpty(fields);
  const std::size_t numbers = static_cast<std::size_t>(std::count_if(fields.begin(), fields.end(), LooksNumeric));
  // Blank fields count neither way. "Club;7;;" has two filled fields and one number, 1 * 2 <= 2,
  // and passes; "Club;7;150" has 4 > 3 and does not.
  return filled >= 2 && numbers * 2 <= filled;
}

// A spreadsheet's first line "sep=;" naming the separator; '\0' for any other line.
char SeparatorLine(const std::string& text) {
  std::string t = Trimmed(text);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  if (t.size() != 5) return '\0';
  std::string lower = t.substr(0, 4);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != "sep=") return '\0';
  return t[4] == ',' || t[4] == ';' || t[4] == '\t' ? t[4] : '\0';
}

// What one separator makes of the lines, for SniffLayout to compare. A header index at or past the
// number of lines means that no header was found.
struct Candidate {
  char separator;
  std::size_t header;      // index into the lines
  std::size_t fields = 0;  // the header's
  // Rows among the kRowsWeighed below the header that have exactly its number of fields.
  std::size_t agreeing = 0;
  bool usable = false;
};

Candidate Weigh(const std::vector<SniffedLine>& lines, std::size_t start, char separator,
                std::int64_t headerRow) {
  Candidate c{separator, start};
  std::vector<std::vector<std::string>> split;
  for (const SniffedLine& l : lines) split.push_back(SplitLine(l.text, separator));
  // The given row is a line number while c.header is an index, and the lines leave out blanks and
  // comments, so the search stops at the first line at or after that number.
  if (headerRow > 0) {
    while (c.header < lines.size() && lines[c.header].line < headerRow) ++c.header;
  } else {
    // Lines with at most one filled field are passed over, so "Session 3;;;;" is a title though it
    // splits into five. The search stops at the last line, which keeps split[h] in range.
    std::size_t h = start;
    while (h + 1 < lines.size() && NonEmpty(split[h]) <= 1) ++h;
    // Split at commas, "Speed" above "12,5" would make the data row the header; both its fields
    // are numbers, so the first line is taken again.
    if (h > start && !LooksLikeHeader(split[h])) h = start;  // no header below the one-field lines
    c.header = h;
  }
  if (c.header >= lines.size()) return c;
  c.fields = split[c.header].size();
  c.usable = c.fields >= 2;
  for (std::size_t j = c.header + 1; j < lines.size() && j <= c.header + kRowsWeighed; ++j) {
    // Empty fields count here, unlike in the title test: a row with missing values still has its
    // separators.
    if (split[j].size() == c.fields) ++c.agreeing;
  }
  return c;
}

}  // namespace

bool WrittenWithDecimalComma(const std::string& field) { return CommaDecimal(field); }

char SeparatorChar(Separator separator) {
  switch (separator) {
    case Separator::Semicolon: return ';';
    case Separator::Tab: return '\t';
    default: return ',';
  }
}

const char* SeparatorName(char separator) {
  return separator == ';' ? "semicolons" : separator == '\t' ? "tabs" : "commas";
}

// An empty line gives one empty field. A quote opens quoted text anywhere in a field, and text
// left open runs to the end of the line.
std::vector<std::string> SplitLine(std::string_view line, char separator, std::size_t most) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      // Checked only at a separator, so up to most + 1 fields come back, which tells a line with
      // too many from one with exactly most.
      if (fields.size() > most) break;
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

Layout SniffLayout(const std::vector<SniffedLine>& lines, const CsvDialect& given,
                   std::int64_t headerRow) {
  Layout layout;
  if (lines.empty()) return layout;
  std::size_t start = 0;
  char named = '\0';
  // Looked for only when no header row is given. The line is skipped even when a given separator
  // overrides the one it names.
  if (headerRow == 0 && (named = SeparatorLine(lines[0].text)) != '\0') start = 1;
  std::vector<char> separators;
  if (given.separator != Separator::Auto) {
    separators = {SeparatorChar(given.separator)};
  } else if (named != '\0') {
    separators = {named};
  } else {
    separators = {',', ';', '\t'};
    // Provisional: cleared below if the comma wins, as that is the default.
    layout.separatorFound = true;
  }
  Candidate best{};
  bool have = false;
  for (char s : separators) {
    const Candidate c = Weigh(lines, start, s, headerRow);
    // Usable comes first, then more agreeing rows, then more header fields; a full tie keeps the
    // earlier separator. For "Speed;Carry" over "12,5;150,2" the comma sees a one-field header and
    // is unusable, while the semicolon has two fields and one agreeing row, and wins.
    const bool better = !have || (c.usable && !best.usable) ||
                        (c.usable == best.usable &&
                         (c.agreeing > best.agreeing || (c.agreeing == best.agreeing && c.fields > best.fields)));
    if (better) {
      best = c;
      have = true;
    }
  }
  // In a one-column file of "12,5" values the semicolon has more agreeing rows though it is just
  // as unusable, so the comma is restored here.
  if (!best.usable && separators.size() > 1) best = Weigh(lines, start, ',', headerRow);
  layout.separator = best.separator;
  layout.separatorFound = layout.separatorFound && layout.separator != ',';
  if (best.header >= lines.size()) {
    // The given header row lies beyond the lines, or a "sep=" line is all there is.
    layout.headerLine = 0;
    return layout;
  }
  layout.headerLine = lines[best.header].line;
  // A "sep=" line above the header counts too, as it is index 0.
  layout.titleSkipped = best.header > 0;

  if (given.decimal != DecimalMark::Auto) {
    layout.decimalComma = given.decimal == DecimalMark::Comma;
    return layout;
  }
  const SniffedLine* comma = nullptr;
  const SniffedLine* point = nullptr;
  std::size_t commaField = 0, pointField = 0;
  std::string commaText, pointText;
  // The same rows that Weigh counted. When the separator is the comma, an unquoted "12,5" is
  // already two fields, so a decimal comma shows only inside quotes.
  for (std::size_t j = best.header + 1; j < lines.size() && j <= best.header + kRowsWeighed; ++j) {
    const std::vector<std::string> fields = SplitLine(lines[j].text, layout.separator);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!comma && CommaDecimal(fields[k])) {
        comma = &lines[j];
        commaField = k + 1;
        commaText = Trimmed(fields[k]);
      }
      if (!point && PointDecimal(fields[k])) {
        point = &lines[j];
        pointField = k + 1;
        pointText = Trimmed(fields[k]);
      }
    }
  }
  if (comma && point) {
    throw std::runtime_error(
        "numbers with a decimal point (line " + std::to_string(point->line) + ", field " +
        std::to_string(pointField) + ": '" + Excerpt(pointText) + "') and with a decimal comma (line " +
        std::to_string(comma->line) + ", field " + std::to_string(commaField) + ": '" +
        Excerpt(commaText) + "'); say which the file uses with --decimal point or --decimal comma");
  }
  // Points alone, or no decimals, leave the default mark, and decimalFound stays false.
  layout.decimalComma = comma != nullptr;
  layout.decimalFound = layout.decimalComma;
  return layout;
}

// Handles each run of digits, points and commas by itself and copies what lies between, so signs,
// side letters and words survive. One run that does not fit a decimal comma makes the whole field
// none.
std::optional<std::string> WithDecimalPoint(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size();) {
    if (!Digit(field[i]) && field[i] != '.' && field[i] != ',') {
      out += field[i++];
      continue;
    }
    std::size_t end = i;
    while (end < field.size() && (Digit(field[end]) || field[end] == '.' || field[end] == ',')) ++end;
    const std::string_view run = field.substr(i, end - i);
    i = end;
    if (!std::any_of(run.begin(), run.end(), Digit)) {
      out += run;  // "-", "." alone: not a number either way
      continue;
    }
    const std::size_t comma = run.find(',');
    if (comma != std::string_view::npos && run.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    // Without a comma this is the entire run, since comma is then npos.
    std::string_view whole = run.substr(0, comma);
    const std::string_view fraction = comma == std::string_view::npos ? std::string_view() : run.substr(comma + 1);
    if (fraction.find('.') != std::string_view::npos) return std::nullopt;
    if (whole.find('.') != std::string_view::npos) {
      // "1.234" becomes "1234" even without a comma after it; "12.5" is not in groups of three and
      // gives none.
      if (!Grouped(whole, '.')) return std::nullopt;
      for (char c : whole) if (c != '.') out += c;
    } else {
      out += whole;
    }
    if (comma != std::string_view::npos) {
      out += '.';
      out += fraction;
    }
  }
  return out;
}

}  // namespace veldra_cli
