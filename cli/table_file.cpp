#include "table_file.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace veldra_cli {

namespace {

std::string Header() {
  std::string header = "speed_mph";
  for (int c = 0; c < veldra::kCorrectionColumns; ++c) header += "," + std::to_string(c * 1000);
  return header;
}

std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(Trim(line.substr(start, comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// [+-] digits [. digits]: the plain decimals a table holds.
bool IsTableDecimal(const std::string& cell) {
  std::size_t i = cell.size() > 0 && (cell[0] == '+' || cell[0] == '-') ? 1 : 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
    return i - start;
  };
  if (digits() == 0) return false;
  if (i < cell.size() && cell[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  return i == cell.size();
}

// A factor's text without sign, leading zeros or trailing zeros after the point.
std::string Normalise(const std::string& cell) {
  std::string value = cell[0] == '+' || cell[0] == '-' ? cell.substr(1) : cell;
  const std::size_t firstNonZero = value.find_first_not_of('0');
  if (firstNonZero == std::string::npos || value[firstNonZero] == '.') {
    value = value.substr(firstNonZero == std::string::npos ? value.size() - 1 : firstNonZero - 1);
  } else {
    value = value.substr(firstNonZero);
  }
  if (value.find('.') != std::string::npos) {
    value.erase(value.find_last_not_of('0') + 1);
    if (value.back() == '.') value.pop_back();
  }
  return value;
}

// (0, 2] on the decimal text itself, so the verdict does not depend on rounding to a double.
bool InRange(const std::string& cell, const std::string& normalised) {
  if (cell[0] == '-' || normalised == "0") return false;
  const std::size_t point = normalised.find('.');
  const std::string whole = normalised.substr(0, point);
  if (whole.size() > 1 || whole > "2") return false;
  return whole != "2" || point == std::string::npos;
}

}  // namespace

LoadedTable BuiltInTable() {
  return {veldra::CarryCorrectionTable, veldra::CarryCorrectionTableHash,
          veldra::CarryCorrectionTableSource};
}

std::string TableHash(const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hash = "sha256:";
  for (unsigned int i = 0; i < 8 && i < length; ++i) {
    hash += kHex[digest[i] >> 4];
    hash += kHex[digest[i] & 15];
  }
  return hash;
}

LoadedTable ReadCorrectionTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (text.find(';') != std::string::npos) {
    throw std::runtime_error(path + ": a ';' is not part of the table format (fields are separated by ',')");
  }
  const std::string header = Header();
  std::string normalisedText = header + "\n";
  LoadedTable loaded{};
  loaded.source = path;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  int row = -1;  // -1: the header is next
  while (std::getline(lines, line)) {
    ++lineNumber;
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::vector<std::string> fields = Split(line);
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    if (row == -1) {
      std::string joined;
      for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + fields[i];
      if (joined != header || fields.size() != 14) {
        throw std::runtime_error(where + "the header must be " + header);
      }
      row = 0;
      continue;
    }
    if (row >= veldra::kCorrectionRows) {
      throw std::runtime_error(where + "a row after the 23 rows of 0 to 220 mph");
    }
    if (fields.size() != 14) {
      throw std::runtime_error(where + std::to_string(fields.size()) +
                               " cells, expected 14 (the speed and 13 factors)");
    }
    const std::string speed = std::to_string(row * 10);
    if (fields[0] != speed) {
      throw std::runtime_error(where + "column 1 (speed_mph): '" + fields[0] + "', expected " +
                               speed + " (rows run from 0 to 220 mph in steps of 10)");
    }
    std::string normalisedRow = speed;
    for (int c = 1; c <= veldra::kCorrectionColumns; ++c) {
      const std::string& cell = fields[static_cast<std::size_t>(c)];
      // Column 1 is the speed: factor c stands in column c + 1.
      const std::string column = "column " + std::to_string(c + 1) + " (" +
                                 std::to_string((c - 1) * 1000) + " rpm): ";
      if (!IsTableDecimal(cell)) {
        throw std::runtime_error(where + column + "'" + cell + "' is not a decimal number");
      }
      const std::string normalised = Normalise(cell);
      if (!InRange(cell, normalised)) {
        throw std::runtime_error(where + column + cell + " is outside (0, 2]");
      }
      double& factor = loaded.table.Factors[row * veldra::kCorrectionColumns + (c - 1)];
      const auto parsed = std::from_chars(normalised.data(), normalised.data() + normalised.size(), factor);
      if (parsed.ec != std::errc() || parsed.ptr != normalised.data() + normalised.size()) {
        throw std::runtime_error(where + column + "'" + cell + "' is not a decimal number");
      }
      normalisedRow += "," + normalised;
    }
    normalisedText += normalisedRow + "\n";
    ++row;
  }
  if (row == -1) throw std::runtime_error(path + ": the file is empty");
  if (row < veldra::kCorrectionRows) {
    throw std::runtime_error(path + ": " + std::to_string(row) +
                             " rows, expected 23 (0 to 220 mph); the row for " +
                             std::to_string(row * 10) + " mph is missing");
  }
  loaded.hash = TableHash(normalisedText);
  return loaded;
}

std::string FormatCorrectionTable(const veldra::CorrectionTable& table) {
  std::string text = Header() + "\n";
  for (int r = 0; r < veldra::kCorrectionRows; ++r) {
    text += std::to_string(r * 10);
    for (int c = 0; c < veldra::kCorrectionColumns; ++c) {
      char number[64];
      // Fixed notation, shortest digits that read back to the same double: never "1e-05".
      const auto result = std::to_chars(number, number + sizeof number,
                                        table.Factors[r * veldra::kCorrectionColumns + c],
                                        std::chars_format::fixed);
      text += "," + std::string(number, result.ptr);
    }
    text += "\n";
  }
  return text;
}

std::string Describe(const LoadedTable& table) { return table.source + " (" + table.hash + ")"; }

void WriteFileAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temporary);
    out << text;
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
