// Correction tables through the C interface: the CSV reader's verdicts, printing that reads
// back bit for bit, the hash, and the cell and lookup functions' argument checks.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/sha256.h"
#include "capi/capi_internal.h"
#include "shot/trajectory.h"
#include "veldra/core.h"
#include "core_inputs.h"
#include "prepared_workspace.h"

namespace {

// The built-in table's printed text.
std::string Format(const veldra_table* table) {
  size_t length = 0;
  // A null buffer of size 0 asks for the length. The call reports that the buffer is too small but
  // still sets length, which does not count the closing NUL.
  EXPECT_EQ(veldra_table_format(table, nullptr, 0, &length), VELDRA_ERROR_BUFFER_TOO_SMALL);
  std::string text(length + 1, '\0');
  EXPECT_EQ(veldra_table_format(table, &text[0], text.size(), &length), VELDRA_OK);
  // The second call needed room for the NUL; it is cut off again so that the string holds the text
  // alone.
  text.resize(length);
  return text;
}

// Splits the text into lines without their newlines. The text must end in a newline, as Format's
// does, because the start of the next line is taken from the newline just found.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Puts end after every line, the last included, so joining the result of Lines restores the text
// exactly.
std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The built-in text with cell 3000 rpm of the 90 mph row (line 11, column 5) replaced.
std::string WithCell(const std::string& cell) {
  std::vector<std::string> lines = Lines(Format(nullptr));
  std::string& row = lines[10];
  std::size_t start = 0;
  for (int comma = 0; comma < 4; ++comma) start = row.find(',', start) + 1;
  row.replace(start, row.find(',', start) - start, cell);
  return Join(lines);
}

// Everything one parse call hands back. The table has meaning only when status is VELDRA_OK.
struct Parsed {
  int status;
  veldra_error error;
  veldra_table table;
};

// Parses text and keeps status, error and table together. The table starts as zeros, and flags of
// 0 keep the plausibility limit of 0.5 in force.
Parsed Parse(const std::string& text, unsigned flags = 0) {
  Parsed p{};
  p.error = veldra_default_error();
  p.status = veldra_table_parse(text.data(), text.size(), flags, &p.table, &p.error);
  return p;
}

// Uses the steady clock, so a change of the system time during a test cannot distort the measured
// span.
double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(TableParse, RefusesMalformedTextNamingLineAndColumn) {
  const std::vector<std::string> lines = Lines(Format(nullptr));
  auto withLine = [&](std::size_t n, const std::string& text) {
    std::vector<std::string> copy = lines;
    copy[n] = text;
    return Join(copy);
  };
  std::vector<std::string> short_ = lines;
  short_.pop_back();
  struct Case {
    const char* name;
    std::string text;
    int line, column;
    const char* message;
  };
  // Most cases spoil one thing in the otherwise valid built-in text, so the reported place can
  // only come from that. The semicolon, for instance, replaces character 5 of "20,1,1.003,...",
  // which is the start of the third cell. The oversized text only adds a run of '#', which a
  // shorter text could carry as a comment, so its length alone is refused.
  const Case cases[] = {
      {"empty", "", 0, 0, "the table is empty"},
      {"comments only", "# a table\n\n  # to come\n", 0, 0, "the table is empty"},
      {"header", withLine(0, "speed,0,1000"), 1, 1, "the header must be speed_mph,0,1000,"},
      {"header with a trailing comma", withLine(0, lines[0] + ","), 1, 15, "the header must be"},
      {"missing row", Join(short_), 0, 0, "22 rows, expected 23 (0 to 220 mph); the row for 220 mph is missing"},
      {"extra row", Join(lines) + "230,1,1,1,1,1,1,1,1,1,1,1,1,1\n", 25, 0, "a row after the 23 rows"},
      {"missing cell", withLine(10, lines[10].substr(0, lines[10].rfind(','))), 11, 14, "13 cells, expected 14"},
      {"extra cell", withLine(10, lines[10] + ",1"), 11, 15, "15 cells, expected 14"},
      {"wrong speed", withLine(10, "95" + lines[10].substr(2)), 11, 1, "speed_mph '95', expected 90"},
      {"word", WithCell("abc"), 11, 5, "'abc' is not a decimal number (the factor for 3000 rpm)"},
      {"nan", WithCell("nan"), 11, 5, "'nan' is not a decimal number"},
      {"exponent", WithCell("1e-321"), 11, 5, "'1e-321' is not a decimal number"},
      {"hex", WithCell("0x1"), 11, 5, "not a decimal number"},
      {"point without digits", WithCell("1."), 11, 5, "not a decimal number"},
      {"digits only after the point", WithCell(".5"), 11, 5, "not a decimal number"},
      {"empty cell", WithCell(""), 11, 5, "'' is not a decimal number"},
      {"trailing backslash", WithCell("1.0\\"), 11, 5, "'1.0\\' is not a decimal number"},
      {"negative", WithCell("-1"), 11, 5, "-1 is outside 0.001 to 2"},
      {"negative zero", WithCell("-0"), 11, 5, "is outside 0.001 to 2"},
      {"zero", WithCell("0.000"), 11, 5, "0.000 is outside 0.001 to 2"},
      {"just below the minimum", WithCell("0.000999999999999999999999"), 11, 5, "is outside 0.001 to 2"},
      {"just above two", WithCell("2.00000000000000000000001"), 11, 5, "is outside 0.001 to 2"},
      {"above two", WithCell("10"), 11, 5, "10 is outside 0.001 to 2"},
      {"70 zeros", WithCell("0." + std::string(70, '0') + "1"), 11, 5,
       "0.0000000000000000000000... is outside"},
      {"400 zeros", WithCell("0." + std::string(400, '0') + "1"), 11, 5, "is outside 0.001 to 2"},
      {"implausible", WithCell("0.49999"), 11, 5, "0.49999 is outside the plausible 0.5 to 2"},
      {"form feed", WithCell("\f1"), 11, 5, "a control character (byte 0x0C)"},
      {"carriage return inside a line", WithCell("1\r.0"), 11, 5, "a control character (byte 0x0D)"},
      {"NUL", WithCell(std::string("1\0", 2)), 11, 5, "a control character (byte 0x00)"},
      {"semicolon", withLine(3, lines[3].substr(0, 5) + ";" + lines[3].substr(6)), 4, 3, "a ';'"},
      {"oversized", Join(lines) + std::string(VELDRA_TABLE_TEXT_MAX_BYTES, '#'), 0, 0,
       "longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    veldra_table table;
    // Fills the table with a known byte pattern, so that the loop below can detect a single byte
    // written by a parse that fails.
    std::memset(&table, 0x5A, sizeof table);
    veldra_error error = veldra_default_error();
    EXPECT_EQ(veldra_table_parse(c.text.data(), c.text.size(), 0, &table, &error), VELDRA_ERROR_PARSE);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(std::string(error.message).find(c.message), std::string::npos) << error.message;
    // The message must end inside its array, also for cells of hundreds of characters, which are
    // quoted shortened.
    EXPECT_LT(std::strlen(error.message), sizeof error.message);
    for (std::size_t i = 0; i < sizeof table; ++i) {
      ASSERT_EQ(reinterpret_cast<const unsigned char*>(&table)[i], 0x5A) << "written on failure";
    }
  }
}

TEST(TableParse, AcceptsEverySpellingOfTheSameFactors) {
  const std::string builtin = Format(nullptr);
  const std::vector<std::string> lines = Lines(builtin);
  std::vector<std::string> spaced;
  for (const std::string& line : lines) {
    std::string s;
    // Surrounds each comma with spaces and tabs, which the reader must drop on both sides of a
    // cell.
    for (char ch : line) s += ch == ',' ? std::string(" \t,  ") : std::string(1, ch);
    spaced.push_back(s);
  }
  std::vector<std::string> commented = lines;
  // This insertion comes first because the two at the front shift all later lines. The control
  // bytes below are allowed since they stand in a comment; in a cell the same bytes are refused.
  commented.insert(commented.begin() + 5, "# [ a comment ] with \"quotes\"; and a backslash \\");
  commented.insert(commented.begin(), "   ");
  commented.insert(commented.begin(), "\t# ]\f\r stray bytes\x01 in a comment");
  const std::string cases[] = {
      "\xEF\xBB\xBF" + builtin,
      Join(lines, "\r\n"),
      Join(spaced),
      Join(commented),
      builtin.substr(0, builtin.size() - 1),  // no final line end
  };
  for (const std::string& text : cases) {
    const Parsed p = Parse(text);
    ASSERT_EQ(p.status, VELDRA_OK) << p.error.line << ":" << p.error.column << " " << p.error.message;
    // Compares the whole structure, so the parsed table must match the built-in one in its mark
    // and model as well as in its factors.
    EXPECT_EQ(std::memcmp(&p.table, veldra_table_builtin(), sizeof p.table), 0);
  }
}

TEST(TableParse, DecidesTheRangeOnTheDigits) {
  struct Case {
    std::string cell;
    unsigned flags;
    double factor;  // NaN: refused
  };
  // NaN can stand for a refusal because no accepted factor is NaN.
  const double refused = std::numeric_limits<double>::quiet_NaN();
  // The limits apply to the written digits, not to the converted double.
  // 0.4999999999999999999999999 converts to exactly 0.5 and yet is refused as below 0.5; with the
  // flag it is accepted and reads as 0.5. The minimum of 0.001 holds even with the flag.
  const Case cases[] = {
      {"0.001", 0, refused},  // implausible without the flag
      {"0.001", VELDRA_PARSE_ALLOW_EXTREME, 0.001},
      {"0.00100000000000000000000000001", VELDRA_PARSE_ALLOW_EXTREME, 0.001},
      {"0.0009999999999999999999999", VELDRA_PARSE_ALLOW_EXTREME, refused},
      {"0.5", 0, 0.5},
      {"0.4999999999999999999999999", 0, refused},
      {"0.4999999999999999999999999", VELDRA_PARSE_ALLOW_EXTREME, 0.5},  // rounds up, read anyway
      {"2", 0, 2.0},
      {"2.000000000", 0, 2.0},
      {"+1.5", 0, 1.5},
      {"0001.25000", 0, 1.25},
      {"1." + std::string(30000, '0'), 0, 1.0},
      {"1." + std::string(400, '0') + "1", 0, 1.0},
  };
  for (const Case& c : cases) {
    // Shows only the first 40 characters, as some cells are tens of thousands of characters long.
    SCOPED_TRACE(c.cell.substr(0, 40));
    const Parsed p = Parse(WithCell(c.cell), c.flags);
    if (std::isnan(c.factor)) {
      EXPECT_EQ(p.status, VELDRA_ERROR_PARSE);
      continue;
    }
    ASSERT_EQ(p.status, VELDRA_OK) << p.error.message;
    double factor = 0.0;
    ASSERT_EQ(veldra_table_factor(&p.table, 9, 3, &factor), VELDRA_OK);
    EXPECT_EQ(factor, c.factor);
  }
}

TEST(TableParse, LongInputsTakeLinearTime) {
  // A reader that copies or re-scans per digit takes minutes on a megabyte of digits; a linear
  // one milliseconds (well under the bound also under valgrind).
  constexpr double kFastSeconds = 2.0;
  // Each text puts the bulk in another place: the digits of a cell, commas after the last row, the
  // header, blank lines, and finally digits at 64 times the allowed size. The subtracted bytes
  // leave room for the rest of the table below the size limit.
  const std::string cases[] = {
      WithCell("1." + std::string(30000, '0')),
      WithCell("1." + std::string(VELDRA_TABLE_TEXT_MAX_BYTES - 3000, '0')),
      Format(nullptr) + std::string(VELDRA_TABLE_TEXT_MAX_BYTES - 3000, ','),
      "speed_mph" + std::string(VELDRA_TABLE_TEXT_MAX_BYTES - 100, ','),
      std::string(VELDRA_TABLE_TEXT_MAX_BYTES, '\n'),
      std::string(64 * VELDRA_TABLE_TEXT_MAX_BYTES, '7'),
  };
  for (const std::string& text : cases) {
    const auto start = std::chrono::steady_clock::now();
    // The verdict does not matter here; accepted and refused texts alike must be quick.
    Parse(text);
    const double seconds = Seconds(start);
    EXPECT_LT(seconds, kFastSeconds) << text.size() << " bytes took " << seconds << " s";
  }
}

TEST(TableParse, ChecksItsArguments) {
  veldra_table table;
  veldra_error error = veldra_default_error();
  const std::string text = Format(nullptr);
  EXPECT_EQ(veldra_table_parse(nullptr, 10, 0, &table, &error), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(veldra_table_parse(text.data(), text.size(), 0, nullptr, &error), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(veldra_table_parse(text.data(), text.size(), 2u, &table, &error), VELDRA_ERROR_OUT_OF_RANGE);
  // A null text of length 0 counts as an empty table and gives a parse error, while null with a
  // length above is an argument error. The error structure itself is optional, on success and on
  // failure.
  EXPECT_EQ(veldra_table_parse(nullptr, 0, 0, &table, &error), VELDRA_ERROR_PARSE);
  EXPECT_EQ(veldra_table_parse(text.data(), text.size(), 0, &table, nullptr), VELDRA_OK);
  EXPECT_EQ(veldra_table_parse("x", 1, 0, &table, nullptr), VELDRA_ERROR_PARSE);
}

// A table of random factors across the whole range, the bounds included.
veldra_table RandomTable(unsigned seed) {
  // The seed fixes the engine's sequence, so a failing table can be produced again from the seed
  // in the message.
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> factor(VELDRA_FACTOR_MIN, VELDRA_FACTOR_MAX);
  veldra_table table;
  // Copying from null takes the built-in table. That gives the new one its mark and model before
  // every factor is replaced.
  veldra_table_copy(&table, nullptr);
  for (int r = 0; r < VELDRA_TABLE_ROWS; ++r) {
    for (int c = 0; c < VELDRA_TABLE_COLUMNS; ++c) {
      // Half of the eight picks are the two bounds and the doubles next to them. Random draws
      // would hardly ever hit these, and the neighbours need many digits to print exactly.
      const int pick = static_cast<int>(random() % 8);
      const double value = pick == 0 ? VELDRA_FACTOR_MIN
                           : pick == 1 ? VELDRA_FACTOR_MAX
                           : pick == 2 ? std::nextafter(VELDRA_FACTOR_MAX, 0.0)
                           : pick == 3 ? std::nextafter(VELDRA_FACTOR_MIN, 1.0)
                                       : factor(random);
      EXPECT_EQ(veldra_table_set_factor(&table, r, c, value), VELDRA_OK) << value;
    }
  }
  return table;
}

TEST(TableFormat, PrintsTextThatReadsBackBitForBitWithTheSameHash) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const veldra_table table = RandomTable(seed);
    const std::string text = Format(&table);
    // The search starts after the header because "speed_mph" itself contains an 'e'.
    EXPECT_EQ(text.find('e', text.find('\n')), std::string::npos) << "fixed notation only";
    // The flag is needed because the random factors go down to the minimum, below the plausible
    // 0.5.
    const Parsed p = Parse(text, VELDRA_PARSE_ALLOW_EXTREME);
    ASSERT_EQ(p.status, VELDRA_OK) << p.error.line << ":" << p.error.column << " " << p.error.message;
    ASSERT_EQ(std::memcmp(&p.table, &table, sizeof table), 0) << "seed " << seed;
    char a[VELDRA_TABLE_HASH_CHARS], b[VELDRA_TABLE_HASH_CHARS];
    ASSERT_EQ(veldra_table_hash(&table, a), VELDRA_OK);
    ASSERT_EQ(veldra_table_hash(&p.table, b), VELDRA_OK);
    EXPECT_STREQ(a, b);
    // The hash is that of the printed text.
    veldra::Sha256 sha;
    sha.Update(text.data(), text.size());
    unsigned char digest[veldra::Sha256::kDigestBytes];
    sha.Finish(digest);
    char hex[17];
    // The table hash shows only the first 8 bytes of the digest, as 16 hex digits. Each call
    // writes two digits and a NUL that the next pair overwrites; the last NUL lands in hex[16].
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(std::string(a), std::string("sha256:") + hex);
  }
}

TEST(TableFormat, TheBuiltInTableKeepsItsText) {
  char hash[VELDRA_TABLE_HASH_CHARS];
  ASSERT_EQ(veldra_table_hash(nullptr, hash), VELDRA_OK);
  EXPECT_STREQ(hash, veldra::CarryCorrectionTableHash) << "the build's hash is the library's";
  // The table can come from another source than the built-in one, so the fixed texts and hash
  // below are compared only when it is the built-in one.
  if (std::strcmp(veldra::CarryCorrectionTableSource, "built-in") == 0) {
    // The identity hosts and files already carry: it must not change.
    EXPECT_STREQ(hash, "sha256:13199ac9baf47ca6");
    const std::vector<std::string> lines = Lines(Format(nullptr));
    // One header and 23 rows, for 0 to 220 mph in steps of 10.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "speed_mph,0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000");
    EXPECT_EQ(lines[3], "20,1,1.003,1.007,1.003,1.006,1.005,1.006,1.007,1.016,1.02,1.02,1.024,1.024");
  }
}

// A report names the table a shot flew; given none, each model flies its own built-in table,
// and that is the one veldra_table_builtin_for_model hands out: the same result to the bit.
TEST(TableBuiltIn, EachModelFliesTheTableItsBuiltInNames) {
  veldra_test::PreparedWorkspace work;
  for (const int model : {VELDRA_MODEL_CLASSIC, VELDRA_MODEL_MEASURED}) {
    SCOPED_TRACE(model);
    const veldra_table* own = veldra_table_builtin_for_model(model);
    ASSERT_NE(own, nullptr);
    veldra_shot_input input = veldra_test::Input(veldra_test::Launch(150, 12, 0, 2800, 0));
    input.model = model;
    // Both results start from the same defaults, so a field that the call leaves alone cannot make
    // the byte comparison fail.
    veldra_shot_result givenNone = veldra_default_shot_result();
    veldra_shot_result givenOwn = veldra_default_shot_result();
    ASSERT_EQ(veldra_shot(work.memory, &input, nullptr, &givenNone), VELDRA_OK);
    input.table = own;
    ASSERT_EQ(veldra_shot(work.memory, &input, nullptr, &givenOwn), VELDRA_OK);
    EXPECT_EQ(std::memcmp(&givenNone, &givenOwn, sizeof givenOwn), 0)
        << "carry " << givenNone.carry_yd << " against " << givenOwn.carry_yd;
    // Keeps the table and switches only the model. The shot must be refused instead of flying with
    // factors meant for the other model.
    input.model = model == VELDRA_MODEL_CLASSIC ? VELDRA_MODEL_MEASURED : VELDRA_MODEL_CLASSIC;
    EXPECT_EQ(veldra_shot(work.memory, &input, nullptr, nullptr), VELDRA_ERROR_WRONG_MODEL)
        << "the table names its model";
  }
  EXPECT_EQ(veldra_table_builtin_for_model(VELDRA_MODEL_CLASSIC), veldra_table_builtin());
  char classic[VELDRA_TABLE_HASH_CHARS];
  char measured[VELDRA_TABLE_HASH_CHARS];
  ASSERT_EQ(veldra_table_hash(veldra_table_builtin(), classic), VELDRA_OK);
  ASSERT_EQ(veldra_table_hash(veldra_table_builtin_for_model(VELDRA_MODEL_MEASURED), measured), VELDRA_OK);
  EXPECT_STRNE(classic, measured) << "a report tells the two apart by the hash";
  // An unknown model number gives null, not a fallback to one of the two tables.
  EXPECT_EQ(veldra_table_builtin_for_model(2), nullptr);
  EXPECT_EQ(veldra_table_builtin_for_model(-1), nullptr);
}

TEST(TableFormat, RefusesSmallBuffersAndFactorsNoTableCanHold) {
  const std::string text = Format(nullptr);
  size_t length = 0;
  std::string buffer(text.size(), '#');  // one byte short of the NUL
  EXPECT_EQ(veldra_table_format(nullptr, &buffer[0], buffer.size(), &length), VELDRA_ERROR_BUFFER_TOO_SMALL);
  // The needed length is reported even when the buffer is too small, so a caller can allocate and
  // try again.
  EXPECT_EQ(length, text.size());
  EXPECT_EQ(buffer, std::string(text.size(), '#')) << "nothing written";
  // Null is accepted only with size 0, as the question for the length; with a size above 0 it is
  // an argument error.
  EXPECT_EQ(veldra_table_format(nullptr, nullptr, 5, &length), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(veldra_table_format(nullptr, &buffer[0], buffer.size(), nullptr), VELDRA_ERROR_NULL_ARGUMENT);

  // A filled table whose factor was overwritten behind the library's back: tiny, huge and
  // non-finite values print nothing (a fixed-notation 1e-71 or 1e300 does not fit a factor's
  // room).
  for (double garbage : {1e-71, 1e-321, 1e300, -1.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(garbage);
    veldra_table table;
    veldra_table_copy(&table, nullptr);
    // Writes the field directly because veldra_table_set_factor would refuse these values. Cell
    // 100 is row 7, column 9, since 7 * 13 + 9 = 100.
    table.Correction.Factors[100] = garbage;
    // The buffer is far larger than a table's text, so the refusal can only come from the factor.
    std::string out(20000, '#');
    EXPECT_EQ(veldra_table_format(&table, &out[0], out.size(), &length), VELDRA_ERROR_OUT_OF_RANGE);
    EXPECT_EQ(out, std::string(20000, '#'));
    char hash[VELDRA_TABLE_HASH_CHARS] = "untouched";
    // The hash is taken over the printed text, so a table that cannot be printed has no hash
    // either, and the caller's array stays as it was.
    EXPECT_EQ(veldra_table_hash(&table, hash), VELDRA_ERROR_OUT_OF_RANGE);
  }
  EXPECT_EQ(veldra_table_hash(nullptr, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
}

TEST(Sha256, KnownAnswers) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // The empty text reaches Finish without any Update. The 56-character text leaves too little room
  // in its 64-byte block for the padding and length, so a second block is needed.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // Fed in uneven pieces, so the block boundary falls everywhere.
    veldra::Sha256 sha;
    std::size_t at = 0, piece = 1;
    while (at < c.text.size()) {
      const std::size_t n = std::min(piece, c.text.size() - at);
      sha.Update(c.text.data() + at, n);
      at += n;
      // Piece sizes run 1, 4, 13, 40, 121, 110 and so on. The remainder plus 1 keeps them between
      // 1 and 127, so the loop always advances.
      piece = piece * 3 % 127 + 1;
    }
    unsigned char digest[veldra::Sha256::kDigestBytes];
    sha.Finish(digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, c.digest) << c.text.size() << " bytes";
  }
}

TEST(TableCells, ChecksRowsColumnsAndFactors) {
  veldra_table table;
  ASSERT_EQ(veldra_table_copy(&table, nullptr), VELDRA_OK);
  EXPECT_EQ(veldra_table_copy(nullptr, &table), VELDRA_ERROR_NULL_ARGUMENT);
  // Copying a table onto itself is allowed and must leave it usable, since the cases below go on
  // with it.
  EXPECT_EQ(veldra_table_copy(&table, &table), VELDRA_OK);
  struct Case {
    int row, column;
    double factor;
    int status;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Valid indices are 0 to 22 for rows and 0 to 12 for columns. The cases take the last valid
  // index, the first beyond each end, and the doubles just outside both factor limits.
  const Case cases[] = {
      {0, 0, 1.0, VELDRA_OK},
      {22, 12, 2.0, VELDRA_OK},
      {5, 5, VELDRA_FACTOR_MIN, VELDRA_OK},
      {5, 5, 0.3, VELDRA_OK},  // only parsing judges plausibility
      {-1, 0, 1.0, VELDRA_ERROR_OUT_OF_RANGE},
      {23, 0, 1.0, VELDRA_ERROR_OUT_OF_RANGE},
      {0, -1, 1.0, VELDRA_ERROR_OUT_OF_RANGE},
      {0, 13, 1.0, VELDRA_ERROR_OUT_OF_RANGE},
      {1, 1, std::nextafter(VELDRA_FACTOR_MIN, 0.0), VELDRA_ERROR_OUT_OF_RANGE},
      {1, 1, std::nextafter(VELDRA_FACTOR_MAX, 3.0), VELDRA_ERROR_OUT_OF_RANGE},
      {1, 1, 0.0, VELDRA_ERROR_OUT_OF_RANGE},
      {1, 1, nan, VELDRA_ERROR_OUT_OF_RANGE},
      {1, 1, inf, VELDRA_ERROR_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " = " << c.factor);
    // Taken anew for each case, because the accepted cases change the table and a refused one must
    // leave it as it then stood.
    veldra_table before = table;
    EXPECT_EQ(veldra_table_set_factor(&table, c.row, c.column, c.factor), c.status);
    double read = -7.0;
    if (c.status == VELDRA_OK) {
      ASSERT_EQ(veldra_table_factor(&table, c.row, c.column, &read), VELDRA_OK);
      EXPECT_EQ(read, c.factor);
    } else {
      EXPECT_EQ(std::memcmp(&before, &table, sizeof table), 0) << "nothing changed";
    }
  }
  // The value -7 is no possible factor, so finding it afterwards shows that a refused call did not
  // write to its output.
  double read = -7.0;
  EXPECT_EQ(veldra_table_factor(nullptr, 23, 0, &read), VELDRA_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(veldra_table_factor(nullptr, 0, 0, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(read, -7.0);
  EXPECT_EQ(veldra_table_factor(nullptr, 9, 3, &read), VELDRA_OK);
  // Reading through a null table gives the built-in one, here cell 9 * 13 + 3 = 120. Setting
  // through null is refused.
  EXPECT_EQ(read, veldra::CarryCorrectionTable.Factors[9 * 13 + 3]);
  EXPECT_EQ(veldra_table_set_factor(nullptr, 0, 0, 1.0), VELDRA_ERROR_NULL_ARGUMENT);
  // The factors, the mark that tells a filled table from memory of its size, and the flight
  // model it corrects (padded to the mark's alignment).
  EXPECT_EQ(veldra_table_size(), sizeof(veldra_table));
  // With 23 rows and 13 columns this is 8 + 8 * 299 + 8 = 2408 bytes. A new field in the structure
  // makes this comparison fail.
  EXPECT_EQ(veldra_table_size(), sizeof(uint64_t) +
                                     sizeof(double) * VELDRA_TABLE_ROWS * VELDRA_TABLE_COLUMNS +
                                     sizeof(uint64_t));
}

TEST(TableLookup, IsTheFlightsLookup) {
  const veldra_table table = RandomTable(7);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double speed, spin;
  };
  // Covers points inside the table, its last corner, and values beyond each edge, infinities
  // included. The C function must agree with the core on all of them.
  const Case cases[] = {{0, 0},     {167, 2600}, {90, 3000},   {219.99, 11999}, {220, 12000},
                        {250, 14000}, {-20, -500}, {inf, 2000}, {150, -inf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " mph, " << c.spin << " rpm");
    // The cast gives both list entries the same pointer type, without which the list's type could
    // not be deduced.
    for (const veldra_table* t : {static_cast<const veldra_table*>(nullptr), &table}) {
      double factor = 0.0;
      ASSERT_EQ(veldra_table_lookup(t, c.speed, c.spin, &factor), VELDRA_OK);
      const veldra::CorrectionTable* flown = veldra::capi::TableOf(t);
      ASSERT_NE(flown, nullptr);
      EXPECT_EQ(factor,
                static_cast<double>(veldra::LookupCorrectionFactor(*flown, c.speed, c.spin)));
      // Infinite inputs take the nearest edge, so even they give a finite factor.
      EXPECT_TRUE(std::isfinite(factor));
    }
  }
  double factor = -7.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The core lookup returns NaN for a NaN input; the C interface refuses it instead and leaves the
  // output untouched.
  EXPECT_EQ(veldra_table_lookup(nullptr, nan, 2000, &factor), VELDRA_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(veldra_table_lookup(nullptr, 150, nan, &factor), VELDRA_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(factor, -7.0);
  EXPECT_EQ(veldra_table_lookup(nullptr, 150, 2000, nullptr), VELDRA_ERROR_NULL_ARGUMENT);
}

}  // namespace
