/*
 * Turns numbers, text and JSON values into the characters written to CSV, JSON and messages.
 * Numbers are formatted by std::to_chars, so the process's locale does not change them; Shortest
 * underlies the CSV and time texts, and Fixed the signed ones. CsvField and CsvFieldText are a
 * pair that adds and removes the same guard quote, so a change to one needs the other changed too.
 * DecimalDifference subtracts digit strings instead of doubles, which keeps its result exact.
 */
#include "io/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace veldra_cli {

// The fewest digits that read back as the same double, with an exponent where that is shorter. The
// test for zero also catches -0.0, which would print as "-0".
std::string Shortest(double value) {
  if (value == 0.0) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero; result.ptr marks the end.
  return std::string(text, result.ptr);
}

std::string PlainShortest(double value) {
  if (value == 0.0) return "0";
  if (!std::isfinite(value) || std::fabs(value) >= kMostPlain) return Shortest(value);
  // Without an exponent the smallest doubles need over 300 zeros after the point, hence more room
  // than in Shortest.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string PlainSignificant(double value, int digits) {
  if (value == 0.0) return "0";
  if (!std::isfinite(value) || std::fabs(value) >= kMostPlain) return Significant(value, digits);
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // Decimals that leave the wanted digits: 0.01234 with 3 has magnitude -2, so 3 - 1 + 2 = 4
  // decimals and "0.0123". Digits before the point are all kept: 1234.6 with 3 is "1235".
  const int decimals = std::max(0, std::max(digits, 1) - 1 - magnitude);
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out(text, result.ptr);
  // Zeros go only after a point, so "100" keeps its own. 9.996 with 3 digits prints as "10.00" and
  // ends as "10".
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

// Formatted as a float on purpose: 0.1f is "0.1", but widened to double it would be
// "0.10000000149011612".
std::string FloatText(float value) {
  if (value == 0.0f) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string TimeText(double seconds) {
  if (!std::isfinite(seconds)) return "not finite";
  // Rounded to hundredths, halves away from zero. -0.001 rounds to -0.0, which Shortest writes as
  // "0".
  return Shortest(std::round(seconds * 100.0) / 100.0);
}

// NaN and infinities pass through the rounding, and JsonNumber makes them null.
nlohmann::json JsonTime(double seconds) { return JsonNumber(std::round(seconds * 100.0) / 100.0); }

// A value that is not finite becomes an empty field, not "nan" or "inf".
std::string CsvNumber(double value) { return std::isfinite(value) ? Shortest(value) : ""; }
std::string CsvFloat(float value) { return std::isfinite(value) ? FloatText(value) : ""; }

std::string CommentLine(const CommentPairs& pairs) {
  if (pairs.empty()) return "";
  std::string line = "# ";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Key and value are quoted as one field, so a comma in a value does not split the pair:
    // "note=a,b" stays together.
    line += (i ? "," : "") + CsvField(pairs[i].first + "=" + pairs[i].second);
  }
  return line + "\n";
}

// Null, arrays and objects get an empty text, so their keys still appear.
void AppendPairs(CommentPairs& pairs, const nlohmann::json& object) {
  for (const auto& [key, value] : object.items()) {
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_boolean()) {
      text = value.get<bool>() ? "1" : "0";
    } else if (value.is_number_integer()) {
      // Must come before is_number, which is true for integers too: a double cannot hold every
      // integer above 2^53.
      text = std::to_string(value.get<long long>());
    } else if (value.is_number()) {
      text = CsvNumber(value.get<double>());
    }
    pairs.emplace_back(key, text);
  }
}

namespace {

// The characters a spreadsheet starts a formula with (a tab or a CR before one may be dropped
// by its import and leave the formula).
bool StartsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Text of quotes and then a formula's first character: what CsvField puts a quote before.
bool QuotesBeforeFormula(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string::npos && StartsFormula(text[first]);
}

}  // namespace

// Text without commas, quotes, line breaks, blank ends or a formula start is returned as it is.
// "=A1" is written with a single quote before it, inside double quotes. Text that already has such
// quotes gets one more, so that taking one off restores it.
std::string CsvField(const std::string& text) {
  const bool guarded = QuotesBeforeFormula(text);
  // Blanks at either end would be trimmed by a reader, CR and LF would end the row.
  const bool blankEnd = !text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                          text.back() == ' ' || text.back() == '\t');
  if (text.find_first_of(",\"\r\n") == std::string::npos && !blankEnd && !guarded) return text;
  std::string quoted = guarded ? "\"'" : "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Expects the field with its CSV quotes already undone. "'=A1" becomes "=A1" and "''=A1" becomes
// "'=A1"; "'abc" keeps its quote, as CsvField adds none there.
std::string CsvFieldText(std::string field) {
  if (!field.empty() && field[0] == '\'' && QuotesBeforeFormula(field)) field.erase(0, 1);
  return field;
}

// The plural only adds an "s", so the noun must form it that way. Zero takes the plural: "0
// shots".
std::string Counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "not finite";
  // to_chars, not printf: the same digits whatever locale the process is in. A double has at
  // most 309 digits before the point.
  std::string s(340 + static_cast<std::size_t>(std::max(decimals, 0)), '\0');
  const auto result = std::to_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed,
                                    std::max(decimals, 0));
  s.resize(static_cast<std::size_t>(result.ptr - s.data()));
  // A small negative value can round to "-0.00"; with no digit but zeros the sign is dropped.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Unlike PlainSignificant this may use an exponent: 1234.5 with 3 digits is "1.23e+03".
std::string Significant(double value, int digits) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                    std::max(digits, 1));
  return std::string(text, result.ptr);
}

std::string SignedFixed(double value, int decimals) {
  const std::string text = Fixed(value, decimals);
  // Fixed has already dropped the sign of a rounded zero, so -0.001 with two decimals gives
  // "+0.00".
  return text[0] == '-' || text == "not finite" ? text : "+" + text;
}

namespace {

// A decimal as its sign, its digits and the power of ten of the last digit: "-1.25" is
// (true, "125", -2).
struct Decimal {
  bool negative = false;
  std::string digits;
  // Trailing zeros stay in digits, so "1.50" is "150" and -2.
  long exponent = 0;
};

// Adds to d, so d must be fresh; after false it may be half filled. "1.2e3" gives "12" and -1 + 3
// = 2.
bool ParseDecimalText(const std::string& text, Decimal& d) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.' && !point) {
      point = true;
    } else if (text[i] >= '0' && text[i] <= '9') {
      d.digits += text[i];
      if (point) --d.exponent;
    } else {
      return false;
    }
  }
  if (d.digits.empty()) return false;
  if (i < text.size()) {
    const std::string power = text.substr(i + 1);
    std::size_t used = 0;
    try {
      // stol throws when there is no number after the 'e' or it is out of range; used then reveals
      // trailing characters.
      d.exponent += std::stol(power, &used);
    } catch (const std::exception&) {
      return false;
    }
    if (used != power.size()) return false;
  }
  return true;
}

// Digit strings of equal length: a + b, and a - b for a >= b.
std::string AddDigits(const std::string& a, const std::string& b) {
  // One digit longer than the inputs, to hold the last carry: "95" + "10" is "105", "15" + "10" is
  // "025".
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (std::size_t k = a.size(); k-- > 0;) {
    const int digit = (a[k] - '0') + (b[k] - '0') + carry;
    sum[k + 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

std::string SubtractDigits(const std::string& a, const std::string& b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t k = a.size(); k-- > 0;) {
    // 3 - 7 gives -4, stored as 6 with a borrow of 1. A borrow left after the first digit would be
    // lost, hence a >= b.
    int digit = (a[k] - '0') - (b[k] - '0') - borrow;
    borrow = digit < 0 ? 1 : 0;
    difference[k] = static_cast<char>('0' + digit + 10 * borrow);
  }
  return difference;
}

}  // namespace

// Empty when either text is not a decimal. "1.5" less "0.25" becomes "150" and "025" at 10^-2,
// then "125", then "1.25". The finer operand's decimals are kept, so "1.50" less "0.50" is "1.00".
std::string DecimalDifference(const std::string& minuend, const std::string& subtrahend) {
  Decimal a, b;
  if (!ParseDecimalText(minuend, a) || !ParseDecimalText(subtrahend, b)) return "";
  // The same last power of ten for both (never above 10^0, so the point has a place), then
  // the same number of digits.
  const long exponent = std::min({a.exponent, b.exponent, 0L});
  for (Decimal* d : {&a, &b}) d->digits.append(static_cast<std::size_t>(d->exponent - exponent), '0');
  const std::size_t width = std::max(a.digits.size(), b.digits.size());
  for (Decimal* d : {&a, &b}) d->digits.insert(0, width - d->digits.size(), '0');
  // a - b = a + (-b): add magnitudes of unlike signs, subtract the smaller of like ones.
  b.negative = !b.negative;
  std::string digits;
  bool negative = a.negative;
  // With equal lengths, comparing the digit strings as text orders them as numbers. The result
  // takes the sign of the larger magnitude.
  if (a.negative == b.negative) {
    digits = AddDigits(a.digits, b.digits);
  } else if (a.digits >= b.digits) {
    digits = SubtractDigits(a.digits, b.digits);
  } else {
    digits = SubtractDigits(b.digits, a.digits);
    negative = b.negative;
  }
  const std::size_t decimals = static_cast<std::size_t>(-exponent);
  // Leaves at least one digit before the point: ".30" less ".25" gives "05" with two decimals,
  // padded to "005" and written "0.05".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - decimals);
  // Drops leading zeros but keeps the last digit; for a whole part of zeros the search gives npos
  // and min picks size - 1.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string text = whole + (decimals > 0 ? "." + digits.substr(digits.size() - decimals) : "");
  // Equal negative operands leave negative set, so a zero result must not take the minus.
  if (negative && text.find_first_not_of("0.") != std::string::npos) text.insert(0, "-");
  return text;
}

// Goes through the float's shortest text, so 0.1f is stored as the double 0.1 and prints that way
// in the JSON.
nlohmann::json JsonFloat(float value) {
  if (!std::isfinite(value)) return nullptr;
  const std::string text = FloatText(value);
  double nearest = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), nearest);
  return nearest;
}

nlohmann::json JsonNumber(double value) {
  if (!std::isfinite(value)) return nullptr;
  // -0.0 equals 0.0, so this also drops the sign of zero.
  return value == 0.0 ? 0.0 : value;
}

// The first line gets no padding, so the text can follow a key already written. Line breaks within
// strings are escaped by dump, so padding after '\n' touches only the layout.
std::string IndentedJson(const nlohmann::json& value, int depth) {
  std::string text = value.dump(2);
  const std::string pad(static_cast<std::size_t>(2 * depth), ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    out += ch;
    if (ch == '\n') out += pad;
  }
  return out;
}

}  // namespace veldra_cli
