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

#include "plot.h"
#include "shot_csv.h"

namespace veldra_cli {

namespace {

struct ErrorStats {
  double sum = 0.0, sumSquares = 0.0;
  int count = 0;
  void Add(double difference) {
    sum += difference;
    sumSquares += difference * difference;
    ++count;
  }
};

void PrintStats(const char* what, const ErrorStats& s) {
  if (s.count == 0) {
    std::printf("%s: no measured values\n", what);
    return;
  }
  std::printf("%s: mean error %+.2f yd, RMSE %.2f yd over %d shot%s\n", what, s.sum / s.count,
              std::sqrt(s.sumSquares / s.count), s.count, s.count == 1 ? "" : "s");
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Label(const ShotRow& row) {
  return row.label.empty() ? "line " + std::to_string(row.line) : row.label;
}

// Counts the data lines, for the progress bar's total.
long CountDataLines(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  long count = -1;  // the header
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++count;
  }
  return count < 0 ? 0 : count;
}

class ProgressBar {
 public:
  ProgressBar(long total, bool shown) : total_(total), shown_(shown && total > 0) {}
  void Update(long done) {
    if (!shown_) return;
    const int percent = static_cast<int>(100 * done / total_);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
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

int RunCompare(const std::string& csvPath, const std::string& plotPath, Format format,
               const LoadedTable& table) {
  ShotCsvReader reader(csvPath, true);
  ShotRow row;
  std::string error;
  ErrorStats carry, apex;
  std::vector<PlotShot> plotted;
  nlohmann::json rows = nlohmann::json::array();
  int malformed = 0;
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  if (format == Format::Table) {
    std::printf("correction table %s\n\n", Describe(table).c_str());
    std::printf("%-16s %7s %6s %6s %6s | %9s %9s %7s | %9s %9s %7s\n", "shot", "mph", "vla",
                "spin", "axis", "carry", "measured", "diff", "apex", "measured", "diff");
  } else if (format == Format::Csv) {
    std::printf("# correction_table=%s,source=%s\n", table.hash.c_str(), table.source.c_str());
    std::printf("line,label,ball_speed_mph,vla_deg,spin_rpm,spin_axis_deg,carry_yd,"
                "measured_carry_yd,carry_diff_yd,apex_yd,measured_apex_yd,apex_diff_yd\n");
  }
  while (reader.Next(row, error)) {
    if (!error.empty()) {
      std::fprintf(stderr, "veldra compare: %s\n", error.c_str());
      ++malformed;
      continue;
    }
    const ShotResult result = ComputeShot(row.input, *work, table.table);
    const double carryDiff = result.carryYards - *row.measuredCarryYards;
    carry.Add(carryDiff);
    std::optional<double> apexDiff;
    if (row.measuredApexYards) {
      apexDiff = result.apexYards - *row.measuredApexYards;
      apex.Add(*apexDiff);
    }
    if (format == Format::Table) {
      std::printf("%-16.16s %7.1f %6.1f %6.0f %6.1f | %9.2f %9.2f %+7.2f |", Label(row).c_str(),
                  row.input.ballSpeedMph, row.input.vlaDeg, row.input.spinRpm,
                  row.input.spinAxisDeg, static_cast<double>(result.carryYards),
                  *row.measuredCarryYards, carryDiff);
      if (apexDiff) {
        std::printf(" %9.2f %9.2f %+7.2f\n", static_cast<double>(result.apexYards),
                    *row.measuredApexYards, *apexDiff);
      } else {
        std::printf(" %9.2f %9s %7s\n", static_cast<double>(result.apexYards), "-", "-");
      }
    } else {
      nlohmann::json shot = {{"line", row.line},
                             {"label", Label(row)},
                             {"input", InputJson(row.input)},
                             {"carry_yd", JsonFloat(result.carryYards)},
                             {"measured_carry_yd", *row.measuredCarryYards},
                             {"carry_diff_yd", carryDiff},
                             {"apex_yd", JsonFloat(result.apexYards)},
                             {"measured_apex_yd", row.measuredApexYards ? nlohmann::json(*row.measuredApexYards) : nlohmann::json(nullptr)},
                             {"apex_diff_yd", apexDiff ? nlohmann::json(*apexDiff) : nlohmann::json(nullptr)}};
      if (format == Format::Csv) {
        std::cout << row.line << ',' << CsvField(Label(row)) << ',' << row.input.ballSpeedMph
                  << ',' << row.input.vlaDeg << ',' << row.input.spinRpm << ','
                  << row.input.spinAxisDeg << ',' << FloatText(result.carryYards) << ','
                  << *row.measuredCarryYards << ',' << carryDiff << ','
                  << FloatText(result.apexYards) << ','
                  << (row.measuredApexYards ? std::to_string(*row.measuredApexYards) : "") << ','
                  << (apexDiff ? std::to_string(*apexDiff) : "") << '\n';
      }
      rows.push_back(shot);
    }
    if (!plotPath.empty()) plotted.push_back({Label(row), result});
  }
  if (format == Format::Table) {
    std::printf("\n");
    PrintStats("carry", carry);
    PrintStats("apex ", apex);
  } else if (format == Format::Json) {
    auto rmse = [](const ErrorStats& s) {
      return s.count ? nlohmann::json(std::sqrt(s.sumSquares / s.count)) : nlohmann::json(nullptr);
    };
    auto mean = [](const ErrorStats& s) {
      return s.count ? nlohmann::json(s.sum / s.count) : nlohmann::json(nullptr);
    };
    const nlohmann::json doc = {{"file", csvPath},
                                {"correction_table", TableJson(table)},
                                {"shots", rows},
                                {"carry_mean_error_yd", mean(carry)},
                                {"carry_rmse_yd", rmse(carry)},
                                {"apex_mean_error_yd", mean(apex)},
                                {"apex_rmse_yd", rmse(apex)},
                                {"malformed_rows", malformed}};
    std::cout << doc.dump(2) << "\n";
  }
  if (!plotPath.empty()) WriteFlightPlot(plotPath, plotted);
  if (malformed > 0) {
    std::fprintf(stderr, "veldra compare: %d malformed row%s skipped\n", malformed,
                 malformed == 1 ? "" : "s");
    return 2;
  }
  return 0;
}

namespace {

// One shot of a batch: its row as read, and its output line.
struct BatchShot {
  ShotRow row;
  std::string error;  // a malformed row: nothing computed
  std::string text;   // the shot's CSV row or JSON line
};

void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table);

// Computes and formats the shots of a window on one thread per workspace; every shot is a
// function of its row alone, so the order of work does not show in the text.
void ComputeWindow(std::vector<BatchShot>& window, std::size_t count, bool jsonLines,
                   const LoadedTable& table,
                   std::vector<std::unique_ptr<veldra::TrajectoryWorkspace>>& workspaces) {
  std::atomic<std::size_t> next{0};
  auto work = [&](veldra::TrajectoryWorkspace& workspace) {
    std::ostringstream text;
    text << std::setprecision(9);
    for (std::size_t i = next++; i < count; i = next++) {
      BatchShot& shot = window[i];
      if (!shot.error.empty()) continue;
      text.str("");
      WriteBatchShot(text, shot.row, ComputeShot(shot.row.input, workspace, table.table), jsonLines,
                     table);
      shot.text = text.str();
    }
  };
  if (workspaces.size() == 1) {
    work(*workspaces[0]);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(workspaces.size());
  for (auto& workspace : workspaces) threads.emplace_back(work, std::ref(*workspace));
  for (std::thread& thread : threads) thread.join();
}

void WriteBatchShot(std::ostream& out, const ShotRow& row, const ShotResult& r, bool jsonLines,
                    const LoadedTable& table) {
  const ShotInput& in = row.input;
  if (jsonLines) {
    const nlohmann::json line = {{"line", row.line},
                                 {"label", row.label},
                                 {"input", InputJson(in)},
                                 {"correction_table", table.hash},
                                 {"summary", SummaryJson(r)},
                                 {"metrics", MetricsJson(r)}};
    out << line.dump() << '\n';
    return;
  }
  const veldra::FlightMetrics& m = r.metrics;
  out << row.line << ',' << CsvField(row.label) << ',' << in.ballSpeedMph << ',' << in.vlaDeg
      << ',' << in.hlaDeg << ',' << in.spinRpm << ',' << in.spinAxisDeg << ','
      << in.windSpeedFeetPerSecond << ',' << in.windDirectionDeg << ',' << in.altitudeFeet << ','
      << in.temperatureF << ',' << FloatText(r.carryYards) << ','
      << FloatText(r.landingLateralYards) << ',' << FloatText(r.apexYards) << ','
      << FloatText(r.finalSpinRpm) << ',' << (m.Landed ? 1 : 0) << ',' << m.HangTimeSeconds << ','
      << m.DescentAngleDeg << ',' << m.LandingSpeedMph << ',' << m.ApexTimeSeconds << ','
      << m.GreatestHeightYards << ',' << m.LateralCurveYards << ',' << table.hash << '\n';
}

}  // namespace

int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs, const LoadedTable& table) {
  ShotCsvReader reader(csvPath, false);
  std::ofstream file;
  if (outputPath != "-") {
    file.open(outputPath, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + outputPath);
  }
  std::ostream& out = outputPath == "-" ? std::cout : file;

  // A shot costs about half a millisecond: show progress for more than about a second of work.
  constexpr long kShotsPerSecond = 1800;
  const long total = CountDataLines(csvPath);
  const bool show = progress == Progress::Always ||
                    (progress == Progress::Auto && isatty(STDERR_FILENO) && total > kShotsPerSecond);
  ProgressBar bar(total, show);

  if (!jsonLines) {
    out << "line,label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_ft_s,"
           "wind_direction_deg,altitude_ft,temperature_f,carry_yd,landing_lateral_yd,apex_yd,"
           "final_spin_rpm,landed,hang_time_s,descent_angle_deg,landing_speed_mph,apex_time_s,"
           "greatest_height_yd,lateral_curve_yd,correction_table\n";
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
  int malformed = 0;
  bool more = true;
  while (more) {
    std::size_t count = 0;
    while (count < windowSize) {
      BatchShot& shot = window[count];
      shot.error.clear();
      if (!reader.Next(shot.row, shot.error)) {
        more = false;
        break;
      }
      ++count;
    }
    ComputeWindow(window, count, jsonLines, table, workspaces);
    for (std::size_t i = 0; i < count; ++i) {
      bar.Update(++done);
      if (!window[i].error.empty()) {
        if (show) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "veldra batch: %s\n", window[i].error.c_str());
        ++malformed;
        continue;
      }
      out << window[i].text;
    }
  }
  bar.Finish();
  out.flush();
  if (!out) throw std::runtime_error("writing " + outputPath + " failed");
  if (malformed > 0) {
    std::fprintf(stderr, "veldra batch: %d malformed row%s skipped\n", malformed,
                 malformed == 1 ? "" : "s");
    return 2;
  }
  return 0;
}

}  // namespace veldra_cli
