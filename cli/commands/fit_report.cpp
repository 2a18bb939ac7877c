#include "commands/fit_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "io/text.h"

namespace veldra_cli {

namespace {

constexpr int kColumns = VELDRA_TABLE_COLUMNS;
constexpr int kCells = VELDRA_TABLE_ROWS * VELDRA_TABLE_COLUMNS;
constexpr std::size_t kMostMovedCells = 10;

nlohmann::json Optional(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json Optional(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::string Yards(double value) {
  if (!std::isfinite(value)) return "-";
  return Fixed(value, 2) + " yd";
}

}  // namespace

void PrintFitReport(const FitOptions& options, const std::vector<FittedShot>& shots,
                    const veldra_fit_report& fit, const veldra_table* fitted,
                    const std::string& fittedHash, const std::vector<std::string>& warnings) {
  // The cells that moved most.
  auto change = [&](int i) {
    return Factor(fitted, i / kColumns, i % kColumns) -
           Factor(options.start.table, i / kColumns, i % kColumns);
  };
  std::vector<int> order(kCells);
  for (int i = 0; i < kCells; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::fabs(change(a)) > std::fabs(change(b)); });
  std::vector<int> moved;
  for (int i : order) {
    if (moved.size() == kMostMovedCells || change(i) == 0.0) break;
    moved.push_back(i);
  }
  const RunContext context = options.Context();
  auto speedOf = [](int i) { return static_cast<int>((i / kColumns) * kTableSpeedStepMph); };
  auto spinOf = [](int i) { return static_cast<int>((i % kColumns) * kTableSpinStepRpm); };

  if (options.format == Format::Json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const FittedShot& s : shots) {
      rows.push_back({{"label", s.label},
                      {"line", s.line},
                      {"ball_speed_mph", s.input.ballSpeedMph},
                      {"spin_rpm", s.input.spinRpm},
                      {"measured_carry_yd", s.measuredCarryYards},
                      {"carry_before_yd", JsonFloat(s.carryBefore)},
                      {"carry_after_yd", JsonFloat(s.carryAfter)},
                      {"measured_apex_yd", Optional(s.measuredApexYards)},
                      {"apex_before_yd", JsonFloat(s.apexBefore)},
                      {"apex_after_yd", JsonFloat(s.apexAfter)}});
    }
    nlohmann::json cells = nlohmann::json::array();
    for (int i : moved) {
      cells.push_back({{"speed_mph", speedOf(i)},
                       {"spin_rpm", spinOf(i)},
                       {"before", Factor(options.start.table, i / kColumns, i % kColumns)},
                       {"after", Factor(fitted, i / kColumns, i % kColumns)},
                       {"change", change(i)}});
    }
    nlohmann::json report = {
        {"shots", rows},
        {"carry_rmse_before_yd", Optional(fit.carry_rmse_before_yd)},
        {"carry_rmse_after_yd", Optional(fit.carry_rmse_after_yd)},
        {"carry_rmse_cv_yd", Optional(fit.carry_rmse_cv_yd)},
        {"apex_rmse_before_yd", Optional(fit.apex_rmse_before_yd)},
        {"apex_rmse_after_yd", Optional(fit.apex_rmse_after_yd)},
        {"apex_rmse_cv_yd", Optional(fit.apex_rmse_cv_yd)},
        {"apex_weight", options.apexWeight},
        {"smoothness", fit.smoothness},
        {"smoothness_from", options.smoothness ? "option" : "cross-validation"},
        {"folds", std::min<int>(options.folds, static_cast<int>(shots.size()))},
        {"touched_cells", fit.touched_cells},
        {"pinned_cells", fit.pinned_cells},
        {"moved_cells", cells},
        {"start_table", {{"source", options.start.source}, {"hash", options.start.hash}}},
        {"fitted_table", {{"path", options.outputPath}, {"hash", fittedHash}}},
        {"warnings", warnings}};
    AddContextJson(report, context);
    std::cout << report.dump(2) << "\n";
  } else {
    std::printf("Fit of %s to %s from %s\n", Describe(options.start).c_str(),
                Counted(static_cast<long long>(shots.size()), "shot").c_str(), LineText(options.shotsPath).c_str());
    std::printf("%s", ContextLines(context).c_str());
    std::printf("%-16s %7s %6s | %9s %9s %9s | %9s %9s %9s\n", "shot", "mph", "spin", "measured",
                "before", "after", "apex", "before", "after");
    for (const FittedShot& s : shots) {
      std::printf("%s %7s %6s | %9s %9s %9s |", TableCell(s.label, 16).c_str(),
                  Fixed(s.input.ballSpeedMph, 1).c_str(), Fixed(s.input.spinRpm, 0).c_str(),
                  Fixed(s.measuredCarryYards, 2).c_str(), Fixed(s.carryBefore, 2).c_str(),
                  Fixed(s.carryAfter, 2).c_str());
      std::printf(" %9s", s.measuredApexYards ? Fixed(*s.measuredApexYards, 2).c_str() : "-");
      std::printf(" %9s %9s\n", Fixed(s.apexBefore, 2).c_str(), Fixed(s.apexAfter, 2).c_str());
    }
    std::printf("\ncarry RMSE: before %s, after %s, cross-validated %s\n",
                Yards(fit.carry_rmse_before_yd).c_str(), Yards(fit.carry_rmse_after_yd).c_str(),
                Yards(fit.carry_rmse_cv_yd).c_str());
    std::printf("apex RMSE : before %s, after %s, cross-validated %s (apex weight %s)\n",
                Yards(fit.apex_rmse_before_yd).c_str(), Yards(fit.apex_rmse_after_yd).c_str(),
                Yards(fit.apex_rmse_cv_yd).c_str(), Shortest(options.apexWeight).c_str());
    std::printf("smoothness %s (%s), %s touched by the shots\n", Shortest(fit.smoothness).c_str(),
                options.smoothness ? "given" : "by cross-validation",
                Counted(fit.touched_cells, "cell").c_str());
    if (!moved.empty()) {
      std::printf("\ncells that moved most:\n  %7s %7s %9s %9s %9s\n", "mph", "rpm", "before",
                  "after", "change");
      for (int i : moved) {
        std::printf("  %7d %7d %9s %9s %9s\n", speedOf(i), spinOf(i),
                    Fixed(Factor(options.start.table, i / kColumns, i % kColumns), 5).c_str(),
                    Fixed(Factor(fitted, i / kColumns, i % kColumns), 5).c_str(),
                    SignedFixed(change(i), 5).c_str());
      }
    }
    std::printf("\nfitted table written to %s (%s)\n", LineText(options.outputPath).c_str(), fittedHash.c_str());
  }
}

}  // namespace veldra_cli
