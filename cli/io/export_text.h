// How the words of a launch-monitor export are compared, each rule once: a column map's names
// with the export's headers, skip rules and summary names with its cells.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldra_cli {

// Text as it is compared: ASCII and Latin-1 letters in lower case ("É" is "é"), every run of
// spaces, tabs and no-break spaces one space, none at either end. Other bytes are themselves.
std::string FoldedText(std::string_view text);

// A header cut before its trailing unit in brackets: "Ball Speed [mph]" is "Ball Speed" and
// "mph", "Carry (yds)" "Carry" and "yds"; a header without one is itself and "".
struct HeaderParts {
  std::string name;
  std::string bracketed;
};
HeaderParts SplitTrailingBracket(std::string_view header);

// A cell that a rule's value names: the two equal once folded, or the cell beginning with the
// value where a word ends ("Average" names "average", "AVERAGE 7 Iron" and "Average: Driver",
// not "Averages").
bool CellNamedBy(std::string_view cell, std::string_view value);

// The summary name (Average, Mean, Median, Std. Dev., Min, Max and their German, French and
// Spanish names) that names the cell as CellNamedBy does; "" for a cell that is none.
const std::string& SummaryNameOf(std::string_view cell);
const std::vector<std::string>& SummaryNames();

// The indices of the candidates nearest to wanted by the edit distance of their folded forms,
// nearest first (ties in their order), at most `most`.
std::vector<std::size_t> NearestNames(std::string_view wanted,
                                      const std::vector<std::string>& candidates,
                                      std::size_t most = 3);

}  // namespace veldra_cli
