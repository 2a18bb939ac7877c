#include "io/export_text.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace veldra_cli {

namespace {

bool WordByte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

// The names summary rows go by in the exports of English, German, French and Spanish
// software, longest first so that "Std. Dev." is found before "Std".
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {
        "Average", "Avg", "Avg.", "Mean", "Median", "Std. Dev.", "Std Dev", "StdDev",
        "Std. Deviation", "Standard Deviation", "Min", "Min.", "Minimum", "Max", "Max.", "Maximum",
        // German
        "Durchschnitt", "Mittelwert", "Standardabweichung", "Std.-Abw.", "Std.-Abw", "Stdabw.",
        // French
        "Moyenne", "M\xC3\xA9" "diane", "\xC3\x89" "cart type", "\xC3\x89" "cart-type",
        // Spanish
        "Promedio", "Media", "Mediana", "Desviaci\xC3\xB3n est\xC3\xA1ndar", "Desv. est.",
        "Desv. est", "Desv. est\xC3\xA1ndar", "M\xC3\xADnimo", "M\xC3\xA1ximo"};
    std::stable_sort(all.begin(), all.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return all;
  }();
  return names;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string FoldedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool noBreakSpace = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || noBreakSpace) {
      if (noBreakSpace) ++i;
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    if (c < 0x80) {
      out += static_cast<char>(std::tolower(c));
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00C0 to U+00DE, the Latin-1 capitals (but the multiplication sign), are 0x20 below
      // their small letters.
      unsigned char next = static_cast<unsigned char>(text[++i]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(next);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

HeaderParts SplitTrailingBracket(std::string_view header) {
  std::size_t end = header.size();
  while (end > 0 && (header[end - 1] == ' ' || header[end - 1] == '\t' || header[end - 1] == '\r')) --end;
  if (end == 0) return {std::string(header), ""};
  const char close = header[end - 1];
  const char open = close == ']' ? '[' : close == ')' ? '(' : '\0';
  if (open == '\0') return {std::string(header), ""};
  const std::size_t start = header.rfind(open, end - 1);
  if (start == std::string_view::npos || start == 0) return {std::string(header), ""};
  std::size_t nameEnd = start;
  while (nameEnd > 0 && (header[nameEnd - 1] == ' ' || header[nameEnd - 1] == '\t')) --nameEnd;
  if (nameEnd == 0) return {std::string(header), ""};
  return {std::string(header.substr(0, nameEnd)), std::string(header.substr(start + 1, end - start - 2))};
}

bool CellNamedBy(std::string_view cell, std::string_view value) {
  const std::string c = FoldedText(cell), v = FoldedText(value);
  if (v.empty() || c.size() < v.size() || c.compare(0, v.size(), v) != 0) return false;
  // A value that ends a word (or ends in a point, "Std.") names a cell that goes on after it.
  return c.size() == v.size() || !WordByte(static_cast<unsigned char>(v.back())) ||
         !WordByte(static_cast<unsigned char>(c[v.size()]));
}

const std::string& SummaryNameOf(std::string_view cell) {
  static const std::string none;
  if (cell.empty()) return none;
  for (const std::string& name : Names()) {
    if (CellNamedBy(cell, name)) return name;
  }
  return none;
}

const std::vector<std::string>& SummaryNames() { return Names(); }

std::vector<std::size_t> NearestNames(std::string_view wanted,
                                      const std::vector<std::string>& candidates, std::size_t most) {
  // Headers are short; a field of a misread file may be long, and its first bytes tell enough.
  constexpr std::size_t kCompared = 200;
  const std::string w = FoldedText(wanted.substr(0, kCompared));
  std::vector<std::pair<std::size_t, std::size_t>> scored;  // distance, index
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string c = FoldedText(std::string_view(candidates[i]).substr(0, kCompared));
    // "Ball Speed [mph]" is as near to "ball speed" as its name without the unit is.
    const std::size_t whole = EditDistance(w, c);
    const std::size_t bare = EditDistance(w, FoldedText(SplitTrailingBracket(c).name));
    scored.emplace_back(std::min(whole, bare), i);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> nearest;
  for (std::size_t i = 0; i < scored.size() && i < most; ++i) nearest.push_back(scored[i].second);
  return nearest;
}

}  // namespace veldra_cli
