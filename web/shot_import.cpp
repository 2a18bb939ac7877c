// Shot files for the page read by the command line's own reader: a launch monitor's export
// through a column map, or a file in our own columns, with the separator, decimal mark and
// encoding found as `veldra compare` and `veldra convert` find them. The reader opens files by
// path, so the bytes the page hands in become a file of the module's in-memory file system
// for the length of one reading.
//
// What the page gets back is one JSON text:
//   {"shots": [{"line", "label", "input": {...our columns...}, "measured": {...}, "model"}],
//    "errors": ["name.csv:5: column 4 (Carry as carry_yd): ..."],  rows left out, as the reader names them
//    "notes": ["name.csv: note: read as ..."],                       how the file was read, rows skipped
//    "refused": "name.csv:1: ..."}                                   when nothing could be read (no shots then)
#include <emscripten/emscripten.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "io/column_map.h"
#include "io/dialect.h"
#include "io/inputs.h"
#include "io/shot_csv.h"

namespace {

using nlohmann::json;

// Where the page's files are written while they are read; the reader names a file by the
// path it was given, so the file keeps the golfer's own name and messages quote that.
constexpr const char* kImportFolder = "/import";

struct ImportBuffers {
  char* bytes = nullptr;  // the shot file
  std::size_t bytesCapacity = 0;
  char* map = nullptr;  // the column map's JSON
  std::size_t mapCapacity = 0;
  std::string answer;
};

ImportBuffers& Buffers() {
  static ImportBuffers* buffers = new ImportBuffers();
  return *buffers;
}

char* Room(char*& buffer, std::size_t& capacity, std::size_t size) {
  if (size > capacity) {
    char* grown = static_cast<char*>(std::realloc(buffer, size));
    if (grown == nullptr) return nullptr;
    buffer = grown;
    capacity = size;
  }
  return buffer;
}

// A file name without folders (a picker gives none, but nothing here trusts that), so the
// file lands in the import folder whatever it is called.
std::string BareName(std::string name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty() || name == "." || name == "..") name = "shots.csv";
  return name;
}

// The notes the reader writes for standard error, a line each, without the program's name: the
// page is not the command line.
json NoteLines(const std::string& text) {
  json lines = json::array();
  std::istringstream in(text);
  std::string line;
  const std::string program = "veldra: ";
  while (std::getline(in, line)) {
    if (line.compare(0, program.size(), program) == 0) line.erase(0, program.size());
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

json Optional(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json ShotOf(const veldra_cli::ShotRow& row) {
  const veldra_cli::ShotInput& in = row.input;
  json shot = {
      {"line", row.line},
      {"label", row.label},
      {"input",
       {{"ball_speed_mph", in.ballSpeedMph}, {"vla_deg", in.vlaDeg}, {"hla_deg", in.hlaDeg},
        {"spin_rpm", in.spinRpm}, {"spin_axis_deg", in.spinAxisDeg},
        {"wind_speed_ft_s", in.windSpeedFeetPerSecond}, {"wind_direction_deg", in.windDirectionDeg},
        {"altitude_ft", in.altitudeFeet}, {"temperature_f", in.temperatureF},
        {"humidity_pct", in.humidityPercent}}},
      {"measured",
       {{"carry_yd", Optional(row.measuredCarryYards)}, {"apex_yd", Optional(row.measuredApexYards)},
        {"landing_lateral_yd", Optional(row.measuredLateralYards)},
        {"descent_deg", Optional(row.measuredDescentDeg)},
        {"hang_time_s", Optional(row.measuredHangTimeSeconds)},
        {"total_yd", Optional(row.measuredTotalYards)}}},
      {"model", row.model ? json(veldra_cli::ModelName(*row.model)) : json(nullptr)},
  };
  return shot;
}

veldra_cli::CsvDialect DialectOf(int separator, int decimal) {
  veldra_cli::CsvDialect dialect;
  using veldra_cli::DecimalMark;
  using veldra_cli::Separator;
  switch (separator) {
    case 1: dialect.separator = Separator::Comma; break;
    case 2: dialect.separator = Separator::Semicolon; break;
    case 3: dialect.separator = Separator::Tab; break;
    default: break;
  }
  switch (decimal) {
    case 1: dialect.decimal = DecimalMark::Point; break;
    case 2: dialect.decimal = DecimalMark::Comma; break;
    default: break;
  }
  return dialect;
}

// Reads the file as the command line does and answers in JSON; what the reader refuses is
// the answer's "refused", never an exception out of the module.
json Read(const std::string& name, std::size_t fileBytes, const std::string* mapText,
          const std::string& mapName, const veldra_cli::CsvDialect& dialect) {
  ImportBuffers& b = Buffers();
  json answer = {{"shots", json::array()}, {"errors", json::array()}, {"notes", json::array()}};
  std::optional<veldra_cli::ColumnMap> map;
  if (mapText != nullptr) {
    try {
      map = veldra_cli::ParseColumnMap(*mapText, mapName);
    } catch (const std::exception& e) {
      answer["refused"] = e.what();
      return answer;
    }
  }
  ::mkdir(kImportFolder, 0700);
  if (::chdir(kImportFolder) != 0) {
    answer["refused"] = "the module has no room for the file";
    return answer;
  }
  const std::string relative = BareName(name);
  std::FILE* file = std::fopen(relative.c_str(), "wb");
  const bool written = file != nullptr && (fileBytes == 0 || std::fwrite(b.bytes, 1, fileBytes, file) == fileBytes);
  if (file != nullptr) std::fclose(file);
  if (!written) {
    std::remove(relative.c_str());
    answer["refused"] = "the module has no room for the file";
    return answer;
  }
  std::ostringstream notes;
  try {
    veldra_cli::ShotCsvReader reader(relative, false, false, &notes, map ? &*map : nullptr, dialect);
    veldra_cli::ShotRow row;
    std::string error;
    while (reader.Next(row, error)) {
      if (!error.empty()) {
        answer["errors"].push_back(error);
        error.clear();
        continue;
      }
      answer["shots"].push_back(ShotOf(row));
    }
  } catch (const std::exception& e) {
    answer["refused"] = e.what();
  }
  answer["notes"] = NoteLines(notes.str());
  std::remove(relative.c_str());
  return answer;
}

}  // namespace

extern "C" {

// Room for the shot file's bytes and for the map's JSON text (size bytes each), owned by the
// module; NULL when memory runs out. Read the pointers again after each call: they move when
// they grow.
EMSCRIPTEN_KEEPALIVE char* web_import_file_buffer(std::size_t size) {
  ImportBuffers& b = Buffers();
  return Room(b.bytes, b.bytesCapacity, size == 0 ? 1 : size);
}
EMSCRIPTEN_KEEPALIVE char* web_import_map_buffer(std::size_t size) {
  ImportBuffers& b = Buffers();
  return Room(b.map, b.mapCapacity, size == 0 ? 1 : size);
}

// Reads fileBytes bytes of the file buffer, named name (UTF-8), through the map of mapBytes
// bytes of the map buffer (mapBytes < 0: our own columns, no map), named mapName. separator:
// 0 found from the file, 1 comma, 2 semicolon, 3 tab; decimal: 0 found, 1 point, 2 comma. The
// answer is the JSON text above, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_import(const char* name, std::size_t fileBytes, int mapBytes,
                                            const char* mapName, int separator, int decimal) {
  ImportBuffers& b = Buffers();
  try {
    const std::string mapText = mapBytes >= 0 ? std::string(b.map, static_cast<std::size_t>(mapBytes)) : std::string();
    const json answer = Read(name != nullptr ? name : "", fileBytes, mapBytes >= 0 ? &mapText : nullptr,
                             mapName != nullptr && *mapName ? mapName : "the column map", DialectOf(separator, decimal));
    b.answer = answer.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const std::exception& e) {
    // Out of memory, most likely: the page says so rather than showing half a file.
    b.answer = json({{"shots", json::array()}, {"errors", json::array()}, {"notes", json::array()},
                     {"refused", std::string("the file could not be read: ") + e.what()}})
                   .dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return b.answer.c_str();
}

}  // extern "C"
