/*
 * Obtains correction tables, built in or parsed from a file, and pairs each with its hash and a
 * source text so that output can say which table was used. A file's text goes through the
 * library's parser into memory from NewTable, and OwnTable then wraps the result. The remaining
 * functions read factors from a table or write it, or its identity, as text.
 */
#include "io/table_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "builtin_table_label.h"
#include "io/fields.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

std::string HashOf(const veldra_table* table) {
  char hash[VELDRA_TABLE_HASH_CHARS];
  if (veldra_table_hash(table, hash) != VELDRA_OK) throw std::runtime_error("the table's hash failed");
  return hash;
}

// "path:line: column c: " as far as the parser's error names them.
std::string Where(const std::string& file, const veldra_error& error) {
  std::string where = file + ":";
  if (error.line > 0) where += std::to_string(error.line) + ":";
  if (error.column > 0) where += " column " + std::to_string(error.column) + ":";
  return where + " ";
}

}  // namespace

LoadedTable BuiltInTable(int model) {
  const veldra_table* own = veldra_table_builtin_for_model(model);
  if (own == nullptr) throw std::runtime_error("no built-in table for model " + std::to_string(model));
  const bool classic = model == VELDRA_MODEL_CLASSIC;
  // Both table pointers stay null; the library's own table serves here only for the hash.
  return {nullptr, nullptr, HashOf(own), classic ? VELDRA_BUILTIN_TABLE_LABEL : "built-in with factors of 1"};
}

// The table's size is known only at run time, so it comes from malloc and is released with free.
// Its contents are unset until the parser fills them.
std::shared_ptr<veldra_table> NewTable() {
  void* memory = std::malloc(veldra_table_size());
  if (memory == nullptr) throw std::bad_alloc();
  return std::shared_ptr<veldra_table>(static_cast<veldra_table*>(memory), std::free);
}

// The table must already be filled, since it is hashed here. The raw pointer is borrowed from the
// shared one and lasts only while an owner does.
LoadedTable OwnTable(std::shared_ptr<const veldra_table> table, const std::string& source) {
  LoadedTable loaded{table, table.get(), HashOf(table.get()), source};
  return loaded;
}

LoadedTable ReadCorrectionTable(const std::string& path, bool allowExtreme) {
  const std::string file = MessageText(path);  // as messages name it
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(file + ": cannot read the file");
  // One byte past the parser's bound is enough for it to refuse an oversized file.
  std::string text(VELDRA_TABLE_TEXT_MAX_BYTES + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer is the normal case: the read sets failbit, and gcount gives the
  // true length.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw std::runtime_error(file + ": cannot read the file");
  const std::shared_ptr<veldra_table> table = NewTable();
  veldra_error error = veldra_default_error();
  if (veldra_table_parse(text.data(), text.size(), allowExtreme ? VELDRA_PARSE_ALLOW_EXTREME : 0u,
                         table.get(), &error) != VELDRA_OK) {
    throw std::runtime_error(Where(file, error) + error.message);
  }
  return OwnTable(table, file);  // named as every output may hold it: UTF-8
}

double Factor(const veldra_table* table, int row, int column) {
  double factor = 0.0;
  veldra_table_factor(table, row, column, &factor);
  return factor;
}

std::string FormatCorrectionTable(const veldra_table* table) {
  std::size_t length = 0;
  // The first call, without a buffer, only measures; the second writes. The extra byte leaves room
  // for a terminator, which the returned string's length excludes.
  veldra_table_format(table, nullptr, 0, &length);
  std::vector<char> text(length + 1);
  if (veldra_table_format(table, text.data(), text.size(), &length) != VELDRA_OK) {
    throw std::runtime_error("the table could not be written as text");
  }
  return std::string(text.data(), length);
}

std::string Describe(const LoadedTable& table) { return LineText(table.source) + " (" + table.hash + ")"; }

std::string TableComment(const LoadedTable& table) {
  return CommentLine({{"correction_table", table.hash}, {"source", LineText(table.source)}});
}

}  // namespace veldra_cli
