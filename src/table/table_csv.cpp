/*
 * Turns CSV text into a correction table and a table back into text, a text length or a hash.
 * Reading goes line by line: comments may name the model, the first other line must be the header,
 * and the rows follow in order of speed. Each factor is judged on its digits before it becomes a
 * double, and the result is gathered in a local table that is copied out once the whole text has
 * passed. Writing has a single emitter that hands pieces of text to a sink; counting, copying and
 * hashing are three sinks for it, so the hash covers exactly the bytes that formatting produces.
 */
#include "table/table_csv.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "calibration/error.h"
#include "table/sha256.h"

namespace veldra {

namespace {

// Both the header the reader demands and the one the emitter prints, so a change here alters the
// accepted format and the hash of every table.
constexpr char kHeader[] = "speed_mph,0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000";
constexpr int kFields = kCorrectionColumns + 1;  // the speed and 13 factors
constexpr int kSpeedStepMph = 10;
constexpr int kSpinStepRpm = 1000;
// Longest excerpt of a refused field quoted in a message.
constexpr std::size_t kExcerptBytes = 24;
// Room for one factor's text: factors within their range need at most 21 characters.
constexpr std::size_t kFactorChars = 32;

static_assert(VELDRA_TABLE_ROWS == kCorrectionRows && VELDRA_TABLE_COLUMNS == kCorrectionColumns,
              "the public header's grid is the library's");

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into s, so it lasts only as long as the text under it. A string of blanks
// gives an empty view: first meets last and the second loop does not run.
std::string_view Trim(std::string_view s) {
  std::size_t first = 0, last = s.size();
  while (first < last && IsBlank(s[first])) ++first;
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// A short, printable excerpt of text for a message.
void Excerpt(std::string_view text, char (&out)[kExcerptBytes + 4]) {
  // At most 24 bytes are copied, then three dots and the NUL: 28 in all, which is the size of out.
  const std::size_t n = text.size() < kExcerptBytes ? text.size() : kExcerptBytes;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  std::size_t end = n;
  if (text.size() > n) {
    out[end++] = '.';
    out[end++] = '.';
    out[end++] = '.';
  }
  out[end] = '\0';
}

// A plain decimal split into its parts: sign, whole digits without leading zeros, fraction
// digits without trailing zeros.
struct Decimal {
  bool negative = false;
  std::string_view whole, fraction;
};

// Takes an optional sign, at least one digit and, after a point, at least one more: ".5", "5.",
// "1e-3" and "nan" are refused. "+01.050" gives whole "1" and fraction "05". The parts are views
// into cell, and zero leaves both of them empty.
bool ReadDecimal(std::string_view cell, Decimal& d) {
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) d.negative = cell[i++] == '-';
  const std::size_t wholeStart = i;
  while (i < cell.size() && IsDigit(cell[i])) ++i;
  if (i == wholeStart) return false;
  d.whole = cell.substr(wholeStart, i - wholeStart);
  if (i < cell.size() && cell[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < cell.size() && IsDigit(cell[i])) ++i;
    if (i == fractionStart) return false;
    d.fraction = cell.substr(fractionStart, i - fractionStart);
  }
  if (i != cell.size()) return false;
  while (!d.whole.empty() && d.whole.front() == '0') d.whole.remove_prefix(1);
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.remove_suffix(1);
  return true;
}

// The range checks on the digits: no rounding decides them.
bool AboveMaximum(const Decimal& d) {  // above 2
  // Leading zeros are gone, so two whole digits mean 10 or more. Trailing zeros are gone too, so
  // "2.000" has an empty fraction and passes while "2.01" does not.
  if (d.whole.size() > 1) return true;
  if (d.whole.empty()) return false;
  return d.whole[0] > '2' || (d.whole[0] == '2' && !d.fraction.empty());
}
bool BelowMinimum(const Decimal& d) {  // below 0.001, or negative, or zero
  if (d.negative) return true;
  if (!d.whole.empty()) return false;
  // One non-zero digit among the first three decimals makes at least 0.001: "0.001" passes at its
  // third digit, "0.0009" has three zeros and is too small. Digits a short fraction lacks count as
  // zeros.
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < d.fraction.size() && d.fraction[i] != '0') return false;
  }
  return true;
}
// Ignores the sign, so it relies on BelowMinimum having refused negatives first. The first decimal
// settles it: 0.4999 is below, 0.5 is not.
bool BelowPlausible(const Decimal& d) {  // below 0.5
  return d.whole.empty() && (d.fraction.empty() || d.fraction[0] < '5');
}

static_assert(VELDRA_FACTOR_MIN == 0.001 && VELDRA_FACTOR_MAX == 2.0 &&
                  VELDRA_FACTOR_PLAUSIBLE_MIN == 0.5,
              "the digit checks above spell out these bounds");

// A plain decimal's double, correctly rounded, in time linear in its digits.
bool ReadDouble(std::string_view digits, double& value) {
#if defined(__cpp_lib_to_chars) && !defined(VELDRA_NO_FLOAT_CHARCONV)
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be consumed; a number followed by something else does not count.
  return parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size();
#else
  // C++ libraries without floating-point from_chars (the WebAssembly build's): strtod in the
  // "C" locale such a build runs in.
  const std::string copy(digits);
  // strtod needs a terminating NUL, which a view into the middle of a line lacks; hence the copy.
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
#endif
}

// The shortest fixed-notation decimal of value that reads back to it, NUL-terminated.
// Returns its length, 0 if it does not fit.
std::size_t WriteDouble(double value, char* out, std::size_t capacity) {
#if defined(__cpp_lib_to_chars) && !defined(VELDRA_NO_FLOAT_CHARCONV)
  // to_chars writes no NUL, so one byte of the capacity is held back for it.
  const auto result = std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return 0;
  *result.ptr = '\0';
  return static_cast<std::size_t>(result.ptr - out);
#else
  // The fewest digits after the point that read back: correctly rounded printing gives the
  // closest such decimal, as the shortest-representation rule asks.
  for (int digits = 0; digits <= 30; ++digits) {
    // For 0.75 the tries are "1", "0.8" and "0.75"; the third reads back equal and is kept.
    const int n = std::snprintf(out, capacity, "%.*f", digits, value);
    if (n <= 0 || static_cast<std::size_t>(n) >= capacity) return 0;
    if (std::strtod(out, nullptr) == value) return static_cast<std::size_t>(n);
  }
  return 0;
#endif
}

// One line's fields: the first kFields kept, the rest only counted.
struct Fields {
  // Entries from count on may still hold views of an earlier line, so check count before reading
  // one.
  std::string_view field[kFields];
  int count = 0;
};

// Commas separate, so there is one field more than there are commas: "0,1," has three, the last
// empty. count may pass kFields, which lets the callers report surplus cells.
void Split(std::string_view line, Fields& fields) {
  fields.count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    if (fields.count < kFields) fields.field[fields.count] = Trim(line.substr(start, end - start));
    ++fields.count;
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

// Column (from 1) of byte offset in line.
int ColumnOf(std::string_view line, std::size_t offset) {
  int column = 1;
  // Adds one for each comma before offset: in "a,b;c" the ';' at offset 3 lies in column 2.
  for (std::size_t i = 0; i < offset; ++i) column += line[i] == ',';
  return column;
}

// Compares name by name instead of the line as a whole, so blanks around a name are accepted and
// the message can point to the first column that differs.
bool CheckHeader(const Fields& fields, int lineNumber, veldra_error& error) {
  std::string_view expected(kHeader);
  for (int c = 0; c < kFields; ++c) {
    const std::size_t comma = expected.find(',');
    const std::string_view name = expected.substr(0, comma);
    // After the last name find returns npos, and npos + 1 would wrap to 0; the rest is dropped
    // whole instead.
    expected.remove_prefix(comma == std::string_view::npos ? expected.size() : comma + 1);
    if (c >= fields.count || fields.field[c] != name) {
      return SetError(error, lineNumber, c + 1, "the header must be %s", kHeader);
    }
  }
  if (fields.count > kFields) {
    return SetError(error, lineNumber, kFields + 1, "the header must be %s", kHeader);
  }
  return true;
}

// Stores factors as it goes, so a row refused halfway leaves its earlier cells in table. The
// caller therefore passes a scratch table.
bool ReadRow(const Fields& fields, int row, int lineNumber, bool allowExtreme,
             CorrectionTable& table, veldra_error& error) {
  char excerpt[kExcerptBytes + 4];
  if (fields.count != kFields) {
    // Ten fields point to column 11, the first one missing; any surplus points to column 15, the
    // first one too many.
    return SetError(error, lineNumber, fields.count < kFields ? fields.count + 1 : kFields + 1,
                "%d cells, expected %d (the speed and %d factors)", fields.count, kFields,
                kCorrectionColumns);
  }
  char speed[8];
  std::snprintf(speed, sizeof speed, "%d", row * kSpeedStepMph);
  // Compared as text, so row 3 must read "30"; "030" and "30.0" are refused. This also forces the
  // rows into order, with no gaps or repeats.
  if (fields.field[0] != speed) {
    Excerpt(fields.field[0], excerpt);
    return SetError(error, lineNumber, 1,
                "speed_mph '%s', expected %s (rows run from 0 to %d mph in steps of %d)", excerpt,
                speed, (kCorrectionRows - 1) * kSpeedStepMph, kSpeedStepMph);
  }
  for (int c = 0; c < kCorrectionColumns; ++c) {
    const std::string_view cell = fields.field[c + 1];
    // Columns count from 1 and the speed takes the first, so the factor for 0 rpm is in column 2.
    const int column = c + 2;
    const int spin = c * kSpinStepRpm;
    Excerpt(cell, excerpt);
    // A fresh Decimal for each cell: ReadDecimal leaves the sign and fraction alone when the cell
    // has none, and old ones would carry over.
    Decimal d;
    if (!ReadDecimal(cell, d)) {
      return SetError(error, lineNumber, column, "'%s' is not a decimal number (the factor for %d rpm)",
                  excerpt, spin);
    }
    if (AboveMaximum(d) || BelowMinimum(d)) {
      return SetError(error, lineNumber, column, "%s is outside %g to %g (the factor for %d rpm)",
                  excerpt, VELDRA_FACTOR_MIN, VELDRA_FACTOR_MAX, spin);
    }
    // allowExtreme lifts only the 0.5 floor; the limits of 0.001 and 2 checked above hold either
    // way.
    if (!allowExtreme && BelowPlausible(d)) {
      return SetError(error, lineNumber, column,
                  "%s is outside the plausible %g to %g (the factor for %d rpm); extreme "
                  "factors must be allowed explicitly",
                  excerpt, VELDRA_FACTOR_PLAUSIBLE_MIN, VELDRA_FACTOR_MAX, spin);
    }
    double& factor = table.Factors[row * kCorrectionColumns + c];
    // from_chars does not accept a leading '+', so it is cut off. cell[0] exists because
    // ReadDecimal has already found a digit.
    if (!ReadDouble(cell[0] == '+' ? cell.substr(1) : cell, factor) || !FactorInRange(factor)) {
      return SetError(error, lineNumber, column, "'%s' is not a decimal number (the factor for %d rpm)",
                  excerpt, spin);
    }
  }
  return true;
}

constexpr char kMeasuredModelLine[] = "# model=measured\n";

// A comment line that names the table's model: "# model=NAME", blanks allowed around the
// parts. Returns false for another comment; model is -1 for a name no model has.
bool ModelLine(std::string_view comment, int& model) {
  std::string_view rest = Trim(comment.substr(1));
  constexpr std::string_view kKey = "model";
  if (rest.substr(0, kKey.size()) != kKey) return false;
  rest = Trim(rest.substr(kKey.size()));
  // "# models: two" and "# model" alone stay ordinary comments, since no '=' follows the key. "#
  // model=" is a model line with an empty name, which gets -1.
  if (rest.empty() || rest[0] != '=') return false;
  const std::string_view name = Trim(rest.substr(1));
  model = name == "classic" ? VELDRA_MODEL_CLASSIC : name == "measured" ? VELDRA_MODEL_MEASURED : -1;
  return true;
}

// Writes the formatted table piece by piece to sink(const char*, size_t).
template <class Sink>
bool EmitTable(const CorrectionTable& table, int model, Sink&& sink) {
  // Checked before the first piece is sent, so a table with a factor out of range sends nothing to
  // the sink.
  if (!TableInRange(table)) return false;
  // A classic table is written as every table was before tables named their model.
  if (model == VELDRA_MODEL_MEASURED) sink(kMeasuredModelLine, sizeof kMeasuredModelLine - 1);
  sink(kHeader, sizeof kHeader - 1);
  sink("\n", 1);
  for (int r = 0; r < kCorrectionRows; ++r) {
    char speed[8];
    const int speedLength = std::snprintf(speed, sizeof speed, "%d", r * kSpeedStepMph);
    sink(speed, static_cast<std::size_t>(speedLength));
    for (int c = 0; c < kCorrectionColumns; ++c) {
      char number[kFactorChars];
      number[0] = ',';
      // Fixed notation, the shortest digits that read back to the same double: never "1e-05".
      const std::size_t n =
          WriteDouble(table.Factors[r * kCorrectionColumns + c], number + 1, sizeof number - 1);
      // The sink has already received part of the text here, so a caller must discard what it
      // gathered when the result is false.
      if (n == 0) return false;
      // n + 1 because the comma in number[0] goes out with the digits.
      sink(number, n + 1);
    }
    sink("\n", 1);
  }
  return true;
}

}  // namespace

bool FactorInRange(double factor) {
  // NaN fails both comparisons and is refused, as are the infinities.
  return factor >= VELDRA_FACTOR_MIN && factor <= VELDRA_FACTOR_MAX;
}

bool TableInRange(const CorrectionTable& table) {
  for (double factor : table.Factors) {
    if (!FactorInRange(factor)) return false;
  }
  return true;
}

bool ParseCorrectionTable(const char* text, std::size_t length, bool allowExtreme,
                          CorrectionTable& table, veldra_error& error) {
  // Text that names no model counts as classic and so passes here.
  int model = VELDRA_MODEL_CLASSIC;
  if (!ParseCorrectionTable(text, length, allowExtreme, table, model, error)) return false;
  if (model != VELDRA_MODEL_CLASSIC) {
    return SetError(error, 0, 0, "the table is the measured model's, not the classic model's");
  }
  return true;
}

bool ParseCorrectionTable(const char* text, std::size_t length, bool allowExtreme,
                          CorrectionTable& table, int& tableModel, veldra_error& error) {
  int model = VELDRA_MODEL_CLASSIC;
  int modelLine = 0;
  if (length > VELDRA_TABLE_TEXT_MAX_BYTES) {
    return SetError(error, 0, 0, "the text is longer than %d bytes (a table is a few KB)",
                VELDRA_TABLE_TEXT_MAX_BYTES);
  }
  // Null text is read as empty and ends in the message about the missing header.
  std::string_view rest(text == nullptr ? "" : text, text == nullptr ? 0 : length);
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first header name and make
  // it differ.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  CorrectionTable read{};
  Fields fields;
  int lineNumber = 0;
  int row = -1;  // -1: the header is next
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    // Without a newline substr takes all that is left, so the last line need not end in one.
    std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNumber;
    const std::string_view trimmed = Trim(line);
    // Comments are taken out before the character checks below, so they may hold a ';' or control
    // characters, and may stand anywhere, even after the last row.
    if (!trimmed.empty() && trimmed[0] == '#') {
      int named = VELDRA_MODEL_CLASSIC;
      if (ModelLine(trimmed, named)) {
        if (named < 0) {
          return SetError(error, lineNumber, 0,
                          "no flight model has that name (a table is for \"classic\" or \"measured\")");
        }
        // Naming the same model twice is allowed. modelLine is 0 until a line names one, so the
        // classic default does not conflict with a first "measured".
        if (modelLine != 0 && named != model) {
          return SetError(error, lineNumber, 0, "a second model, after line %d named another",
                          modelLine);
        }
        model = named;
        modelLine = lineNumber;
      }
      continue;
    }
    if (trimmed.empty()) continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Where char is signed, bytes from 0x80 up would be negative and pass for control
      // characters; unsigned keeps them apart.
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        return SetError(error, lineNumber, ColumnOf(line, i),
                    "a control character (byte 0x%02X) is not part of the table format", c);
      }
      if (c == ';') {
        return SetError(error, lineNumber, ColumnOf(line, i),
                    "a ';' is not part of the table format (fields are separated by ',')");
      }
    }
    Split(line, fields);
    if (row == -1) {
      if (!CheckHeader(fields, lineNumber, error)) return false;
      row = 0;
      continue;
    }
    // Must come before ReadRow, which indexes by row: row 23 would start at cell 299, one past the
    // last.
    if (row >= kCorrectionRows) {
      return SetError(error, lineNumber, 0, "a row after the %d rows of 0 to %d mph", kCorrectionRows,
                  (kCorrectionRows - 1) * kSpeedStepMph);
    }
    if (!ReadRow(fields, row, lineNumber, allowExtreme, read, error)) return false;
    ++row;
  }
  if (row == -1) return SetError(error, 0, 0, "the table is empty (no header row)");
  if (row < kCorrectionRows) {
    // ReadRow accepts rows only in order, so the missing one is the next: after 5 rows it is the
    // one for 50 mph.
    return SetError(error, 0, 0, "%d rows, expected %d (0 to %d mph); the row for %d mph is missing",
                row, kCorrectionRows, (kCorrectionRows - 1) * kSpeedStepMph, row * kSpeedStepMph);
  }
  table = read;
  tableModel = model;
  return true;
}

// A dry run that only adds up the pieces. The length leaves out the terminating NUL, and is not
// set on failure.
bool FormattedTableLength(const CorrectionTable& table, std::size_t& length, int model) {
  std::size_t total = 0;
  if (!EmitTable(table, model, [&](const char*, std::size_t n) { total += n; })) return false;
  length = total;
  return true;
}

bool FormatCorrectionTable(const CorrectionTable& table, char* buffer, std::size_t capacity,
                           int model) {
  std::size_t length = 0;
  // Measuring first means that a refusal, for range or for room, leaves buffer untouched. The
  // second run emits the same pieces, so they fit.
  if (!FormattedTableLength(table, length, model) || capacity < length + 1) return false;
  std::size_t at = 0;
  EmitTable(table, model, [&](const char* piece, std::size_t n) {
    std::memcpy(buffer + at, piece, n);
    at += n;
  });
  buffer[at] = '\0';
  return true;
}

// The model line is hashed as well, so the same factors give different hashes for the two models.
// hash is written only on success.
bool HashCorrectionTable(const CorrectionTable& table, char hash[VELDRA_TABLE_HASH_CHARS],
                         int model) {
  Sha256 sha;
  if (!EmitTable(table, model, [&](const char* piece, std::size_t n) { sha.Update(piece, n); })) {
    return false;
  }
  unsigned char digest[Sha256::kDigestBytes];
  sha.Finish(digest);
  static const char kHex[] = "0123456789abcdef";
  std::memcpy(hash, "sha256:", 7);
  // Only the first 8 of the 32 digest bytes are used, high half first: a first byte of 0xA3 puts
  // 'a' at 7 and '3' at 8. The last digit lands at 22, just before the NUL.
  for (int i = 0; i < 8; ++i) {
    hash[7 + 2 * i] = kHex[digest[i] >> 4];
    hash[8 + 2 * i] = kHex[digest[i] & 15];
  }
  hash[23] = '\0';
  return true;
}

}  // namespace veldra
