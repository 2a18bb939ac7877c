// veldra bounce: the ground phase from a landing given directly (speed, angle below the
// horizontal, backspin), through the core's veldra_bounce, with the ground phase's quantities
// named as shot names them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <tuple>
#include <vector>

#include "commands/commands.h"
#include "commands/options.h"
#include "report/report.h"
#include "report/result_fields.h"
#include "veldra/core.h"

namespace veldra_cli {

namespace {

// Landings a shot can give: a putt's few mph to a low drive's; backspin positive.
constexpr Plausible kLandingSpeedRange{-1, 0.5, 200, "mph"};
// The core itself refuses angles outside 0 to 90 deg, so this range stays in force even with
// --allow-extreme, unlike the speed and spin ranges.
constexpr Plausible kLandingAngleRange{-1, 0, 90, "deg"};
// The range is symmetric because the sign carries the direction: topspin is entered as a negative
// number.
constexpr Plausible kLandingSpinRange{-1, -15000, 15000, "rpm"};

// Option parsing writes straight into these fields, in mph, deg, rpm and yards whatever units the
// output uses; conversion happens only when printing. The context is the exception: Run fills it
// once the surface is settled.
struct BounceCommand {
  double speedMph = 0.0, angleDeg = 0.0, spinRpm = 0.0;
  double pitchDownrangeYards = 0.0, pitchLateralYards = 0.0;  // on a terrain file
  ShotInput conditions;
  CommandOptions options;
  RunContext context;  // the surface and its reading, as the outputs name them
};

// The surface the options name (fairway without --surface), as the core holds it; false with
// the complaint written when the core refuses it.
bool CoreSurface(CommandOptions& options, veldra_surface& surface) {
  // The default is written back into the options, not just used here, so that the context Run
  // builds afterwards names fairway too. It also means Surface() has a name to resolve before its
  // result is dereferenced below.
  if (options.surface.empty()) options.surface = "fairway";
  try {
    surface = *options.Surface();
  } catch (const std::runtime_error& error) {
    std::cerr << "veldra bounce: " << error.what() << "\n";
    return false;
  }
  return true;
}

// Prints the landing, the ground summary and then one line per path point. Values arrive in mph
// and yards and are converted at each print, so a new row needs its own Length or Speed call.
void PrintTable(const BounceCommand& c, const ShotResult& r, const std::vector<veldra_path_point>& path) {
  const Units units = c.options.units;
  const UnitNames& u = NamesOf(units);
  const ShotInput& in = c.conditions;
  std::cout << "Landing     speed " << Fixed(Speed(c.speedMph, units), 2) << " " << u.speed << ", "
            << Fixed(c.angleDeg, 2) << " deg below the horizontal, backspin " << Fixed(c.spinRpm, 2)
            << " rpm\n";
  std::cout << ConditionsLine(in, units, "0 = headwind along the run") << ContextLines(c.context) << "\n";
  // Columns padded, never cut: a landing with --allow-extreme can give numbers of hundreds of
  // digits, which a fixed line buffer cut short (with the line's end).
  auto padded = [](const std::string& text, std::size_t width) {
    // The size is compared before subtracting because both are unsigned: a text longer than the
    // width would otherwise wrap to a huge count. For example, "7" at width 3 gains two spaces,
    // while "12345" at width 3 passes unchanged.
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
  };
  // Labels must be at most 17 characters, since the fill is an unsigned subtraction; "Rest
  // lateral" has 12 and gets 5 spaces. The unit is dropped after the exact text "not finite", so
  // that wording has to match what the number formatters return.
  auto row = [&](const char* label, const std::string& number, const std::string& unit) {
    std::cout << label << std::string(17 - std::strlen(label), ' ') << padded(number, 10)
              << (number != "not finite" && !unit.empty() ? " " + unit : "") << "\n";
  };
  std::cout << "Ground           " << r.surface << "\n";
  const GroundText text = TableGroundText(r, units);
  row("Roll", text.roll, u.length);
  row("Rest lateral", Fixed(Length(r.restLateralYards, units), 2), u.length);
  row("Bounces", std::to_string(r.bounces) + (r.spunBack ? " (spun back)" : ""), "");
  row("Time to rest", Fixed(r.timeToRestSeconds, 2), "s");
  if (c.options.terrain.Given()) row("Rest height", Fixed(Length(r.core.rest_height_yd, units), 2), u.length);
  char header[128];
  // The widths mirror the rows below: two spaces plus 12 here equal one space plus 13 there, and
  // two plus 10 equal one plus 11. Change both together or the columns drift apart.
  std::snprintf(header, sizeof header, "\n  #   time s  %12s  %10s  %10s\n",
                (std::string("downrange ") + u.length).c_str(), (std::string("height ") + u.length).c_str(),
                (std::string("lateral ") + u.length).c_str());
  std::cout << header;
  for (size_t k = 0; k < path.size(); ++k) {
    std::cout << padded(std::to_string(k), 3) << " " << padded(Fixed(path[k].time_s, 2), 8) << " "
              << padded(Fixed(Length(path[k].downrange_yd, units), 2), 13) << " "
              << padded(Fixed(Length(path[k].height_yd, units), 2), 11) << " "
              << padded(Fixed(Length(path[k].lateral_yd, units), 2), 11) << "\n";
  }
}

// Builds the landing and its conditions in the output's units, with the unit in the key. The JSON
// document nests it as it is and the CSV output flattens it into comment pairs, so a key added
// here appears in both.
nlohmann::json LandingJson(const BounceCommand& c) {
  const Units units = c.options.units;
  const UnitNames& u = NamesOf(units);
  const ShotInput& in = c.conditions;
  nlohmann::json landing = {{std::string("speed_") + u.speedKey, JsonNumber(Speed(c.speedMph, units))},
          {"angle_deg", JsonNumber(c.angleDeg)},
          {"spin_rpm", JsonNumber(c.spinRpm)},
          {std::string("wind_speed_") + u.windKey, JsonNumber(Wind(in.windSpeedFeetPerSecond, units))},
          {"wind_direction_deg", JsonNumber(in.windDirectionDeg)},
          {std::string("altitude_") + u.altitudeKey, JsonNumber(Altitude(in.altitudeFeet, units))},
          {std::string("temperature_") + u.temperatureKey, JsonNumber(Temperature(in.temperatureF, units))},
          {"humidity_pct", JsonNumber(in.humidityPercent)}};
  // Present only when a pressure was given, so readers have to treat the key as optional.
  if (in.pressureHpa) landing["pressure_hpa"] = JsonNumber(*in.pressureHpa);
  return landing;
}

// Checks the inputs, lets the core compute the ground phase, completes the result from the
// workspace and prints it. Returns 1 when nothing was computed, 2 when the output was written but
// holds numbers that are not finite, and 0 otherwise.
int Run(BounceCommand& c) {
  if (!InputsAccepted("bounce", c.options, c.conditions)) return 1;
  veldra_surface surface;
  if (!CoreSurface(c.options, surface)) return 1;
  // Has to follow CoreSurface, which may have just set the surface name to fairway; taken earlier,
  // the context would miss that default.
  c.context = c.options.Context();
  // Carries the ground path from veldra_bounce to ReadGround and veldra_ground_path, so the same
  // workspace has to be passed to all of them, with no other computation on it in between.
  const Workspace workspace;
  veldra_landing landing = veldra_default_landing();
  landing.speed_mph = c.speedMph;
  landing.angle_deg = c.angleDeg;
  landing.spin_rpm = c.spinRpm;
  landing.terrain = c.options.terrain.Terrain("bounce");
  // On a terrain file the pitch mark is a point of the hole; the run is reported from it.
  c.options.terrain.view.offsetDownrangeYards = c.pitchDownrangeYards;
  c.options.terrain.view.offsetLateralYards = c.pitchLateralYards;
  const veldra_conditions conditions = ConditionsOf(c.conditions);
  veldra_ground ground = veldra_default_ground();
  const int status = veldra_bounce(workspace.get(), &landing, &conditions, &surface, &ground);
  // A result that is not finite is let through here: it is still printed in the chosen format, and
  // the exit status reports it at the end.
  if (status != VELDRA_OK && status != VELDRA_ERROR_NOT_FINITE) {
    std::cerr << "veldra bounce: the landing is refused: " << veldra_status_text(status)
              << " (speed above 0 mph, angle 0 to 90 deg)\n";
    return 1;
  }
  // The landing's ground phase as a shot's, from the pitch mark: no carry, so total = roll.
  ShotResult r;
  ReadGround(ground, surface, workspace.get(), r);
  // The rest position is relative to the pitch mark while the grid is looked up in the hole's
  // coordinates, so the pitch is added back: a ball pitched at 230 yd that runs 12 yd is looked up
  // at 242 yd.
  if (c.options.terrain.FileSurfaces() && r.landed) {
    r.surface = c.options.terrain.grid->SurfaceNameAt(r.restDownrangeYards + c.pitchDownrangeYards,
                                                      r.restLateralYards + c.pitchLateralYards) + " (at rest)";
  }
  // The ground phase alone reports no rest state of its own: the path's last point says it.
  {
    std::size_t count = 0;
    // The first call has no buffer and only asks for the number of points; the second fills a
    // vector of that size. With an empty path or a failed second call, the rest state stays as
    // ReadGround left it.
    veldra_ground_path(workspace.get(), nullptr, 0, &count);
    std::vector<veldra_path_point> all(count, veldra_default_path_point());
    if (count > 0 && veldra_ground_path(workspace.get(), all.data(), count, &count) == VELDRA_OK) {
      r.core.at_rest = all.back().phase == VELDRA_PHASE_REST ? 1 : 0;
      r.core.rest_height_yd = all.back().height_yd;
    }
  }
  const std::vector<veldra_path_point>& path = r.groundPath;
  const Units units = c.options.units;
  switch (c.options.format) {
    case Format::Table:
      PrintTable(c, r, path);
      break;
    case Format::Csv: {
      // The landing and the ground object as key=value comments, then the path.
      const UnitNames& u = NamesOf(units);
      CommentPairs given;
      AppendPairs(given, LandingJson(c));
      std::cout << CommentLine(given);
      CommentPairs phase;
      // The result list is shared with full shots, so only the fields marked as ground quantities
      // are kept; the flight's have no meaning for a landing given directly.
      for (const ResultField& field : ResultFields()) {
        if (field.ground) phase.emplace_back(ResultKey(field, units), ResultCsvField(r, field, units, false));
      }
      std::cout << CommentLine(phase);
      std::cout << ContextComment(c.context);
      std::cout << "time_s,downrange_" << u.lengthKey << ",height_" << u.lengthKey << ",lateral_"
                << u.lengthKey << "\n";
      for (const veldra_path_point& p : path) {
        std::cout << CsvNumber(p.time_s) << "," << CsvNumber(Length(p.downrange_yd, units)) << ","
                  << CsvNumber(Length(p.height_yd, units)) << "," << CsvNumber(Length(p.lateral_yd, units)) << "\n";
      }
      break;
    }
    case Format::Json: {
      nlohmann::json points = nlohmann::json::array();
      const UnitNames& u = NamesOf(units);
      for (const veldra_path_point& p : path) {
        points.push_back({{"time_s", JsonNumber(p.time_s)},
                          {std::string("downrange_") + u.lengthKey, JsonNumber(Length(p.downrange_yd, units))},
                          {std::string("height_") + u.lengthKey, JsonNumber(Length(p.height_yd, units))},
                          {std::string("lateral_") + u.lengthKey, JsonNumber(Length(p.lateral_yd, units))}});
      }
      nlohmann::json doc = {{"landing", LandingJson(c)},
                                  {"result", ResultJson(r, units, true)},
                                  {"units", UnitsName(units)},
                                  {"path", points}};
      AddContextJson(doc, c.context);
      std::cout << doc.dump(2) << "\n";
      break;
    }
  }
  if (status == VELDRA_ERROR_NOT_FINITE) {
    std::cerr << "veldra bounce: the ground phase gives numbers that are not finite\n";
    return 2;
  }
  // Reached only with finite results, and after the output is complete.
  WarnIfRolling("bounce", r);
  return 0;
}

}  // namespace

Command AddBounceCommand(CLI::App& app) {
  // The options are bound to fields of this object by reference and are filled when the command
  // line is parsed, after this function has returned. The lambda's copy of the shared pointer
  // keeps the object alive until then.
  const auto c = std::make_shared<BounceCommand>();
  CLI::App* command = app.add_subcommand(
      "bounce", "Bounce and roll to rest from a landing given directly (no flight)");
  AddNumber(*command, c->options, "--landing-speed", c->speedMph, "Ball speed at the landing, mph",
            kLandingSpeedRange, true);
  // Keep this call directly before the liftable line: ranged.back() means the option added last,
  // so another ranged option in between would lose its lifting instead of the angle.
  AddNumber(*command, c->options, "--landing-angle", c->angleDeg,
            "Landing angle below the horizontal, deg (a drive: about 40)", kLandingAngleRange, true);
  // Beyond 0..90 deg the core has no landing: never lifted.
  c->options.ranged.back().liftable = false;
  AddNumber(*command, c->options, "--landing-spin", c->spinRpm,
            "Spin at the landing, rpm: backspin positive, topspin negative", kLandingSpinRange, true);
  AddConditions(*command, c->options, c->conditions);
  AddSurface(*command, c->options);
  AddTerrain(*command, c->options, true);
  // The tuples hold pointers, so although each one is copied in the loop, the option is still
  // bound to the command's own field. The loop has to come after AddTerrain, whose file option it
  // names as a requirement; a pitch position without that option is a parse error.
  for (auto [name, value, what] : {std::make_tuple("--pitch-downrange", &c->pitchDownrangeYards, "downrange"),
                                   std::make_tuple("--pitch-lateral", &c->pitchLateralYards, "lateral (+ right)")}) {
    command
        ->add_option(name, *value,
                     std::string("With --terrain: the pitch mark's ") + what + " position on the hole, yd (0)")
        ->check(kDecimal)
        ->needs(c->options.terrain.fileOption);
  }
  AddFormat(*command, c->options);
  command->add_flag("--allow-extreme", c->options.allowExtreme,
                    "Compute landings outside the plausible ranges too");
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
