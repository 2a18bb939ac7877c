// libFuzzer target: the input bytes are a correction-table CSV text. Whatever the parser
// accepts must hold factors in range, print, and read back from its print to the same bits
// and the same hash; a refusal must leave the table untouched and name a place. The
// sanitizers catch reads outside the text and undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "veldra/core.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_table: %s\n", what);
    std::abort();
  }
}

// Tables are opaque: the target holds them in veldra_table_size() bytes each.
struct Tables {
  // Declared before memory because members initialise in declaration order and the allocation
  // below reads size.
  std::size_t size = veldra_table_size();
  // One block holds four tables back to back, so at(2) starts 2 * size bytes in. The allocation
  // can fail, so the caller checks memory before it touches a slot.
  unsigned char* memory = static_cast<unsigned char*>(std::malloc(4 * size));
  veldra_table* at(int i) { return reinterpret_cast<veldra_table*>(memory + i * size); }
  ~Tables() { std::free(memory); }
};

// Both table pointers must have held the same bytes before the parse. The final comparison then
// shows any byte a refused parse wrote.
void CheckRefusal(int status, const veldra_error& error, const veldra_table* table,
                  const veldra_table* untouched, std::size_t size) {
  Require(status == VELDRA_ERROR_PARSE, "a refusal is a parse error");
  Require(std::memchr(error.message, '\0', sizeof error.message) != nullptr, "message ends");
  Require(error.message[0] != '\0', "the refusal says why");
  Require(error.line >= 0 && error.column >= 0 && (error.line > 0 || error.column == 0), "a place");
  Require(std::memcmp(table, untouched, size) == 0, "nothing written on a refusal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size_of_input) {
  const char* text = reinterpret_cast<const char*>(data);
  Tables tables;
  Require(tables.memory != nullptr, "memory");
  const std::size_t size = tables.size;
  veldra_table* untouched = tables.at(0);
  veldra_table* strict = tables.at(1);
  veldra_table* extreme = tables.at(2);
  veldra_table* reread = tables.at(3);
  // Every slot gets the same pattern. Slot 0 is never parsed into and stays the reference for
  // refusals, and bytes a parse leaves unwritten still match when whole tables are compared.
  std::memset(tables.memory, 0xA5, 4 * size);
  veldra_error error = veldra_default_error();
  const int strictStatus = veldra_table_parse(text, size_of_input, 0, strict, &error);
  if (strictStatus != VELDRA_OK) CheckRefusal(strictStatus, error, strict, untouched, size);
  const int extremeStatus =
      veldra_table_parse(text, size_of_input, VELDRA_PARSE_ALLOW_EXTREME, extreme, &error);
  if (extremeStatus != VELDRA_OK) {
    CheckRefusal(extremeStatus, error, extreme, untouched, size);
    // What the strict parse accepts must be a subset of what the extreme parse accepts, so a
    // refusal here requires the earlier one too.
    Require(strictStatus != VELDRA_OK, "allowing extremes refuses nothing more");
    return 0;
  }
  if (strictStatus == VELDRA_OK) {
    Require(std::memcmp(strict, extreme, size) == 0, "the flag changes no factor");
  }
  for (int r = 0; r < VELDRA_TABLE_ROWS; ++r) {
    for (int c = 0; c < VELDRA_TABLE_COLUMNS; ++c) {
      double factor = 0.0;
      Require(veldra_table_factor(extreme, r, c, &factor) == VELDRA_OK, "a cell reads");
      Require(factor >= VELDRA_FACTOR_MIN && factor <= VELDRA_FACTOR_MAX, "factor in range");
      if (strictStatus == VELDRA_OK) {
        Require(factor >= VELDRA_FACTOR_PLAUSIBLE_MIN, "plausible without the flag");
      }
    }
  }
  std::size_t length = 0;
  // A null buffer of capacity 0 must report too small yet still set length, which excludes the
  // terminator.
  Require(veldra_table_format(extreme, nullptr, 0, &length) == VELDRA_ERROR_BUFFER_TOO_SMALL,
          "the size is asked for");
  // One byte more than length, for the terminator.
  std::string printed(length + 1, '\0');
  std::size_t written = 0;
  // The strlen check also rules out a NUL inside the printed text, which would end it early.
  Require(veldra_table_format(extreme, &printed[0], printed.size(), &written) == VELDRA_OK &&
              written == length && printed[length] == '\0' && std::strlen(printed.c_str()) == length,
          "an accepted table prints");
  // The flag is needed again, since the table may hold factors below the plausible minimum.
  Require(veldra_table_parse(printed.data(), length, VELDRA_PARSE_ALLOW_EXTREME, reread, &error) ==
              VELDRA_OK,
          "the print reads back");
  Require(std::memcmp(reread, extreme, size) == 0, "print and read change no bit");
  char a[VELDRA_TABLE_HASH_CHARS], b[VELDRA_TABLE_HASH_CHARS];
  Require(veldra_table_hash(extreme, a) == VELDRA_OK && veldra_table_hash(reread, b) == VELDRA_OK &&
              std::strcmp(a, b) == 0 && std::strlen(a) == VELDRA_TABLE_HASH_CHARS - 1,
          "the same hash");
  return 0;
}
