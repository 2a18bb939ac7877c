// veldra mouse: a mouse-played shot from the club table, with the export's scatter.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "dll/launch_log.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "options.h"
#include "plot.h"
#include "report.h"

namespace veldra_cli {

namespace {

struct MouseCommand {
  ShotInput mouse;
  CommandOptions options;
  std::string club = "DR";
  double power = 1.0, launchFactor = 1.0, launchOffset = 0.0;
  int64_t second = 0;
  CLI::Option* timeOption = nullptr;
};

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

int Run(MouseCommand& c) {
  ShotInput& mouse = c.mouse;
  if (!InputsAccepted("mouse", c.options, mouse)) return 1;
  const int clubIndex = ParseClub(c.club);
  const LoadedTable table = LoadTable(c.options.table);
  ApplyDebug(c.options);
  // The export's own road with the chosen second: its draws, its launch and launch record,
  // then the flight of that launch.
  const int64_t seedSecond = c.timeOption->count() > 0 ? c.second : veldra::CalendarSeconds();
  const veldra::ScatterDraws draws = veldra::DrawScatter(seedSecond);
  const veldra::LaunchData launch = veldra::SynthesizeMouseLaunch(
      clubIndex, c.power, c.launchFactor, c.launchOffset, mouse.hlaDeg, mouse.spinAxisDeg, draws);
  veldra::LogLaunchData(launch);
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  const ShotResult result = ComputeLaunch(launch, mouse, *work, table.table, c.options.Surface());
  mouse.ballSpeedMph = launch.BallSpeed;
  mouse.vlaDeg = launch.VLA;
  mouse.spinRpm = launch.Spin;
  const MouseInfo info = {veldra::ClubTable[clubIndex].Code, clubIndex, c.power, c.launchFactor,
                          c.launchOffset, seedSecond, draws.Spin, draws.BallSpeed};
  PrintShot(std::cout, mouse, result, c.options.format, table, c.options.units, &info);
  if (!c.options.plot.empty()) {
    WriteFlightPlot(c.options.plot, {{std::string("mouse ") + veldra::ClubTable[clubIndex].Code,
                                      result, mouse, {}, {}, {}}});
  }
  return ExitForResult(result);
}

}  // namespace

Command AddMouseCommand(CLI::App& app) {
  const auto c = std::make_shared<MouseCommand>();
  CLI::App* command = app.add_subcommand("mouse", "Compute a mouse-played shot from the club table");
  command->add_option("--club", c->club, "Club code (DR, W3, I7, PW, LW, PT...) or index 0-26")
      ->capture_default_str();
  AddNumber(*command, c->options, "--power", c->power, "Swing power: scales ball speed and spin",
            kPowerRange);
  AddNumber(*command, c->options, "--launch-factor", c->launchFactor,
            "Scales the club's launch angle", kLaunchFactorRange);
  AddNumber(*command, c->options, "--launch-offset", c->launchOffset,
            "Degrees added to the launch angle", kLaunchOffsetRange);
  AddNumber(*command, c->options, "--hla", c->mouse.hlaDeg, "Horizontal launch angle, degrees",
            kHlaRange);
  AddNumber(*command, c->options, "--axis", c->mouse.spinAxisDeg,
            "Spin axis tilt, degrees (adds 10 rpm per degree)", kSpinAxisRange);
  c->timeOption = command->add_option(
      "--time", c->second,
      "Calendar second that seeds the scatter (default: now; consecutive seconds give nearly "
      "the same draws)")
      ->check(kCalendarSecond);
  AddShotOptions(*command, c->options, c->mouse, "Also draw the flight into this SVG file");
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
