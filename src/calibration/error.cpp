#include "calibration/error.h"

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace veldra {

namespace {

#if defined(__cpp_lib_to_chars) && !defined(VELDRA_NO_FLOAT_CHARCONV)

// The message's text so far: bytes past its last one are dropped, as vsnprintf drops them.
class MessageWriter {
 public:
  MessageWriter(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(const char* text, std::size_t n) {
    const std::size_t room = capacity_ - 1 - length_;
    if (n > room) n = room;
    std::memcpy(out_ + length_, text, n);
    length_ += n;
  }
  void Finish() { out_[length_] = '\0'; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// One conversion of a printf format: %[flags][width][.precision][length]conversion.
struct Conversion {
  char flags[8] = {};  // of "-+ #0", as written
  int width = 0;
  int precision = -1;  // none given
  char length[3] = {};
  char type = '\0';
};

// Reads the conversion after a '%'; returns where the format goes on, nullptr if it is none
// this formatter knows (a '*' width, an unknown letter).
const char* ParseConversion(const char* at, Conversion& c) {
  std::size_t f = 0;
  while (*at != '\0' && std::strchr("-+ #0", *at) != nullptr) {
    if (f + 1 < sizeof c.flags) c.flags[f++] = *at;
    ++at;
  }
  while (*at >= '0' && *at <= '9') c.width = c.width * 10 + (*at++ - '0');
  if (*at == '.') {
    ++at;
    c.precision = 0;
    while (*at >= '0' && *at <= '9') c.precision = c.precision * 10 + (*at++ - '0');
  }
  std::size_t l = 0;
  while (*at != '\0' && std::strchr("hlzjt", *at) != nullptr && l + 1 < sizeof c.length) {
    c.length[l++] = *at++;
  }
  if (*at == '\0' || std::strchr("diuxXocsfFeEgG%", *at) == nullptr) return nullptr;
  c.type = *at++;
  return at;
}

bool Has(const Conversion& c, char flag) { return std::strchr(c.flags, flag) != nullptr; }

// ASCII case alone: <cctype> follows the host's LC_CTYPE.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A floating-point conversion as printf writes it in the "C" locale, whatever locale the host
// has set: the digits from to_chars, then the sign flags and the width.
void PutDouble(MessageWriter& out, const Conversion& c, double value) {
  const char lower = Lower(c.type);
  const std::chars_format format = lower == 'f'   ? std::chars_format::fixed
                                   : lower == 'e' ? std::chars_format::scientific
                                                  : std::chars_format::general;
  const int precision = c.precision < 0 ? 6 : c.precision;
  // A fixed double has at most 309 digits before the point; the precision a message asks for
  // is small, and anything longer is cut as the message would be.
  char digits[400];
  std::size_t n = 0;
  if (precision < 64) {
    const auto result = std::to_chars(digits, digits + sizeof digits, value, format, precision);
    if (result.ec == std::errc()) n = static_cast<std::size_t>(result.ptr - digits);
  }
  if (c.type != lower) {
    for (std::size_t i = 0; i < n; ++i) digits[i] = Upper(digits[i]);
  }
  const bool negative = n > 0 && digits[0] == '-';
  const char* sign = negative || !(Has(c, '+') || Has(c, ' ')) ? "" : Has(c, '+') ? "+" : " ";
  const std::size_t shown = n + std::strlen(sign);
  const std::size_t pad = static_cast<std::size_t>(c.width) > shown ? c.width - shown : 0;
  const bool left = Has(c, '-');
  const bool zeros = Has(c, '0') && !left && n > 0 && (digits[negative] >= '0' && digits[negative] <= '9');
  auto spaces = [&] {
    for (std::size_t i = 0; i < pad; ++i) out.Put(" ", 1);
  };
  if (!left && !zeros) spaces();
  out.Put(sign, std::strlen(sign));
  if (negative) out.Put("-", 1);
  if (zeros) {
    for (std::size_t i = 0; i < pad; ++i) out.Put("0", 1);
  }
  out.Put(digits + negative, n - negative);
  if (left) spaces();
}

// Any other conversion through snprintf, with the argument of the type its length names:
// integers, characters and text have no locale-dependent form.
void PutOther(MessageWriter& out, const char* spec, std::size_t specLength, const Conversion& c,
              va_list& arguments) {
  char one[32];
  if (specLength + 1 > sizeof one) return;
  std::memcpy(one, spec, specLength);
  one[specLength] = '\0';
  char text[sizeof(veldra_error::message)];  // longer pieces are cut with the message
  int n = 0;
  const std::string_view length(c.length);
  if (c.type == 's') {
    n = std::snprintf(text, sizeof text, one, va_arg(arguments, const char*));
  } else if (c.type == 'c') {
    n = std::snprintf(text, sizeof text, one, va_arg(arguments, int));
  } else if (c.type == 'd' || c.type == 'i') {
    if (length == "l") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, long));
    } else if (length == "ll") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, long long));
    } else if (length == "z" || length == "t") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, std::ptrdiff_t));
    } else if (length == "j") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, std::intmax_t));
    } else {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, int));
    }
  } else {
    if (length == "l") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, unsigned long));
    } else if (length == "ll") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, unsigned long long));
    } else if (length == "z" || length == "t") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, std::size_t));
    } else if (length == "j") {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, std::uintmax_t));
    } else {
      n = std::snprintf(text, sizeof text, one, va_arg(arguments, unsigned));
    }
  }
  if (n > 0) out.Put(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1);
}

void Format(char* message, std::size_t capacity, const char* format, va_list& arguments) {
  MessageWriter out(message, capacity);
  for (const char* at = format; *at != '\0';) {
    if (*at != '%') {
      const char* next = std::strchr(at, '%');
      const std::size_t n = next == nullptr ? std::strlen(at) : static_cast<std::size_t>(next - at);
      out.Put(at, n);
      at += n;
      continue;
    }
    Conversion c;
    const char* after = ParseConversion(at + 1, c);
    if (after == nullptr) break;  // the format checker keeps such formats out of the library
    if (c.type == '%') {
      out.Put("%", 1);
    } else if (std::strchr("fFeEgG", c.type) != nullptr) {
      PutDouble(out, c, va_arg(arguments, double));
    } else {
      PutOther(out, at, static_cast<std::size_t>(after - at), c, arguments);
    }
    at = after;
  }
  out.Finish();
}

#else

// Without floating-point to_chars (the WebAssembly build's C++ library) the host is a page
// whose process never leaves the "C" locale: printf's digits are those.
void Format(char* message, std::size_t capacity, const char* format, va_list& arguments) {
  std::vsnprintf(message, capacity, format, arguments);
}

#endif

}  // namespace

std::size_t FormatText(char* text, std::size_t capacity, const char* format, ...) {
  char whole[256];
  va_list arguments;
  va_start(arguments, format);
  Format(whole, sizeof whole, format, arguments);
  va_end(arguments);
  const std::size_t length = std::strlen(whole);
  if (capacity > 0 && text != nullptr) {
    const std::size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(text, whole, n);
    text[n] = '\0';
  }
  return length;
}

bool SetError(veldra_error& error, int line, int column, const char* format, ...) {
  error.line = line;
  error.column = column;
  va_list arguments;
  va_start(arguments, format);
  Format(error.message, sizeof error.message, format, arguments);
  va_end(arguments);
  return false;
}

}  // namespace veldra
