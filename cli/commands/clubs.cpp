// veldra clubs: the club table with each club's mouse launch at full power without scatter,
// and its carry and apex (and total, with a surface) in the given conditions.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/options.h"
#include "plots/plot.h"
#include "report/report.h"
#include "report/result_fields.h"

namespace veldra_cli {

namespace {

// The launch values inside conditions are not used as a shot: Run replaces them with each club's
// own and keeps only the weather and altitude part.
struct ClubsCommand {
  ShotInput conditions;
  CommandOptions options;
};

// Computes every club first, then reports them in index order. Table and CSV rows are printed as
// the loop goes, while JSON rows are collected and written as one document after it.
int Run(ClubsCommand& c) {
  if (!InputsAccepted("clubs", c.options, c.conditions)) return 1;
  const LoadedTable table = LoadTable(c.options.table, c.options.model, c.options.allowExtreme);
  ApplyDebug(c.options);
  const ShotInput& conditions = c.conditions;
  const Format format = c.options.format;
  const Units units = c.options.units;
  const std::string& plotPath = c.options.plot;
  // Null when no surface is named. The flights then have no ground phase, the table drops its
  // total column and the bars carry no total.
  const veldra_surface* surface = c.options.Surface();
  const RunContext context = c.options.Context();
  const UnitNames& u = NamesOf(units);
  Workspace work;
  nlohmann::json rows = nlohmann::json::array();
  std::vector<ClubBar> bars;
  int notFinite = 0;
  // The conditions alone: each club's launch is its own, in its row.
  nlohmann::json stated = InputJson(conditions, units);
  // InputJson describes a whole shot, so the launch keys are removed again. The ball speed is
  // erased separately because its key ends in the unit and has to be built the same way.
  for (const char* launch : {"vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg"}) stated.erase(launch);
  stated.erase(std::string("ball_speed_") + u.speedKey);
  if (format == Format::Table) {
    std::printf("%s", ConditionsLine(conditions, units).c_str());
    std::printf("Correction  table %s\n%s\n", Describe(table).c_str(), ContextLines(context).c_str());
    // The total heading depends on the same surface test as the total cell in the loop below; the
    // two must agree, or the rows would no longer fit the header.
    std::printf("index code  launch deg   spin rpm  %9s  %9s  %9s%s\n",
                (std::string("speed ") + u.speed).c_str(), (std::string("carry ") + u.length).c_str(),
                (std::string("apex ") + u.length).c_str(),
                surface ? ("  " + std::string(" total ") + u.length).c_str() : "");
  } else if (format == Format::Csv) {
    // dump() without an indent gives a single line, which keeps the whole object behind the one
    // comment sign.
    std::printf("# conditions %s\n", stated.dump().c_str());
    std::printf("%s%s", TableComment(table).c_str(),
                ContextComment(context).c_str());
    std::printf("index,code,launch_deg,spin_rpm,ball_speed_%s,finite,%s\n", u.speedKey,
                ResultCsvHeader(units).c_str());
  }
  // Every club's mouse launch at full power without scatter, computed together (the library
  // advances several flights at once).
  veldra_launch launches[VELDRA_CORE_CLUB_COUNT];
  std::vector<ShotInput> inputs;
  for (int i = 0; i < VELDRA_CORE_CLUB_COUNT; ++i) {
    // The default swing is a full one without offsets.
    veldra_swing swing = veldra_default_swing();
    swing.club_index = i;
    launches[i] = veldra_default_launch();
    veldra_mouse_launch(&swing, nullptr, &launches[i]);
    // Starts from a copy of the conditions, so every club flies in the same air and only the five
    // launch values differ.
    ShotInput in = conditions;
    in.ballSpeedMph = launches[i].ball_speed_mph;
    in.vlaDeg = launches[i].vla_deg;
    in.hlaDeg = launches[i].hla_deg;
    in.spinRpm = launches[i].spin_rpm;
    in.spinAxisDeg = launches[i].spin_axis_deg;
    inputs.push_back(in);
  }
  const std::vector<ShotResult> results = ComputeShots(inputs, work, table.table, surface, nullptr, Listed::Summary);
  for (int i = 0; i < VELDRA_CORE_CLUB_COUNT; ++i) {
    const veldra_launch& launch = launches[i];
    const ShotResult& r = results[i];
    const bool finite = Finite(r);
    // Such a club still gets its row, marked by the finite column; the count only turns the exit
    // status into 2.
    if (!finite) ++notFinite;
    const char* code = veldra_club_code(i);
    const float carry = Length(r.carryYards, units), apex = Length(r.apexYards, units);
    // NAN marks a missing total, which a zero could not do, as it would read as a ball that went
    // nowhere.
    const double total = r.hasGround ? MachineTotal(r, units) : NAN;
    bars.push_back({code, carry, apex, total});
    if (format == Format::Table) {
      std::printf("%5d %-4s %11s %10s %10s %10s %10s", i, code, Fixed(launch.vla_deg, 1).c_str(),
                  Fixed(launch.spin_rpm, 0).c_str(), Fixed(Speed(launch.ball_speed_mph, units), 1).c_str(),
                  Fixed(carry, 2).c_str(), Fixed(apex, 2).c_str());
      if (surface != nullptr) std::printf(" %10s", TableGroundText(r, units).total.c_str());
      std::printf("\n");
    } else if (format == Format::Csv) {
      // The CSV writes shortest-form numbers where the table rounds to fixed decimals, so the two
      // formats can show different digits for the same club.
      std::printf("%d,%s,%s,%s,%s,%d%s\n", i, code, Shortest(launch.vla_deg).c_str(),
                  Shortest(launch.spin_rpm).c_str(), Shortest(Speed(launch.ball_speed_mph, units)).c_str(),
                  finite ? 1 : 0, ResultCsvFields(r, units, !finite).c_str());
    } else {
      rows.push_back({{"index", i},
                      {"code", code},
                      {"launch_deg", launch.vla_deg},
                      {"spin_rpm", launch.spin_rpm},
                      {std::string("ball_speed_") + u.speedKey, JsonNumber(Speed(launch.ball_speed_mph, units))},
                      {"finite", finite},
                      {"result", ResultJson(r, units)}});
    }
  }
  if (format == Format::Json) {
    nlohmann::json doc = {{"conditions", stated},
                                {"units", UnitsName(units)},
                                {"correction_table", TableJson(table)},
                                {"clubs", rows}};
    AddContextJson(doc, context);
    std::cout << doc.dump(2) << "\n";
  }
  // Drawn in addition to the chosen format, which is why the bars are collected for every club
  // whatever the output is.
  if (!plotPath.empty()) WriteGappingPlot(plotPath, bars, u.length, context);
  return notFinite > 0 ? 2 : 0;
}

}  // namespace

Command AddClubsCommand(CLI::App& app) {
  // Shared with the returned lambda because parsing fills these fields only after this function
  // has returned.
  const auto c = std::make_shared<ClubsCommand>();
  CLI::App* command =
      app.add_subcommand("clubs", "List the club table with each club's carry and apex");
  AddShotOptions(*command, c->options, c->conditions,
                 "Also draw a gapping chart (carry and apex, sorted by carry) into this SVG file");
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
