/*
 * Writes one computed shot as an aligned table, CSV or JSON in the chosen units. PrintShot decides
 * how much of the point list is shown and passes the shot to the printer for its format. CSV and
 * JSON share the input, summary and mouse builders and the path column list, while the table has
 * its own text lines. When the result holds path frames (pathFps above 0), all three formats list
 * those in place of the points. The total is rounded before the roll is derived from the decimal
 * texts, so the printed carry, roll and total agree.
 */
#include "report/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "io/inputs.h"
#include "report/result_fields.h"

namespace veldra_cli {

namespace {

// Builds a column or member name with its unit last: "downrange" and "m" give "downrange_m". CSV
// and JSON both name their point columns through it, so they stay alike.
std::string Key(const char* name, const char* unit) { return std::string(name) + "_" + unit; }

// The path's columns after frame and phase, as CSV and JSON name them in the output's units.
struct PathColumn {
  const char* name;  // before its unit
  const char* unit;  // the library's
  // Pointer to the member holding the value, so one loop can read each column from a point without
  // a branch per name.
  double veldra_path_point::*member;
};

// The order here is the CSV column order. Each unit must be the one its member is stored in,
// because both the conversion and the suffix of the name are derived from it.
const PathColumn kPathColumns[] = {
    {"time", "s", &veldra_path_point::time_s},
    {"downrange", "yd", &veldra_path_point::downrange_yd},
    {"height", "yd", &veldra_path_point::height_yd},
    {"lateral", "yd", &veldra_path_point::lateral_yd},
    {"downrange_velocity", "yd_s", &veldra_path_point::downrange_velocity_yd_s},
    {"height_velocity", "yd_s", &veldra_path_point::height_velocity_yd_s},
    {"lateral_velocity", "yd_s", &veldra_path_point::lateral_velocity_yd_s},
    {"speed", "mph", &veldra_path_point::speed_mph},
    {"spin", "rpm", &veldra_path_point::spin_rpm},
};

// Uses the same column.unit that PathValue converts from, so the unit in the name and the unit of
// the number change together.
std::string PathKey(const PathColumn& column, Units units) {
  return std::string(column.name) + "_" + UnitKey(column.unit, units);
}

double PathValue(const veldra_path_point& p, const PathColumn& column, Units units) {
  return InUnits(p.*column.member, column.unit, units);
}

// Before the landing record (all of them when the ball never came down).
bool InAir(const ShotResult& r, int k) { return r.landingIndex < 0 || k < r.landingIndex; }

}  // namespace

// The roll begins as "not finite" and is replaced only if the two texts have a difference, so a
// carry or total that is not a number leaves it standing.
GroundText TableGroundText(const ShotResult& r, Units units) {
  GroundText text{Fixed(Length(r.carryYards, units), 2), "not finite",
                  Fixed(Length(r.totalYards, units), 2)};
  // Subtracting the rounded texts keeps the table's sums exact. A carry of 240.126 and a total of
  // 250.134 print as 240.13 and 250.13, so the roll is 10.00; rounding the raw difference of
  // 10.008 would print 10.01 and the column would not add up.
  const std::string roll = DecimalDifference(text.total, text.carry);
  if (!roll.empty()) text.roll = roll;
  return text;
}

double MachineTotal(const ShotResult& r, Units units) {
  constexpr double kStepsPerUnit = 1000.0;
  // Rounds after the conversion, so the step is 0.001 of the output unit whichever that is:
  // 250.12345 becomes 250123.45, then 250123, then 250.123. NaN and infinity pass through
  // unchanged.
  return std::round(Length(r.totalYards, units) * kStepsPerUnit) / kStepsPerUnit;
}

double MachineRoll(const ShotResult& r, Units units) {
  const double total = MachineTotal(r, units);
  // Held as a float because the carry is printed as one. Widened to double first, its shortest
  // text would show digits that the printed carry does not have.
  const float carry = Length(r.carryYards, units);
  // This test has to come before the texts are made: past it, a failed parse falls back to 0.0,
  // which would read as a real roll of nothing.
  if (!std::isfinite(total) || !std::isfinite(carry)) return NAN;
  // Both texts have few digits, so the difference's double prints as exactly that difference.
  return ParseDecimal(DecimalDifference(Shortest(total), FloatText(carry))).value_or(0.0);
}

nlohmann::json MouseJson(const MouseInfo& m) {
  return {{"club", m.club},
          {"club_index", m.clubIndex},
          {"power", m.power},
          {"launch_factor", m.launchFactor},
          {"launch_offset_deg", m.launchOffsetDeg},
          {"second", m.second},
          {"spin_draw", m.spinDraw},
          {"speed_draw", m.speedDraw}};
}

// Only quantities whose unit depends on the output go through Key and a conversion. Angles, spin,
// humidity and pressure keep one unit in both systems, so their names are fixed.
nlohmann::json InputJson(const ShotInput& in, Units units, std::optional<double> computedSpinRpm) {
  const UnitNames& u = NamesOf(units);
  nlohmann::json json = {{Key("ball_speed", u.speedKey), JsonNumber(Speed(in.ballSpeedMph, units))},
          {"vla_deg", JsonNumber(in.vlaDeg)},
          {"hla_deg", JsonNumber(in.hlaDeg)},
          {"spin_rpm", JsonNumber(in.spinRpm)},
          {"spin_axis_deg", JsonNumber(in.spinAxisDeg)},
          {Key("wind_speed", u.windKey), JsonNumber(Wind(in.windSpeedFeetPerSecond, units))},
          {"wind_direction_deg", JsonNumber(in.windDirectionDeg)},
          {Key("altitude", u.altitudeKey), JsonNumber(Altitude(in.altitudeFeet, units))},
          {Key("temperature", u.temperatureKey), JsonNumber(Temperature(in.temperatureF, units))},
          {"humidity_pct", JsonNumber(in.humidityPercent)}};
  // The member is left out when no computed spin is passed or when it equals the given spin
  // exactly, so its presence tells a reader that the flight used another spin.
  if (computedSpinRpm && *computedSpinRpm != in.spinRpm) json["spin_computed_rpm"] = *computedSpinRpm;
  if (in.pressureHpa) json["pressure_hpa"] = JsonNumber(*in.pressureHpa);
  return json;
}

// Follows the same rule as InputJson for the computed spin, but compares the unrounded values: two
// spins that differ only past the second decimal still get the note, with equal figures.
std::string LaunchLine(const ShotInput& in, Units units, std::optional<double> computedSpinRpm) {
  const UnitNames& u = NamesOf(units);
  return "Launch      ball speed " + Fixed(Speed(in.ballSpeedMph, units), 2) + " " + u.speed + ", VLA " +
         Fixed(in.vlaDeg, 2) + " deg, HLA " + Fixed(in.hlaDeg, 2) + " deg, spin " + Fixed(in.spinRpm, 2) +
         " rpm" +
         (computedSpinRpm && *computedSpinRpm != in.spinRpm
              ? " (computed as " + Fixed(*computedSpinRpm, 2) + " rpm)"
              : "") +
         ", spin axis " + Fixed(in.spinAxisDeg, 2) + " deg\n";
}

std::string ConditionsLine(const ShotInput& in, Units units, const char* windZero) {
  const UnitNames& u = NamesOf(units);
  return "Conditions  wind " + Fixed(Wind(in.windSpeedFeetPerSecond, units), 2) + " " + u.wind + " at " +
         Fixed(in.windDirectionDeg, 2) + " deg (" + windZero + "), altitude " +
         Fixed(Altitude(in.altitudeFeet, units), 2) + " " + u.altitude +
         (in.pressureHpa ? " (pressure " + Fixed(*in.pressureHpa, 2) + " hPa)" : "") + ", temperature " +
         Fixed(Temperature(in.temperatureF, units), 2) + " " + u.temperature + ", humidity " +
         Fixed(in.humidityPercent, 2) + " %\n";
}

nlohmann::json SummaryJson(const ShotResult& r) {
  // A negative landingIndex means that no record is the landing. It becomes null here so that a
  // reader of the JSON cannot take it for a position in the list.
  return {{"point_count", r.pointCount},
          {"landing_index", r.landingIndex < 0 ? nlohmann::json(nullptr) : nlohmann::json(r.landingIndex)},
          {"finite", Finite(r)}};
}

nlohmann::json TableJson(const LoadedTable& table) {
  return {{"source", table.source}, {"hash", table.hash}};
}

namespace {

// The air column of the points table.
const char* PointMark(const ShotResult& r, int k) {
  // The landing has to be tested first, since InAir is already false for it. With landingIndex 5,
  // rows 0 to 4 say "yes", row 5 "landing" and row 6 on "no"; with -1 every row says "yes".
  if (k == r.landingIndex) return "landing";
  return InAir(r, k) ? "yes" : "no";
}

// The path at its frame rate for people: time, phase, position, speed and spin.
void PrintPathTable(std::ostream& out, const ShotResult& r, Units units) {
  const UnitNames& u = NamesOf(units);
  // Without a finite end time there is no path to tabulate, so one line says so in place of a
  // header with no rows.
  if (!std::isfinite(r.pathEndSeconds)) {
    out << "Path        none: the flight is not finite\n";
    return;
  }
  out << "Path at " << Shortest(r.pathFps) << " frames a second to rest at " << Fixed(r.pathEndSeconds, 3)
      << " s\n";
  char header[160];
  // The widths are matched by hand to the row format below: in both, the columns end at characters
  // 7, 17, 39, 51, 63, 75 and 87, with the phase left-aligned between the time and the downrange.
  // A change to one format needs the same change in the other.
  std::snprintf(header, sizeof header, "  frame    time s  phase   %12s  %10s  %10s  %10s    spin rpm\n",
                (std::string("downrange ") + u.length).c_str(), (std::string("height ") + u.length).c_str(),
                (std::string("lateral ") + u.length).c_str(), (std::string("speed ") + u.speed).c_str());
  out << header;
  for (std::size_t k = 0; k < r.pathFrames.size(); ++k) {
    const veldra_path_point& p = r.pathFrames[k];
    char line[200];
    // Numbers arrive as finished text, so the format only pads them and a value that reads "not
    // finite" can stand in a number's column. snprintf cuts the line at the buffer's size rather
    // than writing past it.
    std::snprintf(line, sizeof line, "%7zu %9s  %-6s %13s %11s %11s %11s %11s\n", k, Fixed(p.time_s, 3).c_str(),
                  PhaseName(p.phase), Fixed(Length(p.downrange_yd, units), 2).c_str(),
                  Fixed(Length(p.height_yd, units), 2).c_str(), Fixed(Length(p.lateral_yd, units), 2).c_str(),
                  Fixed(Speed(p.speed_mph, units), 2).c_str(), Fixed(p.spin_rpm, 2).c_str());
    out << line;
  }
}

// Prints from the general to the particular: how the shot was made, launch and conditions,
// warnings, the flight's quantities, the ground phase, then the path or the points. The sections
// for metrics, ground and terrain depend on what the result holds.
void PrintTable(std::ostream& out, const ShotInput& in, const ShotResult& r, const RunContext& context,
                const LoadedTable& table, Units units, const MouseInfo* mouse, Points shown) {
  const UnitNames& u = NamesOf(units);
  if (mouse != nullptr) {
    out << "Mouse shot  club " << mouse->club << " (index " << mouse->clubIndex << "), power "
        << Shortest(mouse->power) << ", launch factor " << Shortest(mouse->launchFactor)
        << ", launch offset " << Shortest(mouse->launchOffsetDeg) << " deg; second "
        << mouse->second << " gave draws " << mouse->spinDraw << " (spin) and "
        << mouse->speedDraw << " (speed)\n";
  }
  // The computed spin is passed on only when the result has metrics; otherwise the launch line
  // shows the given spin alone.
  out << LaunchLine(in, units, r.hasMetrics ? std::optional<double>(r.computedSpinRpm) : std::nullopt);
  out << ConditionsLine(in, units);
  out << "Correction  table " << Describe(table) << "\n" << ContextLines(context) << "\n";
  // A warning, not an exit: the rows below are still printed, with "not finite" where a value is
  // not a number.
  if (!Finite(r)) {
    out << "NOT FINITE  the flight gives numbers that are not finite: no result\n\n";
  }
  // A label, the number right-aligned in 10 characters, and its unit unless it is not finite.
  auto textRow = [&](const char* label, std::string number, const std::string& unit) {
    char head[24];
    // The buffer holds 23 characters and the terminator, so a label longer than that would be cut,
    // and one longer than 17 would push its number out of line.
    std::snprintf(head, sizeof head, "%-17s", label);
    const bool withUnit = !unit.empty() && number != "not finite";
    // The size test also guards the subtraction, which is unsigned and would wrap for a longer
    // number. "231.40" gets four spaces in front; a text of ten characters or more is printed
    // whole.
    if (number.size() < 10) number.insert(0, 10 - number.size(), ' ');
    out << head << number << (withUnit ? " " + unit : "") << "\n";
  };
  auto row = [&](const char* label, double value, const std::string& unit) {
    textRow(label, Fixed(value, 2), unit);
  };
  // Without a landing on its terrain a shot has no landing quantities: "none", not a number.
  const bool noLanding = NoLanding(r);
  if (noLanding) {
    out << "NOT LANDED  the flight never came down onto the terrain (its apex is below the landing): "
           "no carry, no landing\n\n";
  }
  // For quantities that exist only at a landing. The unit is dropped with the number, so the row
  // reads "none" and not "none yd".
  auto landingRow = [&](const char* label, double value, const std::string& unit) {
    if (noLanding) {
      textRow(label, "none", "");
    } else {
      row(label, value, unit);
    }
  };
  landingRow("Carry", Length(r.carryYards, units), u.length);
  landingRow("Landing lateral", Length(r.landingLateralYards, units), u.length);
  if (r.terrain) landingRow("Landing height", Length(r.core.landing_height_yd, units), u.length);
  // Apex and late spin use the plain row because they belong to the flight itself and have values
  // even when the ball did not come down onto the terrain.
  row("Apex", Length(r.apexYards, units), u.length);
  row("Late spin", r.finalSpinRpm, "rpm");
  // Written by hand because a count takes no decimals; the label is padded to the same 17
  // characters as in textRow. A non-negative 32-bit count has at most ten digits, so the
  // subtraction does not go below zero.
  out << "Points           " << std::string(10 - std::to_string(r.pointCount).size(), ' ')
      << r.pointCount << "\n";
  if (r.hasMetrics) {
    const Metrics& m = r.metrics;
    if (noLanding) {
      textRow("Hang time", "none", "");
    } else {
      // Brings the time to the nearest 0.01 s before it is formatted. When the flight's records
      // end before a landing, the note travels in the unit's place, to say that the time is only
      // that of the last record.
      row("Hang time", std::round(m.hangTimeSeconds * 100.0) / 100.0,
          std::string("s") + (m.landed ? "" : " (still in the air at the last record)"));
    }
    landingRow("Descent angle", m.descentAngleDeg, "deg");
    landingRow("Landing speed", Speed(m.landingSpeedMph, units), u.speed);
    landingRow("Landing spin", r.core.landing_spin_rpm, "rpm");
    row("Apex time", m.apexTimeSeconds, "s");
    row("Greatest height", Length(m.greatestHeightYards, units), u.length);
    landingRow("Lateral curve", Length(m.lateralCurveYards, units), u.length);
    // Printed with four decimals through textRow, because row would round the factor to two. The
    // empty unit suppresses the trailing space.
    textRow("Correction", Fixed(r.core.correction_factor, 4), "");
  }
  if (r.hasGround) {
    out << "Ground           " << r.surface << (r.landed ? "" : " (the ball never came down)") << "\n";
    // Roll and total are taken from one GroundText. The Carry row above formats the same length to
    // two decimals, so the three printed numbers add up.
    const GroundText text = TableGroundText(r, units);
    textRow("Roll", text.roll, u.length);
    textRow("Total", text.total, u.length);
    row("Rest lateral", Length(r.restLateralYards, units), u.length);
    out << "Bounces          " << std::string(10 - std::to_string(r.bounces).size(), ' ') << r.bounces
        << (r.spunBack ? " (spun back)" : "") << "\n";
    row("Time to rest", r.timeToRestSeconds, "s");
    if (r.terrain) {
      row("Rest height", Length(r.core.rest_height_yd, units), u.length);
      // Said only for a ball that landed on a terrain and whose ground phase ended without rest.
      // For a ball that never landed, the flag would say nothing about rolling.
      if (r.landed && r.core.at_rest == 0) out << "At rest               no (still rolling when the ground phase ended)\n";
    }
  }
  out << "\n";
  // The path table replaces the points table, so the note about points left out is not printed
  // either.
  if (r.pathFps > 0.0) {
    PrintPathTable(out, r, units);
    return;
  }
  char header[128];
  // Matched by hand to the row format in the loop: the columns end at characters 3, 12, 26, 38,
  // 50, 62 and 74 in both, followed by the air mark.
  std::snprintf(header, sizeof header, "  #   time s  %12s  %10s  %10s  %10s    spin rpm  air\n",
                (std::string("downrange ") + u.length).c_str(), (std::string("height ") + u.length).c_str(),
                (std::string("lateral ") + u.length).c_str(), (std::string("speed ") + u.speed).c_str());
  out << header;
  const int listed = ListedPoints(r, shown);
  for (int k = 0; k < listed; ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    char line[200];
    std::snprintf(line, sizeof line, "%3d %8s %13s %11s %11s %11s %11s  %s\n", k,
                  Fixed(p.timeSeconds, 2).c_str(), Fixed(Length(p.downrangeYards, units), 2).c_str(),
                  Fixed(Length(p.heightYards, units), 2).c_str(),
                  Fixed(Length(p.lateralYards, units), 2).c_str(),
                  Fixed(Speed(p.speedMph, units), 2).c_str(), Fixed(p.spinRpm, 2).c_str(),
                  PointMark(r, k));
    out << line;
  }
  // Tells the reader that the list was cut short. With 120 points and 101 listed, it reports 19
  // more.
  if (listed < r.pointCount) {
    out << "(" << r.pointCount - listed
        << " more points after the landing, the model flying on below the ground: --points all)\n";
  }
}

void PrintCsv(std::ostream& out, const ShotInput& in, const ShotResult& r, const RunContext& context,
              const LoadedTable& table, Units units, const MouseInfo* mouse, Points shown) {
  const UnitNames& u = NamesOf(units);
  // The summary and the result as key=value pairs in one comment line, then the input, the
  // mouse shot's making and the table as JSON comments, then the points.
  CommentPairs pairs;
  AppendPairs(pairs, SummaryJson(r));
  // These pairs use the same keys and value texts as a result row in CSV. Passing false for blank
  // leaves each quantity to be judged by itself, so one without a value is empty and the others
  // stay.
  for (const ResultField& field : ResultFields()) {
    pairs.emplace_back(ResultKey(field, units), ResultCsvField(r, field, units, false));
  }
  out << CommentLine(pairs);
  // dump() without an indent puts the whole object on one line. That matters here, as a second
  // line would lack the leading "#" and be read as data.
  out << "# " << InputJson(in, units, r.computedSpinRpm).dump() << "\n";
  if (mouse != nullptr) out << "# " << MouseJson(*mouse).dump() << "\n";
  out << TableComment(table) << ContextComment(context);
  if (r.pathFps > 0.0) {
    out << CommentLine({{"path_fps", Shortest(r.pathFps)}, {"path_end_s", CsvNumber(r.pathEndSeconds)}});
    out << "frame,phase";
    // The header and the rows below walk the same array, so a column added to kPathColumns appears
    // in both, in the same place.
    for (const PathColumn& column : kPathColumns) out << ',' << PathKey(column, units);
    out << "\n";
    for (std::size_t k = 0; k < r.pathFrames.size(); ++k) {
      const veldra_path_point& p = r.pathFrames[k];
      out << k << ',' << PhaseName(p.phase);
      for (const PathColumn& column : kPathColumns) out << ',' << CsvNumber(PathValue(p, column, units));
      out << "\n";
    }
    return;
  }
  // These nine names and the nine values written in the loop below are kept in step by hand; a
  // column added to one must be added at the same position in the other.
  out << "index,time_s," << Key("downrange", u.lengthKey) << "," << Key("height", u.lengthKey)
      << "," << Key("lateral", u.lengthKey) << "," << Key("speed", u.speedKey)
      << ",spin_rpm,in_air,landing\n";
  for (int k = 0; k < ListedPoints(r, shown); ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    // The last two fields mark the landing from both sides. With landingIndex 5, row 4 ends in
    // 1,0, row 5 in 0,1 and row 6 in 0,0.
    out << k << ',' << TimeText(p.timeSeconds) << ',' << CsvFloat(Length(p.downrangeYards, units))
        << ',' << CsvFloat(Length(p.heightYards, units)) << ','
        << CsvFloat(Length(p.lateralYards, units)) << ',' << CsvFloat(Speed(p.speedMph, units))
        << ',' << CsvFloat(p.spinRpm) << ',' << (InAir(r, k) ? 1 : 0) << ','
        << (k == r.landingIndex ? 1 : 0) << "\n";
  }
}

void PrintJson(std::ostream& out, const ShotInput& in, const ShotResult& r, const RunContext& context,
               const LoadedTable& table, Units units, const MouseInfo* mouse, Points shown) {
  const UnitNames& u = NamesOf(units);
  // Made an array explicitly, because a default json value is null and a shot with no listed
  // points would then print null in place of [].
  nlohmann::json points = nlohmann::json::array();
  for (int k = 0; k < ListedPoints(r, shown); ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    points.push_back({{"time_s", JsonTime(p.timeSeconds)},
                      {Key("downrange", u.lengthKey), JsonFloat(Length(p.downrangeYards, units))},
                      {Key("height", u.lengthKey), JsonFloat(Length(p.heightYards, units))},
                      {Key("lateral", u.lengthKey), JsonFloat(Length(p.lateralYards, units))},
                      {Key("speed", u.speedKey), JsonFloat(Speed(p.speedMph, units))},
                      {"spin_rpm", JsonFloat(p.spinRpm)},
                      {"in_air", InAir(r, k)},
                      {"landing", k == r.landingIndex}});
  }
  nlohmann::json doc = {{"input", InputJson(in, units, r.computedSpinRpm)},
                        {"units", UnitsName(units)},
                        {"correction_table", TableJson(table)},
                        {"summary", SummaryJson(r)},
                        {"result", ResultJson(r, units)}};
  // A document has either "path" with its rate and end time or "points", not both. A reader can
  // tell which kind it holds by the member that is present.
  if (r.pathFps > 0.0) {
    nlohmann::json frames = nlohmann::json::array();
    for (const veldra_path_point& p : r.pathFrames) {
      nlohmann::json frame = {{"phase", PhaseName(p.phase)}};
      // Each frame is an object keyed by the CSV's column names, so the two formats can be
      // compared name by name.
      for (const PathColumn& column : kPathColumns) frame[PathKey(column, units)] = JsonNumber(PathValue(p, column, units));
      frames.push_back(frame);
    }
    doc["path_fps"] = r.pathFps;
    doc["path_end_s"] = JsonNumber(r.pathEndSeconds);
    doc["path"] = frames;
  } else {
    doc["points"] = points;
  }
  if (mouse != nullptr) doc["mouse"] = MouseJson(*mouse);
  // Adds the context's members at the top level of the document, beside "input" and "result", so a
  // new name in either place must not repeat one of the other's.
  AddContextJson(doc, context);
  out << doc.dump(2) << "\n";
}

}  // namespace

void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result,
               Format format, const LoadedTable& table, Units units, const MouseInfo* mouse,
               std::optional<Points> points, const RunContext& context) {
  // An explicit choice wins in every format. Without one, the table stops at the landing to stay
  // readable, while CSV and JSON carry all points.
  const Points shown = points ? *points : format == Format::Table ? Points::Flight : Points::All;
  switch (format) {
    case Format::Table: PrintTable(out, input, result, context, table, units, mouse, shown); break;
    case Format::Csv: PrintCsv(out, input, result, context, table, units, mouse, shown); break;
    case Format::Json: PrintJson(out, input, result, context, table, units, mouse, shown); break;
  }
}

}  // namespace veldra_cli
