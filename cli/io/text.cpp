/*
 * Turns text of unknown encoding into strings fit for messages, tables and XML. DecodeUtf8 is the
 * one judge of what is well-formed: IsUtf8 and XmlText walk the text by the lengths it returns. A
 * single failure makes AsUtf8 reread the whole text as Windows-1252, while XmlText replaces just
 * the failing byte. MessageText, LineText and TableCell run their input through AsUtf8 first, so
 * their byte tests can rely on complete sequences.
 */
#include "io/text.h"

namespace veldra_cli {

namespace {

// The length of the well-formed UTF-8 sequence at text[i] with its code point, or 0.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, unsigned long& cp) {
  // Plain char may be signed; without the cast a byte such as 0xE2 could turn negative and miss
  // the ranges below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  unsigned long low;  // the smallest code point of this length: shorter forms are overlong
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 are left out of this range because they could only begin two-byte forms of code
    // points below 0x80.
    length = 2, cp = lead & 0x1F, low = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, low = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, low = 0x10000;
  } else {
    return 0;
  }
  // Must precede the loop, which reads up to text[i + length - 1]; a sequence cut off by the end
  // of the text counts as malformed.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 is overlong, ED A0 80 gives the
  // surrogate U+D800 and F4 90 80 80 gives 0x110000.
  if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Windows-1252's 0x80-0x9F; 0 where the code page defines nothing.
const unsigned short kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr unsigned long kReplacement = 0xFFFD;

}  // namespace

void AppendUtf8(std::string& out, unsigned long cp) {
  // Done before a length is chosen, so the branches below only meet code points that UTF-8 can
  // encode.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsUtf8(std::string_view text) {
  unsigned long cp;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string out;
  // Bytes from 0x80 up grow to two or three, hence the spare quarter; text that needs more just
  // reallocates.
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      const unsigned long cp = kHighControls[b - 0x80];
      AppendUtf8(out, cp != 0 ? cp : kReplacement);
    } else {
      // From 0xA0 up the byte is its own code point: E9 becomes C3 A9.
      AppendUtf8(out, b);
    }
  }
  return out;
}

std::string AsUtf8(std::string_view text) {
  // The choice holds for the whole text, so one malformed byte also makes valid sequences
  // elsewhere read as Windows-1252: C3 A9 then comes out as two characters.
  return IsUtf8(text) ? std::string(text) : Utf8FromWindows1252(text);
}

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  unsigned long cp;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) {
      AppendUtf8(out, kReplacement);
      // Advancing one byte lets decoding pick up again at the next lead byte; a truncated E2 82
      // therefore gives two replacements.
      ++i;
      continue;
    }
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 allows tab, LF and CR, but a label drawn on one line shows them as nothing;
        // U+FFFE and U+FFFF are not characters at all.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF) {
          AppendUtf8(out, kReplacement);
        } else {
          out.append(text.substr(i, length));
        }
    }
    i += length;
  }
  return out;
}

std::string MessageText(std::string_view text) {
  const std::string utf8 = AsUtf8(text);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // The byte 1B, which starts terminal escape codes, becomes the four characters \x1B.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // U+0080 to U+009F: in valid UTF-8, C2 is followed by a continuation byte 80 to BF.
      const unsigned char low = static_cast<unsigned char>(utf8[++i]);
      out += "\\u00";
      out += kHex[low >> 4];
      out += kHex[low & 0xF];
    } else {
      // Bytes of longer sequences pass through one at a time, since all of them are 0x80 or above.
      // Backslashes are not doubled, which is why escaping a message twice gives the same text.
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Excerpt(std::string_view text, std::size_t shown) {
  std::size_t cut = text.size();
  if (cut > shown) {
    // text[cut] is the first byte left out. While it is a continuation byte the cut moves back, so
    // a character on bytes 39 to 41 is dropped whole when 40 are allowed.
    cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  // Escaping follows the cut, so the result can be longer than the limit, which counts input
  // bytes.
  std::string part = MessageText(text.substr(0, cut));
  if (cut < text.size()) part += "... (" + std::to_string(text.size()) + " bytes)";
  return part;
}

std::string LineText(std::string_view text) {
  std::string line = AsUtf8(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return line;
}

std::string TableCell(std::string_view text, std::size_t width) {
  const std::string utf8 = AsUtf8(text);
  std::string cell;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const bool starts = (c & 0xC0) != 0x80;
    // Stops only where a new character would start, so the continuation bytes of the last counted
    // one are still copied.
    if (starts && characters == width) break;
    if (starts) ++characters;
    cell += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  // The break above keeps characters from exceeding width, so this unsigned subtraction cannot
  // wrap.
  cell.append(width - characters, ' ');
  return cell;
}

std::string ShortJsonMessage(std::string_view what) {
  // The tail goes first, so that a "] " inside the quoted token cannot be taken for the end of the
  // exception's name.
  const std::size_t last = what.find("; last read:");
  if (last != std::string_view::npos) what = what.substr(0, last);
  const std::size_t bracket = what.find("] ");
  if (bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
  return Excerpt(what, 160);
}

}  // namespace veldra_cli
