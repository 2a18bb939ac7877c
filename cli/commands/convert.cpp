// veldra convert: the shots of a file (a launch monitor's export through its column map, or
// our own columns) written in our own columns, units converted, so that every command reads
// them without the map. Each row keeps its source line in the line column, which readers pass
// over, and the file's first comment names the source.
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/options.h"
#include "io/fields.h"
#include "io/output_file.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

struct ConvertCommand {
  std::string file, output, columns;
  bool allowExtreme = false;
};

// A measured value, empty where the row has none.
std::string Optional(const std::optional<double>& value) { return value ? Shortest(*value) : ""; }

int Run(ConvertCommand& c) {
  RefuseInputAsOutput(c.output, {c.file, c.columns});
  RefuseReadOnly(c.output);
  const std::optional<ColumnMap> map = LoadColumnMap(c.columns);
  HeldNotesReader held(c.file, false, c.allowExtreme, map ? &*map : nullptr);
  ShotCsvReader& reader = held.Reader();
  // A barometer's reading stays the reading: the altitude found from it is not what was measured.
  const bool pressure = reader.GivesPressure();
  const bool model = reader.GivesModel();
  AtomicOutput file(c.output);
  std::ostream& out = file.Stream();
  CommentPairs source = {{"source", LineText(reader.Name())}};
  if (map) source.push_back({"column_map", LineText(MessageText(c.columns))});
  out << CommentLine(source);
  out << "line,label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_ft_s,"
         "wind_direction_deg,"
      << (pressure ? "pressure_hpa" : "altitude_ft") << ",temperature_f,humidity_pct,"
      << (model ? "model," : "")
      << "carry_yd,apex_yd,landing_lateral_yd,descent_deg,hang_time_s,total_yd\n";
  std::int64_t written = 0, malformed = 0;
  ShotRow row;
  std::string error;
  while (reader.Next(row, error)) {
    std::cerr << held.TakeNotes();
    if (!error.empty()) {
      std::cerr << "veldra convert: " << error << "\n";
      ++malformed;
      error.clear();
      continue;
    }
    const ShotInput& in = row.input;
    out << row.line << ',' << CsvField(row.label) << ',' << Shortest(in.ballSpeedMph) << ','
        << Shortest(in.vlaDeg) << ',' << Shortest(in.hlaDeg) << ',' << Shortest(in.spinRpm) << ','
        << Shortest(in.spinAxisDeg) << ',' << Shortest(in.windSpeedFeetPerSecond) << ','
        << Shortest(in.windDirectionDeg) << ','
        << (pressure && in.pressureHpa ? Shortest(*in.pressureHpa) : Shortest(in.altitudeFeet)) << ','
        << Shortest(in.temperatureF) << ',' << Shortest(in.humidityPercent) << ','
        << (model ? (row.model ? ModelName(*row.model) : std::string()) + "," : "")
        << Optional(row.measuredCarryYards) << ',' << Optional(row.measuredApexYards) << ','
        << Optional(row.measuredLateralYards) << ',' << Optional(row.measuredDescentDeg) << ','
        << Optional(row.measuredHangTimeSeconds) << ',' << Optional(row.measuredTotalYards) << '\n';
    ++written;
    file.ThrowIfFailed();
  }
  std::cerr << held.TakeNotes();
  file.Commit();
  std::cerr << "veldra convert: " << Counted(written, "shot") << " written to " << MessageText(c.output) << "\n";
  if (malformed > 0) {
    std::cerr << "veldra convert: " << Counted(malformed, "malformed row") << " skipped\n";
    return 2;
  }
  return 0;
}

}  // namespace

Command AddConvertCommand(CLI::App& app) {
  const auto c = std::make_shared<ConvertCommand>();
  CLI::App* command = app.add_subcommand(
      "convert", "Write the shots of a file (a launch monitor's export through --columns) in "
                 "Veldra's own columns and units");
  command->add_option("file", c->file, "CSV of shots (- reads standard input)")
      ->required()->check(kInputFile);
  command->add_option("--output,-o", c->output, "The shots in our own columns, CSV")
      ->required()->check(kReportSideFile);
  command->add_flag("--allow-extreme", c->allowExtreme,
                    "Read values outside their plausible ranges too");
  AddColumnMap(*command, c->columns);
  AddForce(*command);
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
