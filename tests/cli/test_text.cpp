// Text from files people wrote: the UTF-8 check, the Windows-1252 reading, escaping for
// messages and XML.
#include <gtest/gtest.h>

#include <string>

#include "io/text.h"

namespace {

TEST(Text, Utf8IsCheckedStrictly) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  // The rejected bytes are ones a lenient decoder would take: C0 AF decodes to 2F, a slash; ED A0
  // 80 to U+D800; F4 90 80 80 to U+110000, one past the highest code point. Text holding a NUL
  // needs its length given, or the string would end there.
  const Case cases[] = {
      {"ascii and NUL", std::string("a\0b", 3), true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x80\x99\xF0\x9F\x8F\x8C", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Latin-1 e acute", "caf\xE9", false},
      {"stray continuation", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated at the end", "ok\xE2\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(veldra_cli::IsUtf8(c.bytes), c.utf8) << c.name;
}

TEST(Text, Windows1252BecomesUtf8) {
  // 0x80 euro, 0x92 right quote, 0xE9 e acute, 0x81 undefined.
  EXPECT_EQ(veldra_cli::Utf8FromWindows1252("\x80\x92\xE9\x81"), "\u20AC\u2019\u00E9\uFFFD");
  // Read as Windows-1252, these two bytes would become two letters, so the UTF-8 check has to come
  // first.
  EXPECT_EQ(veldra_cli::AsUtf8("\xC3\xA9"), "\xC3\xA9");  // already UTF-8: kept
  // An int counter, because a char could never reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_TRUE(veldra_cli::IsUtf8(veldra_cli::Utf8FromWindows1252(one))) << b;
  }
}

TEST(Text, TableCellsCutAtACharacterAndPadToTheirWidth) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    std::string cell;
  };
  // The width counts characters, not bytes: "Caf" and a two-byte letter fill 4 columns with 5
  // bytes. Control characters become one "?" each before the cut, so "a?b?[2" fills 6 and the J is
  // dropped.
  const Case cases[] = {
      {"short ascii padded", "PW", 4, "PW  "},
      {"long ascii cut", "Driver Stock", 6, "Driver"},
      {"two-byte letter kept whole", "Caf\xC3\xA9s", 4, "Caf\xC3\xA9"},
      {"two-byte letters padded as one each", "\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9 "},
      {"three-byte letters cut before the next", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2,
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"four bytes, one character", "\xF0\x9F\x8F\x8C!", 1, "\xF0\x9F\x8F\x8C"},
      {"control characters shown", "a\tb\x1B[2J", 6, "a?b?[2"},
      {"Windows-1252 read as such", "Caf\xE9", 5, "Caf\xC3\xA9 "},
      {"empty", "", 2, "  "},
  };
  for (const Case& c : cases) {
    const std::string cell = veldra_cli::TableCell(c.text, c.width);
    EXPECT_EQ(cell, c.cell) << c.name;
    // A cut inside a multi-byte character would fail here.
    EXPECT_TRUE(veldra_cli::IsUtf8(cell)) << c.name;
  }
}

TEST(Text, MessagesEscapeControlCharactersByOneRule) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // The C1 literal is split in two because a hex escape would take the 3 and 1 after it as further
  // digits. 0x85 is an ellipsis in Windows-1252 but a control as a code point, so the conversion
  // must precede the escaping.
  const Case cases[] = {
      {"a line break splits no message", "shots\n.csv", "shots\\n.csv"},
      {"tab and carriage return", "a\tb\rc", "a\\tb\\rc"},
      {"an escape code reaches no terminal", "\x1B[2Jred", "\\x1B[2Jred"},
      {"NUL, a bell and DEL", std::string("\0\x07\x7F", 3), "\\x00\\x07\\x7F"},
      {"a C1 control in UTF-8", "\xC2\x9B" "31m", "\\u009B31m"},
      {"letters, a no-break space and backslashes stay", "C:\\Caf\xC3\xA9\xC2\xA0x", "C:\\Caf\xC3\xA9\xC2\xA0x"},
      {"Windows-1252 is read as such first", "caf\xE9\x85", "caf\xC3\xA9\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    const std::string shown = veldra_cli::MessageText(c.text);
    EXPECT_EQ(shown, c.shown) << c.name;
    // Escaped text is escaped already: a message that quotes it may be escaped again as a whole.
    EXPECT_EQ(veldra_cli::MessageText(shown), shown) << c.name;
    EXPECT_TRUE(veldra_cli::IsUtf8(shown)) << c.name;
  }
  // An excerpt is cut first, then escaped by the same rule.
  EXPECT_EQ(veldra_cli::Excerpt("a\nb"), "a\\nb");
  // 39 + 4 = 43 bytes, cut at 40, keep the x's and the escape character. That one byte then
  // becomes the four characters \x1B, so the result may be longer than the limit. The suffix gives
  // the uncut length.
  EXPECT_EQ(veldra_cli::Excerpt(std::string(39, 'x') + "\x1B[2J", 40), std::string(39, 'x') + "\\x1B... (43 bytes)");
}

TEST(Text, XmlTextIsAlwaysWellFormed) {
  EXPECT_EQ(veldra_cli::XmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  // The tab is replaced too, although XML allows it: four characters between x and y give four
  // U+FFFD.
  EXPECT_EQ(veldra_cli::XmlText(std::string("x\0\x07\x1b\ty", 6)), "x\uFFFD\uFFFD\uFFFD\uFFFDy");
  // The stray byte is replaced, not read as Windows-1252 as MessageText does. U+FFFE is valid
  // UTF-8 but not a character XML permits.
  EXPECT_EQ(veldra_cli::XmlText("\xE9\xEF\xBF\xBE"), "\uFFFD\uFFFD");  // a stray byte, U+FFFE
  EXPECT_EQ(veldra_cli::XmlText("\xE2\x80\x99"), "\u2019");
}

}  // namespace
