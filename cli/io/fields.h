// How values are written into the fields of tables, CSV and JSON.
//
// Numbers read as they are: floats and doubles as their shortest decimal that reads back to
// the same value, times as the multiples of 0.01 s they are, no "-0", and a value that is not
// finite never as a number ("not finite" in tables, empty in CSV, null in JSON).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veldra_cli {

enum class Format { Table, Csv, Json };

// A shortest round-trip decimal ("281.05725", "0.3"; "0" for -0).
std::string Shortest(double value);

// Numbers people read where an exponent would mislead ("1e+05" for a weight of 100000): the
// shortest round-trip decimal in plain notation ("100000", "0.0001"), and value to `digits`
// significant digits in plain notation ("316228", "0.000316228"). Magnitudes from kMostPlain
// up keep their exponent.
constexpr double kMostPlain = 1e21;
std::string PlainShortest(double value);
std::string PlainSignificant(double value, int digits);
std::string FloatText(float value);

// A time of the flight, a multiple of 0.01 s: "0.3", "19.99".
std::string TimeText(double seconds);

// Numbers for CSV: the shortest decimal, or an empty field when not finite.
std::string CsvNumber(double value);
std::string CsvFloat(float value);

// A text field for CSV, quoted when it holds a comma or a quote. A spreadsheet takes a cell
// that begins with =, +, -, @, TAB or CR for a formula: such text is written with a ' before
// it, inside quotes ("'=SUM(1+1)"), which the spreadsheet shows as text. So that text that
// begins with quotes before one of those characters reads back too, it gets one quote more
// ("''=a" for '=a). Numbers are never text fields: -1.5 stays a number.
std::string CsvField(const std::string& text);

// The text of a CSV field that CsvField wrote, its quoting undone by the reader: the one
// quote put before a formula's first character (and the quotes before it) taken away again.
// "'=a" is "=a", "''=a" is "'=a"; "'a" and "'" are themselves.
std::string CsvFieldText(std::string field);

// A CSV comment line of key=value pairs, "# a=1,b=x\n": each pair a CSV field, quoted as a
// whole when its value holds a comma or a quote, so that a reader takes the line after "# " as
// a CSV record and splits each field at its first '='.
using CommentPairs = std::vector<std::pair<std::string, std::string>>;
std::string CommentLine(const CommentPairs& pairs);
// The members of a flat JSON object as pairs: strings as they are, true/false as 1/0, numbers
// as their shortest decimal, null as an empty value.
void AppendPairs(CommentPairs& pairs, const nlohmann::json& object);

// A time of the flight for JSON: the multiple of 0.01 s it is; null when not finite.
nlohmann::json JsonTime(double seconds);

// "1 shot", "2 shots", "0 cells": a count and its noun, plural unless the count is one.
std::string Counted(long long count, const std::string& noun);

// These write their digits with to_chars, never printf: the same text whatever locale the
// process has.

// value with `decimals` digits after the point, "not finite" if it is not, and never "-0.00".
std::string Fixed(double value, int decimals);

// "+4.94", "-0.12", never "-0.00"; `decimals` digits after the point.
std::string SignedFixed(double value, int decimals = 2);

// value to `digits` significant digits, as printf's %g writes it in the "C" locale: "1e-09",
// "0.00123".
std::string Significant(double value, int digits);

// The exact difference minuend - subtrahend of two decimal texts (plain, or with an exponent
// as Shortest may write them), in plain notation with as many decimals as the finer of the
// two: "168.60" - "165.67" = "2.93", "1.5" - "1e-3" = "1.499". "" when either is no number.
std::string DecimalDifference(const std::string& minuend, const std::string& subtrahend);

// The double nearest a float's shortest decimal, so JSON shows 281.05725 and not the float's
// full binary expansion; null when not finite.
nlohmann::json JsonFloat(float value);
nlohmann::json JsonNumber(double value);

// One value of a JSON document written a piece at a time, as dump(2) indents it at depth, so
// that a long array is written an element at a time and the document is dump(2)'s to the byte.
std::string IndentedJson(const nlohmann::json& value, int depth);

}  // namespace veldra_cli
