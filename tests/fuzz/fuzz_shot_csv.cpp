// libFuzzer target: the input bytes are a shot CSV file, read as the commands read it (through
// a file descriptor, as a pipe or file would hand it over). Oracles: nothing but a
// std::runtime_error leaves the reader; every accepted row lies inside the plausible ranges;
// every label is valid UTF-8 and survives being written as a CSV field and read back.
// Built with VELDRA_FUZZ_COLUMN_MAP it is the column map's target: the input is a map's JSON,
// a NUL byte and an export file read through that map, under the same oracles; a refused map
// gives a short UTF-8 message naming the map.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/column_map.h"
#include "io/fields.h"
#include "io/inputs.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace {

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_shot_csv: %s\n", what.c_str());
  std::abort();
}

// The bytes as a file of their own, named by a path the reader opens.
class MemoryFile {
 public:
  MemoryFile(const void* data, std::size_t size) {
    fd_ = memfd_create("shots", MFD_CLOEXEC);
    if (fd_ < 0 || (size > 0 && write(fd_, data, size) != static_cast<ssize_t>(size))) Fail("memfd");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

void Check(double value, const veldra_cli::Plausible& range, const char* what) {
  if (!veldra_cli::CheckRange(value, range).empty()) Fail(std::string(what) + " outside its range");
}

// A label written as batch writes it and read back must come back unchanged.
void RoundTrip(const std::string& label) {
  const std::string text = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,label\n"
                           "160,11,0,2600,0," + veldra_cli::CsvField(label) + "\n";
  MemoryFile file(text.data(), text.size());
  veldra_cli::ShotCsvReader reader(file.Path(), false);
  veldra_cli::ShotRow row;
  std::string error;
  if (!reader.Next(row, error) || !error.empty()) Fail("a written label does not read back: " + error);
  if (row.label != label) Fail("a label changed on its way through CSV");
}

void Read(const std::string& path, bool requireCarry, bool allowExtreme,
          const veldra_cli::ColumnMap* map = nullptr) {
  try {
    veldra_cli::ShotCsvReader reader(path, requireCarry, allowExtreme, nullptr, map);
    veldra_cli::ShotRow row;
    std::string error;
    std::int64_t lastLine = 0;
    while (reader.Next(row, error)) {
      if (row.line <= lastLine) Fail("line numbers do not increase");
      lastLine = row.line;
      if (!error.empty()) continue;
      const veldra_cli::ShotInput& in = row.input;
      const double values[] = {in.ballSpeedMph, in.vlaDeg, in.hlaDeg, in.spinRpm, in.spinAxisDeg,
                               in.windSpeedFeetPerSecond, in.windDirectionDeg, in.altitudeFeet,
                               in.temperatureF, in.humidityPercent};
      for (double v : values) {
        if (!std::isfinite(v)) Fail("a non-finite input was accepted");
      }
      if (requireCarry && !row.measuredCarryYards) Fail("a row without carry was accepted");
      if (!allowExtreme) {
        Check(in.ballSpeedMph, veldra_cli::kBallSpeedRange, "ball speed");
        Check(in.spinRpm, veldra_cli::kSpinRange, "spin");
        Check(in.altitudeFeet, veldra_cli::kAltitudeRange, "altitude");
        Check(in.windSpeedFeetPerSecond, veldra_cli::kWindFeetRange, "wind");
        if (row.measuredCarryYards) Check(*row.measuredCarryYards, veldra_cli::kMeasuredCarryRange, "carry");
        if (row.measuredApexYards) Check(*row.measuredApexYards, veldra_cli::kMeasuredApexRange, "apex");
      }
      if (!veldra_cli::IsUtf8(row.label)) Fail("a label is not UTF-8");
      if (!row.label.empty()) RoundTrip(row.label);
    }
    if (reader.BytesRead() > reader.TotalBytes().value_or(reader.BytesRead())) Fail("read past the end");
  } catch (const std::runtime_error& error) {
    if (!veldra_cli::IsUtf8(error.what())) Fail(std::string("a message is not UTF-8: ") + error.what());
  }
}

#ifdef VELDRA_FUZZ_COLUMN_MAP
// A refused map is named at the start of its message, which is valid UTF-8 whatever bytes the
// JSON library quotes from the map.
void CheckRefusal(const std::runtime_error& error, std::string_view source) {
  const std::string_view what = error.what();
  if (!veldra_cli::IsUtf8(what)) Fail(std::string("a map's message is not UTF-8: ") + error.what());
  if (what.substr(0, source.size()) != source) Fail(std::string("a map's message does not name it: ") + error.what());
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reader's options; the rest is the file.
  const uint8_t mode = data[0];
#ifdef VELDRA_FUZZ_COLUMN_MAP
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string source = "map.json";
  veldra_cli::ColumnMap map;
  try {
    map = veldra_cli::ParseColumnMap(std::string(rest.substr(0, split)), source);
  } catch (const std::runtime_error& error) {
    CheckRefusal(error, source);
    return 0;
  }
  if (map.columns.empty()) Fail("a map naming no columns was accepted");
  MemoryFile file(rest.data() + split + 1, rest.size() - split - 1);
  Read(file.Path(), (mode & 1) != 0, (mode & 2) != 0, &map);
#else
  MemoryFile file(data + 1, size - 1);
  Read(file.Path(), (mode & 1) != 0, (mode & 2) != 0);
#endif
  return 0;
}
