/*
 * Renders one shot with its input and correction table as an aligned text table, CSV or JSON.
 * PrintShot picks the printer for the format; the CSV and JSON printers share InputJson and the
 * float helpers, so both show a value with the same digits. The printers walk the points by
 * pointCount, which therefore must not exceed the number of points stored. Flight metrics are
 * optional, and hasMetrics is checked before they are shown.
 */
#include "report.h"

#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace veldra_cli {

nlohmann::json InputJson(const ShotInput& in) {
  // Each element is a pair starting with a string, which is what makes nlohmann::json build an
  // object from the braces and not an array. The default json type sorts its keys, so the output
  // order is alphabetical, not the order written here.
  return {{"ball_speed_mph", in.ballSpeedMph},
          {"vla_deg", in.vlaDeg},
          {"hla_deg", in.hlaDeg},
          {"spin_rpm", in.spinRpm},
          {"spin_axis_deg", in.spinAxisDeg},
          {"wind_speed_ft_s", in.windSpeedFeetPerSecond},
          {"wind_direction_deg", in.windDirectionDeg},
          {"altitude_ft", in.altitudeFeet},
          {"temperature_f", in.temperatureF}};
}

nlohmann::json SummaryJson(const ShotResult& r) {
  return {{"carry_yd", JsonFloat(r.carryYards)},
          {"landing_lateral_yd", JsonFloat(r.landingLateralYards)},
          {"apex_yd", JsonFloat(r.apexYards)},
          {"final_spin_rpm", JsonFloat(r.finalSpinRpm)},
          {"point_count", r.pointCount}};
}

nlohmann::json MetricsJson(const ShotResult& r) {
  // Gives JSON null, so a document keeps its "metrics" key even for a shot without them.
  if (!r.hasMetrics) return nullptr;
  const veldra::FlightMetrics& m = r.metrics;
  return {{"landed", m.Landed},
          {"hang_time_s", m.HangTimeSeconds},
          {"descent_angle_deg", m.DescentAngleDeg},
          {"landing_speed_mph", m.LandingSpeedMph},
          {"apex_time_s", m.ApexTimeSeconds},
          {"greatest_height_yd", m.GreatestHeightYards},
          {"lateral_curve_yd", m.LateralCurveYards}};
}

// Builds the fields as one comma-separated run without a leading comma or line end, for the caller
// to append to its own line. A local stream keeps the nine significant digits from affecting the
// caller's formatting.
std::string MetricsCsv(const veldra::FlightMetrics& m) {
  std::ostringstream out;
  out << std::setprecision(9) << "landed=" << (m.Landed ? 1 : 0)
      << ",hang_time_s=" << m.HangTimeSeconds << ",descent_angle_deg=" << m.DescentAngleDeg
      << ",landing_speed_mph=" << m.LandingSpeedMph << ",apex_time_s=" << m.ApexTimeSeconds
      << ",greatest_height_yd=" << m.GreatestHeightYards
      << ",lateral_curve_yd=" << m.LateralCurveYards;
  return out.str();
}

namespace {

void PrintTable(std::ostream& out, const ShotInput& in, const ShotResult& r,
                const LoadedTable& table) {
  // Holds for the floating-point values that follow, while counts print as whole numbers. setw
  // lasts for one item only, so each column repeats it.
  out << std::fixed << std::setprecision(2);
  out << "Launch      ball speed " << in.ballSpeedMph << " mph, VLA " << in.vlaDeg << " deg, HLA "
      << in.hlaDeg << " deg, spin " << in.spinRpm << " rpm, spin axis " << in.spinAxisDeg
      << " deg\n";
  out << "Conditions  wind " << in.windSpeedFeetPerSecond << " ft/s at " << in.windDirectionDeg
      << " deg (0 = headwind), altitude " << in.altitudeFeet << " ft, temperature "
      << in.temperatureF << " F\n";
  out << "Correction  table " << Describe(table) << "\n\n";
  out << "Carry            " << std::setw(10) << r.carryYards << " yd\n";
  out << "Landing lateral  " << std::setw(10) << r.landingLateralYards << " yd\n";
  out << "Apex             " << std::setw(10) << r.apexYards << " yd\n";
  out << "Final spin       " << std::setw(10) << r.finalSpinRpm << " rpm\n";
  out << "Points           " << std::setw(10) << r.pointCount << "\n";
  // Without metrics these lines are left out altogether, not printed as zeros.
  if (r.hasMetrics) {
    const veldra::FlightMetrics& m = r.metrics;
    out << "Hang time        " << std::setw(10) << m.HangTimeSeconds << " s"
        << (m.Landed ? "" : " (still in the air at the last record)") << "\n";
    out << "Descent angle    " << std::setw(10) << m.DescentAngleDeg << " deg\n";
    out << "Landing speed    " << std::setw(10) << m.LandingSpeedMph << " mph\n";
    out << "Apex time        " << std::setw(10) << m.ApexTimeSeconds << " s\n";
    out << "Greatest height  " << std::setw(10) << m.GreatestHeightYards << " yd\n";
    out << "Lateral curve    " << std::setw(10) << m.LateralCurveYards << " yd\n";
  }
  out << "\n";
  out << "  #   time s  downrange yd   height yd  lateral yd   speed mph    spin rpm\n";
  // The widths here match the heading above: 3 for the index, 9 for time, 14 for downrange and 12
  // for each of the rest.
  for (int k = 0; k < r.pointCount; ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    out << std::setw(3) << k << std::setw(9) << p.timeSeconds << std::setw(14) << p.downrangeYards
        << std::setw(12) << p.heightYards << std::setw(12) << p.lateralYards << std::setw(12)
        << p.speedMph << std::setw(12) << p.spinRpm << "\n";
  }
}

// Writes three lines starting with "#" (summary, input, table), then a heading and one row per
// point, so a reader that skips "#" lines sees plain CSV.
void PrintCsv(std::ostream& out, const ShotInput& in, const ShotResult& r,
              const LoadedTable& table) {
  out << "# carry_yd=" << FloatText(r.carryYards)
      << ",landing_lateral_yd=" << FloatText(r.landingLateralYards)
      << ",apex_yd=" << FloatText(r.apexYards) << ",final_spin_rpm=" << FloatText(r.finalSpinRpm)
      << ",point_count=" << r.pointCount;
  if (r.hasMetrics) out << "," << MetricsCsv(r.metrics);
  out << "\n";
  // dump() without an indent stays on one line, so the whole object remains behind its "#".
  out << "# " << InputJson(in).dump() << "\n";
  out << "# correction_table=" << table.hash << ",source=" << table.source << "\n";
  out << "index,time_s,downrange_yd,height_yd,lateral_yd,speed_mph,spin_rpm\n";
  for (int k = 0; k < r.pointCount; ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    // Only the time uses the stream's number formatting, as 0.30 for 0.3. The other columns are
    // ready-made strings, so the precision of 2 that remains after defaultfloat does not round
    // them.
    out << k << ',' << std::setprecision(2) << std::fixed << p.timeSeconds << std::defaultfloat
        << ',' << FloatText(p.downrangeYards) << ',' << FloatText(p.heightYards) << ','
        << FloatText(p.lateralYards) << ',' << FloatText(p.speedMph) << ','
        << FloatText(p.spinRpm) << "\n";
  }
}

void PrintJson(std::ostream& out, const ShotInput& in, const ShotResult& r,
               const LoadedTable& table) {
  // Made an array explicitly so that a shot without points gives [] and not null.
  nlohmann::json points = nlohmann::json::array();
  for (int k = 0; k < r.pointCount; ++k) {
    const Point& p = r.points[static_cast<size_t>(k)];
    points.push_back({{"time_s", p.timeSeconds},
                      {"downrange_yd", JsonFloat(p.downrangeYards)},
                      {"height_yd", JsonFloat(p.heightYards)},
                      {"lateral_yd", JsonFloat(p.lateralYards)},
                      {"speed_mph", JsonFloat(p.speedMph)},
                      {"spin_rpm", JsonFloat(p.spinRpm)}});
  }
  const nlohmann::json doc = {
      {"input", InputJson(in)},
      {"correction_table", TableJson(table)},
      {"summary", SummaryJson(r)},
      {"metrics", MetricsJson(r)},
      {"points", points}};
  out << doc.dump(2) << "\n";
}

}  // namespace

double JsonFloat(float value) { return std::strtod(FloatText(value).c_str(), nullptr); }

std::string FloatText(float value) {
  char text[32];
  // Without a precision, to_chars writes the shortest decimal that reads back to the same float,
  // regardless of locale. 32 characters are more than that can need. It adds no terminating zero,
  // so the string is cut at result.ptr.
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

nlohmann::json TableJson(const LoadedTable& table) {
  return {{"source", table.source}, {"hash", table.hash}};
}

void PrintShot(std::ostream& out, const ShotInput& input, const ShotResult& result,
               Format format, const LoadedTable& table) {
  // There is no default case: a value outside the enumerators prints nothing.
  switch (format) {
    case Format::Table: PrintTable(out, input, result, table); break;
    case Format::Csv: PrintCsv(out, input, result, table); break;
    case Format::Json: PrintJson(out, input, result, table); break;
  }
}

}  // namespace veldra_cli
