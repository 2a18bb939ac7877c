/*
 * Moves correction tables between CSV text, the library's opaque table and the tools' plain array
 * of factors. Reading parses the text into a CoreTable and copies its factors out; hashing and
 * printing go the other way, loading the factors into a CoreTable first, which rejects any that
 * the library refuses. A separate helper writes text to a file by way of a temporary one.
 */
#include "table_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <fstream>
#include <stdexcept>

#include "veldra/core.h"

namespace veldra_cli {

namespace {

// "path:line: column c: " as far as the error names them.
std::string Where(const std::string& path, const veldra_error& error) {
  std::string where = path + ":";
  if (error.line > 0) where += std::to_string(error.line) + ":";
  if (error.column > 0) where += " column " + std::to_string(error.column) + ":";
  return where + " ";
}

constexpr const char* kOutOfRange = "the correction table holds a factor outside its range";

// A table of the library's (opaque, veldra_table_size() bytes), filled from or read into the
// tools' copy of its factors.
class CoreTable {
 public:
  // The memory holds no table yet; it must be filled, by the constructor below or by
  // veldra_table_parse, before it is read.
  CoreTable() : memory_(std::malloc(veldra_table_size())) {
    if (memory_ == nullptr) throw std::bad_alloc();
  }
  // Delegating to the default constructor matters for the throw below: the object then counts as
  // constructed, so the destructor still frees the memory.
  explicit CoreTable(const veldra::CorrectionTable& table) : CoreTable() {
    for (int r = 0; r < VELDRA_TABLE_ROWS; ++r) {
      for (int c = 0; c < VELDRA_TABLE_COLUMNS; ++c) {
        if (veldra_table_set_factor(get(), r, c, table.Factors[r * VELDRA_TABLE_COLUMNS + c]) !=
            VELDRA_OK) {
          throw std::runtime_error(kOutOfRange);
        }
      }
    }
  }
  // A copy would hold the same pointer and free it twice.
  CoreTable(const CoreTable&) = delete;
  CoreTable& operator=(const CoreTable&) = delete;
  ~CoreTable() { std::free(memory_); }

  veldra_table* get() { return static_cast<veldra_table*>(memory_); }

  void CopyTo(veldra::CorrectionTable& table) {
    for (int r = 0; r < VELDRA_TABLE_ROWS; ++r) {
      for (int c = 0; c < VELDRA_TABLE_COLUMNS; ++c) {
        veldra_table_factor(get(), r, c, &table.Factors[r * VELDRA_TABLE_COLUMNS + c]);
      }
    }
  }

 private:
  void* memory_;
};

}  // namespace

LoadedTable BuiltInTable() {
  return {veldra::CarryCorrectionTable, veldra::CarryCorrectionTableHash,
          veldra::CarryCorrectionTableSource};
}

std::string TableHash(const veldra::CorrectionTable& table) {
  CoreTable core(table);
  char hash[VELDRA_TABLE_HASH_CHARS];
  if (veldra_table_hash(core.get(), hash) != VELDRA_OK) throw std::runtime_error(kOutOfRange);
  return hash;
}

LoadedTable ReadCorrectionTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the file");
  // One byte past the parser's bound is enough for it to refuse an oversized file.
  std::string text(VELDRA_TABLE_TEXT_MAX_BYTES + 1, '\0');
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case here, so only
  // badbit is an error; gcount() then tells how much was read.
  if (in.bad()) throw std::runtime_error(path + ": cannot read the file");
  text.resize(static_cast<std::size_t>(in.gcount()));
  LoadedTable loaded{};
  loaded.source = path;
  CoreTable core;
  veldra_error error{};
  if (veldra_table_parse(text.data(), text.size(), 0, core.get(), &error) != VELDRA_OK) {
    throw std::runtime_error(Where(path, error) + error.message);
  }
  core.CopyTo(loaded.table);
  char hash[VELDRA_TABLE_HASH_CHARS];
  // The hash comes from the parsed factors, not the file's bytes, so files that spell the same
  // factors differently share one identity.
  veldra_table_hash(core.get(), hash);
  loaded.hash = hash;
  return loaded;
}

std::string FormatCorrectionTable(const veldra::CorrectionTable& table) {
  CoreTable core(table);
  std::size_t length = 0;
  // The first call has no buffer and only asks for the length. The second gets one extra byte for
  // the terminator, which the final resize drops.
  veldra_table_format(core.get(), nullptr, 0, &length);
  std::string text(length + 1, '\0');
  if (veldra_table_format(core.get(), &text[0], text.size(), &length) != VELDRA_OK) {
    throw std::runtime_error(kOutOfRange);
  }
  text.resize(length);
  return text;
}

std::string Describe(const LoadedTable& table) { return table.source + " (" + table.hash + ")"; }

void WriteFileAtomically(const std::string& path, const std::string& text) {
  // The process id keeps two runs writing the same path from sharing a temporary file, and staying
  // in the same directory lets rename replace the target in one step.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temporary);
    out << text;
    // Pushes buffered text out so that a failed write, such as on a full disk, shows in the
    // stream's state before the old file is replaced. The enclosing scope closes the file before
    // the rename.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("writing " + temporary + " failed");
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot replace " + path);
  }
}

}  // namespace veldra_cli
