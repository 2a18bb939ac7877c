/*
 * Registers the shared command-line options with CLI11 and, once parsing is done, turns what they
 * hold into the inputs, terrain, surface, table and column map a command computes with. The Add
 * functions bind each option to a field of CommandOptions or ShotInput, and AddNumber also records
 * the address and plausible range of each number in `ranged`. After parsing, InputsAccepted reads
 * the terrain, converts wind and pressure, then runs the range and model checks. Surface() and
 * Context() build on that state, caching what they read from files. Since options and the core's
 * terrain hold pointers into these structs, the structs have to stay where they are from
 * registration until the last shot.
 */
#include "commands/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "io/output_file.h"
#include "io/surface_file.h"
#include "io/text.h"

namespace veldra_cli {

// A number too large for a double (1e400) is refused here, so no option ever holds inf.
const CLI::Validator kDecimal(
    [](std::string& text) {
      // The form is tested before the size so that each fault gets its own message: "0x10" fails
      // here, while a well-formed number that is too large fails on the next line.
      if (!IsDecimal(text)) return "'" + text + "' is not a decimal number";
      if (!ParseDecimal(text)) return "'" + text + "' is beyond the numbers a double holds";
      return std::string();
    },
    "DECIMAL");

const CLI::Validator kCalendarSecond(
    [](std::string& text) {
      const std::string problem = "'" + text + "' is not a calendar second: a whole number from 0 to " +
                                  std::to_string(kLatestSecond);
      // The latest second has 12 digits, so a longer text is refused unread, even one padded with
      // leading zeros. A sign, a space or a point fails the digit test.
      if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return problem;
      }
      // At most 12 digits reach this call, so the value is no more than 999999999999 and
      // std::stoll cannot throw for overflow.
      return std::stoll(text) <= kLatestSecond ? std::string() : problem;
    },
    "SECOND");

// "-" has to be let through before CLI::ExistingFile, which would look for a file of that name.
const CLI::Validator kInputFile(
    [](std::string& path) { return path == "-" ? std::string() : CLI::ExistingFile(path); },
    "FILE|-");

const CLI::Validator kReportSideFile(
    [](std::string& path) {
      // Only the exact text "-" is refused, which is why "./-" still reaches a file named that
      // way. Whether another name can be written is not tested here.
      return path == "-" ? std::string("'-' is not a file here: standard output carries the report; give a "
                                       "file name (./- for a file named -)")
                         : std::string();
    },
    "FILE");

const CLI::Validator kPressure(
    [](std::string& text) {
      // InputsAccepted dereferences the result of the same conversion without a test, so an option
      // that fills `pressure` needs this check.
      if (PressureHpaFromText(text)) return std::string();
      return "'" + text + "' is not a pressure: a decimal and its unit, 29.92inHg or 1013.25hPa";
    },
    "PRESSURE");

const std::map<std::string, Units> kUnitNames = {{"imperial", Units::Imperial},
                                                 {"metric", Units::Metric}};

// Plots are SVG: a file named otherwise is refused rather than filled with SVG.
const CLI::Validator kSvgName(
    [](std::string& path) {
      const std::string suffix = ".svg";
      // The name must be longer than the suffix: "a.SVG" passes, since case is ignored, but a bare
      // ".svg" does not. The size test also keeps the substr start from wrapping below zero.
      if (path.size() > suffix.size() &&
          CLI::detail::to_lower(path.substr(path.size() - suffix.size())) == suffix) {
        // Refused before anything is printed, rather than after the report is out.
        return WhyNotWritable(path);
      }
      return "'" + path + "': plots are SVG; name the file *.svg (rsvg-convert makes a PNG of it)";
    },
    "FILE.svg");

namespace {

// The longest ground phase the core computes before it stops a ball that is still rolling.
constexpr double kGroundPhaseSeconds = 60.0;

const std::map<std::string, Format> kFormats = {
    {"table", Format::Table}, {"csv", Format::Csv}, {"json", Format::Json}};


// The ranges of the options given or defaulted; the first complaint, or "".
std::string CheckRanges(const CommandOptions& options) {
  // Options are checked in the order they were registered, so with several out of range the first
  // one added is reported. Defaults are checked as well, because the loop reads the bound value
  // and not whether the option was given.
  for (const RangedOption& r : options.ranged) {
    // --allow-extreme skips only the liftable ranges. --stimp is marked otherwise in AddSurface,
    // so its range holds with the flag too, and its complaint leaves out the hint about the flag.
    if (options.allowExtreme && r.liftable) continue;
    const std::string problem = CheckRange(*r.value, r.range);
    if (!problem.empty()) {
      return r.option->get_name() + " " + problem +
             (r.liftable ? " (--allow-extreme computes it anyway)" : "");
    }
  }
  // This needs the grid already loaded: before TerrainOptions::Terrain has read the file, `grid`
  // is empty and the conflict goes unnoticed. InputsAccepted reads the terrain first for that
  // reason.
  if (options.terrain.fileOption != nullptr && options.terrain.fileOption->count() > 0 &&
      options.terrain.grid && options.terrain.FileSurfaces()) {
    for (const CLI::Option* given : options.surfaceOptions) {
      if (given->count() > 0) {
        return given->get_name() + ": the terrain file " + MessageText(options.terrain.file) +
               " names the surface of every point (and the greens' Stimp); give the surface there, or a "
               "terrain file without surfaces";
      }
    }
  }
  // With a surface file the test is skipped, since the reading is then handed to ReadSurfaceFile
  // together with the surface's name. Without one, a given --stimp needs a green, so --stimp 11
  // alone is refused, and so is --stimp 11 with a surface that is not a green.
  if (options.stimpOption != nullptr && options.stimpOption->count() > 0 &&
      options.surfaceFile.empty() && !IsGreen(options.surface)) {
    return "--stimp is a green's reading: give it with --surface green, green-firm or green-soft" +
           (options.surface.empty() ? std::string() : " (not " + Excerpt(options.surface) + ")");
  }
  return "";
}

}  // namespace

std::string ModelProblem(int model) {
  // The classic model passes without asking the library; any other number depends on
  // ModelComputed.
  if (model == VELDRA_MODEL_CLASSIC || ModelComputed(model)) return "";
  return "--model " + ModelName(model) + ": this build of the library (" + veldra_version() +
         ") does not compute the " + ModelName(model) + " model";
}

bool TerrainOptions::Plane() const {
  for (const CLI::Option* option : planeOptions) {
    // The count is tested rather than the value because 0 is a legitimate input: --slope 0 asks
    // for a plane, though it equals the default.
    if (option->count() > 0) return true;
  }
  return false;
}

bool TerrainOptions::Given() const { return Plane() || (fileOption != nullptr && fileOption->count() > 0); }

// The result points at the member `core`, which is rebuilt from the library's defaults on each
// call. For a file, `core` points at `view`, and `view` at the grid inside this object, so copying
// or moving the TerrainOptions afterwards leaves those pointers aimed at the old one.
const veldra_terrain* TerrainOptions::Terrain(const char* command) {
  if (!Given()) return nullptr;
  core = veldra_default_terrain();
  if (Plane()) {
    core.kind = VELDRA_TERRAIN_PLANE;
    core.landing_height_ft = landingHeightFeet;
    core.slope_pct = slopePct;
    core.slope_direction_deg = slopeDirectionDeg;
    return &core;
  }
  // The file is parsed on the first call only, so its warnings are written once however many shots
  // ask for the terrain. If reading throws, `grid` stays empty.
  if (!grid) {
    std::vector<std::string> warnings;
    grid = ReadTerrainFile(file, &warnings);
    for (const std::string& warning : warnings) std::cerr << "veldra " << command << ": warning: " << warning << "\n";
  }
  // The address is that of the TerrainGrid inside the optional; assigning or resetting `grid`
  // later would need this line run again.
  view.grid = &*grid;
  core.kind = VELDRA_TERRAIN_CALLBACK;
  core.callback = TerrainCallback;
  core.user = &view;
  return &core;
}

TerrainContext TerrainOptions::Context() const {
  TerrainContext context;
  context.plane = Plane();
  context.landingHeightFeet = landingHeightFeet;
  context.slopePct = slopePct;
  context.slopeDirectionDeg = slopeDirectionDeg;
  // Describes a file only once Terrain has read it; nothing is loaded from here. Before that, the
  // file name and summary stay as TerrainContext sets them.
  if (!context.plane && grid) {
    context.file = file;
    const TerrainGrid& g = *grid;
    // Equal spacings are written once: 10 and 10 give "10 yd apart", 10 downrange and 5 across
    // give "10 x 5 yd apart".
    const std::string spacing = g.downrangeSpacingYards == g.lateralSpacingYards
                                    ? Shortest(g.downrangeSpacingYards) + " yd apart"
                                    : Shortest(g.downrangeSpacingYards) + " x " + Shortest(g.lateralSpacingYards) + " yd apart";
    context.fileSummary = std::to_string(g.rows) + " x " + std::to_string(g.columns) + " points " + spacing +
                          ", downrange " + Shortest(g.originDownrangeYards) + " to " + Shortest(g.LastDownrangeYards()) +
                          " yd, lateral " + Shortest(g.originLateralYards) + " to " + Shortest(g.LastLateralYards()) + " yd";
    std::string names;
    for (const std::string& name : g.surfaceNames) names += (names.empty() ? "" : "; ") + name;
    if (!names.empty()) context.fileSummary += "; surfaces " + names;
  }
  return context;
}

// Surfaces named by a terrain file come first, then --surface-file or --surface; with none of
// these there is no ground phase and the result is null. Otherwise the pointer is to the member
// `surfaceValue`, valid as long as this object. Call it after InputsAccepted, which loads the grid
// and sets the command name used in the warnings.
const veldra_surface* CommandOptions::Surface() {
  // Each distinct finding once: a terrain file's greens of one reading share theirs.
  std::vector<std::string> cautions;
  auto caution = [&cautions](const std::string& text) {
    if (!text.empty() && std::find(cautions.begin(), cautions.end(), text) == cautions.end()) {
      cautions.push_back(text);
    }
  };
  if (terrain.FileSurfaces()) {
    // The ground phase runs on the file's surfaces; the core takes the one it reports at each
    // point, and this one only where it reports none (never).
    const TerrainGrid& grid = *terrain.grid;
    // `surfaceOf` holds, for each grid point, an index into `surfaces`; the first point's surface
    // is taken.
    surfaceValue = grid.surfaces[grid.surfaceOf.front()];
    if (!cautioned) {
      for (std::size_t i = 0; i < grid.surfaces.size(); ++i) {
        // `surfaces` and `surfaceStimpFeet` run in parallel, so one index pairs a surface with its
        // own reading.
        caution(SurfaceCaution(grid.surfaces[i], grid.surfaceStimpFeet[i]));
      }
    }
  } else {
    if (surfaceFile.empty() && surface.empty()) return nullptr;
    // Later calls return the cached surface, so changing `surface`, `surfaceFile` or `stimpFeet`
    // after the first call has no effect.
    if (!surfaceRead) {
      std::string found;
      if (!surfaceFile.empty()) {
        surfaceValue = ReadSurfaceFile(surfaceFile, surface, stimpFeet, &surfaceStimpFeet, &found);
      } else {
        surfaceValue = NamedSurface(surface, stimpFeet);
        // `stimpFeet` holds 10 even when --stimp is absent, so it is recorded only for a green;
        // otherwise the outputs would show a reading for a surface that has none.
        if (IsGreen(surface)) surfaceStimpFeet = stimpFeet;
        found = SurfaceCaution(surfaceValue, surfaceStimpFeet);
      }
      surfaceRead = true;
      caution(found);
    }
  }
  // Set even when nothing was found, so a terrain file's surfaces are examined once and not again
  // for each shot.
  cautioned = true;
  for (const std::string& text : cautions) {
    // `command` is null until InputsAccepted has run, and the prefix is then plain "veldra".
    std::cerr << "veldra" << (command ? std::string(" ") + command : std::string()) << ": warning: " << text << "\n";
  }
  return &surfaceValue;
}

RunContext CommandOptions::Context() {
  // Surface() has to run before the context is built, because it fills `surfaceStimpFeet`, read on
  // the next line. It may read the surface file and write cautions at this point. When a terrain
  // file names the surfaces, no single one applies, so the name and the surface file are left
  // empty.
  const veldra_surface* ground = terrain.FileSurfaces() ? nullptr : Surface();
  RunContext context{ground ? ground->name : "", surfaceStimpFeet, columns, ground ? surfaceFile : "", std::nullopt,
                     model};
  if (terrain.Given()) context.terrain = terrain.Context();
  return context;
}

// Parsing checks only that the text is a decimal; the range is shown in the help and kept for
// CheckRanges, as --allow-extreme may come later on the command line. `value` is held by address,
// both by CLI11 and in `ranged`, so it must outlive parsing and the checks.
void AddNumber(CLI::App& command, CommandOptions& options, const std::string& name, double& value,
               const std::string& description, const Plausible& range, bool required) {
  CLI::Option* option =
      command.add_option(name, value, description + " (" + Describe(range) + ")")->check(kDecimal);
  if (required) {
    option->required();
  } else {
    // The default shown is the value held at registration, so a command wanting another default
    // must set it before calling this.
    option->capture_default_str();
  }
  // The new entry is the last one, and callers rely on that: they take the option just added from
  // ranged.back(). Anything that appends to `ranged` between the two would give them the wrong
  // option.
  options.ranged.push_back({option, &value, range});
}

// `required` covers speed, vertical angle and spin. The horizontal angle and the axis tilt are
// optional in either case and keep the values already in `in`.
void AddLaunch(CLI::App& command, CommandOptions& options, ShotInput& in, bool required) {
  AddNumber(command, options, "--speed", in.ballSpeedMph, "Ball speed, mph", kBallSpeedRange,
            required);
  AddNumber(command, options, "--vla", in.vlaDeg, "Vertical launch angle, degrees", kVlaRange,
            required);
  AddNumber(command, options, "--hla", in.hlaDeg, "Horizontal launch angle, degrees (+ right)",
            kHlaRange);
  const std::string floor = Shortest(VELDRA_LAUNCH_SPIN_FLOOR_RPM);
  AddNumber(command, options, "--spin", in.spinRpm,
            "Spin rate, rpm (below " + floor + " counts as " + floor + ")", kSpinRange, required);
  AddNumber(command, options, "--axis", in.spinAxisDeg, "Spin axis tilt, degrees (+ curves right)",
            kSpinAxisRange);
}

void AddConditions(CLI::App& command, CommandOptions& options, ShotInput& in) {
  AddNumber(command, options, "--wind-speed", in.windSpeedFeetPerSecond, "Wind speed, ft/s",
            kWindFeetRange);
  // The pointer is saved now because the next AddNumber moves ranged.back() on to --wind-mph.
  CLI::Option* feet = options.ranged.back().option;
  AddNumber(command, options, "--wind-mph", options.windMph, "Wind speed, mph", kWindMphRange);
  options.windMphOption = options.ranged.back().option;
  // Both options end in the same ft/s field, so giving the two together is a parsing error instead
  // of one silently overriding the other.
  options.windMphOption->excludes(feet);
  AddNumber(command, options, "--wind-dir", in.windDirectionDeg,
            "Wind direction, degrees from the launch line (0 headwind, 180 tailwind, 90 pushes "
            "the ball right)",
            kWindDirectionRange);
  AddNumber(command, options, "--altitude", in.altitudeFeet, "Altitude above sea level, feet",
            kAltitudeRange);
  // The option excluded at the end of this chain is ranged.back(), which is --altitude only while
  // nothing is added to `ranged` between the two. The pressure is stored as text and converted in
  // InputsAccepted.
  options.pressureOption =
      command
          .add_option("--pressure", options.pressure,
                      "Air pressure where the ball flies, as a launch monitor prints it "
                      "(29.92inHg, 1013.25hPa); the flight takes the altitude of that pressure")
          ->check(kPressure)
          ->excludes(options.ranged.back().option);
  AddNumber(command, options, "--temp", in.temperatureF, "Air temperature, degrees Fahrenheit",
            kTemperatureRange);
  AddNumber(command, options, "--humidity", in.humidityPercent,
            "Relative humidity, percent (the library's exports use 40)", kHumidityRange);
}

void AddModel(CLI::App& command, CommandOptions& options) {
  options.modelOption = AddModel(command, options.model);
}

CLI::Option* AddModel(CLI::App& command, int& model) {
  std::string list;
  // Joins the names with bars for the help, so a model added to ModelNames() appears there and is
  // accepted without a change here.
  for (const auto& [name, value] : ModelNames()) list += (list.empty() ? "" : "|") + name;
  return command
          .add_option("--model", model,
                      "Flight model: classic (the library's original drag and lift with the correction "
                      "table) or measured (drag, lift and spin decay from wind-tunnel and radar "
                      "measurements); a shot file's model column names a row's own")
          ->transform(OneOf(ModelNames()))
          ->option_text(list)
          ->default_str("classic");
}

void AddSurface(CLI::App& command, CommandOptions& options) {
  std::vector<std::string> names;
  std::string list;
  // The library lists its surfaces by index and ends with a null name, so the accepted names
  // follow the library linked in.
  for (int i = 0; const char* name = veldra_surface_name(i); ++i) {
    names.emplace_back(name);
    list += (list.empty() ? "" : "|") + names.back();
  }
  options.surfaceOptions.push_back(
      command.add_option("--surface", options.surface,
                         "Follow the landing with bounce and roll to rest on this surface")
          ->check(CLI::IsMember(names))
          ->option_text(list));
  options.surfaceOptions.push_back(
      command.add_option("--surface-file", options.surfaceFile,
                         "JSON of surface values overriding --surface's (see veldra-columns(5))")
          ->check(CLI::ExistingFile));
  AddNumber(command, options, "--stimp", options.stimpFeet,
            "Stimpmeter reading of a green, feet (tour greens: about 12)", kStimpRange);
  // Outside its range a green has no meaning to the ground model: never lifted.
  options.ranged.back().liftable = false;
  options.stimpOption = options.ranged.back().option;
  // --stimp now stands in two lists: `ranged` for its range, and `surfaceOptions` so that
  // CheckRanges refuses it beside a terrain file with its own surfaces.
  options.surfaceOptions.push_back(options.stimpOption);
}

// `pitchMark` changes only the help texts; the options, their ranges and the fields they fill are
// the same either way.
void AddTerrain(CLI::App& command, CommandOptions& options, bool pitchMark) {
  TerrainOptions& t = options.terrain;
  AddNumber(command, options, "--landing-height", t.landingHeightFeet,
            pitchMark ? "Height of the pitch mark above the tee, feet (negative: below); sets the heights "
                        "reported"
                      : "Land where the flight comes down through this height above the tee, feet "
                        "(negative: below; a green 30 ft up: 30)",
            kLandingHeightRange);
  // Plane() looks only at the options in this list, so a plane option left out of it would be
  // parsed and then ignored.
  t.planeOptions.push_back(options.ranged.back().option);
  AddNumber(command, options, "--slope", t.slopePct,
            pitchMark ? "Grade of the ground through the pitch mark, percent (rise over run x 100)"
                      : "Grade of the ground at the landing, percent (rise over run x 100; a green 1 to 3)",
            kSlopeRange);
  t.planeOptions.push_back(options.ranged.back().option);
  AddNumber(command, options, "--slope-direction", t.slopeDirectionDeg,
            "Where that ground falls, degrees from the target line: 0 away from the tee, 90 right, 180 "
            "toward the tee, 270 left",
            kSlopeDirectionRange);
  t.planeOptions.push_back(options.ranged.back().option);
  t.fileOption = command
                     .add_option("--terrain", t.file,
                                 "Land on the hole in this heightfield (.json or .csv: heights and "
                                 "surfaces on a grid, the tee at 0,0; see veldra-columns(5))")
                     ->check(CLI::ExistingFile);
  // Runs after the three pushes, since it covers just what the list then holds. Terrain() relies
  // on it: given both kinds, it would take the plane and never open the file.
  for (CLI::Option* plane : t.planeOptions) t.fileOption->excludes(plane);
}

// OneOf rewrites the name as the enumerator's number, which CLI11 then converts. The default_str
// texts only feed the help; the real defaults are the initial values in CommandOptions, and the
// two must be kept in step.
void AddFormat(CLI::App& command, CommandOptions& options, bool units) {
  command.add_option("--format", options.format, "Output format: table|csv|json")
      ->transform(OneOf(kFormats))
      ->option_text("table|csv|json")
      ->default_str("table");
  // Without --units the field keeps its initial value, Units::Imperial.
  if (units) {
    command.add_option("--units", options.units,
                       "Output in yards, mph, ft/s, feet and F, or in metres, km/h, m/s, metres "
                       "and C: imperial|metric")
        ->transform(OneOf(kUnitNames))
        ->option_text("imperial|metric")
        ->default_str("imperial");
  }
}

void AddCommon(CLI::App& command, CommandOptions& options) {
  command.add_flag("--debug", options.debug,
                   "Write every launch and its conditions to standard error as they are handed "
                   "to the library");
  command.add_option("--table", options.table,
                     "Correct distances with this correction-table CSV instead of the built-in "
                     "table (veldra table prints the format)")
      ->check(CLI::ExistingFile);
  command.add_flag("--allow-extreme", options.allowExtreme,
                   "Compute inputs outside their plausible ranges too (to probe the model)");
}

void AddColumnMap(CLI::App& command, std::string& path) {
  command.add_option("--columns", path,
                     "Read a launch-monitor export through this JSON column map: which of its "
                     "columns are ours, their units, rows to skip (see veldra-columns(5))")
      ->check(CLI::ExistingFile);
}

std::optional<ColumnMap> LoadColumnMap(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return ReadColumnMap(path);
}

void AddCsvDialect(CLI::App& command, CsvDialect& dialect) {
  // A local map is enough, as OneOf's validator keeps its own copy for use at parsing time.
  const std::map<std::string, Separator> separators = {{"auto", Separator::Auto}, {"comma", Separator::Comma},
                                                       {"semicolon", Separator::Semicolon}, {"tab", Separator::Tab}};
  command.add_option("--delimiter", dialect.separator,
                     "The shot file's separator: comma, semicolon or tab (default: auto, found from "
                     "its header and first rows)")
      ->transform(OneOf(separators))
      ->option_text("auto|comma|semicolon|tab")
      ->default_str("auto");
  const std::map<std::string, DecimalMark> marks = {{"auto", DecimalMark::Auto}, {"point", DecimalMark::Point},
                                                    {"comma", DecimalMark::Comma}};
  command.add_option("--decimal", dialect.decimal,
                     "The shot file's decimal mark: point or comma (default: auto, found from its "
                     "first rows)")
      ->transform(OneOf(marks))
      ->option_text("auto|point|comma")
      ->default_str("auto");
}

std::optional<Points> CommandOptions::PointsShown() const {
  // `points` starts as Points::Flight, so the field alone cannot tell a request from the default.
  // The null test serves commands that never called AddPoints.
  if (pointsOption == nullptr || pointsOption->count() == 0) return std::nullopt;
  return points;
}

void AddPoints(CLI::App& command, CommandOptions& options) {
  const std::map<std::string, Points> names = {{"flight", Points::Flight}, {"all", Points::All}};
  options.pointsOption =
      command
          .add_option("--points", options.points,
                      "Trajectory points listed: flight (to the landing row; the table's "
                      "default) or all of the block's (the default of csv and json)")
          ->transform(OneOf(names))
          ->option_text("flight|all");
  options.pathFpsOption =
      command
          .add_option("--path-fps", options.pathFps,
                      "List the ball's whole path instead of the block's points: N frames a "
                      "second from the launch to rest (the flight cut at the touchdown, then "
                      "bounce, roll and rest), with velocities, speed, spin and phase")
          ->check(kDecimal)
          ->check(CLI::Validator(
              [](std::string& text) -> std::string {
                // kDecimal is checked first and stops at its own complaint. Text that does not
                // parse counts as 0 here, so it is refused like 0 or a negative rate.
                return ParseDecimal(text).value_or(0.0) > 0.0 ? "" : "must be above 0 frames a second";
              },
              "N"))
          ->option_text("N")
          ->excludes(options.pointsOption);
}

bool ReadPathAsked(const char* command, const CommandOptions& options, const Workspace& work,
                   ShotResult& result) {
  // A command without AddPoints, or a run without the option, leaves the result untouched and
  // succeeds.
  if (options.pathFpsOption == nullptr || options.pathFpsOption->count() == 0) return true;
  if (!Finite(result)) {
    result.pathFps = options.pathFps;
    // The shot still succeeds here: the rate is recorded, and NaN marks the end time as unknown,
    // with no attempt to read frames from the workspace.
    result.pathEndSeconds = NAN;
    return true;
  }
  double needed = 0.0;
  if (ReadPathFrames(work, options.pathFps, result, &needed)) return true;
  // The rate is quoted as the user typed it, taken from the option's raw text. `needed` comes from
  // ReadPathFrames and tells how far over the limit the rate is: 10 s at 100 frames a second is
  // already about 1000 frames.
  std::cerr << "veldra " << command << ": --path-fps " << options.pathFpsOption->results().front() << " gives "
            << Shortest(needed) << " frames over the " << Fixed(result.pathEndSeconds, 2)
            << " s from the launch to rest; at most " << VELDRA_PATH_FRAMES_MAX
            << " (take a lower rate)\n";
  return false;
}

void AddForce(CLI::App& command) {
  // The flag has no field in CommandOptions: parsing it switches the setting for the whole
  // process, so RefuseReadOnly needs no options passed to it.
  command.add_flag_callback("--force", [] { AllowReplacingReadOnly(true); },
                            "Replace an output file even where it is read-only");
}

void AddPlot(CLI::App& command, std::string& path, const char* what) {
  command.add_option("--plot", path, what)->check(kSvgName);
  // --force comes with --plot, so a command that calls AddPlot must not call AddForce as well:
  // CLI11 throws when a name is added twice to one command.
  AddForce(command);
}

void AddShotOptions(CLI::App& command, CommandOptions& options, ShotInput& in,
                    const char* plotHelp) {
  // This order is also the order in which CheckRanges reports ranges: the conditions before
  // --stimp. Launch, terrain, points and column options are not included and are added by the
  // command itself.
  AddConditions(command, options, in);
  AddModel(command, options);
  AddFormat(command, options);
  AddCommon(command, options);
  AddSurface(command, options);
  AddPlot(command, options.plot, plotHelp);
}

// The order matters: terrain first, then wind and pressure converted into `in`, then the ranges,
// the model and the plot. Most refusals write a message and return false, but a plot that may not
// be written is refused by an exception, so callers have to handle both.
bool InputsAccepted(const char* command, CommandOptions& options, ShotInput& in) {
  options.command = command;
  // The terrain file is read first: whether it names surfaces decides which options fit it.
  try {
    options.terrain.Terrain(command);
  } catch (const std::runtime_error& error) {
    std::cerr << "veldra " << command << ": --terrain " << error.what() << "\n";
    return false;
  }
  if (options.windMphOption != nullptr && options.windMphOption->count() > 0) {
    // Converted before CheckRanges, so the ft/s value that the shot uses is in place when ranges
    // that point into `in` are checked.
    in.windSpeedFeetPerSecond = FeetPerSecondFromMph(options.windMph);
  }
  if (options.pressureOption != nullptr && options.pressureOption->count() > 0) {
    // The dereference relies on kPressure having accepted this same text during parsing.
    const double hpa = *PressureHpaFromText(options.pressure);
    double altitudeFeet = 0.0;
    std::string problem;
    if (veldra_altitude_from_pressure(hpa, &altitudeFeet) != VELDRA_OK) {
      problem = "is not above 0 hPa";
    } else if (!options.allowExtreme && !CheckRange(altitudeFeet, kAltitudeRange).empty()) {
      problem = "is the air at " + Fixed(altitudeFeet, 0) + " ft, outside the plausible altitudes " +
                Describe(kAltitudeRange) + " (--allow-extreme computes it anyway)";
    }
    if (!problem.empty()) {
      std::cerr << "veldra " << command << ": --pressure " << MessageText(options.pressure) << " " << problem
                << "\n";
      return false;
    }
    // Both are written only after the pressure is accepted, so a refused one leaves the altitude
    // as it was.
    in.altitudeFeet = altitudeFeet;
    in.pressureHpa = hpa;
  }
  in.model = options.model;
  std::string problem = CheckRanges(options);
  if (problem.empty()) problem = ModelProblem(options.model);
  if (!problem.empty()) std::cerr << "veldra " << command << ": " << problem << "\n";
  // A plot written over a file the command reads would destroy it: refused before reading,
  // as one it may not replace is.
  if (problem.empty() && !options.plot.empty()) {
    RefuseInputAsOutput(options.plot, {options.table, options.surfaceFile, options.columns, options.terrain.file});
    RefuseReadOnly(options.plot);
  }
  return problem.empty();
}

void ApplyDebug(const CommandOptions& options) { TraceLaunches(options.debug); }

LoadedTable LoadTable(const std::string& path, int model, bool allowExtreme) {
  // The model matters only for the built-in table and `allowExtreme` only for a file; a table
  // given by path is used whatever the model.
  return path.empty() ? BuiltInTable(model) : ReadCorrectionTable(path, allowExtreme);
}

std::optional<ShotFileInputs> PrepareShotFile(const char* command, CommandOptions& options,
                                              const std::string& file,
                                              const std::string& output) {
  // The wind, altitude and model that InputsAccepted writes into this input are dropped. What
  // counts here is its checks, the terrain it loads and the command name it sets.
  ShotInput unused;
  if (!InputsAccepted(command, options, unused)) return std::nullopt;
  // Done before the table and the map are loaded, so an output that would overwrite an input stops
  // the command early.
  RefuseInputAsOutput(output, {file, options.table, options.surfaceFile, options.columns});
  RefuseReadOnly(output);
  ApplyDebug(options);
  // Braced initialisers run left to right, so the table is loaded before the column map, and its
  // error is the one thrown when both files are bad.
  return ShotFileInputs{LoadTable(options.table, options.model, options.allowExtreme),
                        LoadColumnMap(options.columns)};
}

void NameTerrainSurface(const TerrainOptions& terrain, ShotResult& result) {
  // Without a ground phase or a landing, the result keeps the surface name it already had.
  // FileSurfaces() also guarantees that `grid` holds a value for the next line.
  if (!terrain.FileSurfaces() || !result.hasGround || !result.landed) return;
  result.surface = terrain.grid->SurfaceNameAt(result.restDownrangeYards, result.restLateralYards) + " (at rest)";
}

void WarnIfRolling(const char* command, const ShotResult& result) {
  // `at_rest` is consulted only for a shot that landed with a ground phase. The seconds printed
  // below are just text: changing kGroundPhaseSeconds would not change how long the core computes.
  if (!result.hasGround || !result.landed || result.core.at_rest != 0) return;
  std::cerr << "veldra " << command << ": warning: the ball was still rolling when the ground phase's "
            << Shortest(kGroundPhaseSeconds) << " s ran out (a slope steeper than the surface holds); "
            << "its rest values are where it was then\n";
}

// Only the complaint and the exit code come from here; the caller has to return the code for it to
// take effect.
int ExitForResult(const ShotResult& result) {
  if (Finite(result)) return 0;
  std::cerr << "veldra: the flight gives numbers that are not finite; they are not shown as "
               "results\n";
  return 2;
}

}  // namespace veldra_cli
