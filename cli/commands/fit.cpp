// veldra fit: the correction table fitted to measured shots by the library, written
// atomically, with a report of the errors before and after and the cells that moved most.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "commands/fit_report.h"
#include "commands/options.h"
#include "io/output_file.h"
#include "plots/plot.h"
#include "report/progress.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

// A table belongs to one model: the fit flies every shot with the model it fits for.
constexpr const char* kOneModel = "a fit flies every shot with the one model its table is for";

// The rows of the file. A row that cannot be read is named on standard error and left out
// (counted in skipped), as batch leaves it out; with --strict it stops the fit instead. A row
// whose model is not the fit's always does: its measurement belongs to another table. Returns
// false, with the problems written, when the fit cannot go on.
bool ReadShots(FitOptions& options, std::vector<FittedShot>& shots, std::int64_t& skipped) {
  std::unique_ptr<ShotCsvReader> opened;
  try {
    const std::optional<ColumnMap> map = LoadColumnMap(options.columnsPath);
    options.conditions.Look(options.shotsPath, map ? &*map : nullptr);
    opened = std::make_unique<ShotCsvReader>(options.shotsPath, true, false, &std::cerr,
                                             map ? &*map : nullptr, options.dialect);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + "; nothing written");
  }
  ShotCsvReader& reader = *opened;
  std::vector<std::string> problems;
  ShotRow row;
  std::string error;
  while (reader.Next(row, error)) {
    if (!error.empty()) {
      if (options.strict) {
        problems.push_back(error);
      } else {
        std::cerr << "veldra fit: " << error << "\n";
        ++skipped;
      }
      error.clear();
      continue;
    }
    TakeModel(row, options.model);
    options.conditions.Apply(row);
    if (row.input.model != options.model) {
      problems.push_back(reader.ShownName() + ":" + std::to_string(row.line) + ": model " +
                         ModelName(row.input.model) + " against --model " + ModelName(options.model) +
                         ": " + kOneModel);
      continue;
    }
    const ShotInput& in = row.input;
    FittedShot shot;
    shot.label = row.label.empty() ? "line " + std::to_string(row.line) : row.label;
    shot.line = row.line;
    shot.input = in;
    shot.measuredCarryYards = *row.measuredCarryYards;
    shot.measuredApexYards = row.measuredApexYards;
    shots.push_back(shot);
  }
  if (problems.empty() && !shots.empty()) return true;
  for (const std::string& p : problems) std::cerr << "veldra fit: " << p << "\n";
  std::cerr << "veldra fit: "
            << (problems.empty() ? "no shots in " + reader.ShownName() +
                                       (skipped > 0 ? " but " + Counted(skipped, "unreadable row") : "")
                                 : std::to_string(problems.size()) + " bad row(s)")
            << "; nothing written\n";
  return false;
}

// What the table was fitted on, as comment lines the table reader passes over (none begins
// with "model", which names the table's model).
std::string FittedOnComment(const FitOptions& options, std::size_t rows, std::int64_t skipped,
                            const veldra_fit_report& fit) {
  char date[32] = "";
  // SOURCE_DATE_EPOCH, the reproducible builds' convention, fixes the date a table records, so
  // that a fit made twice writes the same file.
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (end != epoch && *end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  CommentPairs pairs = {{"fitted_on", LineText(MessageText(options.shotsPath))},
                        {"rows", std::to_string(rows)},
                        {"rows_skipped", std::to_string(skipped)}};
  if (!options.columnsPath.empty()) pairs.push_back({"column_map", LineText(MessageText(options.columnsPath))});
  pairs.push_back({"start_table", LineText(options.start.source)});
  pairs.push_back({"flight_model", ModelName(options.model)});
  if (options.conditions.Any()) pairs.push_back({"file_conditions", options.conditions.Text()});
  pairs.push_back({"fitted_at", date});
  pairs.push_back({"carry_rmse_cv_yd", std::isfinite(fit.carry_rmse_cv_yd) ? Shortest(fit.carry_rmse_cv_yd) : ""});
  pairs.push_back({"smoothness", Shortest(fit.smoothness)});
  return CommentLine(pairs);
}

// Every shot flown with the starting and the fitted table, as compare flies it, on every
// hardware thread; the shots not finite are named in the file's order.
bool FlyBoth(const std::string& path, std::vector<FittedShot>& shots, const veldra_table* start,
             const veldra_table* fitted) {
  // A block of shots at a time, each table's flights computed together (the library advances
  // several at once): a result holds the whole trajectory, and only carry and apex are kept.
  constexpr std::size_t kBlockShots = 64;
  std::vector<char> notFinite(shots.size(), 0);
  std::atomic<std::size_t> next{0};
  auto fly = [&](std::exception_ptr& failure) {
    try {
      Workspace work;
      std::vector<ShotInput> inputs;
      for (std::size_t first = next.fetch_add(kBlockShots); first < shots.size();
           first = next.fetch_add(kBlockShots)) {
        const std::size_t end = std::min(shots.size(), first + kBlockShots);
        inputs.clear();
        for (std::size_t k = first; k < end; ++k) inputs.push_back(shots[k].input);
        const std::vector<ShotResult> before = ComputeShots(inputs, work, start, nullptr, nullptr, Listed::Summary);
        const std::vector<ShotResult> after = ComputeShots(inputs, work, fitted, nullptr, nullptr, Listed::Summary);
        for (std::size_t k = first; k < end; ++k) {
          FittedShot& s = shots[k];
          s.carryBefore = before[k - first].carryYards;
          s.apexBefore = before[k - first].apexYards;
          s.carryAfter = after[k - first].carryYards;
          s.apexAfter = after[k - first].apexYards;
          notFinite[k] = !Finite(before[k - first]);
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
  };
  const unsigned hardware = std::thread::hardware_concurrency();
  const std::size_t threadCount =
      std::max<std::size_t>(1, std::min<std::size_t>(hardware > 0 ? hardware : 1, shots.size() / kBlockShots));
  std::vector<std::exception_ptr> failures(threadCount);
  std::vector<std::thread> threads;
  for (std::size_t j = 1; j < threadCount; ++j) threads.emplace_back(fly, std::ref(failures[j]));
  fly(failures[0]);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  bool finite = true;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (notFinite[i]) {
      std::cerr << "veldra fit: " << MessageText(path) << ":" << shots[i].line
                << ": the flight gives no finite carry or apex\n";
      finite = false;
    }
  }
  return finite;
}

// Root mean square of the differences; NaN without any.
double Rmse(double squares, int count) { return count > 0 ? std::sqrt(squares / count) : NAN; }

// Replaces the four before and after errors in the library's report with ones taken from the
// flights, and leaves the cross-validated ones alone. FlyBoth must have run first, since it fills
// the carries and apexes read here. Index 0 is the starting table, 1 the fitted one. Two carry
// differences of 3 and -4 yd give sqrt((9 + 16) / 2), about 3.54 yd.
void FlownErrors(const std::vector<FittedShot>& shots, veldra_fit_report& fit) {
  double carry[2] = {0, 0}, apex[2] = {0, 0};
  int apexCount = 0;
  for (const FittedShot& s : shots) {
    const double carryBefore = s.carryBefore - s.measuredCarryYards, carryAfter = s.carryAfter - s.measuredCarryYards;
    carry[0] += carryBefore * carryBefore;
    carry[1] += carryAfter * carryAfter;
    // A shot without a measured apex still counts for the carry. With 10 shots of which 4 have an
    // apex, the carry sums are divided by 10 and the apex sums by 4.
    if (!s.measuredApexYards) continue;
    const double apexBefore = s.apexBefore - *s.measuredApexYards, apexAfter = s.apexAfter - *s.measuredApexYards;
    apex[0] += apexBefore * apexBefore;
    apex[1] += apexAfter * apexAfter;
    ++apexCount;
  }
  const int n = static_cast<int>(shots.size());
  fit.carry_rmse_before_yd = Rmse(carry[0], n);
  fit.carry_rmse_after_yd = Rmse(carry[1], n);
  // Without any measured apex both values become NaN, which the report shows as a dash or null.
  fit.apex_rmse_before_yd = Rmse(apex[0], apexCount);
  fit.apex_rmse_after_yd = Rmse(apex[1], apexCount);
}

// Reads, fits, writes the table and reports; exit 1 on bad input, with nothing written.
int RunFit(FitOptions& options) {
  PhaseProgress phases("fit", ShowsProgress(options.progress, std::nullopt, 0));
  std::vector<FittedShot> shots;
  std::int64_t skipped = 0;
  phases.Begin("reading " + MessageText(options.shotsPath));
  if (!ReadShots(options, shots, skipped)) return 1;
  phases.End();
  std::vector<veldra_fit_shot> measured;
  measured.reserve(shots.size());
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const FittedShot& s = shots[i];
    veldra_fit_shot shot = veldra_default_fit_shot();
    shot.launch = LaunchOf(s.input);
    shot.conditions = ConditionsOf(s.input);
    shot.measured_carry_yd = s.measuredCarryYards;
    shot.measured_apex_yd = s.measuredApexYards.value_or(NAN);
    shot.group = static_cast<int>(i);
    measured.push_back(shot);
  }
  veldra_fit_options fitOptions = veldra_default_fit_options();
  fitOptions.apex_weight = options.apexWeight;
  fitOptions.smoothness = options.smoothness.value_or(0.0);
  fitOptions.folds = options.folds;
  fitOptions.model = options.model;
  const std::shared_ptr<veldra_table> fitted = NewTable();
  veldra_fit_report fit = veldra_default_fit_report();
  veldra_error error = veldra_default_error();
  phases.Begin("fitting " + Counted(static_cast<long long>(shots.size()), "shot") +
               (options.smoothness ? "" : ", the smoothness cross-validated over " +
                                              std::to_string(options.folds) + " folds"));
  const int status = veldra_fit(measured.data(), measured.size(), options.start.table,
                                &fitOptions, fitted.get(), &fit, &error);
  if (status != VELDRA_OK) {
    const std::string which =
        error.line > 0 && static_cast<std::size_t>(error.line) <= shots.size()
            ? MessageText(options.shotsPath) + ":" + std::to_string(shots[error.line - 1].line) + ": "
            : "";
    phases.End();
    std::cerr << "veldra fit: " << which << veldra_status_text(status)
              << (error.message[0] != '\0' ? std::string(": ") + error.message : "")
              << "; nothing written\n";
    return 1;
  }
  // The shots' own fitting memory is not needed past the fit.
  std::vector<veldra_fit_shot>().swap(measured);
  phases.Begin("flying every shot before and after");
  const bool flown = FlyBoth(options.shotsPath, shots, options.start.table, fitted.get());
  phases.End();
  if (!flown) {
    std::cerr << "veldra fit: nothing written\n";
    return 1;
  }
  const LoadedTable result = OwnTable(fitted, options.outputPath);
  // The errors before and after as compare reports them: of the flights themselves.
  FlownErrors(shots, fit);

  std::vector<std::string> warnings;
  if (static_cast<int>(shots.size()) < fit.touched_cells) {
    warnings.push_back(Counted(static_cast<long long>(shots.size()), "shot") + " for " +
                       Counted(fit.touched_cells, "cell") + ": the data alone do not determine the cells; the smoothness and "
                       "the pull toward the starting table decide the rest");
  }
  if (!std::isfinite(fit.carry_rmse_cv_yd)) {
    warnings.push_back("fewer than 2 distinct shots: no cross-validation; smoothness " +
                       Shortest(fit.smoothness) + (options.smoothness ? "" : " by default"));
  }
  if (fit.pinned_cells > 0) {
    warnings.push_back(Counted(fit.pinned_cells, "cell") + " held at a bound of the factors");
  }
  if (fit.clamped_shots > 0) {
    warnings.push_back(Counted(fit.clamped_shots, "shot") + " outside the table's grid (0 to " +
                       Shortest(kTableTopSpeedMph) + " mph, 0 to " + Shortest(kTableTopSpinRpm) +
                       " rpm) read" + (fit.clamped_shots == 1 ? " its" : " their") + " edge");
  }

  // The table's file is opened before the plot is drawn and renamed into place after it, so
  // that a table that cannot be written leaves no plot behind, and a plot that cannot, no table.
  AtomicOutput table(options.outputPath);
  table.Stream() << FittedOnComment(options, shots.size(), skipped, fit)
                 << FormatCorrectionTable(fitted.get());
  if (!options.plotPath.empty()) {
    std::vector<TableMark> marks;
    for (const FittedShot& s : shots) marks.push_back({s.label, s.input.ballSpeedMph, s.input.spinRpm});
    WriteTableChangePlot(options.plotPath, options.start.table, fitted.get(), marks,
                         "Fitted change of the correction factors (" + std::to_string(shots.size()) +
                             " shots)",
                         options.Context());
  }
  table.Commit();

  PrintFitReport(options, shots, fit, fitted.get(), result.hash, warnings);
  for (const std::string& w : warnings) std::cerr << "veldra fit: warning: " << w << "\n";
  if (skipped > 0) {
    std::cerr << "veldra fit: " << Counted(skipped, "unreadable row") << " skipped; the table is "
              << "fitted on the other " << Counted(static_cast<long long>(shots.size()), "shot") << "\n";
    return 2;
  }
  return 0;
}

// start holds the path from the command line. The table loaded from it goes into fit.start when
// the command runs, before RunFit reads it.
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
  command->add_option("--output,-o", fit.outputPath, "The fitted table, CSV")
      ->required()
      ->check(kReportSideFile);
  command->add_option("--table", c->start, "The starting table (default: the built-in one)")
      ->check(CLI::ExistingFile);
  command->add_option("--apex-weight", fit.apexWeight,
                      "Weight of squared apex errors against carry errors")
      ->check(kDecimal)->check(CLI::NonNegativeNumber)->capture_default_str();
  command->add_option("--smoothness", fit.smoothness,
                      "Weight of the smoothness penalty, yd^2 per squared second difference "
                      "(default: chosen by cross-validation)")
      ->check(kDecimal)
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // 0 would leave the cells to the data alone (a checkerboard at the bounds); the
            // library's ceiling keeps its solve well conditioned.
            const double value = ParseDecimal(text).value_or(0.0);
            return value > 0.0 && value <= 1e12 ? "" : "must be above 0 and at most 1e12";
          },
          "POSITIVE"));
  command->add_option("--folds", fit.folds, "Folds of the cross-validation")
      ->check(CLI::Range(2, 100))->capture_default_str();
  AddPlot(*command, fit.plotPath, "Also draw the change as a heat map into this SVG file");
  AddProgress(*command, fit.progressText, "a terminal");
  command->add_flag("--strict", fit.strict,
                    "Stop at a row that cannot be read, with nothing written (else the row is "
                    "named, skipped and the exit status is 2)");
  AddColumnMap(*command, fit.columnsPath);
  fit.conditions.Add(*command);
  AddModel(*command, fit.model);
  AddCsvDialect(*command, fit.dialect);
  command->add_option("--format", fit.format, "Report format: table|json")
      ->transform(OneOf(std::map<std::string, Format>{{"table", Format::Table}, {"json", Format::Json}}))
      ->option_text("table|json")
      ->default_str("table");
  return {command, [c] {
            RefuseSharedOutput({{"-o", c->fit.outputPath}, {"--plot", c->fit.plotPath}});
            RefuseReadOnly(c->fit.outputPath);
            RefuseReadOnly(c->fit.plotPath);
            RefuseInputAsOutput(c->fit.outputPath, {c->fit.shotsPath, c->start, c->fit.columnsPath});
            RefuseInputAsOutput(c->fit.plotPath, {c->fit.shotsPath, c->start, c->fit.columnsPath});
            if (const std::string problem = c->fit.conditions.Problem(false); !problem.empty()) {
              std::cerr << "veldra fit: " << problem << "\n";
              return 1;
            }
            c->fit.start = LoadTable(c->start, c->fit.model);
            c->fit.progress = ProgressOf(c->fit.progressText);
            return RunFit(c->fit);
          }};
}

}  // namespace veldra_cli
