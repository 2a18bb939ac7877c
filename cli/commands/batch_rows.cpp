/*
 * Formats one computed shot as a line of text, a CSV row or a JSON object, and writes the CSV
 * header the rows sit under. Header and row are built apart: the same tests on the context and the
 * pressure flag add the same optional columns in the same order, so a caller passes both the same
 * units, context and flag, and a column added to one belongs at the same place in the other.
 * Values arrive in fixed units and are converted only as they are written. A JSON line returns
 * before the column code and needs no header.
 */
#include "commands/batch_rows.h"

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "report.h"
#include "text.h"

namespace veldra_cli {

void WriteBatchHeader(std::ostream& out, Units units, const RunContext& context, bool pressure) {
  const bool ground = !context.surface.empty();
  const UnitNames& u = NamesOf(units);
  const std::string l = u.lengthKey, sp = u.speedKey;
  out << "line,label,ball_speed_" << sp << ",vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_"
      << u.windKey << ",wind_direction_deg,altitude_" << u.altitudeKey << ",temperature_"
      << u.temperatureKey << ",humidity_pct,finite,carry_" << l << ",landing_lateral_" << l
      << ",apex_" << l << ",final_spin_rpm,landed,hang_time_s,descent_angle_deg,landing_speed_"
      << sp << ",apex_time_s,greatest_height_" << l << ",lateral_curve_" << l
      << ",correction_table";
  // The test is on the run's surface, not on a shot, so every row can match the header's field
  // count.
  if (ground) {
    out << ",surface,roll_" << l << ",total_" << l << ",rest_lateral_" << l
        << ",bounces,time_to_rest_s,spun_back";
  }
  // Run-wide facts repeated on every row, as the table's hash is: after every other column,
  // so the columns before them stay where they were.
  if (context.stimpFeet) out << ",stimp_ft";
  if (!context.surfaceFile.empty()) out << ",surface_file";
  if (!context.columnMap.empty()) out << ",column_map";
  // The reading the row's altitude was found from (empty where the row gave none).
  if (pressure) out << ",pressure_hpa";
  out << "\n";
}

// Keeps no state between calls and writes only to out, so the batch threads can format different
// shots at once, each into a stream of its own.
void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table, Units units, const RunContext& context,
                    bool pressure) {
  const bool ground = !context.surface.empty();
  const ShotInput& in = row.input;
  if (jsonLines) {
    nlohmann::json line = {{"line", row.line},
                                 {"label", row.label},
                                 {"input", InputJson(in, units, r.computedSpinRpm)},
                                 {"correction_table", table.hash},
                                 {"summary", SummaryJson(r, units)},
                                 {"metrics", MetricsJson(r, units)},
                                 {"ground", GroundJson(r, units)}};
    AddContextJson(line, context);
    // Without an indent argument dump() puts the whole object on one line, as JSON Lines needs.
    out << line.dump() << '\n';
    return;
  }
  const Metrics& m = r.metrics;
  // Decided once for the whole shot: when false, all the computed measurements are left empty,
  // while the inputs, the landed and spun-back flags and the bounce count are still written. The
  // empty strings stand between their commas, so later columns keep their places.
  const bool finite = Finite(r);
  auto result = [&](float value) { return finite ? CsvFloat(value) : std::string(); };
  auto metric = [&](double value) { return finite ? CsvNumber(value) : std::string(); };
  auto time = [&](double value) { return finite ? TimeText(value) : std::string(); };
  // The inputs as the output's units show them; a value converted beyond a double
  // (--allow-extreme) is not finite and left empty, as any other such value.
  out << row.line << ',' << CsvField(row.label) << ',' << CsvNumber(Speed(in.ballSpeedMph, units))
      << ',' << CsvNumber(in.vlaDeg) << ',' << CsvNumber(in.hlaDeg) << ',' << CsvNumber(in.spinRpm)
      << ',' << CsvNumber(in.spinAxisDeg) << ',' << CsvNumber(Wind(in.windSpeedFeetPerSecond, units))
      << ',' << CsvNumber(in.windDirectionDeg) << ',' << CsvNumber(Altitude(in.altitudeFeet, units))
      << ',' << CsvNumber(Temperature(in.temperatureF, units)) << ',' << CsvNumber(in.humidityPercent)
      << ',' << (finite ? 1 : 0) << ',' << result(Length(r.carryYards, units)) << ','
      << result(Length(r.landingLateralYards, units)) << ',' << result(Length(r.apexYards, units))
      << ',' << result(r.finalSpinRpm) << ',' << (m.landed ? 1 : 0) << ','
      << time(m.hangTimeSeconds) << ',' << metric(m.descentAngleDeg) << ','
      << metric(Speed(m.landingSpeedMph, units)) << ',' << time(m.apexTimeSeconds) << ','
      << metric(Length(m.greatestHeightYards, units)) << ','
      << metric(Length(m.lateralCurveYards, units)) << ',' << table.hash;
  if (ground) {
    out << ',' << r.surface << ',' << metric(MachineRoll(r, units)) << ','
        << metric(MachineTotal(r, units)) << ',' << metric(Length(r.restLateralYards, units))
        << ',' << r.bounces << ',' << metric(r.timeToRestSeconds) << ',' << (r.spunBack ? 1 : 0);
  }
  if (context.stimpFeet) out << ',' << Shortest(*context.stimpFeet);
  if (!context.surfaceFile.empty()) out << ',' << CsvField(AsUtf8(context.surfaceFile));
  if (!context.columnMap.empty()) out << ',' << CsvField(AsUtf8(context.columnMap));
  // A row without a reading still writes its comma, so it ends in an empty field rather than one
  // field short.
  if (pressure) out << ',' << (in.pressureHpa ? CsvNumber(*in.pressureHpa) : std::string());
  out << '\n';
}

}  // namespace veldra_cli
