// The records of a shot CSV: fields split at the file's separator, quotes undone, a record that spans lines
// put together, and text that is not UTF-8 read as Windows-1252. The row checks are in
// shot_csv.cpp.
#include <stdexcept>
#include <string>

#include "io/byte_source.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

int ShotCsvReader::Byte() {
  if (aheadAt_ < ahead_.size()) return static_cast<unsigned char>(ahead_[aheadAt_++]);
  if (!ahead_.empty()) {
    ahead_.clear();
    ahead_.shrink_to_fit();
    aheadAt_ = 0;
  }
  return source_->Get();
}

bool ShotCsvReader::ReadRecord(Record& record, std::size_t keepFields) {
  enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
  for (;;) {
    record = Record();
    record.line = line_;
    State state = State::FieldStart;
    std::string field;
    bool content = false;  // anything but blanks and separators: a quote, a character
    bool comment = false;
    std::size_t bytes = 0;
    auto endField = [&] {
      if (record.fieldCount++ < keepFields) {
        record.fields.push_back(state == State::AfterQuote ? field : Trim(field));
      }
      field.clear();
      state = State::FieldStart;
    };
    const char separator = separator_;
    // Blanks around fields are dropped; a tab is one only where it does not separate them.
    auto Blank = [separator](char c) { return c != separator && (c == ' ' || c == '\t' || c == '\r'); };
    int c;
    bool ended = false;
    while ((c = Byte()) >= 0) {
      if (++bytes > kMostLineBytes) {
        throw std::runtime_error(shown_ + ":" + std::to_string(record.line) + ": line " +
                                 std::to_string(record.line) + " is longer than " +
                                 std::to_string(kMostLineBytes) + " bytes (1 MiB): not a shot CSV" +
                                 (state == State::Quoted ? ", or a quote left open" : ""));
      }
      const char ch = static_cast<char>(c);
      if (ch == '\n') ++line_;
      if (comment) {
        if (ch == '\n') break;
        continue;
      }
      switch (state) {
        case State::Quoted:
          if (ch == '"') {
            state = State::AfterQuote;
          } else {
            field += ch;
          }
          continue;
        case State::AfterQuote:
          if (ch == '"') {
            field += '"';
            state = State::Quoted;
            continue;
          }
          if (Blank(ch)) continue;  // blanks after the closing quote
          if (ch != separator && ch != '\n' && !Blank(ch)) {
            record.textAfterQuote = true;
            field += ch;
            state = State::Unquoted;
            continue;
          }
          break;
        case State::FieldStart:
          if (ch == '"') {
            field.clear();
            state = State::Quoted;
            content = true;
            continue;
          }
          if (ch == '#' && !content && record.fieldCount == 0) {
            comment = true;
            continue;
          }
          if (ch != separator && ch != '\n' && !Blank(ch)) state = State::Unquoted;
          break;
        case State::Unquoted:
          break;
      }
      if (ch == separator) {
        // A line of separators alone is a spreadsheet's empty row: blank, as an empty line is.
        endField();
      } else if (ch == '\n') {
        ended = true;
        break;
      } else {
        if (!Blank(ch)) content = true;
        field += ch;
      }
    }
    if (comment) {
      if (c < 0) return false;
      continue;
    }
    if (c < 0 && !content && field.empty() && record.fieldCount == 0) return false;
    if (!content) {
      if (c < 0) return false;
      continue;  // a blank line
    }
    if (!ended && state == State::Quoted) record.unclosedQuote = true;
    endField();
    ToUtf8(record);
    return true;
  }
}

void ShotCsvReader::ToUtf8(Record& record) {
  if (source_->Utf16()) return;  // converted as read
  for (std::string& field : record.fields) {
    if (IsUtf8(field)) continue;
    field = Utf8FromWindows1252(field);
    if (!noted_ && notes_ != nullptr) {
      *notes_ << "veldra: " << shown_ << ":" << record.line
              << ": not UTF-8; this line and any like it are read as Windows-1252\n";
    }
    noted_ = true;
  }
}

}  // namespace veldra_cli
