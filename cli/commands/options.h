// The option groups the commands share, each defined once: the launch, the conditions, the
// output format and units, debug, table and extremes, the ground phase and a plot. Numbers are
// plain decimals; their plausible ranges are checked after parsing, so that --allow-extreme
// can lift them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "io/column_map.h"
#include "io/dialect.h"
#include "io/fields.h"
#include "io/inputs.h"
#include "report/run_context.h"
#include "report/shot_result.h"
#include "io/table_file.h"
#include "io/terrain_file.h"
#include "io/units.h"

namespace veldra_cli {

// A decimal number and nothing else: no "nan", "inf" or "0x10".
extern const CLI::Validator kDecimal;

// A file to read, or "-" for standard input.
extern const CLI::Validator kInputFile;

// A file to write where standard output carries the report: "-" is refused, not taken as a name.
extern const CLI::Validator kReportSideFile;

// A plot's file: named *.svg and writable, checked before anything is computed.
extern const CLI::Validator kSvgName;

// A calendar second for --time: a whole number from 0 to kLatestSecond (the end of the year
// 9999), never clamped.
constexpr long long kLatestSecond = 253402300799LL;
extern const CLI::Validator kCalendarSecond;

// imperial|metric, as --units takes them.
extern const std::map<std::string, Units> kUnitNames;

// One of the names of an enumerated option (case ignored), turned into its value for CLI11;
// anything else is refused with the names listed: "'xml' is not one of table, csv, json".
template <typename Enum>
CLI::Validator OneOf(const std::map<std::string, Enum>& names) {
  std::string list;
  for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + name;
  return CLI::Validator(
      [names, list](std::string& text) {
        const auto found = names.find(CLI::detail::to_lower(text));
        if (found == names.end()) return "'" + text + "' is not one of " + list;
        text = std::to_string(static_cast<int>(found->second));
        return std::string();
      },
      "");
}

// A numeric option with the plausible range its value must lie in.
struct RangedOption {
  CLI::Option* option;
  const double* value;
  Plausible range;
  bool liftable = true;  // false: --allow-extreme does not lift it (the core refuses beyond)
};

// Where the ball lands: a plane (--landing-height, --slope, --slope-direction) or a terrain file.
struct TerrainOptions {
  double landingHeightFeet = 0.0, slopePct = 0.0, slopeDirectionDeg = 0.0;
  std::vector<CLI::Option*> planeOptions;
  CLI::Option* fileOption = nullptr;
  std::string file;
  std::optional<TerrainGrid> grid;  // the file, once read
  TerrainView view{nullptr};
  veldra_terrain core = veldra_default_terrain();
  // Some terrain option was given.
  bool Given() const;
  bool Plane() const;
  // The terrain the options give as the core takes it (the file read once, its warnings
  // written), or nullptr without terrain options. Throws std::runtime_error for a bad file.
  const veldra_terrain* Terrain(const char* command);
  // The file's surfaces hold the ground phase: a file that names them.
  bool FileSurfaces() const { return grid && !grid->surfaces.empty(); }
  TerrainContext Context() const;
};

// What a command's shared options hold after parsing.
struct CommandOptions {
  Format format = Format::Table;
  Units units = Units::Imperial;
  bool debug = false;
  bool allowExtreme = false;
  std::string plot;
  Points points = Points::Flight;
  CLI::Option* pointsOption = nullptr;
  double pathFps = 0.0;  // --path-fps; 0: the block's points are listed
  CLI::Option* pathFpsOption = nullptr;
  // --points as given, else none (each format's own default).
  std::optional<Points> PointsShown() const;
  std::string table;  // a correction-table CSV; empty: the built-in table
  std::string columns;  // a column map for the shot file; empty: our own columns
  CsvDialect dialect;   // the shot file's separator and decimal mark; Auto: found from it
  std::vector<RangedOption> ranged;
  double windMph = 0.0;
  CLI::Option* windMphOption = nullptr;
  std::string pressure;  // "29.92inHg", "1013.25hPa": the altitude found from it
  CLI::Option* pressureOption = nullptr;
  std::string surface;      // empty: no ground phase
  std::string surfaceFile;  // overrides of the surface's values
  double stimpFeet = 10.0;
  CLI::Option* stimpOption = nullptr;
  std::vector<CLI::Option*> surfaceOptions;  // --surface, --surface-file, --stimp
  veldra_surface surfaceValue = veldra_default_surface();
  bool surfaceRead = false;
  std::optional<double> surfaceStimpFeet;  // the reading a green took
  TerrainOptions terrain;
  const char* command = nullptr;  // as messages name it; set by InputsAccepted
  bool cautioned = false;         // the surfaces' cautions written
  int model = VELDRA_MODEL_CLASSIC;  // --model; a shot file's model column overrides it per row
  CLI::Option* modelOption = nullptr;
  // The ground phase's surface, or nullptr without --surface (a surface file read once). A
  // terrain file that names its surfaces gives the one at the tee (its callback gives the rest).
  // The first call writes a warning on standard error for each distinct surface the library
  // cautions against (see SurfaceCaution): the one given, or every one of the terrain file.
  const veldra_surface* Surface();
  // The surface, its Stimp reading and the column map, as the outputs name them.
  RunContext Context();
};

// A decimal option checked against range; required, or with its default shown.
void AddNumber(CLI::App& command, CommandOptions& options, const std::string& name, double& value,
               const std::string& description, const Plausible& range, bool required = false);

// The five launch quantities of a measured shot; required for shot, defaulted for sweep.
void AddLaunch(CLI::App& command, CommandOptions& options, ShotInput& in, bool required);

// Wind (in ft/s or mph), wind direction, altitude (or the pressure), temperature and humidity.
void AddConditions(CLI::App& command, CommandOptions& options, ShotInput& in);

// --model classic|measured: the flight model every shot of the command takes (classic unless
// told; a shot file's model column names a row's own).
void AddModel(CLI::App& command, CommandOptions& options);
CLI::Option* AddModel(CLI::App& command, int& model);

// --surface, --surface-file and --stimp.
void AddSurface(CLI::App& command, CommandOptions& options);

// --landing-height, --slope, --slope-direction and --terrain (which excludes the other three).
// pitchMark: the plane passes through a landing given directly (bounce) rather than through
// the flight's touchdown.
void AddTerrain(CLI::App& command, CommandOptions& options, bool pitchMark);

// --format table|csv|json, and --units unless the command prints in yards only.
void AddFormat(CLI::App& command, CommandOptions& options, bool units = true);

// --debug, --table and --allow-extreme.
void AddCommon(CLI::App& command, CommandOptions& options);

// --columns, a column map for a launch-monitor export (see column_map.h).
void AddColumnMap(CLI::App& command, std::string& path);

// The map of a --columns path, or none for "". Throws std::runtime_error naming its fault.
std::optional<ColumnMap> LoadColumnMap(const std::string& path);

// --delimiter comma|semicolon|tab and --decimal point|comma: how a shot file is written, where
// it is not to be found from its first lines (see dialect.h).
void AddCsvDialect(CLI::App& command, CsvDialect& dialect);

// --points flight|all: the trajectory's points up to the landing or all of the block's; or
// --path-fps N: the ball's whole path, launch to rest, at N frames a second.
void AddPoints(CLI::App& command, CommandOptions& options);

// With --path-fps, the path the workspace holds (the shot just computed) read into result;
// false, with the complaint written, when the rate gives more frames than the library lists.
// A shot that is not finite has no path to list.
bool ReadPathAsked(const char* command, const CommandOptions& options, const Workspace& work,
                   ShotResult& result);

// --force: outputs may replace read-only files (see output_file.h). Every command that writes
// a file takes it.
void AddForce(CLI::App& command);

// --plot, which must name an SVG file, and --force.
void AddPlot(CLI::App& command, std::string& path, const char* what);

// What every command that computes shots takes after its own inputs: the conditions, the
// flight model, the output format and units, debug, table and extremes, the ground phase and a
// plot.
void AddShotOptions(CLI::App& command, CommandOptions& options, ShotInput& in,
                    const char* plotHelp);

// Applies --wind-mph, --pressure and --model and checks the ranges and that the library
// computes the model; false, with the complaint written, when the
// command's inputs are refused.
bool InputsAccepted(const char* command, CommandOptions& options, ShotInput& in);

// "" when the library computes shots with the model, else the complaint naming --model.
std::string ModelProblem(int model);

// With --debug, every launch handed to the library is written to standard error.
void ApplyDebug(const CommandOptions& options);

// The table of a --table path (its factors plausible unless allowExtreme), or for "" the
// built-in one of the model.
LoadedTable LoadTable(const std::string& path, int model, bool allowExtreme = false);

// What a command over a shot file reads besides the file: its table and column map.
struct ShotFileInputs {
  LoadedTable table;
  std::optional<ColumnMap> map;
};

// The start of a command over a shot file: its inputs accepted, output refused when it names
// the file, the table, the surface file or the column map or may not be replaced (read-only
// without --force), --debug applied, then the table and the map loaded. None when the inputs are refused (the complaint written); throws as
// RefuseInputAsOutput, LoadTable and LoadColumnMap do.
std::optional<ShotFileInputs> PrepareShotFile(const char* command, CommandOptions& options,
                                              const std::string& file,
                                              const std::string& output);

// On a terrain file that names its surfaces, the ground line names the surface the ball came
// to rest on (or landed on, without a ground phase).
void NameTerrainSurface(const TerrainOptions& terrain, ShotResult& result);

// A warning on standard error when the ground phase's time ran out with the ball still rolling.
void WarnIfRolling(const char* command, const ShotResult& result);

// 0, or 2 with a complaint when a shot's numbers are not finite.
int ExitForResult(const ShotResult& result);

}  // namespace veldra_cli
