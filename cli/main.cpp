// veldra: compute golf shots with the Veldra library from the command line.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "fit.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "plot.h"
#include "report.h"
#include "shot_result.h"
#include "table_file.h"
#include "veldra/veldra.h"

namespace {

using veldra_cli::Format;
using veldra_cli::ShotInput;
using veldra_cli::ShotResult;

const std::map<std::string, Format> kFormats = {
    {"table", Format::Table}, {"csv", Format::Csv}, {"json", Format::Json}};

struct CommonOptions {
  Format format = Format::Table;
  bool debug = false;
  std::string folder;
  std::string plot;
  std::string table;  // a correction-table CSV; empty: the built-in table
};

void AddTable(CLI::App& command, std::string& path) {
  command.add_option("--table", path,
                     "Correct distances with this correction-table CSV instead of the built-in "
                     "table (veldra table prints the format)")
      ->check(CLI::ExistingFile);
}

veldra_cli::LoadedTable LoadTable(const std::string& path) {
  return path.empty() ? veldra_cli::BuiltInTable() : veldra_cli::ReadCorrectionTable(path);
}

void AddConditions(CLI::App& command, ShotInput& in) {
  command.add_option("--wind-speed", in.windSpeedFeetPerSecond, "Wind speed, ft/s")
      ->capture_default_str();
  command.add_option("--wind-dir", in.windDirectionDeg,
                     "Wind direction, degrees from the launch line (0 headwind, 180 tailwind, "
                     "90 pushes the ball right)")
      ->capture_default_str();
  command.add_option("--altitude", in.altitudeFeet, "Altitude above sea level, feet")
      ->capture_default_str();
  command.add_option("--temp", in.temperatureF, "Air temperature, degrees Fahrenheit")
      ->capture_default_str();
}

void AddCommon(CLI::App& command, CommonOptions& common) {
  command.add_option("--format", common.format, "Output format")
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case))
      ->default_str("table");
  command.add_flag("--debug", common.debug,
                   "Switch the library's debug output on (it goes to standard error)");
  command.add_option("--folder", common.folder, "Base folder handed to the library with --debug");
}

void AddPlot(CLI::App& command, std::string& path, const char* what) {
  command.add_option("--plot", path, what);
}

void ApplyDebug(const CommonOptions& common) {
  if (common.debug) SetFolderD(common.folder.c_str(), VELDRA_DEBUG_CODE);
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"veldra: golf ball flight from a launch, with the Veldra library " VELDRA_VERSION_STRING};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("veldra " VELDRA_VERSION_STRING ", correction table ") +
                                        veldra_cli::Describe(veldra_cli::BuiltInTable()));

  ShotInput shot;
  CommonOptions shotCommon;
  CLI::App* shotCommand = app.add_subcommand("shot", "Compute a measured (launch-monitor) shot");
  shotCommand->add_option("--speed", shot.ballSpeedMph, "Ball speed, mph")->required();
  shotCommand->add_option("--vla", shot.vlaDeg, "Vertical launch angle, degrees")->required();
  shotCommand->add_option("--hla", shot.hlaDeg, "Horizontal launch angle, degrees (+ right)")
      ->capture_default_str();
  shotCommand->add_option("--spin", shot.spinRpm, "Spin rate, rpm (below 900 counts as 900)")
      ->required();
  shotCommand->add_option("--axis", shot.spinAxisDeg, "Spin axis tilt, degrees (+ curves right)")
      ->capture_default_str();
  AddConditions(*shotCommand, shot);
  AddCommon(*shotCommand, shotCommon);
  AddTable(*shotCommand, shotCommon.table);
  AddPlot(*shotCommand, shotCommon.plot, "Also draw the flight (side and top view) into this SVG file");

  ShotInput mouse;
  CommonOptions mouseCommon;
  std::string club = "DR";
  double power = 1.0, launchFactor = 1.0, launchOffset = 0.0;
  int64_t second = 0;
  CLI::App* mouseCommand =
      app.add_subcommand("mouse", "Compute a mouse-played shot from the club table");
  mouseCommand->add_option("--club", club, "Club code (DR, W3, I7, PW, LW, PT...) or index 0-26")
      ->capture_default_str();
  mouseCommand->add_option("--power", power, "Swing power: scales ball speed and spin")
      ->capture_default_str();
  mouseCommand->add_option("--launch-factor", launchFactor, "Scales the club's launch angle")
      ->capture_default_str();
  mouseCommand->add_option("--launch-offset", launchOffset, "Degrees added to the launch angle")
      ->capture_default_str();
  mouseCommand->add_option("--hla", mouse.hlaDeg, "Horizontal launch angle, degrees")
      ->capture_default_str();
  mouseCommand->add_option("--axis", mouse.spinAxisDeg, "Spin axis tilt, degrees")
      ->capture_default_str();
  CLI::Option* timeOption = mouseCommand->add_option(
      "--time", second, "Calendar second that seeds the scatter (default: now)");
  AddConditions(*mouseCommand, mouse);
  AddCommon(*mouseCommand, mouseCommon);
  AddTable(*mouseCommand, mouseCommon.table);
  AddPlot(*mouseCommand, mouseCommon.plot, "Also draw the flight into this SVG file");

  CommonOptions clubsCommon;
  ShotInput clubsConditions;
  CLI::App* clubsCommand =
      app.add_subcommand("clubs", "List the club table with each club's carry and apex");
  AddConditions(*clubsCommand, clubsConditions);
  AddCommon(*clubsCommand, clubsCommon);
  AddTable(*clubsCommand, clubsCommon.table);
  AddPlot(*clubsCommand, clubsCommon.plot, "Also draw a gapping chart (carry and apex) into this SVG file");

  std::string compareFile, comparePlot;
  CLI::App* compareCommand = app.add_subcommand(
      "compare", "Compare the model with measured shots from a CSV file (carry, apex)");
  compareCommand->add_option("file", compareFile, "CSV of measured shots (see README)")
      ->required()->check(CLI::ExistingFile);
  AddPlot(*compareCommand, comparePlot, "Also draw every shot into one SVG file");
  CommonOptions compareCommon;
  AddTable(*compareCommand, compareCommon.table);
  compareCommand->add_option("--format", compareCommon.format, "Output format: table|csv|json")
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case))
      ->default_str("table");
  compareCommand->add_flag("--debug", compareCommon.debug, "Switch the library's debug output on");
  compareCommand->add_option("--folder", compareCommon.folder, "Base folder handed over with --debug");

  std::string batchFile, batchOutput = "-", batchFormat = "csv", batchProgress = "auto";
  CLI::App* batchCommand =
      app.add_subcommand("batch", "Compute many shots from a CSV file: summaries and metrics");
  batchCommand->add_option("file", batchFile, "CSV of shots (see README)")
      ->required()->check(CLI::ExistingFile);
  batchCommand->add_option("--output,-o", batchOutput, "Output file ('-' for standard output)")
      ->capture_default_str();
  batchCommand->add_option("--format", batchFormat, "csv or jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}))->capture_default_str();
  batchCommand->add_option("--progress", batchProgress,
                           "Progress bar on standard error: auto (a terminal and over a second "
                           "of work), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))->capture_default_str();
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  int batchJobs = hardwareThreads > 0 ? static_cast<int>(hardwareThreads) : 1;
  batchCommand->add_option("--jobs,-j", batchJobs,
                           "Threads computing shots (default: the machine's hardware threads); "
                           "the output is the same for any number")
      ->check(CLI::Range(1, 1024))->capture_default_str();
  CommonOptions batchCommon;
  AddTable(*batchCommand, batchCommon.table);
  batchCommand->add_flag("--debug", batchCommon.debug, "Switch the library's debug output on");
  batchCommand->add_option("--folder", batchCommon.folder, "Base folder handed over with --debug");

  std::string tableFile;
  CLI::App* tableCommand = app.add_subcommand(
      "table", "Print the correction table in use as CSV (the format --table and fit read)");
  AddTable(*tableCommand, tableFile);

  veldra_cli::FitOptions fit;
  std::string fitStart, fitFormat = "table";
  CLI::App* fitCommand = app.add_subcommand(
      "fit", "Fit the correction table to measured shots (the CSV of compare) and write it");
  fitCommand->add_option("file", fit.shotsPath, "CSV of measured shots: launch, conditions, carry_yd, "
                         "optional apex_yd")->required()->check(CLI::ExistingFile);
  fitCommand->add_option("--output,-o", fit.outputPath, "The fitted table, CSV")->required();
  AddTable(*fitCommand, fitStart);
  fitCommand->add_option("--apex-weight", fit.apexWeight,
                         "Weight of squared apex errors against carry errors")
      ->check(CLI::NonNegativeNumber)->capture_default_str();
  fitCommand->add_option("--smoothness", fit.smoothness,
                         "Weight of the smoothness penalty, yd^2 per squared second difference "
                         "(default: chosen by cross-validation)")
      ->check(CLI::NonNegativeNumber);
  fitCommand->add_option("--folds", fit.folds, "Folds of the cross-validation")
      ->check(CLI::Range(2, 100))->capture_default_str();
  fitCommand->add_option("--plot", fit.plotPath, "Also draw the change as a heat map into this SVG file");
  fitCommand->add_option("--format", fit.format, "Report format: table|json")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Format>{{"table", Format::Table},
                                                                        {"json", Format::Json}},
                                          CLI::ignore_case))
      ->default_str("table");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }

  try {
    if (*shotCommand) {
      ApplyDebug(shotCommon);
      const veldra_cli::LoadedTable table = LoadTable(shotCommon.table);
      const ShotResult result = veldra_cli::ComputeShot(shot, table.table);
      veldra_cli::PrintShot(std::cout, shot, result, shotCommon.format, table);
      if (!shotCommon.plot.empty()) veldra_cli::WriteFlightPlot(shotCommon.plot, {{"", result}});
    } else if (*mouseCommand) {
      const int clubIndex = ParseClub(club);
      ApplyDebug(mouseCommon);
      // The export's own road with the chosen second: its draws, its launch and launch record,
      // then the flight of that launch.
      const int64_t seedSecond = timeOption->count() > 0 ? second : veldra::CalendarSeconds();
      const veldra::ScatterDraws draws = veldra::DrawScatter(seedSecond);
      const veldra::LaunchData launch = veldra::SynthesizeMouseLaunch(
          clubIndex, power, launchFactor, launchOffset, mouse.hlaDeg, mouse.spinAxisDeg, draws);
      veldra::LogLaunchData(launch);
      const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
      const veldra_cli::LoadedTable table = LoadTable(mouseCommon.table);
      const ShotResult result = veldra_cli::ComputeLaunch(launch, mouse, *work, table.table);
      mouse.ballSpeedMph = launch.BallSpeed;
      mouse.vlaDeg = launch.VLA;
      mouse.spinRpm = launch.Spin;
      if (mouseCommon.format == Format::Table) {
        std::cout << "Mouse shot  club " << veldra::ClubTable[clubIndex].Code << " (index "
                  << clubIndex << "), power " << power << ", launch factor " << launchFactor
                  << ", launch offset " << launchOffset << " deg; second " << seedSecond
                  << " gave draws " << draws.Spin << " (spin) and " << draws.BallSpeed
                  << " (speed)\n";
      }
      veldra_cli::PrintShot(std::cout, mouse, result, mouseCommon.format, table);
      if (!mouseCommon.plot.empty()) {
        veldra_cli::WriteFlightPlot(mouseCommon.plot,
                                    {{std::string("mouse ") + veldra::ClubTable[clubIndex].Code, result}});
      }
    } else if (*clubsCommand) {
      ApplyDebug(clubsCommon);
      nlohmann::json rows = nlohmann::json::array();
      std::vector<veldra_cli::ClubBar> bars;
      const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
      const veldra_cli::LoadedTable table = LoadTable(clubsCommon.table);
      if (clubsCommon.format == Format::Table) {
        std::printf("Correction table %s\n\n", veldra_cli::Describe(table).c_str());
        std::printf("index code  launch deg   spin rpm  speed mph   carry yd    apex yd\n");
      } else if (clubsCommon.format == Format::Csv) {
        std::printf("# correction_table=%s,source=%s\n", table.hash.c_str(), table.source.c_str());
        std::printf("index,code,launch_deg,spin_rpm,ball_speed_mph,carry_yd,apex_yd\n");
      }
      for (int i = 0; i < veldra::kClubCount; ++i) {
        // The club's mouse launch at full power without scatter.
        const veldra::LaunchData launch = veldra::ScaleClubLaunch(i, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0f, 0.0f);
        const ShotResult r = veldra_cli::ComputeLaunch(launch, clubsConditions, *work, table.table);
        const veldra::ClubEntry& entry = veldra::ClubTable[i];
        bars.push_back({entry.Code, r.carryYards, r.apexYards});
        if (clubsCommon.format == Format::Table) {
          std::printf("%5d %-4s %11.1f %10.0f %10.1f %10.2f %10.2f\n", i, entry.Code, launch.VLA,
                      launch.Spin, launch.BallSpeed, static_cast<double>(r.carryYards),
                      static_cast<double>(r.apexYards));
        } else if (clubsCommon.format == Format::Csv) {
          std::printf("%d,%s,%.17g,%.17g,%.17g,%s,%s\n", i, entry.Code, launch.VLA, launch.Spin,
                      launch.BallSpeed, veldra_cli::FloatText(r.carryYards).c_str(),
                      veldra_cli::FloatText(r.apexYards).c_str());
        } else {
          rows.push_back({{"index", i}, {"code", entry.Code}, {"launch_deg", launch.VLA},
                          {"spin_rpm", launch.Spin}, {"ball_speed_mph", launch.BallSpeed},
                          {"carry_yd", std::stod(veldra_cli::FloatText(r.carryYards))},
                          {"apex_yd", std::stod(veldra_cli::FloatText(r.apexYards))}});
        }
      }
      if (clubsCommon.format == Format::Json) {
        const nlohmann::json doc = {{"correction_table", veldra_cli::TableJson(table)},
                                    {"clubs", rows}};
        std::cout << doc.dump(2) << "\n";
      }
      if (!clubsCommon.plot.empty()) veldra_cli::WriteGappingPlot(clubsCommon.plot, bars);
    } else if (*compareCommand) {
      ApplyDebug(compareCommon);
      return veldra_cli::RunCompare(compareFile, comparePlot, compareCommon.format,
                                    LoadTable(compareCommon.table));
    } else if (*batchCommand) {
      ApplyDebug(batchCommon);
      const veldra_cli::Progress progress = batchProgress == "always" ? veldra_cli::Progress::Always
                                            : batchProgress == "never" ? veldra_cli::Progress::Never
                                                                       : veldra_cli::Progress::Auto;
      return veldra_cli::RunBatch(batchFile, batchOutput, batchFormat == "jsonl", progress,
                                  batchJobs, LoadTable(batchCommon.table));
    } else if (*tableCommand) {
      std::cout << veldra_cli::FormatCorrectionTable(LoadTable(tableFile).table);
    } else if (*fitCommand) {
      fit.start = LoadTable(fitStart);
      return veldra_cli::RunFit(fit);
    }
  } catch (const CLI::Error& error) {
    return app.exit(error);
  } catch (const std::exception& error) {
    std::cerr << "veldra: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
