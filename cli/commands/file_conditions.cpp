/*
 * Fills in weather and altitude values given on the command line for the rows of a shot file whose
 * header has no column for them. Problem checks the given values against their plausible ranges,
 * and Look then gathers the file's column names into columns_, from the column map or from the
 * header text. Apply reads that set for each row, so Look has to run first: with an empty set
 * every given value would overwrite what the row's own columns said. Text words the same values
 * for a report's heading.
 */
#include "commands/file_conditions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "commands/options.h"
#include "io/fields.h"
#include "io/inputs.h"
#include "io/text.h"
#include "io/units.h"

namespace veldra_cli {

namespace {

// The header's line: the first that is not blank or a comment, as text (a UTF-16 file's
// ASCII taken from its code units; the condition names are ASCII).
std::string HeaderLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(MessageText(path) + ": cannot be read");
  // One block of 64 KiB is read, so a header that starts after longer leading comments is not
  // found, and one that crosses the end of the block is cut there.
  std::string bytes(std::size_t{1} << 16, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::string text;
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    const bool little = bytes[0] == '\xFF';
    // Stopping at i + 1 drops an odd last byte instead of reading past the end. A unit outside
    // ASCII becomes '?', which keeps the separators in place and cannot turn into a condition's
    // name.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned char lo = static_cast<unsigned char>(little ? bytes[i] : bytes[i + 1]);
      const unsigned char hi = static_cast<unsigned char>(little ? bytes[i + 1] : bytes[i]);
      text.push_back(hi == 0 && lo < 0x80 ? static_cast<char>(lo) : '?');
    }
  } else {
    // A byte order mark left in place would become part of the first column's name, which would
    // then match nothing.
    text = bytes.substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
  }
  std::size_t at = 0;
  while (at < text.size()) {
    // The last line may have no newline: find then gives npos, and min brings it back to the end
    // of the text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    return line;
  }
  throw std::runtime_error(MessageText(path) + ": no header to read the conditions' columns from");
}

}  // namespace

void FileConditions::Add(CLI::App& command) {
  const char* wins = " for the whole file, where it has no column of its own (a column wins)";
  command.add_option("--altitude", altitudeFeet, std::string("Altitude above sea level, feet,") + wins)
      ->check(kDecimal);
  command.add_option("--temp", temperatureF, std::string("Air temperature, degrees Fahrenheit,") + wins)
      ->check(kDecimal);
  command.add_option("--humidity", humidityPercent, std::string("Relative humidity, %,") + wins)
      ->check(kDecimal);
  command.add_option("--wind-speed", windFeetPerSecond, std::string("Wind speed, ft/s,") + wins)
      ->check(kDecimal);
  command.add_option("--wind-direction", windDirectionDeg,
                     std::string("Wind direction, degrees (0 = headwind),") + wins)
      ->check(kDecimal);
}

std::string FileConditions::Problem(bool allowExtreme) const {
  // Pointers to the members, so that an option not given stays distinct from one given as 0. The
  // first value out of range is the one reported.
  const std::pair<const char*, std::pair<const std::optional<double>*, const Plausible*>> checked[] = {
      {"--altitude", {&altitudeFeet, &kAltitudeRange}},
      {"--temp", {&temperatureF, &kTemperatureRange}},
      {"--humidity", {&humidityPercent, &kHumidityRange}},
      {"--wind-speed", {&windFeetPerSecond, &kWindFeetRange}},
      {"--wind-direction", {&windDirectionDeg, &kWindDirectionRange}}};
  for (const auto& [name, value] : checked) {
    if (!*value.first) continue;
    const std::string problem = CheckRange(**value.first, *value.second);
    if (!problem.empty() && !allowExtreme) return std::string(name) + ": " + problem;
  }
  return "";
}

void FileConditions::Look(const std::string& path, const ColumnMap* map) {
  columns_.clear();
  // With no values given, the file is not opened and standard input is accepted.
  if (!Any()) return;
  if (map != nullptr) {
    // The map's targets stand in for the header, so this branch comes before the standard input
    // check and works for piped files too.
    for (const auto& [header, target] : map->columns) columns_.insert(CurrentShotColumn(target.column));
    return;
  }
  if (path == "-") {
    throw std::runtime_error("--altitude, --temp, --humidity, --wind-speed and --wind-direction need a "
                             "file, not standard input: its header says which conditions it gives");
  }
  std::string line = HeaderLine(path);
  // Any separator: the conditions' names hold none.
  std::string name;
  // Reduces a header cell to the form the lookups use: "Altitude_FT" in quotes and followed by a
  // carriage return becomes altitude_ft. Clearing name readies it for the next cell.
  auto take = [&] {
    std::string trimmed;
    for (char c : name) {
      if (c != '"' && c != ' ' && c != '\t' && c != '\r') trimmed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    columns_.insert(CurrentShotColumn(trimmed));
    name.clear();
  };
  for (char c : line) {
    if (c == ',' || c == ';' || c == '\t') {
      take();
    } else {
      name.push_back(c);
    }
  }
  // No separator follows the last column, so it is taken here.
  take();
}

void FileConditions::Apply(ShotRow& row) const {
  auto has = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return columns_.count(n) > 0; });
  };
  ShotInput& in = row.input;
  // A pressure column counts as the file's own altitude, so --altitude does not compete with a
  // measured pressure. Wind speed likewise yields to a column in either unit.
  if (altitudeFeet && !has({"altitude_ft", "pressure_hpa", "pressure_inhg"})) in.altitudeFeet = *altitudeFeet;
  if (temperatureF && !has({"temperature_f"})) in.temperatureF = *temperatureF;
  if (humidityPercent && !has({"humidity_pct"})) in.humidityPercent = *humidityPercent;
  if (windFeetPerSecond && !has({"wind_speed_ft_s", "wind_speed_mph"})) in.windSpeedFeetPerSecond = *windFeetPerSecond;
  if (windDirectionDeg && !has({"wind_direction_deg"})) in.windDirectionDeg = *windDirectionDeg;
}

std::string FileConditions::Text() const {
  std::string text;
  // A value is listed even when a column of the file overrides it, which is why the closing words
  // say that the columns win.
  auto add = [&](const std::optional<double>& value, const std::string& what, const char* unit) {
    if (value) text += (text.empty() ? "" : ", ") + what + " " + Shortest(*value) + unit;
  };
  add(altitudeFeet, "altitude", " ft");
  add(temperatureF, "temperature", " F");
  add(humidityPercent, "humidity", " %");
  add(windFeetPerSecond, "wind", " ft/s");
  add(windDirectionDeg, "wind direction", " deg");
  return text.empty() ? "" : text + " where the file has no column of its own (its columns win)";
}

}  // namespace veldra_cli
