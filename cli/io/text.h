// Text from files people wrote, made safe for every output: UTF-8 checks, the Windows code
// page most spreadsheets on Windows write, and the quoting CSV and XML need.
#pragma once

#include <string>
#include <string_view>

namespace veldra_cli {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool IsUtf8(std::string_view text);

// Reads every byte as Windows-1252 (Latin-1 with printable 0x80-0x9F); the five bytes that
// code page leaves undefined become U+FFFD.
std::string Utf8FromWindows1252(std::string_view text);

// The text itself when it is UTF-8, else its Windows-1252 reading: always valid UTF-8.
std::string AsUtf8(std::string_view text);

// Appends code point cp as UTF-8 (U+FFFD for a surrogate or anything above U+10FFFF).
void AppendUtf8(std::string& out, unsigned long cp);

// Text a person gave (a file's name, a column's, a label, an argument) as every message of the
// command line quotes it: valid UTF-8 as AsUtf8 makes it, with its control characters escaped
// so that the message stays one line and no escape code reaches a terminal. The one rule:
// LF, TAB and CR are \n, \t and \r; the other C0 bytes and DEL are \xHH; the C1 controls
// U+0080 to U+009F are \uHHHH (hex digits in capitals); everything else, backslashes
// included, is itself, so that a Windows path reads as it was typed.
std::string MessageText(std::string_view text);

// At most `shown` bytes of text for a message (cut where a UTF-8 character starts), escaped as
// MessageText escapes, with the whole length when it was cut.
std::string Excerpt(std::string_view text, std::size_t shown = 40);

// A path or name inside a line of text (a table's line, a CSV comment, a caption): UTF-8 as
// AsUtf8 makes it, control characters shown as '?', so that a line break in a file's name
// cannot end the line and start a row of its own.
std::string LineText(std::string_view text);

// A label for a column of a table for people: at most `width` characters (cut where a UTF-8
// character starts, never inside one), padded with spaces to `width` characters, control
// characters shown as '?'. Characters are counted, not the cells a terminal gives them.
std::string TableCell(std::string_view text, std::size_t width);

// The JSON library's message without its exception name and without the last token it read,
// which may be most of the file.
std::string ShortJsonMessage(std::string_view what);

// Character data or an attribute value for XML: & < > " ' escaped, control characters XML
// forbids and bytes that are not UTF-8 replaced by U+FFFD, so the document stays well-formed.
std::string XmlText(std::string_view text);

}  // namespace veldra_cli
