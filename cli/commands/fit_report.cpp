/*
 * Prints the outcome of a finished fit to standard output, as one JSON document or as aligned
 * text. It first ranks the table's cells by how far the fitted factor lies from the starting one,
 * and both formats then draw on that ranking. Shots and errors arrive in yards and mph and are
 * converted as they are printed, while the cells keep the table's own mph and rpm. RunFit calls it
 * after the table file is committed, so the report can name that file as written.
 */
#include "commands/fit_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "io/text.h"

namespace veldra_cli {

namespace {

// A cell is known by one number counted along the rows: cell i sits in row i / kColumns and column
// i % kColumns. The ranking and every lookup below rely on this.
constexpr int kColumns = VELDRA_TABLE_COLUMNS;
constexpr int kCells = VELDRA_TABLE_ROWS * VELDRA_TABLE_COLUMNS;
constexpr std::size_t kMostMovedCells = 10;
// The smoothness as people read it; the table's comment keeps every digit.
constexpr int kSmoothnessDigits = 6;

// An RMSE is NaN when there was nothing to average, such as the apex error of shots without a
// measured apex. It becomes null, so the key stays in the document.
nlohmann::json Optional(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json Optional(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A length of the report in its units, "-" when there is none.
std::string LengthText(double yards, Units units) {
  if (!std::isfinite(yards)) return "-";
  return Fixed(Length(yards, units), 2) + " " + NamesOf(units).length;
}

// Converts first and tests afterwards, so a NaN error has to come through the conversion still not
// finite to end as null.
nlohmann::json OptionalLength(double yards, Units units) { return Optional(Length(yards, units)); }

}  // namespace

void PrintFitReport(const FitOptions& options, const std::vector<FittedShot>& shots,
                    const veldra_fit_report& fit, const veldra_table* fitted,
                    const std::string& fittedHash, const std::vector<std::string>& warnings) {
  // The cells that moved most.
  auto change = [&](int i) {
    // Signed, fitted minus starting: a factor going from 1.00 to 0.97 gives -0.03. The ranking
    // takes its size, the report shows its sign.
    return Factor(fitted, i / kColumns, i % kColumns) -
           Factor(options.start.table, i / kColumns, i % kColumns);
  };
  std::vector<int> order(kCells);
  for (int i = 0; i < kCells; ++i) order[i] = i;
  // Stable, so cells that moved equally far keep their table order and the same fit lists them the
  // same way each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::fabs(change(a)) > std::fabs(change(b)); });
  std::vector<int> moved;
  for (int i : order) {
    // The largest changes come first, so the first zero means that the rest are zero too. A fit
    // that moved three cells lists three, and one that moved none leaves the list empty.
    if (moved.size() == kMostMovedCells || change(i) == 0.0) break;
    moved.push_back(i);
  }
  const RunContext context = options.Context();
  // Rows step through ball speed and columns through spin: cell kColumns + 2 is row 1, column 2,
  // so one speed step and two spin steps.
  auto speedOf = [](int i) { return static_cast<int>((i / kColumns) * kTableSpeedStepMph); };
  auto spinOf = [](int i) { return static_cast<int>((i % kColumns) * kTableSpinStepRpm); };

  const Units units = options.units;
  const UnitNames& u = NamesOf(units);
  // Keys end in the report's units: carry_before_yd, carry_before_m.
  const std::string lk = std::string("_") + u.lengthKey;
  if (options.format == Format::Json) {
    // The shots are written one at a time into the document's place for them: a document of
    // every shot held at once is many times their own memory.
    auto row = [&](const FittedShot& s) -> nlohmann::json {
      // A copy, so the conversion leaves the shot itself in yards.
      std::optional<double> measuredApex = s.measuredApexYards;
      if (measuredApex) measuredApex = Length(*measuredApex, units);
      // The library reads a list of pairs that each begin with a string as an object. It sorts the
      // keys, so their order here is not the order printed.
      return {{"label", s.label},
                      {"line", s.line},
                      {std::string("ball_speed_") + u.speedKey, Speed(s.input.ballSpeedMph, units)},
                      {"spin_rpm", s.input.spinRpm},
                      {"measured_carry" + lk, Length(s.measuredCarryYards, units)},
                      {"carry_before" + lk, JsonFloat(Length(s.carryBefore, units))},
                      {"carry_after" + lk, JsonFloat(Length(s.carryAfter, units))},
                      {"measured_apex" + lk, Optional(measuredApex)},
                      {"apex_before" + lk, JsonFloat(Length(s.apexBefore, units))},
                      {"apex_after" + lk, JsonFloat(Length(s.apexAfter, units))}};
    };
    // Made an array explicitly, so that no moved cells print as [] and not as null.
    nlohmann::json cells = nlohmann::json::array();
    for (int i : moved) {
      cells.push_back({{"speed_mph", speedOf(i)},
                       {"spin_rpm", spinOf(i)},
                       {"before", Factor(options.start.table, i / kColumns, i % kColumns)},
                       {"after", Factor(fitted, i / kColumns, i % kColumns)},
                       {"change", change(i)}});
    }
    // A placeholder marks where the shots go: the top-level key on a line of its own, which no
    // string in the document can imitate (a newline in one is written escaped).
    const std::string place = "\n  \"shots\": \"\\u0001shots\\u0001\"";
    nlohmann::json report = {
        {"shots", "\x01shots\x01"},
        {"carry_rmse_before" + lk, OptionalLength(fit.carry_rmse_before_yd, units)},
        {"carry_rmse_after" + lk, OptionalLength(fit.carry_rmse_after_yd, units)},
        {"carry_rmse_cv" + lk, OptionalLength(fit.carry_rmse_cv_yd, units)},
        {"apex_rmse_before" + lk, OptionalLength(fit.apex_rmse_before_yd, units)},
        {"apex_rmse_after" + lk, OptionalLength(fit.apex_rmse_after_yd, units)},
        {"apex_rmse_cv" + lk, OptionalLength(fit.apex_rmse_cv_yd, units)},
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
    // The indent of 2 has to match the two spaces before the key in place, or the search below
    // finds nothing; its result is used without a check.
    const std::string text = report.dump(2);
    const std::size_t at = text.find(place);
    std::cout << text.substr(0, at) << "\n  \"shots\": [";
    // The separator goes before each shot, so no comma trails the last one. The comma after the
    // whole list is already in the text that follows the placeholder.
    for (std::size_t i = 0; i < shots.size(); ++i) std::cout << (i == 0 ? "\n    " : ",\n    ") << IndentedJson(row(shots[i]), 2);
    std::cout << (shots.empty() ? "]" : "\n  ]") << text.substr(at + place.size()) << "\n";
  } else {
    std::printf("Fit of %s to %s from %s\n", Describe(options.start).c_str(),
                Counted(static_cast<long long>(shots.size()), "shot").c_str(), LineText(options.shotsPath).c_str());
    std::printf("%s", ContextLines(context).c_str());
    // The widths here and in the shot lines below have to change together to keep the columns
    // aligned.
    std::printf("%-16s %7s %6s | %9s %9s %9s | %9s %9s %9s\n", "shot", u.speed, "spin",
                "measured", "before", "after", "apex", "before", "after");
    for (const FittedShot& s : shots) {
      std::printf("%s %7s %6s | %9s %9s %9s |", TableCell(s.label, 16).c_str(),
                  Fixed(Speed(s.input.ballSpeedMph, units), 1).c_str(), Fixed(s.input.spinRpm, 0).c_str(),
                  Fixed(Length(s.measuredCarryYards, units), 2).c_str(),
                  Fixed(Length(s.carryBefore, units), 2).c_str(), Fixed(Length(s.carryAfter, units), 2).c_str());
      // Only the measured apex can be absent; the flown ones are printed for every shot.
      std::printf(" %9s", s.measuredApexYards ? Fixed(Length(*s.measuredApexYards, units), 2).c_str() : "-");
      std::printf(" %9s %9s\n", Fixed(Length(s.apexBefore, units), 2).c_str(),
                  Fixed(Length(s.apexAfter, units), 2).c_str());
    }
    std::printf("\ncarry RMSE: before %s, after %s, cross-validated %s\n",
                LengthText(fit.carry_rmse_before_yd, units).c_str(),
                LengthText(fit.carry_rmse_after_yd, units).c_str(),
                LengthText(fit.carry_rmse_cv_yd, units).c_str());
    std::printf("apex RMSE : before %s, after %s, cross-validated %s (apex weight %s)\n",
                LengthText(fit.apex_rmse_before_yd, units).c_str(),
                LengthText(fit.apex_rmse_after_yd, units).c_str(),
                LengthText(fit.apex_rmse_cv_yd, units).c_str(), PlainShortest(options.apexWeight).c_str());
    std::printf("smoothness %s (%s), %s touched by the shots\n",
                PlainSignificant(fit.smoothness, kSmoothnessDigits).c_str(),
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
