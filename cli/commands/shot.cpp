// veldra shot: one measured (launch-monitor) shot.
#include <iostream>
#include <memory>

#include "commands/commands.h"
#include "commands/options.h"
#include "plots/plot.h"
#include "report/report.h"

namespace veldra_cli {

namespace {

struct ShotCommand {
  ShotInput shot;
  CommandOptions options;
};

// Returns 1 when the inputs are refused or ReadPathAsked fails, both before PrintShot runs;
// otherwise ExitForResult picks the exit code from the result.
int Run(ShotCommand& c) {
  if (!InputsAccepted("shot", c.options, c.shot)) return 1;
  const LoadedTable table = LoadTable(c.options.table, c.options.model, c.options.allowExtreme);
  ApplyDebug(c.options);
  Workspace work;
  const veldra_terrain* terrain = c.options.terrain.Terrain("shot");
  ShotResult result = ComputeShot(c.shot, work, table.table, c.options.Surface(), terrain);
  if (!ReadPathAsked("shot", c.options, work, result)) return 1;
  NameTerrainSurface(c.options.terrain, result);
  const RunContext context = c.options.Context();
  PrintShot(std::cout, c.shot, result, c.options.format, table, c.options.units, nullptr,
            c.options.PointsShown(), context);
  if (!c.options.plot.empty()) {
    // The grid is optional: its address is passed when one is present and null otherwise. The plot
    // draws the same result that was just printed.
    WriteFlightPlot(c.options.plot, {{"", result, c.shot, {}, {}, {}}}, c.options.units, context,
                    c.options.terrain.grid ? &*c.options.terrain.grid : nullptr);
  }
  WarnIfRolling("shot", result);
  return ExitForResult(result);
}

}  // namespace

Command AddShotCommand(CLI::App& app) {
  // The returned callback holds a copy of this pointer, so the options and shot handed to the Add
  // functions outlive this function and are still there when Run reads them.
  const auto c = std::make_shared<ShotCommand>();
  CLI::App* command = app.add_subcommand("shot", "Compute a measured (launch-monitor) shot");
  AddLaunch(*command, c->options, c->shot, true);
  AddShotOptions(*command, c->options, c->shot,
                 "Also draw the flight (side and top view) into this SVG file");
  AddPoints(*command, c->options);
  AddTerrain(*command, c->options, false);
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
