// veldra mouse: a mouse-played shot from the club table, with the export's scatter.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include <ctime>

#include "commands/commands.h"
#include "commands/options.h"
#include "plots/plot.h"
#include "report/report.h"

namespace veldra_cli {

namespace {

// Holds what the options are parsed into. The mouse input starts with only the angles and
// conditions the user gives; Run fills in ball speed, launch angle and spin from the computed
// launch.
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
  // Codes are tried first, and only a text that is no code is read as a number.
  const int byCode = veldra_club_index(text.c_str());
  if (byCode >= 0) return byCode;
  std::size_t used = 0;
  int index = -1;
  try {
    index = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot use: "7i" gives 7 with one of two characters used,
  // and is refused here. An empty text passes the length test with 0 of 0, so it is the index of
  // -1 that has to refuse it.
  if (used != text.size() || veldra_club_code(index) == nullptr) {
    std::string codes;
    // Walks up from 0 until the library has no code for the index.
    for (int i = 0; const char* code = veldra_club_code(i); ++i) codes += std::string(" ") + code;
    throw CLI::ValidationError("--club", "'" + text + "' is not a club; use an index 0 to " +
                                             std::to_string(VELDRA_CORE_CLUB_COUNT - 1) +
                                             " or a code:" + codes);
  }
  return index;
}

int Run(MouseCommand& c) {
  ShotInput& mouse = c.mouse;
  if (!InputsAccepted("mouse", c.options, mouse)) return 1;
  const int clubIndex = ParseClub(c.club);
  const LoadedTable table = LoadTable(c.options.table, c.options.model, c.options.allowExtreme);
  ApplyDebug(c.options);
  // The mouse export's road with the chosen second: its draws, its launch, then the flight of
  // that launch.
  const int64_t seedSecond =
      c.timeOption->count() > 0 ? c.second : static_cast<int64_t>(std::time(nullptr));
  veldra_draws draws = veldra_default_draws();
  veldra_scatter_draws(seedSecond, &draws);
  // Direction and spin axis come straight from the options; the club, the factors and the draws
  // shape the rest of the launch.
  veldra_swing swing = veldra_default_swing();
  swing.club_index = clubIndex;
  swing.power = c.power;
  swing.launch_factor = c.launchFactor;
  swing.launch_offset_deg = c.launchOffset;
  swing.hla_deg = mouse.hlaDeg;
  swing.spin_axis_deg = mouse.spinAxisDeg;
  veldra_launch launch = veldra_default_launch();
  // A launch that is not finite (extreme swings) flies as a flight that is not finite.
  veldra_mouse_launch(&swing, &draws, &launch);
  Workspace work;
  ShotResult result = ComputeLaunch(launch, mouse, work, table.table, c.options.Surface());
  if (!ReadPathAsked("mouse", c.options, work, result)) return 1;
  // Copied back after the flight, so that the report and the plot show the launch that was flown
  // and not the input's initial values.
  mouse.ballSpeedMph = launch.ball_speed_mph;
  mouse.vlaDeg = launch.vla_deg;
  mouse.spinRpm = launch.spin_rpm;
  const char* code = veldra_club_code(clubIndex);
  // Filled by position, so the order has to follow the fields of MouseInfo. The seed second is
  // included even when it came from the clock, so the shot can be repeated with --time.
  const MouseInfo info = {code, clubIndex, c.power, c.launchFactor, c.launchOffset, seedSecond,
                          draws.spin, draws.ball_speed};
  const RunContext context = c.options.Context();
  PrintShot(std::cout, mouse, result, c.options.format, table, c.options.units, &info,
            c.options.PointsShown(), context);
  // Drawn after the report, so a plot that fails does not cost the printed result.
  if (!c.options.plot.empty()) {
    WriteFlightPlot(c.options.plot, {{std::string("mouse ") + code, result, mouse, {}, {}, {}}},
                    c.options.units, context);
  }
  return ExitForResult(result);
}

}  // namespace

// The options keep references into the shared MouseCommand and are filled during parsing, after
// this function has returned.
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
  // The option itself is kept because Run asks whether it was given, not what it holds: --time 0
  // is a seed like another, while leaving it out takes the clock.
  c->timeOption = command->add_option(
      "--time", c->second,
      "Calendar second that seeds the scatter (default: now; consecutive seconds give nearly "
      "the same draws)")
      ->check(kCalendarSecond);
  AddShotOptions(*command, c->options, c->mouse, "Also draw the flight into this SVG file");
  AddPoints(*command, c->options);
  // The lambda's copy of the pointer keeps the parsed values alive until the command runs.
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
