#include "commands/batch_rows.h"

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "report/report.h"
#include "report/result_fields.h"
#include "io/inputs.h"
#include "io/text.h"

namespace veldra_cli {

void WriteBatchHeader(std::ostream& out, Units units, const RunContext& context, bool pressure,
                      bool model) {
  const UnitNames& u = NamesOf(units);
  out << "line,label,ball_speed_" << u.speedKey << ",vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_"
      << u.windKey << ",wind_direction_deg,altitude_" << u.altitudeKey << ",temperature_"
      << u.temperatureKey << ",humidity_pct,finite," << ResultCsvHeader(units) << ",correction_table";
  // Run-wide facts repeated on every row, as the table's hash is: after every other column,
  // so the columns before them stay where they were.
  if (!context.surface.empty()) out << ",surface";
  if (context.stimpFeet) out << ",stimp_ft";
  if (!context.surfaceFile.empty()) out << ",surface_file";
  if (!context.columnMap.empty()) out << ",column_map";
  // The reading the row's altitude was found from (empty where the row gave none).
  if (pressure) out << ",pressure_hpa";
  // The model each row flew with, under the name a shot file gives it, so the output reads back.
  if (model) out << ",model";
  out << "\n";
}

void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table, Units units, const RunContext& context,
                    bool pressure, bool model) {
  const ShotInput& in = row.input;
  if (jsonLines) {
    nlohmann::json line = {{"line", row.line},
                           {"label", row.label},
                           {"input", InputJson(in, units, r.computedSpinRpm)},
                           {"correction_table", table.hash},
                           {"summary", SummaryJson(r)},
                           {"result", ResultJson(r, units)}};
    AddContextJson(line, context);
    if (model) line["model"] = ModelName(in.model);
    out << line.dump() << '\n';
    return;
  }
  const bool finite = Finite(r);
  // The inputs as the output's units show them; a value converted beyond a double
  // (--allow-extreme) is not finite and left empty, as any other such value.
  out << row.line << ',' << CsvField(row.label) << ',' << CsvNumber(Speed(in.ballSpeedMph, units))
      << ',' << CsvNumber(in.vlaDeg) << ',' << CsvNumber(in.hlaDeg) << ',' << CsvNumber(in.spinRpm)
      << ',' << CsvNumber(in.spinAxisDeg) << ',' << CsvNumber(Wind(in.windSpeedFeetPerSecond, units))
      << ',' << CsvNumber(in.windDirectionDeg) << ',' << CsvNumber(Altitude(in.altitudeFeet, units))
      << ',' << CsvNumber(Temperature(in.temperatureF, units)) << ',' << CsvNumber(in.humidityPercent)
      << ',' << (finite ? 1 : 0) << ResultCsvFields(r, units, !finite) << ',' << table.hash;
  if (!context.surface.empty()) out << ',' << CsvField(context.surface);
  if (context.stimpFeet) out << ',' << Shortest(*context.stimpFeet);
  if (!context.surfaceFile.empty()) out << ',' << CsvField(AsUtf8(context.surfaceFile));
  if (!context.columnMap.empty()) out << ',' << CsvField(AsUtf8(context.columnMap));
  if (pressure) out << ',' << (in.pressureHpa ? CsvNumber(*in.pressureHpa) : std::string());
  if (model) out << ',' << ModelName(in.model);
  out << '\n';
}

}  // namespace veldra_cli
