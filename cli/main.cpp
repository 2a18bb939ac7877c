// veldra: compute golf shots with the Veldra library from the command line.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "fit.h"
#include "ground/ground.h"
#include "inputs.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "plot.h"
#include "report.h"
#include "shot_result.h"
#include "surface_file.h"
#include "sweep.h"
#include "table_file.h"
#include "veldra/veldra.h"

namespace {

using veldra_cli::Format;
using veldra_cli::Plausible;
using veldra_cli::ShotInput;
using veldra_cli::ShotResult;
using veldra_cli::Units;

constexpr const char* kExitCodes =
    "Exit status: 0 all computed; 1 a file or argument error (nothing computed); 2 rows skipped "
    "or shots flagged as not finite.\n"
    "Inputs outside their plausible ranges are refused unless --allow-extreme is given.";

const std::map<std::string, Format> kFormats = {
    {"table", Format::Table}, {"csv", Format::Csv}, {"json", Format::Json}};
const std::map<std::string, Units> kUnits = {{"imperial", Units::Imperial},
                                             {"metric", Units::Metric}};

// A decimal number and nothing else: no "nan", "inf" or "0x10".
const CLI::Validator kDecimal(
    [](std::string& text) {
      return veldra_cli::IsDecimal(text) ? std::string()
                                         : "'" + text + "' is not a decimal number";
    },
    "DECIMAL");

// Numeric inputs with the plausible range each must lie in; checked after parsing, so that
// --allow-extreme can lift them.
struct RangedOption {
  CLI::Option* option;
  const double* value;
  Plausible range;
};

struct CommandOptions {
  Format format = Format::Table;
  Units units = Units::Imperial;
  bool debug = false;
  bool allowExtreme = false;
  std::string folder;
  std::string plot;
  std::string table;  // a correction-table CSV; empty: the built-in table
  std::vector<RangedOption> ranged;
  double windMph = 0.0;
  CLI::Option* windMphOption = nullptr;
  std::string surface;  // empty: no ground phase
  std::string surfaceFile;  // overrides of the surface's values
  double stimpFeet = 10.0;
  veldra::SurfaceParameters surfaceParameters{};
  // The ground phase's surface, or nullptr without --surface.
  const veldra::SurfaceParameters* Surface() {
    if (!surfaceFile.empty()) {
      surfaceParameters = veldra_cli::ReadSurfaceFile(surfaceFile, surface, stimpFeet);
      return &surfaceParameters;
    }
    if (surface.empty()) return nullptr;
    if (surface.rfind("green", 0) == 0) {
      surfaceParameters = veldra::GreenSurface(stimpFeet, surface != "green-soft");
    } else {
      surfaceParameters = *veldra::FindSurface(surface.c_str());
    }
    return &surfaceParameters;
  }
};


void AddNumber(CLI::App& command, CommandOptions& options, const std::string& name, double& value,
               const std::string& description, const Plausible& range, bool required = false) {
  CLI::Option* option =
      command.add_option(name, value, description + " (" + veldra_cli::Describe(range) + ")")
          ->check(kDecimal);
  if (required) {
    option->required();
  } else {
    option->capture_default_str();
  }
  options.ranged.push_back({option, &value, range});
}

void AddConditions(CLI::App& command, CommandOptions& options, ShotInput& in) {
  CLI::Option* feet = nullptr;
  AddNumber(command, options, "--wind-speed", in.windSpeedFeetPerSecond, "Wind speed, ft/s",
            veldra_cli::kWindFeetRange);
  feet = options.ranged.back().option;
  AddNumber(command, options, "--wind-mph", options.windMph, "Wind speed, mph",
            veldra_cli::kWindMphRange);
  options.windMphOption = options.ranged.back().option;
  options.windMphOption->excludes(feet);
  AddNumber(command, options, "--wind-dir", in.windDirectionDeg,
            "Wind direction, degrees from the launch line (0 headwind, 180 tailwind, 90 pushes "
            "the ball right)",
            veldra_cli::kWindDirectionRange);
  AddNumber(command, options, "--altitude", in.altitudeFeet, "Altitude above sea level, feet",
            veldra_cli::kAltitudeRange);
  AddNumber(command, options, "--temp", in.temperatureF, "Air temperature, degrees Fahrenheit",
            veldra_cli::kTemperatureRange);
  AddNumber(command, options, "--humidity", in.humidityPercent,
            "Relative humidity, percent (the library's exports use 40)",
            veldra_cli::kHumidityRange);
}

void AddSurface(CLI::App& command, CommandOptions& options) {
  command.add_option("--surface", options.surface,
                     "Follow the landing with bounce and roll to rest on this surface")
      ->check(CLI::IsMember({"fairway", "fairway-firm", "fairway-medium", "fairway-soft", "rough",
                             "green", "green-firm", "green-soft"}))
      ->option_text("fairway|fairway-firm|fairway-medium|fairway-soft|rough|green|green-firm|green-soft");
  command.add_option("--surface-file", options.surfaceFile,
                     "JSON of surface values overriding --surface's (see README)")
      ->check(CLI::ExistingFile);
  AddNumber(command, options, "--stimp", options.stimpFeet,
            "Stimpmeter reading of a green, feet (tour greens: about 12)", veldra_cli::kStimpRange);
}

void AddFormat(CLI::App& command, CommandOptions& options, bool units = true) {
  command.add_option("--format", options.format, "Output format: table|csv|json")
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case))
      ->option_text("table|csv|json")
      ->default_str("table");
  if (units) {
    command.add_option("--units", options.units,
                       "Output in yards, mph, ft/s, feet and F, or in metres, km/h, m/s, metres "
                       "and C: imperial|metric")
        ->transform(CLI::CheckedTransformer(kUnits, CLI::ignore_case))
        ->option_text("imperial|metric")
        ->default_str("imperial");
  }
}

void AddCommon(CLI::App& command, CommandOptions& options) {
  command.add_flag("--debug", options.debug,
                   "Switch the library's debug output on (it goes to standard error)");
  command.add_option("--folder", options.folder, "Base folder handed to the library with --debug");
  command.add_option("--table", options.table,
                     "Correct distances with this correction-table CSV instead of the built-in "
                     "table (veldra table prints the format)")
      ->check(CLI::ExistingFile);
  command.add_flag("--allow-extreme", options.allowExtreme,
                   "Compute inputs outside their plausible ranges too (to probe the model)");
}

// Plots are SVG: a file named otherwise is refused rather than filled with SVG.
const CLI::Validator kSvgName(
    [](std::string& path) {
      const std::string suffix = ".svg";
      if (path.size() > suffix.size() &&
          CLI::detail::to_lower(path.substr(path.size() - suffix.size())) == suffix) {
        return std::string();
      }
      return "'" + path + "': plots are SVG; name the file *.svg (rsvg-convert makes a PNG of it)";
    },
    "FILE.svg");

void AddPlot(CLI::App& command, std::string& path, const char* what) {
  command.add_option("--plot", path, what)->check(kSvgName);
}

// What every command that computes shots takes after its own inputs: the conditions, the
// output format and units, debug, table and extremes, the ground phase and a plot.
void AddShotOptions(CLI::App& command, CommandOptions& options, ShotInput& in, const char* plotHelp) {
  AddConditions(command, options, in);
  AddFormat(command, options);
  AddCommon(command, options);
  AddSurface(command, options);
  AddPlot(command, options.plot, plotHelp);
}

// The five launch quantities of a measured shot; required for shot, defaulted for sweep.
void AddLaunch(CLI::App& command, CommandOptions& options, ShotInput& in, bool required) {
  AddNumber(command, options, "--speed", in.ballSpeedMph, "Ball speed, mph",
            veldra_cli::kBallSpeedRange, required);
  AddNumber(command, options, "--vla", in.vlaDeg, "Vertical launch angle, degrees",
            veldra_cli::kVlaRange, required);
  AddNumber(command, options, "--hla", in.hlaDeg, "Horizontal launch angle, degrees (+ right)",
            veldra_cli::kHlaRange);
  AddNumber(command, options, "--spin", in.spinRpm, "Spin rate, rpm (below 900 counts as 900)",
            veldra_cli::kSpinRange, required);
  AddNumber(command, options, "--axis", in.spinAxisDeg, "Spin axis tilt, degrees (+ curves right)",
            veldra_cli::kSpinAxisRange);
}

// The ranges of the options given or defaulted; the first complaint, or "".
std::string CheckRanges(const CommandOptions& options) {
  if (options.allowExtreme) return "";
  for (const RangedOption& r : options.ranged) {
    const std::string problem = veldra_cli::CheckRange(*r.value, r.range);
    if (!problem.empty()) {
      return r.option->get_name() + " " + problem + " (--allow-extreme computes it anyway)";
    }
  }
  return "";
}

// Applies --wind-mph and checks the ranges; false, with the complaint written, when the
// command's inputs are refused.
bool InputsAccepted(const char* command, CommandOptions& options, ShotInput& in) {
  if (options.windMphOption != nullptr && options.windMphOption->count() > 0) {
    in.windSpeedFeetPerSecond = veldra_cli::FeetPerSecondFromMph(options.windMph);
  }
  const std::string problem = CheckRanges(options);
  if (!problem.empty()) std::cerr << "veldra " << command << ": " << problem << "\n";
  return problem.empty();
}

void ApplyDebug(const CommandOptions& options) {
  if (options.debug) SetFolderD(options.folder.c_str(), VELDRA_DEBUG_CODE);
}

veldra_cli::LoadedTable LoadTable(const std::string& path) {
  return path.empty() ? veldra_cli::BuiltInTable() : veldra_cli::ReadCorrectionTable(path);
}

// A club by its code ("DR", "7i" is not a code: "I7") or its index 0..26.
int ParseClub(const std::string& text) {
  for (int i = 0; i < veldra::kClubCount; ++i) {
    if (CLI::detail::to_lower(text) == CLI::detail::to_lower(veldra::ClubTable[i].Code)) return i;
  }
  std::size_t used = 0;
  int index = -1;
  try {
    index = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || index < 0 || index >= veldra::kClubCount) {
    std::string codes;
    for (const veldra::ClubEntry& club : veldra::ClubTable) codes += std::string(" ") + club.Code;
    throw CLI::ValidationError("--club", "'" + text + "' is not a club; use an index 0 to 26 or a code:" + codes);
  }
  return index;
}

int ExitForResult(const ShotResult& result) {
  if (veldra_cli::Finite(result)) return 0;
  std::cerr << "veldra: the flight gives numbers that are not finite; they are not shown as "
               "results\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"veldra: golf ball flight from a launch, with the Veldra library " VELDRA_VERSION_STRING};
  app.require_subcommand(1);
  app.footer(kExitCodes);
  app.set_version_flag("--version", std::string("veldra " VELDRA_VERSION_STRING ", correction table ") +
                                        veldra_cli::Describe(veldra_cli::BuiltInTable()));

  ShotInput shot;
  CommandOptions shotOptions;
  CLI::App* shotCommand = app.add_subcommand("shot", "Compute a measured (launch-monitor) shot");
  AddLaunch(*shotCommand, shotOptions, shot, true);
  AddShotOptions(*shotCommand, shotOptions, shot,
                 "Also draw the flight (side and top view) into this SVG file");

  ShotInput mouse;
  CommandOptions mouseOptions;
  std::string club = "DR";
  double power = 1.0, launchFactor = 1.0, launchOffset = 0.0;
  int64_t second = 0;
  CLI::App* mouseCommand =
      app.add_subcommand("mouse", "Compute a mouse-played shot from the club table");
  mouseCommand->add_option("--club", club, "Club code (DR, W3, I7, PW, LW, PT...) or index 0-26")
      ->capture_default_str();
  AddNumber(*mouseCommand, mouseOptions, "--power", power,
            "Swing power: scales ball speed and spin", veldra_cli::kPowerRange);
  AddNumber(*mouseCommand, mouseOptions, "--launch-factor", launchFactor,
            "Scales the club's launch angle", veldra_cli::kLaunchFactorRange);
  AddNumber(*mouseCommand, mouseOptions, "--launch-offset", launchOffset,
            "Degrees added to the launch angle", veldra_cli::kLaunchOffsetRange);
  AddNumber(*mouseCommand, mouseOptions, "--hla", mouse.hlaDeg, "Horizontal launch angle, degrees",
            veldra_cli::kHlaRange);
  AddNumber(*mouseCommand, mouseOptions, "--axis", mouse.spinAxisDeg,
            "Spin axis tilt, degrees (adds 10 rpm per degree)", veldra_cli::kSpinAxisRange);
  CLI::Option* timeOption = mouseCommand->add_option(
      "--time", second,
      "Calendar second that seeds the scatter (default: now; consecutive seconds give nearly "
      "the same draws)");
  AddShotOptions(*mouseCommand, mouseOptions, mouse, "Also draw the flight into this SVG file");

  CommandOptions clubsOptions;
  ShotInput clubsConditions;
  CLI::App* clubsCommand =
      app.add_subcommand("clubs", "List the club table with each club's carry and apex");
  AddShotOptions(*clubsCommand, clubsOptions, clubsConditions,
                 "Also draw a gapping chart (carry and apex, sorted by carry) into this SVG file");

  veldra_cli::SweepOptions sweep;
  CommandOptions sweepOptions;
  CLI::App* sweepCommand = app.add_subcommand(
      "sweep", "Vary one input of a shot and print carry, apex, lateral, hang time, descent "
               "angle and landing speed per value");
  sweep.base.ballSpeedMph = 167.0;
  sweep.base.vlaDeg = 10.9;
  sweep.base.spinRpm = 2600.0;
  sweepCommand->add_option("--param", sweep.parameter, "The input to vary")
      ->check(CLI::IsMember(veldra_cli::SweepParameters()))
      ->option_text(veldra_cli::SweepParameterList())
      ->required();
  sweepCommand->add_option("--from", sweep.from, "First value")->check(kDecimal)->required();
  sweepCommand->add_option("--to", sweep.to, "Last value (included when a step lands on it)")
      ->check(kDecimal)->required();
  sweepCommand->add_option("--step", sweep.step, "Step, greater than 0")->check(kDecimal)->required();
  AddLaunch(*sweepCommand, sweepOptions, sweep.base, false);
  AddShotOptions(*sweepCommand, sweepOptions, sweep.base,
                 "Also draw carry and apex against the swept value");

  std::string compareFile, comparePlot;
  CommandOptions compareOptions;
  CLI::App* compareCommand = app.add_subcommand(
      "compare", "Compare the model with measured shots from a CSV file (carry, apex, and "
                 "lateral, descent angle and hang time when given)");
  compareCommand->add_option("file", compareFile, "CSV of measured shots (see README)")
      ->required()->check(CLI::ExistingFile);
  AddPlot(*compareCommand, comparePlot,
          "Also draw every shot into one SVG file, measured landings and apexes beside the model's");
  AddFormat(*compareCommand, compareOptions, false);
  AddCommon(*compareCommand, compareOptions);
  AddSurface(*compareCommand, compareOptions);

  std::string batchFile, batchOutput = "-", batchFormat = "csv", batchProgress = "auto";
  CommandOptions batchOptions;
  CLI::App* batchCommand =
      app.add_subcommand("batch", "Compute many shots from a CSV file: summaries and metrics");
  batchCommand->add_option("file", batchFile, "CSV of shots (see README)")
      ->required()->check(CLI::ExistingFile);
  batchCommand->add_option("--output,-o", batchOutput, "Output file ('-' for standard output)")
      ->capture_default_str();
  batchCommand->add_option("--format", batchFormat, "Output format: csv|jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}))->option_text("csv|jsonl")->capture_default_str();
  batchCommand->add_option("--units", batchOptions.units, "Output units: imperial|metric")
      ->transform(CLI::CheckedTransformer(kUnits, CLI::ignore_case))
      ->option_text("imperial|metric")
      ->default_str("imperial");
  batchCommand->add_option("--progress", batchProgress,
                           "Progress bar on standard error: auto (a terminal and over a second "
                           "of work), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))->option_text("auto|always|never")
      ->capture_default_str();
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  int batchJobs = hardwareThreads > 0 ? static_cast<int>(hardwareThreads) : 1;
  batchCommand->add_option("--jobs,-j", batchJobs,
                           "Threads computing shots (default: the machine's hardware threads); "
                           "the output is the same for any number")
      ->check(CLI::Range(1, 1024))->capture_default_str();
  AddCommon(*batchCommand, batchOptions);
  AddSurface(*batchCommand, batchOptions);

  std::string tableFile;
  CLI::App* tableCommand = app.add_subcommand(
      "table", "Print the correction table in use as CSV (the format --table and fit read)");
  tableCommand->add_option("--table", tableFile, "A correction-table CSV to check and print")
      ->check(CLI::ExistingFile);

  veldra_cli::FitOptions fit;
  std::string fitStart;
  CLI::App* fitCommand = app.add_subcommand(
      "fit", "Fit the correction table to measured shots (the CSV of compare) and write it");
  fitCommand->add_option("file", fit.shotsPath, "CSV of measured shots: launch, conditions, carry_yd, "
                         "optional apex_yd")->required()->check(CLI::ExistingFile);
  fitCommand->add_option("--output,-o", fit.outputPath, "The fitted table, CSV")->required();
  fitCommand->add_option("--table", fitStart, "The starting table (default: the built-in one)")
      ->check(CLI::ExistingFile);
  fitCommand->add_option("--apex-weight", fit.apexWeight,
                         "Weight of squared apex errors against carry errors")
      ->check(kDecimal)->check(CLI::NonNegativeNumber)->capture_default_str();
  fitCommand->add_option("--smoothness", fit.smoothness,
                         "Weight of the smoothness penalty, yd^2 per squared second difference "
                         "(default: chosen by cross-validation)")
      ->check(kDecimal)->check(CLI::NonNegativeNumber);
  fitCommand->add_option("--folds", fit.folds, "Folds of the cross-validation")
      ->check(CLI::Range(2, 100))->capture_default_str();
  AddPlot(*fitCommand, fit.plotPath, "Also draw the change as a heat map into this SVG file");
  fitCommand->add_option("--format", fit.format, "Report format: table|json")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Format>{{"table", Format::Table},
                                                                        {"json", Format::Json}},
                                          CLI::ignore_case))
      ->option_text("table|json")
      ->default_str("table");

  // An unknown command is named, with the commands there are.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
      names += (names.empty() ? "" : ", ") + command->get_name();
      known = known || command->get_name() == argv[1];
    }
    if (!known) {
      std::cerr << "veldra: unknown command '" << argv[1] << "'; the commands are " << names
                << " (veldra --help)\n";
      return 1;
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version exit 0; every argument error exits 1, as the help says.
    return app.exit(error) == 0 ? 0 : 1;
  }

  try {
    if (*shotCommand) {
      if (!InputsAccepted("shot", shotOptions, shot)) return 1;
      const veldra_cli::LoadedTable table = LoadTable(shotOptions.table);
      ApplyDebug(shotOptions);
      const ShotResult result = veldra_cli::ComputeShot(shot, table.table, shotOptions.Surface());
      veldra_cli::PrintShot(std::cout, shot, result, shotOptions.format, table, shotOptions.units);
      if (!shotOptions.plot.empty()) {
        veldra_cli::WriteFlightPlot(shotOptions.plot, {{"", result, shot, {}, {}, {}}});
      }
      return ExitForResult(result);
    }
    if (*mouseCommand) {
      if (!InputsAccepted("mouse", mouseOptions, mouse)) return 1;
      const int clubIndex = ParseClub(club);
      const veldra_cli::LoadedTable table = LoadTable(mouseOptions.table);
      ApplyDebug(mouseOptions);
      // The export's own road with the chosen second: its draws, its launch and launch record,
      // then the flight of that launch.
      const int64_t seedSecond = timeOption->count() > 0 ? second : veldra::CalendarSeconds();
      const veldra::ScatterDraws draws = veldra::DrawScatter(seedSecond);
      const veldra::LaunchData launch = veldra::SynthesizeMouseLaunch(
          clubIndex, power, launchFactor, launchOffset, mouse.hlaDeg, mouse.spinAxisDeg, draws);
      veldra::LogLaunchData(launch);
      const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
      const ShotResult result =
          veldra_cli::ComputeLaunch(launch, mouse, *work, table.table, mouseOptions.Surface());
      mouse.ballSpeedMph = launch.BallSpeed;
      mouse.vlaDeg = launch.VLA;
      mouse.spinRpm = launch.Spin;
      const veldra_cli::MouseInfo info = {veldra::ClubTable[clubIndex].Code, clubIndex, power,
                                          launchFactor, launchOffset, seedSecond, draws.Spin,
                                          draws.BallSpeed};
      veldra_cli::PrintShot(std::cout, mouse, result, mouseOptions.format, table, mouseOptions.units,
                            &info);
      if (!mouseOptions.plot.empty()) {
        veldra_cli::WriteFlightPlot(
            mouseOptions.plot,
            {{std::string("mouse ") + veldra::ClubTable[clubIndex].Code, result, mouse, {}, {}, {}}});
      }
      return ExitForResult(result);
    }
    if (*clubsCommand) {
      if (!InputsAccepted("clubs", clubsOptions, clubsConditions)) return 1;
      const veldra_cli::LoadedTable table = LoadTable(clubsOptions.table);
      ApplyDebug(clubsOptions);
      return veldra_cli::RunClubs(clubsConditions, table, clubsOptions.format, clubsOptions.units,
                                  clubsOptions.plot, clubsOptions.Surface());
    }
    if (*sweepCommand) {
      if (!InputsAccepted("sweep", sweepOptions, sweep.base)) return 1;
      sweep.table = LoadTable(sweepOptions.table);
      sweep.format = sweepOptions.format;
      sweep.units = sweepOptions.units;
      sweep.plotPath = sweepOptions.plot;
      sweep.allowExtreme = sweepOptions.allowExtreme;
      sweep.surface = sweepOptions.Surface();
      ApplyDebug(sweepOptions);
      return veldra_cli::RunSweep(sweep);
    }
    if (*compareCommand) {
      ApplyDebug(compareOptions);
      return veldra_cli::RunCompare(compareFile, comparePlot, compareOptions.format,
                                    LoadTable(compareOptions.table), compareOptions.allowExtreme,
                                    compareOptions.Surface());
    }
    if (*batchCommand) {
      ApplyDebug(batchOptions);
      const veldra_cli::Progress progress = batchProgress == "always" ? veldra_cli::Progress::Always
                                            : batchProgress == "never" ? veldra_cli::Progress::Never
                                                                       : veldra_cli::Progress::Auto;
      return veldra_cli::RunBatch(batchFile, batchOutput, batchFormat == "jsonl", progress,
                                  batchJobs, LoadTable(batchOptions.table), batchOptions.units,
                                  batchOptions.allowExtreme, batchOptions.Surface());
    }
    if (*tableCommand) {
      std::cout << veldra_cli::FormatCorrectionTable(LoadTable(tableFile).table);
      return 0;
    }
    if (*fitCommand) {
      fit.start = LoadTable(fitStart);
      return veldra_cli::RunFit(fit);
    }
  } catch (const CLI::Error& error) {
    return app.exit(error) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "veldra: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
