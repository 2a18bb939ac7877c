/*
 * Runs the three commands that work on many shots: the standard launch of each club, a comparison
 * of modelled with measured shots, and a batch that computes the rows of a CSV file. All three
 * pass a workspace, the correction table and an optional surface to the compute functions, then
 * test the result with Finite. The two that read a file pull rows from ShotCsvReader; a row that
 * comes back with an error text is reported and passed over, and the run goes on. Batch alone
 * spreads work over threads, one window of rows at a time, and writes the results in input order.
 * Messages and progress go to stderr, apart from the results. Each command returns 2 when a row
 * was malformed or a flight not finite, else 0.
 */
#include "commands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "plot.h"
#include "shot_csv.h"

namespace veldra_cli {

namespace {

// Keeps running sums, so no difference has to be stored. Differences of +3 and -1 give sum 2,
// sumSquares 10 and count 2: mean +1.00, RMSE sqrt(5) = 2.24. The mean keeps the sign of a bias,
// while the RMSE also shows scatter that cancels out in the mean.
struct ErrorStats {
  double sum = 0.0, sumSquares = 0.0;
  int count = 0;
  void Add(double difference) {
    sum += difference;
    sumSquares += difference * difference;
    ++count;
  }
  // Mean and Rmse divide by count, so callers must first see that it is above zero; PrintStats and
  // the JSON summary both do.
  double Mean() const { return sum / count; }
  double Rmse() const { return std::sqrt(sumSquares / count); }
};

void PrintStats(const char* what, const ErrorStats& s, const char* unit = "yd") {
  if (s.count == 0) {
    std::printf("%s: no measured values\n", what);
    return;
  }
  std::printf("%s: mean error %+.2f %s, RMSE %.2f %s over %d shot%s\n", what, s.Mean(), unit,
              s.Rmse(), unit, s.count, s.count == 1 ? "" : "s");
}

// Quotes a text only when it holds a comma or a quote, and doubles the quotes inside, so that it
// stays one CSV field: 7i, "low" becomes "7i, ""low""".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// "+4.94", "-0.12", never "-0.00".
std::string SignedFixed(double value) {
  // The sign is taken from the formatted text, not from the value, so it agrees with the rounded
  // digits. The words "not finite" pass through without a plus.
  const std::string text = Fixed(value, 2);
  return text[0] == '-' || text == "not finite" ? text : "+" + text;
}

std::string Label(const ShotRow& row) {
  return row.label.empty() ? "line " + std::to_string(row.line) : row.label;
}

// Counts the data lines, for the progress bar's total.
long CountDataLines(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  // Starting at -1 cancels the header: a header and three shots count -1, 0, 1, 2, 3. Blank lines
  // and lines whose first visible character is # are left out.
  long count = -1;  // the header
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++count;
  }
  // A file that is empty or did not open leaves -1, which becomes 0; ProgressBar then shows
  // nothing.
  return count < 0 ? 0 : count;
}

// Draws one line on stderr and redraws it in place. A total of zero turns the bar off in the
// constructor, which also keeps Update from dividing by zero.
class ProgressBar {
 public:
  ProgressBar(long total, bool shown) : total_(total), shown_(shown && total > 0) {}
  void Update(long done) {
    if (!shown_) return;
    const int percent = static_cast<int>(100 * done / total_);
    // Redraws only when the whole percent changes, so a long batch prints about a hundred bars and
    // not one per shot. last_ starts at -1 so that 0% is drawn too.
    if (percent == last_) return;
    last_ = percent;
    // The bar has 40 cells and rounds down: 37% fills 37 * 40 / 100 = 14 of them and leaves 26
    // dots.
    const int filled = percent * 40 / 100;
    // The leading \r goes back to the start of the line, so each bar overwrites the last. No
    // newline follows, hence the explicit flush, and Finish to end the line.
    std::fprintf(stderr, "\r[%s%s] %3d%% %ld/%ld shots", std::string(filled, '#').c_str(),
                 std::string(40 - filled, '.').c_str(), percent, done, total_);
    std::fflush(stderr);
  }
  void Finish() {
    if (shown_) std::fprintf(stderr, "\n");
  }

 private:
  long total_;
  bool shown_;
  int last_ = -1;
};

}  // namespace

// Computes each entry of ClubTable under the same conditions and prints it as a table, CSV or one
// JSON document. A flight that is not finite still gets its row; it only changes the return value
// to 2. The surface may be null, and then the table and CSV leave out the total column.
int RunClubs(const ShotInput& conditions, const LoadedTable& table, Format format, Units units,
             const std::string& plotPath, const veldra::SurfaceParameters* surface) {
  const UnitNames& u = NamesOf(units);
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  nlohmann::json rows = nlohmann::json::array();
  std::vector<ClubBar> bars;
  int notFinite = 0;
  const nlohmann::json stated = InputJson(conditions, units);
  if (format == Format::Table) {
    std::printf("Conditions  wind %s %s at %s deg (0 = headwind), altitude %s %s, temperature %s %s, "
                "humidity %s %%\n",
                Fixed(Wind(conditions.windSpeedFeetPerSecond, units), 2).c_str(), u.wind,
                Fixed(conditions.windDirectionDeg, 2).c_str(),
                Fixed(Altitude(conditions.altitudeFeet, units), 2).c_str(), u.altitude,
                Fixed(Temperature(conditions.temperatureF, units), 2).c_str(), u.temperature,
                Fixed(conditions.humidityPercent, 2).c_str());
    std::printf("Correction  table %s\n\n", Describe(table).c_str());
    if (surface != nullptr) std::printf("Ground      %s\n\n", surface->Name);
    std::printf("index code  launch deg   spin rpm  %9s  %9s  %9s%s\n",
                (std::string("speed ") + u.speed).c_str(), (std::string("carry ") + u.length).c_str(),
                (std::string("apex ") + u.length).c_str(),
                surface ? ("  " + std::string(" total ") + u.length).c_str() : "");
  } else if (format == Format::Csv) {
    // The conditions and the table's identity go on # lines ahead of the header, so the CSV
    // carries what it was computed with. CountDataLines skips such lines too.
    std::printf("# conditions %s\n", stated.dump().c_str());
    std::printf("# correction_table=%s,source=%s\n", table.hash.c_str(), table.source.c_str());
    if (surface != nullptr) std::printf("# surface=%s\n", surface->Name);
    // The column names carry the unit keys, so a change of units changes the header along with the
    // values. The temporary strings behind c_str() live until the printf call has returned.
    std::printf("index,code,launch_deg,spin_rpm,ball_speed_%s,carry_%s,apex_%s%s\n", u.speedKey,
                u.lengthKey, u.lengthKey, surface ? (std::string(",total_") + u.lengthKey).c_str() : "");
  }
  for (int i = 0; i < veldra::kClubCount; ++i) {
    // The club's mouse launch at full power without scatter.
    const veldra::LaunchData launch = veldra::ScaleClubLaunch(i, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0f, 0.0f);
    const ShotResult r = ComputeLaunch(launch, conditions, *work, table.table, surface);
    const bool finite = Finite(r);
    if (!finite) ++notFinite;
    const veldra::ClubEntry& entry = veldra::ClubTable[i];
    const float carry = Length(r.carryYards, units), apex = Length(r.apexYards, units);
    // NAN stands for "no total" when the result has no ground part; it goes into the plot's bars
    // as well.
    const double total = r.hasGround ? Length(r.totalYards, units) : NAN;
    bars.push_back({entry.Code, carry, apex, total});
    if (format == Format::Table) {
      // Numbers are turned into text first and padded as strings, so a value that Fixed writes as
      // words still fits the column layout.
      std::printf("%5d %-4s %11s %10s %10s %10s %10s", i, entry.Code, Fixed(launch.VLA, 1).c_str(),
                  Fixed(launch.Spin, 0).c_str(), Fixed(Speed(launch.BallSpeed, units), 1).c_str(),
                  Fixed(carry, 2).c_str(), Fixed(apex, 2).c_str());
      if (surface != nullptr) std::printf(" %10s", Fixed(total, 2).c_str());
      std::printf("\n");
    } else if (format == Format::Csv) {
      std::printf("%d,%s,%s,%s,%s,%s,%s%s\n", i, entry.Code, Shortest(launch.VLA).c_str(),
                  Shortest(launch.Spin).c_str(), Shortest(Speed(launch.BallSpeed, units)).c_str(),
                  CsvFloat(carry).c_str(), CsvFloat(apex).c_str(),
                  surface ? ("," + CsvNumber(total)).c_str() : "");
    } else {
      rows.push_back({{"index", i},
                      {"code", entry.Code},
                      {"launch_deg", launch.VLA},
                      {"spin_rpm", launch.Spin},
                      {std::string("ball_speed_") + u.speedKey, JsonNumber(Speed(launch.BallSpeed, units))},
                      {std::string("carry_") + u.lengthKey, JsonFloat(carry)},
                      {std::string("apex_") + u.lengthKey, JsonFloat(apex)},
                      {"finite", finite},
                      {"ground", GroundJson(r, units)}});
    }
  }
  if (format == Format::Json) {
    const nlohmann::json doc = {{"conditions", stated},
                                {"units", units == Units::Metric ? "metric" : "imperial"},
                                {"correction_table", TableJson(table)},
                                {"clubs", rows}};
    std::cout << doc.dump(2) << "\n";
  }
  // The plot is written in addition to the chosen format, not in place of it.
  if (!plotPath.empty()) WriteGappingPlot(plotPath, bars, u.length);
  return notFinite > 0 ? 2 : 0;
}

namespace {

// One quantity compare sets against the measured value.
struct Compared {
  const char* name;  // as in the field names: carry, apex, lateral, descent, hang_time
  const char* unit;  // yd, deg, s
  ErrorStats stats;
};

}  // namespace

// Runs each measured shot through the model and reports model minus measured. The arrays compared,
// model, measured and diff share one index q, in the order carry, apex, lateral, descent,
// hang_time, total. A quantity added or moved must change in all of them, in kCompared and in the
// tests on q below.
int RunCompare(const std::string& csvPath, const std::string& plotPath, Format format,
               const LoadedTable& table, bool allowExtreme,
               const veldra::SurfaceParameters* surface) {
  ShotCsvReader reader(csvPath, true, allowExtreme);
  ShotRow row;
  std::string error;
  Compared compared[] = {{"carry", "yd", {}},   {"apex", "yd", {}},      {"lateral", "yd", {}},
                         {"descent", "deg", {}}, {"hang_time", "s", {}}, {"total", "yd", {}}};
  constexpr int kCompared = 6;
  std::vector<PlotShot> plotted;
  nlohmann::json rows = nlohmann::json::array();
  int malformed = 0, notFinite = 0;
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  if (format == Format::Table) {
    std::printf("correction table %s\n\n", Describe(table).c_str());
    std::printf("%-16s %7s %6s %6s %6s | %9s %9s %7s | %9s %9s %7s\n", "shot", "mph", "vla",
                "spin", "axis", "carry", "measured", "diff", "apex", "measured", "diff");
  } else if (format == Format::Csv) {
    std::printf("# correction_table=%s,source=%s\n", table.hash.c_str(), table.source.c_str());
    std::printf("line,label,ball_speed_mph,vla_deg,spin_rpm,spin_axis_deg,finite");
    for (const Compared& c : compared) {
      std::printf(",%s_%s,measured_%s_%s,%s_diff_%s,%s_diff_pct", c.name, c.unit, c.name, c.unit,
                  c.name, c.unit, c.name);
    }
    std::printf("\n");
  }
  while (reader.Next(row, error)) {
    // Next returns true for a malformed row and sets error. Such a row is counted and dropped
    // here, before it can reach the statistics, the rows or the plot.
    if (!error.empty()) {
      std::fprintf(stderr, "veldra compare: %s\n", error.c_str());
      ++malformed;
      continue;
    }
    const ShotResult result = ComputeShot(row.input, *work, table.table, surface);
    const bool finite = Finite(result);
    if (!finite) {
      ++notFinite;
      std::fprintf(stderr, "veldra compare: %s:%d: the flight gives numbers that are not finite\n",
                   csvPath.c_str(), row.line);
    }
    const veldra::FlightMetrics& m = result.metrics;
    // Values in the order of compared. The hang time is rounded to hundredths before it is
    // compared, so 6.237 s counts as 6.24 s and its difference is taken from that. Without a
    // ground part the total is NAN.
    const double model[] = {result.carryYards, result.apexYards, result.landingLateralYards,
                            m.DescentAngleDeg, std::round(m.HangTimeSeconds * 100.0) / 100.0,
                            result.hasGround ? result.totalYards : NAN};
    // The total is compared only with a surface to roll on.
    const std::optional<double> measured[] = {
        row.measuredCarryYards,      row.measuredApexYards, row.measuredLateralYards,
        row.measuredDescentDeg,      row.measuredHangTimeSeconds,
        surface ? row.measuredTotalYards : std::nullopt};
    // A difference exists only when the quantity was measured and the flight is finite. One NaN
    // added to the sums would spoil the mean and RMSE of the whole file.
    std::optional<double> diff[kCompared];
    for (int q = 0; q < kCompared; ++q) {
      if (measured[q] && finite) {
        // Positive means that the model is above the measurement: 172.5 modelled against 170.0
        // measured gives +2.5.
        diff[q] = model[q] - *measured[q];
        compared[q].stats.Add(*diff[q]);
      }
    }
    // Percent of the measured value, or nothing when there is no difference or the measured value
    // is zero, as a dead straight lateral can be. The divisor keeps its sign: -8 modelled against
    // -10 measured is a difference of +2 and -20 percent.
    auto percent = [&](int q) -> std::optional<double> {
      if (!diff[q] || *measured[q] == 0.0) return std::nullopt;
      return 100.0 * *diff[q] / *measured[q];
    };
    if (format == Format::Table) {
      // The format %-16.16s both pads and cuts the label to 16 characters, so a long one cannot
      // push the columns out of line. The measured carry is dereferenced without a test, so each
      // row that gets here must have one; the other measured values may be absent and show as "-".
      std::printf("%-16.16s %7.1f %6.1f %6.0f %6.1f | %9s %9.2f %7s |", Label(row).c_str(),
                  row.input.ballSpeedMph, row.input.vlaDeg, row.input.spinRpm,
                  row.input.spinAxisDeg, Fixed(result.carryYards, 2).c_str(),
                  *row.measuredCarryYards, diff[0] ? SignedFixed(*diff[0]).c_str() : "-");
      std::printf(" %9s %9s %7s\n", Fixed(result.apexYards, 2).c_str(),
                  row.measuredApexYards ? Fixed(*row.measuredApexYards, 2).c_str() : "-",
                  diff[1] ? SignedFixed(*diff[1]).c_str() : "-");
    } else {
      nlohmann::json shot = {{"line", row.line},
                             {"label", Label(row)},
                             {"input", InputJson(row.input)},
                             {"finite", finite}};
      // Builds the keys from name and unit, which gives carry_yd, measured_carry_yd, carry_diff_yd
      // and carry_diff_pct, the same names as in the CSV header.
      for (int q = 0; q < kCompared; ++q) {
        const Compared& c = compared[q];
        const std::string unit = std::string("_") + c.unit;
        // The first three quantities are written as floats and the rest as doubles. The CSV branch
        // below makes the same q < 3 split, so both must change together.
        shot[c.name + unit] = q < 3 ? JsonFloat(static_cast<float>(model[q])) : JsonNumber(model[q]);
        // Index 5 is the total, the one quantity that depends on the ground, so the ground object
        // is added beside it.
        if (q == 5) shot["ground"] = GroundJson(result);
        shot[std::string("measured_") + c.name + unit] =
            measured[q] ? nlohmann::json(*measured[q]) : nlohmann::json(nullptr);
        shot[c.name + std::string("_diff") + unit] = diff[q] ? JsonNumber(*diff[q]) : nlohmann::json(nullptr);
        shot[c.name + std::string("_diff_pct")] = percent(q) ? JsonNumber(*percent(q)) : nlohmann::json(nullptr);
      }
      if (format == Format::Csv) {
        std::cout << row.line << ',' << CsvField(Label(row)) << ',' << Shortest(row.input.ballSpeedMph)
                  << ',' << Shortest(row.input.vlaDeg) << ',' << Shortest(row.input.spinRpm) << ','
                  << Shortest(row.input.spinAxisDeg) << ',' << (finite ? 1 : 0);
        for (int q = 0; q < kCompared; ++q) {
          // A flight that is not finite leaves the model, difference and percent fields empty but
          // keeps their commas and the measured value, so the columns still line up with the
          // header.
          std::cout << ',' << (finite ? (q < 3 ? CsvFloat(static_cast<float>(model[q])) : CsvNumber(model[q])) : "")
                    << ',' << (measured[q] ? Shortest(*measured[q]) : "") << ','
                    << (diff[q] ? CsvNumber(*diff[q]) : "") << ','
                    << (percent(q) ? CsvNumber(*percent(q)) : "");
        }
        std::cout << '\n';
      }
      rows.push_back(shot);
    }
    if (!plotPath.empty()) {
      plotted.push_back({Label(row), result, row.input, row.measuredCarryYards, row.measuredApexYards,
                         row.measuredLateralYards});
    }
  }
  std::cout.flush();
  // Carry and apex get a line even when nothing was measured, since PrintStats has words for that.
  // The space in "apex " lines it up with "carry".
  if (format == Format::Table) {
    std::printf("\n");
    PrintStats("carry", compared[0].stats);
    PrintStats("apex ", compared[1].stats);
    // The others only when the file measured them.
    for (int q = 2; q < kCompared; ++q) {
      if (compared[q].stats.count > 0) PrintStats(compared[q].name, compared[q].stats, compared[q].unit);
    }
  } else if (format == Format::Json) {
    nlohmann::json doc = {{"file", csvPath},
                          {"correction_table", TableJson(table)},
                          {"shots", rows},
                          {"malformed_rows", malformed},
                          {"not_finite_shots", notFinite}};
    for (const Compared& c : compared) {
      const ErrorStats& st = c.stats;
      // With nothing compared the mean and RMSE are null, since dividing by a count of zero has no
      // meaning; the _compared count tells the reader why.
      doc[c.name + std::string("_mean_error_") + c.unit] = st.count ? nlohmann::json(st.Mean()) : nullptr;
      doc[c.name + std::string("_rmse_") + c.unit] = st.count ? nlohmann::json(st.Rmse()) : nullptr;
      doc[c.name + std::string("_compared")] = st.count;
    }
    std::cout << doc.dump(2) << "\n";
  }
  if (!plotPath.empty()) WriteFlightPlot(plotPath, plotted);
  if (malformed > 0) {
    std::fprintf(stderr, "veldra compare: %d malformed row%s skipped\n", malformed,
                 malformed == 1 ? "" : "s");
  }
  return malformed > 0 || notFinite > 0 ? 2 : 0;
}

namespace {

// One shot of a batch: its row as read, and its output line.
struct BatchShot {
  ShotRow row;
  std::string error;  // a malformed row: nothing computed
  std::string text;   // the shot's CSV row or JSON line
  // Set only for a row that was computed. The slots are reused from window to window, so finite
  // and text may be left from an earlier row; RunBatch tests error first and does not read them
  // for a malformed one.
  bool finite = true;
};

// Declared ahead because ComputeWindow calls it before its definition.
void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table, Units units, bool ground);

// Computes and formats the shots of a window on one thread per workspace; every shot is a
// function of its row alone, so the order of work does not show in the text.
void ComputeWindow(std::vector<BatchShot>& window, std::size_t count, bool jsonLines,
                   const LoadedTable& table, Units units, const veldra::SurfaceParameters* surface,
                   std::vector<std::unique_ptr<veldra::TrajectoryWorkspace>>& workspaces) {
  // Shared by all threads. Each next++ hands out an index once, so no two threads touch the same
  // slot. With two threads one takes 0 and the other 1, and whichever is done first takes 2, which
  // evens out slow and fast shots.
  std::atomic<std::size_t> next{0};
  auto work = [&](veldra::TrajectoryWorkspace& workspace) {
    std::ostringstream text;
    for (std::size_t i = next++; i < count; i = next++) {
      BatchShot& shot = window[i];
      if (!shot.error.empty()) continue;
      // The stream is reused within a thread and must be emptied, or each text would also hold the
      // ones before it.
      text.str("");
      const ShotResult result = ComputeShot(shot.row.input, workspace, table.table, surface);
      shot.finite = Finite(result);
      WriteBatchShot(text, shot.row, result, jsonLines, table, units, surface != nullptr);
      shot.text = text.str();
    }
  };
  // With one workspace the work runs on the calling thread and no thread is started.
  if (workspaces.size() == 1) {
    work(*workspaces[0]);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(workspaces.size());
  // Each thread gets a workspace of its own, since the computation is handed it to work in.
  // std::ref is needed because std::thread copies its arguments. The lambda is copied too, but it
  // captures by reference, so all copies share next and window.
  for (auto& workspace : workspaces) threads.emplace_back(work, std::ref(*workspace));
  // The threads use next, a local of this function, and fill slots that RunBatch reads straight
  // afterwards, so all must end before the return.
  for (std::thread& thread : threads) thread.join();
}

// Writes one shot as a single JSON line or a CSV row. The order of the CSV fields must match the
// header written in RunBatch, field for field, including the ground columns at the end. The JSON
// line has a ground entry in either case.
void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table, Units units, bool ground) {
  const ShotInput& in = row.input;
  if (jsonLines) {
    const nlohmann::json line = {{"line", row.line},
                                 {"label", row.label},
                                 {"input", InputJson(in, units)},
                                 {"correction_table", table.hash},
                                 {"summary", SummaryJson(r, units)},
                                 {"metrics", MetricsJson(r, units)},
                                 {"ground", GroundJson(r, units)}};
    out << line.dump() << '\n';
    return;
  }
  const veldra::FlightMetrics& m = r.metrics;
  const bool finite = Finite(r);
  // These three write an empty field for a flight that is not finite, while the inputs, the flags
  // and the table hash are still written. The row keeps its number of columns, and the finite
  // column says 0.
  auto result = [&](float value) { return finite ? CsvFloat(value) : std::string(); };
  auto metric = [&](double value) { return finite ? CsvNumber(value) : std::string(); };
  auto time = [&](double value) { return finite ? TimeText(value) : std::string(); };
  out << row.line << ',' << CsvField(row.label) << ',' << Shortest(Speed(in.ballSpeedMph, units))
      << ',' << Shortest(in.vlaDeg) << ',' << Shortest(in.hlaDeg) << ',' << Shortest(in.spinRpm)
      << ',' << Shortest(in.spinAxisDeg) << ',' << Shortest(Wind(in.windSpeedFeetPerSecond, units))
      << ',' << Shortest(in.windDirectionDeg) << ',' << Shortest(Altitude(in.altitudeFeet, units))
      << ',' << Shortest(Temperature(in.temperatureF, units)) << ',' << Shortest(in.humidityPercent)
      << ',' << (finite ? 1 : 0) << ',' << result(Length(r.carryYards, units)) << ','
      << result(Length(r.landingLateralYards, units)) << ',' << result(Length(r.apexYards, units))
      << ',' << result(r.finalSpinRpm) << ',' << (m.Landed ? 1 : 0) << ','
      << time(m.HangTimeSeconds) << ',' << metric(m.DescentAngleDeg) << ','
      << metric(Speed(m.LandingSpeedMph, units)) << ',' << time(m.ApexTimeSeconds) << ','
      << metric(Length(m.GreatestHeightYards, units)) << ','
      << metric(Length(m.LateralCurveYards, units)) << ',' << table.hash;
  if (ground) {
    out << ',' << r.surface << ',' << metric(Length(r.rollYards, units)) << ','
        << metric(Length(r.totalYards, units)) << ',' << metric(Length(r.restLateralYards, units))
        << ',' << r.bounces << ',' << metric(r.timeToRestSeconds) << ',' << (r.spunBack ? 1 : 0);
  }
  out << '\n';
}

}  // namespace

// Reads, computes and writes in windows, so the output follows the input order whatever the number
// of jobs. Throws when the output cannot be opened or written; malformed rows and flights that are
// not finite are only counted and reported.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs, const LoadedTable& table, Units units,
             bool allowExtreme, const veldra::SurfaceParameters* surface) {
  ShotCsvReader reader(csvPath, false, allowExtreme);
  std::ofstream file;
  if (outputPath != "-") {
    // Binary mode keeps "\n" as written on every platform.
    file.open(outputPath, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + outputPath);
  }
  std::ostream& out = outputPath == "-" ? std::cout : file;

  // A shot costs about half a millisecond: show progress for more than about a second of work.
  constexpr long kShotsPerSecond = 1800;
  const long total = CountDataLines(csvPath);
  // Always shows the bar even when stderr is not a terminal; Auto needs a terminal and more than
  // 1800 data lines. A total of zero hides it in either case.
  const bool show = progress == Progress::Always ||
                    (progress == Progress::Auto && isatty(STDERR_FILENO) && total > kShotsPerSecond);
  ProgressBar bar(total, show);

  if (!jsonLines) {
    const UnitNames& u = NamesOf(units);
    const std::string l = u.lengthKey, sp = u.speedKey;
    out << "line,label,ball_speed_" << sp << ",vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_"
        << u.windKey << ",wind_direction_deg,altitude_" << u.altitudeKey << ",temperature_"
        << u.temperatureKey << ",humidity_pct,finite,carry_" << l << ",landing_lateral_" << l
        << ",apex_" << l << ",final_spin_rpm,landed,hang_time_s,descent_angle_deg,landing_speed_"
        << sp << ",apex_time_s,greatest_height_" << l << ",lateral_curve_" << l
        << ",correction_table";
    // Must be tested on the same condition as the ground fields of WriteBatchShot, or the header
    // and rows would differ in length.
    if (surface != nullptr) {
      out << ",surface,roll_" << l << ",total_" << l << ",rest_lateral_" << l
          << ",bounces,time_to_rest_s,spun_back";
    }
    out << "\n";
  }

  // Memory stays bounded: a window of shots is read, computed on every job and written in
  // input order before the next is read. 64 shots a job keep the threads' ends close together.
  const std::size_t jobCount = static_cast<std::size_t>(jobs < 1 ? 1 : jobs);
  const std::size_t windowSize = 64 * jobCount;
  std::vector<std::unique_ptr<veldra::TrajectoryWorkspace>> workspaces;
  for (std::size_t j = 0; j < jobCount; ++j) {
    workspaces.push_back(std::make_unique<veldra::TrajectoryWorkspace>());
  }
  std::vector<BatchShot> window(windowSize);
  long done = 0;
  int malformed = 0, notFinite = 0;
  bool more = true;
  // With a window of 256, a file of 300 rows takes passes of 256 and 44. When the rows end exactly
  // at a window's edge, one more pass reads nothing and does no harm with a count of 0.
  while (more) {
    std::size_t count = 0;
    while (count < windowSize) {
      BatchShot& shot = window[count];
      // The slot may hold the error of a row from the window before, which would make
      // ComputeWindow skip a good one.
      shot.error.clear();
      if (!reader.Next(shot.row, shot.error)) {
        more = false;
        break;
      }
      // Malformed rows take a slot as well, so their messages come out in file order among the
      // shots.
      ++count;
    }
    ComputeWindow(window, count, jsonLines, table, units, surface, workspaces);
    for (std::size_t i = 0; i < count; ++i) {
      // Counts malformed rows too, since CountDataLines included them in the total.
      bar.Update(++done);
      if (!window[i].error.empty()) {
        // Ends the bar's line, so that the message starts on a line of its own; the next change of
        // percent draws the bar afresh below it.
        if (show) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "veldra batch: %s\n", window[i].error.c_str());
        ++malformed;
        continue;
      }
      // The shot is reported but, unlike a malformed row, still written, with finite as 0 and its
      // results empty.
      if (!window[i].finite) {
        if (show) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "veldra batch: %s:%d: the flight gives numbers that are not finite\n",
                     csvPath.c_str(), window[i].row.line);
        ++notFinite;
      }
      out << window[i].text;
    }
  }
  bar.Finish();
  // Flushing before the test brings out failures still hidden in the buffer, such as a full disk,
  // so that a cut-off file does not end in a normal return.
  out.flush();
  if (!out) throw std::runtime_error("writing " + outputPath + " failed");
  if (malformed > 0) {
    std::fprintf(stderr, "veldra batch: %d malformed row%s skipped\n", malformed,
                 malformed == 1 ? "" : "s");
  }
  if (notFinite > 0) {
    std::fprintf(stderr, "veldra batch: %d shot%s flagged as not finite\n", notFinite,
                 notFinite == 1 ? "" : "s");
  }
  return malformed > 0 || notFinite > 0 ? 2 : 0;
}

}  // namespace veldra_cli
