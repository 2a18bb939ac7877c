// veldra sweep: one input of a shot varied over a range, the flight's key numbers per value.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/options.h"
#include "plots/plot.h"
#include "report/report.h"
#include "report/result_fields.h"
#include "io/fields.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

// All that RunSweep needs, gathered in one place so that it reads no command-line state itself.
// Values here are in the units the options take; conversion happens only for output.
struct SweepOptions {
  std::string parameter;  // spin, speed, vla, hla, axis, wind, wind-dir, altitude, temperature, humidity
  double from = 0.0, to = 0.0, step = 1.0;
  ShotInput base;  // the other inputs
  LoadedTable table;
  Format format = Format::Table;
  Units units = Units::Imperial;
  std::string plotPath;
  bool allowExtreme = false;
  // Not owned. When null, the headings for roll and total are left out.
  const veldra_surface* surface = nullptr;  // a ground phase after the landing
  RunContext context;                       // its name and reading, as the outputs state them
};

// Fills the conversion slot for inputs that read the same in both unit systems, so callers need no
// null check.
double Unchanged(double value, Units) { return value; }

// A swept value for the table: as given, or "not finite" where the output's unit cannot hold
// it (1.7e308 mph in km/h).
std::string ShownText(double value) { return std::isfinite(value) ? Shortest(value) : "not finite"; }
// Gives the speed conversion the exact signature that the parameter table stores.
double SpeedShown(double mph, Units units) { return Speed(mph, units); }

// One sweepable input. The pointer to member lets a single loop set whichever field was chosen, so
// a new input needs a row in the table below and no new branch in RunSweep.
struct Parameter {
  const char* name;
  double ShotInput::*field;
  Plausible range;
  const char* label;  // for headers and the plot, imperial
  const char* metricLabel;
  // The value as the output's units show it: given as its option takes it (mph, ft/s, ft, F),
  // shown in km/h, m/s, m and C in metric output, as every other value of that output.
  double (*shown)(double, Units);
};

// Wind is swept in ft/s, as --wind-speed takes it.
const Parameter kParameters[] = {
    {"spin", &ShotInput::spinRpm, kSpinRange, "spin rpm", "spin rpm", Unchanged},
    {"speed", &ShotInput::ballSpeedMph, kBallSpeedRange, "ball speed mph", "ball speed km/h", SpeedShown},
    {"vla", &ShotInput::vlaDeg, kVlaRange, "VLA deg", "VLA deg", Unchanged},
    {"hla", &ShotInput::hlaDeg, kHlaRange, "HLA deg", "HLA deg", Unchanged},
    {"axis", &ShotInput::spinAxisDeg, kSpinAxisRange, "spin axis deg", "spin axis deg", Unchanged},
    {"wind", &ShotInput::windSpeedFeetPerSecond, kWindFeetRange, "wind ft/s", "wind m/s", Wind},
    {"wind-dir", &ShotInput::windDirectionDeg, kWindDirectionRange, "wind direction deg", "wind direction deg", Unchanged},
    {"altitude", &ShotInput::altitudeFeet, kAltitudeRange, "altitude ft", "altitude m", Altitude},
    {"temperature", &ShotInput::temperatureF, kTemperatureRange, "temperature F", "temperature C", Temperature},
    {"humidity", &ShotInput::humidityPercent, kHumidityRange, "humidity %", "humidity %", Unchanged},
};

// Compared with the count while that is still a double, so a huge count is refused before it is
// cast to int.
constexpr int kMostValues = 10000;

// Built once, on first use, from the parameter table, so the option check, the help text and the
// error message cannot drift apart from what RunSweep accepts.
const std::vector<std::string>& SweepParameters() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const Parameter& p : kParameters) all.push_back(p.name);
    return all;
  }();
  return names;
}

std::string SweepParameterList() {
  std::string list;
  // The bar goes before every name but the first, which gives "spin|speed|vla" and so on.
  for (const std::string& name : SweepParameters()) list += (list.empty() ? "" : "|") + name;
  return list;
}

int RunSweep(const SweepOptions& o) {
  const Parameter* parameter = nullptr;
  for (const Parameter& p : kParameters) {
    if (o.parameter == p.name) parameter = &p;
  }
  if (parameter == nullptr) {
    std::cerr << "veldra sweep: --param " << Excerpt(o.parameter) << " is not one of " << SweepParameterList() << "\n";
    return 1;
  }
  if (!(o.step > 0.0)) {
    std::cerr << "veldra sweep: --step " << Shortest(o.step) << " must be greater than 0\n";
    return 1;
  }
  if (!(o.to >= o.from)) {
    std::cerr << "veldra sweep: --to " << Shortest(o.to) << " lies below --from " << Shortest(o.from) << "\n";
    return 1;
  }
  // The values are rounded to 1e-9 and must differ: a step below that, or below a billionth of
  // the values' size, would repeat values (and leave a plot's axis without ticks).
  const double magnitude = std::fmax(std::fabs(o.from), std::fabs(o.to));
  if (!(o.step >= std::fmax(1e-9, magnitude * 1e-9))) {
    std::cerr << "veldra sweep: --step " << Shortest(o.step) << " is below "
              << Significant(std::fmax(1e-9, magnitude * 1e-9), 3)
              << ", the smallest step that keeps values of this size apart\n";
    return 1;
  }
  const double count = std::floor((o.to - o.from) / o.step * (1.0 + 1e-12)) + 1.0;
  if (count > kMostValues) {
    std::cerr << "veldra sweep: " << Shortest(count) << " values; at most " << kMostValues
              << " (take a larger --step)\n";
    return 1;
  }
  std::vector<double> values;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    // Each value from the start, not by accumulating steps: 0.1 steps stay 0.3, not
    // 0.30000000000000004. Values beyond 1e299 (--allow-extreme) are whole numbers already,
    // and their billionths would overflow to inf.
    const double exact = o.from + i * o.step;
    const double value = std::isfinite(exact * 1e9) ? std::round(exact * 1e9) / 1e9 : exact;
    if (!o.allowExtreme) {
      const std::string problem = CheckRange(value, parameter->range);
      if (!problem.empty()) {
        std::cerr << "veldra sweep: --param " << parameter->name << ": " << problem
                  << " (--allow-extreme computes it anyway)\n";
        return 1;
      }
    }
    values.push_back(value);
  }

  const UnitNames& u = NamesOf(o.units);
  const char* label = o.units == Units::Metric ? parameter->metricLabel : parameter->label;
  auto shown = [&](double value) { return parameter->shown(value, o.units); };
  // A step is a difference: no offset (a Fahrenheit step of 9 is 5 C).
  const double shownStep = shown(o.step) - shown(0.0);
  Workspace work;
  std::vector<SweepPoint> plotted;
  nlohmann::json rows = nlohmann::json::array();
  int notFinite = 0;
  if (o.format == Format::Table) {
    // The base shot, whose swept input each row replaces.
    std::printf("Sweep of %s from %s to %s in steps of %s; correction table %s\n%s%s"
                "(each row flies this shot with its own %s)\n%s\n",
                label, ShownText(shown(o.from)).c_str(), ShownText(shown(o.to)).c_str(),
                ShownText(shownStep).c_str(), Describe(o.table).c_str(),
                LaunchLine(o.base, o.units).c_str(), ConditionsLine(o.base, o.units).c_str(), label,
                ContextLines(o.context).c_str());
    std::printf("%18s %10s %10s %10s %8s %9s %10s%s\n", label,
                (std::string("carry ") + u.length).c_str(), (std::string("apex ") + u.length).c_str(),
                (std::string("lateral ") + u.length).c_str(), "hang s", "descent",
                (std::string("land ") + u.speed).c_str(),
                o.surface ? ("  " + std::string("roll ") + u.length + "  total " + u.length).c_str() : "");
  } else if (o.format == Format::Csv) {
    std::printf("# base %s\n", InputJson(o.base, o.units).dump().c_str());
    std::printf("%s%s", TableComment(o.table).c_str(),
                ContextComment(o.context).c_str());
    std::printf("%s,finite,%s\n", parameter->name, ResultCsvHeader(o.units).c_str());
  }
  // Computed together (the library advances several flights at once), in windows that keep
  // the results' memory small.
  constexpr std::size_t kWindow = 64;
  std::vector<ShotResult> window;
  for (std::size_t v = 0; v < values.size(); ++v) {
    const double value = shown(values[v]);
    if (v % kWindow == 0) {
      std::vector<ShotInput> inputs;
      for (std::size_t w = v; w < values.size() && w < v + kWindow; ++w) {
        inputs.push_back(o.base);
        inputs.back().*(parameter->field) = values[w];
      }
      window = ComputeShots(inputs, work, o.table.table, o.surface, nullptr, Listed::Summary);
    }
    const ShotResult& r = window[v % kWindow];
    const bool finite = Finite(r);
    if (!finite) ++notFinite;
    const Metrics& m = r.metrics;
    const float carry = Length(r.carryYards, o.units), apex = Length(r.apexYards, o.units),
                lateral = Length(r.landingLateralYards, o.units);
    const double landing = Speed(m.landingSpeedMph, o.units);
    if (o.format == Format::Table) {
      std::printf("%18s %10s %10s %10s %8s %9s %10s", ShownText(value).c_str(),
                  Fixed(finite ? carry : NAN, 2).c_str(), Fixed(finite ? apex : NAN, 2).c_str(),
                  Fixed(finite ? lateral : NAN, 2).c_str(), Fixed(finite ? m.hangTimeSeconds : NAN, 2).c_str(),
                  Fixed(finite ? m.descentAngleDeg : NAN, 2).c_str(), Fixed(finite ? landing : NAN, 2).c_str());
      if (r.hasGround) {
        const GroundText text = TableGroundText(r, o.units);
        std::printf(" %9s %11s", finite ? text.roll.c_str() : "not finite",
                    finite ? text.total.c_str() : "not finite");
      }
      std::printf("\n");
    } else if (o.format == Format::Csv) {
      std::printf("%s,%d%s\n", CsvNumber(value).c_str(), finite ? 1 : 0,
                  ResultCsvFields(r, o.units, !finite).c_str());
    } else {
      rows.push_back({{"value", value}, {"finite", finite}, {"result", ResultJson(r, o.units)}});
    }
    if (finite) {
      plotted.push_back({value, carry, apex, lateral,
                         r.hasGround && r.landed ? MachineTotal(r, o.units) : NAN});
    }
  }
  if (o.format == Format::Json) {
    nlohmann::json doc = {{"parameter", parameter->name},
                                {"from", shown(o.from)},
                                {"to", shown(o.to)},
                                {"step", shownStep},
                                {"base", InputJson(o.base, o.units)},
                                {"units", UnitsName(o.units)},
                                {"correction_table", TableJson(o.table)},
                                {"values", rows}};
    AddContextJson(doc, o.context);
    std::cout << doc.dump(2) << "\n";
  }
  if (!o.plotPath.empty()) {
    // The plot names the shot each value flies, as the table's head does.
    // The table's lines without their column of names and their line end.
    auto body = [](std::string line) {
      while (!line.empty() && line.back() == '\n') line.pop_back();
      const std::size_t text = line.find_first_not_of(' ', line.find(' '));
      return text == std::string::npos ? line : line.substr(text);
    };
    const std::vector<std::string> sweptShot = {
        "Swept shot: " + body(LaunchLine(o.base, o.units)) + " (each point with its own " + label + ")",
        "Conditions: " + body(ConditionsLine(o.base, o.units))};
    WriteSweepPlot(o.plotPath, label, plotted, u.length, sweptShot, o.context);
  }
  if (notFinite > 0) {
    std::cerr << "veldra sweep: " << notFinite << " value(s) give a flight that is not finite\n";
    return 2;
  }
  return 0;
}

// The parser writes the sweep's own options and base shot straight into sweep. The shared options
// land in the other member until Run copies them over.
struct SweepCommand {
  SweepOptions sweep;
  CommandOptions options;
};

int Run(SweepCommand& c) {
  SweepOptions& sweep = c.sweep;
  if (!InputsAccepted("sweep", c.options, sweep.base)) return 1;
  sweep.table = LoadTable(c.options.table, c.options.model, c.options.allowExtreme);
  sweep.format = c.options.format;
  sweep.units = c.options.units;
  sweep.plotPath = c.options.plot;
  sweep.allowExtreme = c.options.allowExtreme;
  sweep.surface = c.options.Surface();
  sweep.context = c.options.Context();
  ApplyDebug(c.options);
  return RunSweep(sweep);
}

}  // namespace

Command AddSweepCommand(CLI::App& app) {
  const auto c = std::make_shared<SweepCommand>();
  // An alias into the shared state, not a copy: options bound through it stay valid as long as the
  // lambda below holds the state.
  SweepOptions& sweep = c->sweep;
  CLI::App* command = app.add_subcommand(
      "sweep", "Vary one input of a shot and print carry, apex, lateral, hang time, descent "
               "angle and landing speed per value");
  // Set before the launch options are added, so a sweep that names no launch still flies a
  // complete shot.
  sweep.base.ballSpeedMph = 167.0;
  sweep.base.vlaDeg = 10.9;
  sweep.base.spinRpm = 2600.0;
  // The check and the help text both come from the parameter table.
  command->add_option("--param", sweep.parameter, "The input to vary")
      ->check(CLI::IsMember(SweepParameters()))
      ->option_text(SweepParameterList())
      ->required();
  command->add_option("--from", sweep.from, "First value")->check(kDecimal)->required();
  command->add_option("--to", sweep.to, "Last value (included when a step lands on it)")
      ->check(kDecimal)->required();
  // The limit in this text is written out by hand and has to follow kMostValues.
  command->add_option("--step", sweep.step, "Step, greater than 0; at most 10000 values")->check(kDecimal)->required();
  AddLaunch(*command, c->options, sweep.base, false);
  AddShotOptions(*command, c->options, sweep.base,
                 "Also draw carry and apex against the swept value");
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
