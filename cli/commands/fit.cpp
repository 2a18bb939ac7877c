// veldra fit: the correction table fitted to measured shots, written atomically, with a
// report of the errors before and after and the cells that moved most.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "options.h"
#include "output_file.h"
#include "output/trajectory.h"
#include "plot.h"
#include "report.h"
#include "shot_csv.h"
#include "table_fit.h"

namespace veldra_cli {

namespace {

constexpr int kCells = veldra::kCorrectionCells;
constexpr int kColumns = veldra::kCorrectionColumns;

struct FitOptions {
  std::string shotsPath;
  std::string outputPath;          // the fitted table, written atomically
  std::string plotPath;            // heat map of the change; empty: none
  LoadedTable start;               // the starting table
  double apexWeight = 0.0;         // weight of squared apex errors against carry errors
  std::optional<double> smoothness;  // yd^2 per squared second difference; none: by CV
  int folds = 5;                   // folds of the cross-validation
  Format format = Format::Table;
};

nlohmann::json Optional(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::string Yards(const std::optional<double>& value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f yd", *value);
  return text;
}

// Reads, fits, writes the table and reports; exit 1 on bad input, with nothing written.
int RunFit(const FitOptions& options) {
  // Every row must be good: a fit that quietly dropped a measurement would mislead.
  std::unique_ptr<ShotCsvReader> opened;
  try {
    opened = std::make_unique<ShotCsvReader>(options.shotsPath, true, false, &std::cerr);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + "; nothing written");
  }
  ShotCsvReader& reader = *opened;
  std::vector<FitShot> shots;
  std::vector<std::string> problems;
  ShotRow row;
  std::string error;
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  veldra::ResultBlock block;
  while (reader.Next(row, error)) {
    if (!error.empty()) {
      problems.push_back(error);
      continue;
    }
    const veldra::LaunchData launch = MeasuredLaunch(row.input);
    const std::string where = options.shotsPath + ":" + std::to_string(row.line) + ": ";
    if (!(launch.BallSpeed >= 0.0 && launch.BallSpeed <= 220.0)) {
      problems.push_back(where + "ball speed " + std::to_string(launch.BallSpeed) +
                         " mph is outside the table's grid (0 to 220 mph)");
      continue;
    }
    if (!(launch.Spin <= 12000.0)) {
      problems.push_back(where + "spin " + std::to_string(launch.Spin) +
                         " rpm is outside the table's grid (0 to 12000 rpm)");
      continue;
    }
    veldra::ComputeTrajectory(launch, row.input.windSpeedFeetPerSecond, row.input.windDirectionDeg,
                              row.input.altitudeFeet, row.input.temperatureF, *work, block,
                              options.start.table);
    FitShot shot;
    shot.label = row.label.empty() ? "line " + std::to_string(row.line) : row.label;
    shot.line = row.line;
    shot.speedMph = launch.BallSpeed;
    shot.spinRpm = launch.Spin;
    shot.rawCarryYards = work->Events.Carry;
    shot.rawApexYards = work->Events.Apex;
    shot.measuredCarryYards = *row.measuredCarryYards;
    shot.measuredApexYards = row.measuredApexYards;
    if (!std::isfinite(shot.rawCarryYards) || !std::isfinite(shot.rawApexYards)) {
      problems.push_back(where + "the flight gives no finite carry or apex");
      continue;
    }
    shots.push_back(shot);
  }
  if (!problems.empty() || shots.empty()) {
    for (const std::string& p : problems) std::cerr << "veldra fit: " << p << "\n";
    std::cerr << "veldra fit: " << (shots.empty() && problems.empty() ? "no shots in " + options.shotsPath
                                                                      : std::to_string(problems.size()) + " bad row(s)")
              << "; nothing written\n";
    return 1;
  }

  const FitResult fit = FitTable(shots, options.start.table, options.apexWeight,
                                 options.smoothness, options.folds);
  FitErrors before, after;
  for (const FitShot& s : shots) {
    before.Add(s, options.start.table);
    after.Add(s, fit.table);
  }
  std::vector<std::string> warnings;
  if (static_cast<int>(shots.size()) < fit.touchedCells) {
    warnings.push_back(std::to_string(shots.size()) + " shots for " +
                       std::to_string(fit.touchedCells) +
                       " cells: the data alone do not determine the cells; the smoothness and "
                       "the pull toward the starting table decide the rest");
  }
  if (!fit.carryRmseCv) {
    warnings.push_back("fewer than 2 shots: no cross-validation; smoothness " +
                       std::to_string(fit.smoothness) + (options.smoothness ? "" : " by default"));
  }
  if (fit.pinnedCells > 0) {
    warnings.push_back(std::to_string(fit.pinnedCells) + " cell(s) held at a bound of (0, 2]");
  }

  // The cells that moved most.
  std::vector<int> order(kCells);
  for (int i = 0; i < kCells; ++i) order[i] = i;
  auto change = [&](int i) { return fit.table.Factors[i] - options.start.table.Factors[i]; };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::fabs(change(a)) > std::fabs(change(b)); });
  std::vector<int> moved;
  for (int i : order) {
    if (moved.size() == 10 || change(i) == 0.0) break;
    moved.push_back(i);
  }

  const std::string text = FormatCorrectionTable(fit.table);
  const std::string fittedHash = TableHash(fit.table);
  if (!options.plotPath.empty()) {
    std::vector<TableMark> marks;
    for (const FitShot& s : shots) marks.push_back({s.label, s.speedMph, s.spinRpm});
    WriteTableChangePlot(options.plotPath, options.start.table, fit.table, marks,
                         "Fitted change of the correction factors (" + std::to_string(shots.size()) +
                             " shots)");
  }
  WriteFileAtomically(options.outputPath, text);

  if (options.format == Format::Json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const FitShot& s : shots) {
      rows.push_back({{"label", s.label},
                      {"line", s.line},
                      {"ball_speed_mph", s.speedMph},
                      {"spin_rpm", s.spinRpm},
                      {"measured_carry_yd", s.measuredCarryYards},
                      {"carry_before_yd", JsonFloat(PredictedCarry(s, options.start.table))},
                      {"carry_after_yd", JsonFloat(PredictedCarry(s, fit.table))},
                      {"measured_apex_yd", Optional(s.measuredApexYards)},
                      {"apex_before_yd", JsonFloat(PredictedApex(s, options.start.table))},
                      {"apex_after_yd", JsonFloat(PredictedApex(s, fit.table))}});
    }
    nlohmann::json cells = nlohmann::json::array();
    for (int i : moved) {
      cells.push_back({{"speed_mph", (i / kColumns) * 10},
                       {"spin_rpm", (i % kColumns) * 1000},
                       {"before", options.start.table.Factors[i]},
                       {"after", fit.table.Factors[i]},
                       {"change", change(i)}});
    }
    const nlohmann::json report = {
        {"shots", rows},
        {"carry_rmse_before_yd", Optional(before.CarryRmse())},
        {"carry_rmse_after_yd", Optional(after.CarryRmse())},
        {"carry_rmse_cv_yd", Optional(fit.carryRmseCv)},
        {"apex_rmse_before_yd", Optional(before.ApexRmse())},
        {"apex_rmse_after_yd", Optional(after.ApexRmse())},
        {"apex_rmse_cv_yd", Optional(fit.apexRmseCv)},
        {"apex_weight", options.apexWeight},
        {"smoothness", fit.smoothness},
        {"smoothness_from", options.smoothness ? "option" : "cross-validation"},
        {"folds", std::min<int>(options.folds, static_cast<int>(shots.size()))},
        {"touched_cells", fit.touchedCells},
        {"pinned_cells", fit.pinnedCells},
        {"moved_cells", cells},
        {"start_table", {{"source", options.start.source}, {"hash", options.start.hash}}},
        {"fitted_table", {{"path", options.outputPath}, {"hash", fittedHash}}},
        {"warnings", warnings}};
    std::cout << report.dump(2) << "\n";
  } else {
    std::printf("Fit of %s to %zu shots from %s\n", Describe(options.start).c_str(), shots.size(),
                options.shotsPath.c_str());
    std::printf("%-16s %7s %6s | %9s %9s %9s | %9s %9s %9s\n", "shot", "mph", "spin", "measured",
                "before", "after", "apex", "before", "after");
    for (const FitShot& s : shots) {
      std::printf("%-16.16s %7.1f %6.0f | %9.2f %9.2f %9.2f |", s.label.c_str(), s.speedMph,
                  s.spinRpm, s.measuredCarryYards,
                  static_cast<double>(PredictedCarry(s, options.start.table)),
                  static_cast<double>(PredictedCarry(s, fit.table)));
      if (s.measuredApexYards) {
        std::printf(" %9.2f", *s.measuredApexYards);
      } else {
        std::printf(" %9s", "-");
      }
      std::printf(" %9.2f %9.2f\n", static_cast<double>(PredictedApex(s, options.start.table)),
                  static_cast<double>(PredictedApex(s, fit.table)));
    }
    std::printf("\ncarry RMSE: before %s, after %s, cross-validated %s\n",
                Yards(before.CarryRmse()).c_str(), Yards(after.CarryRmse()).c_str(),
                Yards(fit.carryRmseCv).c_str());
    std::printf("apex RMSE : before %s, after %s, cross-validated %s (apex weight %g)\n",
                Yards(before.ApexRmse()).c_str(), Yards(after.ApexRmse()).c_str(),
                Yards(fit.apexRmseCv).c_str(), options.apexWeight);
    std::printf("smoothness %g (%s), %d cells touched by the shots\n", fit.smoothness,
                options.smoothness ? "given" : "by cross-validation", fit.touchedCells);
    if (!moved.empty()) {
      std::printf("\ncells that moved most:\n  %7s %7s %9s %9s %9s\n", "mph", "rpm", "before",
                  "after", "change");
      for (int i : moved) {
        std::printf("  %7d %7d %9.5f %9.5f %+9.5f\n", (i / kColumns) * 10, (i % kColumns) * 1000,
                    options.start.table.Factors[i], fit.table.Factors[i], change(i));
      }
    }
    std::printf("\nfitted table written to %s (%s)\n", options.outputPath.c_str(),
                fittedHash.c_str());
  }
  for (const std::string& w : warnings) std::cerr << "veldra fit: warning: " << w << "\n";
  return 0;
}

struct FitCommand {
  FitOptions fit;
  std::string start;
};

}  // namespace

Command AddFitCommand(CLI::App& app) {
  const auto c = std::make_shared<FitCommand>();
  FitOptions& fit = c->fit;
  CLI::App* command = app.add_subcommand(
      "fit", "Fit the correction table to measured shots (the CSV of compare) and write it");
  command->add_option("file", fit.shotsPath, "CSV of measured shots: launch, conditions, carry_yd, "
                      "optional apex_yd; - reads standard input")->required()->check(kInputFile);
  command->add_option("--output,-o", fit.outputPath, "The fitted table, CSV")->required();
  command->add_option("--table", c->start, "The starting table (default: the built-in one)")
      ->check(CLI::ExistingFile);
  command->add_option("--apex-weight", fit.apexWeight,
                      "Weight of squared apex errors against carry errors")
      ->check(kDecimal)->check(CLI::NonNegativeNumber)->capture_default_str();
  command->add_option("--smoothness", fit.smoothness,
                      "Weight of the smoothness penalty, yd^2 per squared second difference "
                      "(default: chosen by cross-validation)")
      ->check(kDecimal)->check(CLI::NonNegativeNumber);
  command->add_option("--folds", fit.folds, "Folds of the cross-validation")
      ->check(CLI::Range(2, 100))->capture_default_str();
  AddPlot(*command, fit.plotPath, "Also draw the change as a heat map into this SVG file");
  command->add_option("--format", fit.format, "Report format: table|json")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Format>{{"table", Format::Table},
                                                                        {"json", Format::Json}},
                                          CLI::ignore_case))
      ->option_text("table|json")
      ->default_str("table");
  return {command, [c] {
            RefuseInputAsOutput(c->fit.outputPath, {c->fit.shotsPath, c->start});
            RefuseInputAsOutput(c->fit.plotPath, {c->fit.shotsPath, c->start});
            c->fit.start = LoadTable(c->start);
            return RunFit(c->fit);
          }};
}

}  // namespace veldra_cli
