// veldra compare: the model against measured shots from a CSV file, per shot and as mean
// error and RMSE of each quantity the file measured.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/file_conditions.h"
#include "commands/options.h"
#include "plots/plot.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/result_fields.h"
#include "io/shot_csv.h"
#include "io/text.h"

namespace veldra_cli {

namespace {

struct ErrorStats {
  double sum = 0.0, sumSquares = 0.0;
  std::int64_t count = 0;
  void Add(double difference) {
    sum += difference;
    sumSquares += difference * difference;
    ++count;
  }
  double Mean() const { return sum / static_cast<double>(count); }
  double Rmse() const { return std::sqrt(sumSquares / static_cast<double>(count)); }
};

void PrintStats(const char* what, const ErrorStats& s, const char* unit = "yd") {
  if (s.count == 0) {
    std::printf("%s: no measured values\n", what);
    return;
  }
  // Never "-0.00": a model that matches to the float's last digit has no sign of error.
  std::printf("%s: mean error %s %s, RMSE %s %s over %lld shot%s\n", what, SignedFixed(s.Mean()).c_str(),
              unit, Fixed(s.Rmse(), 2).c_str(), unit, static_cast<long long>(s.count),
              s.count == 1 ? "" : "s");
}

// One value of a JSON document written a piece at a time, as dump(2) indents it at depth.
std::string Indented(const nlohmann::json& value, int depth) {
  std::string text = value.dump(2);
  const std::string pad(static_cast<std::size_t>(2 * depth), ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    out += ch;
    if (ch == '\n') out += pad;
  }
  return out;
}

// The members of an object at the top level of a document written a piece at a time.
void WriteMembers(const nlohmann::json& members, bool& first) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    std::cout << (first ? "" : ",\n") << "  " << nlohmann::json(it.key()).dump() << ": "
              << Indented(it.value(), 1);
    first = false;
  }
}

std::string Label(const ShotRow& row) {
  return row.label.empty() ? "line " + std::to_string(row.line) : row.label;
}

// One quantity compare sets against the measured value, by the library's name for it.
struct Compared {
  const ResultField* field;
  std::string key;   // the model's value in the output's unit: carry_yd, carry_m
  std::string base;  // the key without its unit, for the differences' names: carry
  std::string unit;  // the output's unit as names end it: yd, m, deg, s
  ErrorStats stats;
};

// The quantities a shot file can measure (ShotRow's measured values, in this order).
constexpr const char* kComparedNames[] = {"carry_yd",    "apex_yd",     "landing_lateral_yd",
                                          "descent_deg", "hang_time_s", "total_yd"};
constexpr int kCompared = sizeof kComparedNames / sizeof *kComparedNames;

// The most shots the flight plot draws: each is a trajectory of its own, and past it they are
// a solid band and the file hundreds of megabytes.
constexpr std::int64_t kMostPlottedShots = kMostDrawnShots;

Compared CompareOf(const char* name, Units units) {
  const ResultField* field = FindResultField(name);
  if (field == nullptr) throw std::logic_error(std::string("the library lists no result ") + name);
  Compared c{field, ResultKey(*field, units), "", UnitKey(field->unit, units), {}};
  c.base = c.key.substr(0, c.key.size() - c.unit.size() - 1);
  return c;
}

// Every shot of the file with the given correction table; exit 2 when a row was malformed or
// a shot's flight is not finite.
int RunCompare(const std::string& csvPath, const std::string& plotPath, Format format,
               Units units, const LoadedTable& table, bool allowExtreme, bool debug,
               Progress progress, int jobs,
               const veldra_surface* surface, const ColumnMap* map, const CsvDialect& dialect,
               const RunContext& context, FileConditions& conditions) {
  conditions.Look(csvPath, map);
  // The reader's notes wait with the row they came with, so that standard error keeps the
  // file's order although shots are computed a window at a time.
  HeldNotesReader held(csvPath, true, allowExtreme, map, dialect);
  ShotCsvReader& reader = held.Reader();
  auto takeNotes = [&held] { return held.TakeNotes(); };
  const UnitNames& u = NamesOf(units);
  std::vector<Compared> compared;
  for (const char* name : kComparedNames) compared.push_back(CompareOf(name, units));
  // The plot's shots are kept up to the most it draws readably; past that only counted.
  std::vector<PlotShot> plotted;
  std::int64_t plotShots = 0;
  // The JSON document is written as the shots are: its head, each shot, then the errors.
  bool firstMember = true;
  std::int64_t jsonShots = 0;
  if (format == Format::Json) {
    nlohmann::json head = {{"file", reader.Name()},
                           {"units", UnitsName(units)},
                           {"correction_table", TableJson(table)}};
    AddContextJson(head, context);
    if (conditions.Any()) head["file_conditions"] = conditions.Text();
    std::cout << "{\n";
    WriteMembers(head, firstMember);
    std::cout << (firstMember ? "" : ",\n") << "  \"shots\": [";
    firstMember = false;
  }
  std::int64_t malformed = 0, notFinite = 0;
  Workspace work;
  // A file that names models states each row's, beside the shot's own inputs.
  const bool rowModels = reader.GivesModel();
  if (format == Format::Table) {
    // With models in the file, one line says how each row's was chosen.
    RunContext stated = context;
    if (rowModels) stated.model = VELDRA_MODEL_CLASSIC;
    std::printf("Correction  table %s\n%s%s%s\n", Describe(table).c_str(), ContextLines(stated).c_str(),
                rowModels ? ("Model       each row's model column; " + ModelName(context.model) +
                             " where it is empty\n").c_str()
                          : "",
                conditions.Any() ? ("Conditions  " + conditions.Text() + "\n").c_str() : "");
    std::printf("%-16s %7s %6s %6s %6s | %9s %9s %7s | %9s %9s %7s\n", "shot", u.speed, "vla",
                "spin", "axis", "carry", "measured", "diff", "apex", "measured", "diff");
  } else if (format == Format::Csv) {
    std::printf("%s%s", TableComment(table).c_str(),
                ContextComment(context).c_str());
    // Every input column, as batch writes them, so that the shots read back.
    std::printf("line,label,ball_speed_%s,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_%s,"
                "wind_direction_deg,altitude_%s,temperature_%s,humidity_pct,%s%sfinite",
                u.speedKey, u.windKey, u.altitudeKey, u.temperatureKey,
                reader.GivesPressure() ? "pressure_hpa," : "", rowModels ? "model," : "");
    for (const Compared& c : compared) {
      std::printf(",%s,measured_%s,%s_diff_%s,%s_diff_pct", c.key.c_str(), c.key.c_str(),
                  c.base.c_str(), c.unit.c_str(), c.base.c_str());
    }
    std::printf("\n");
  }
  auto report = [&](const ShotRow& row, const ShotResult& result) {
    const bool finite = Finite(result);
    if (!finite) {
      ++notFinite;
      std::fprintf(stderr, "veldra compare: %s:%lld: the flight gives numbers that are not finite\n",
                   reader.ShownName().c_str(), static_cast<long long>(row.line));
    }
    // The model's and the measured values in the output's units, and their differences taken
    // there (the totals are each unit's 0.001 steps, not one converted from the other; times
    // the multiples of 0.01 s the records are).
    double model[kCompared];
    for (int q = 0; q < kCompared; ++q) {
      const ResultField& field = *compared[q].field;
      model[q] = ResultValue(result, field, units);
      if (field.style == ResultStyle::RecordTime) model[q] = std::round(model[q] * 100.0) / 100.0;
    }
    // The total is compared only with a surface to roll on.
    std::optional<double> measured[] = {
        row.measuredCarryYards,      row.measuredApexYards, row.measuredLateralYards,
        row.measuredDescentDeg,      row.measuredHangTimeSeconds,
        surface ? row.measuredTotalYards : std::nullopt};
    std::optional<double> diff[kCompared];
    for (int q = 0; q < kCompared; ++q) {
      if (measured[q]) measured[q] = InUnits(*measured[q], compared[q].field->unit, units);
      // A value the model has not (the total of a ball still up at the last record) compares
      // with nothing: never a NaN in the errors.
      if (measured[q] && finite && std::isfinite(model[q])) {
        diff[q] = model[q] - *measured[q];
        compared[q].stats.Add(*diff[q]);
      }
    }
    auto percent = [&](int q) -> std::optional<double> {
      if (!diff[q] || *measured[q] == 0.0) return std::nullopt;
      return 100.0 * *diff[q] / *measured[q];
    };
    if (format == Format::Table) {
      std::printf("%s %7s %6s %6s %6s | %9s %9s %7s |", TableCell(Label(row), 16).c_str(),
                  Fixed(Speed(row.input.ballSpeedMph, units), 1).c_str(), Fixed(row.input.vlaDeg, 1).c_str(),
                  Fixed(row.input.spinRpm, 0).c_str(), Fixed(row.input.spinAxisDeg, 1).c_str(),
                  Fixed(model[0], 2).c_str(), Fixed(*measured[0], 2).c_str(),
                  diff[0] ? SignedFixed(*diff[0]).c_str() : "-");
      std::printf(" %9s %9s %7s\n", Fixed(model[1], 2).c_str(),
                  measured[1] ? Fixed(*measured[1], 2).c_str() : "-",
                  diff[1] ? SignedFixed(*diff[1]).c_str() : "-");
    } else {
      nlohmann::json shot = {{"line", row.line},
                             {"label", Label(row)},
                             {"input", InputJson(row.input, units, result.computedSpinRpm)},
                             {"finite", finite}};
      if (rowModels) shot["model"] = ModelName(row.input.model);
      shot["result"] = ResultJson(result, units);
      auto blockFloat = [&](int q) { return compared[q].field->style == ResultStyle::BlockFloat; };
      for (int q = 0; q < kCompared; ++q) {
        const Compared& c = compared[q];
        shot[c.key] = blockFloat(q) ? JsonFloat(static_cast<float>(model[q])) : JsonNumber(model[q]);
        shot["measured_" + c.key] = measured[q] ? nlohmann::json(*measured[q]) : nlohmann::json(nullptr);
        shot[c.base + "_diff_" + c.unit] = diff[q] ? JsonNumber(*diff[q]) : nlohmann::json(nullptr);
        shot[c.base + "_diff_pct"] = percent(q) ? JsonNumber(*percent(q)) : nlohmann::json(nullptr);
      }
      if (format == Format::Csv) {
        const ShotInput& in = row.input;
        std::cout << row.line << ',' << CsvField(Label(row)) << ',' << CsvNumber(Speed(in.ballSpeedMph, units))
                  << ',' << CsvNumber(in.vlaDeg) << ',' << CsvNumber(in.hlaDeg) << ',' << CsvNumber(in.spinRpm)
                  << ',' << CsvNumber(in.spinAxisDeg) << ',' << CsvNumber(Wind(in.windSpeedFeetPerSecond, units))
                  << ',' << CsvNumber(in.windDirectionDeg) << ',' << CsvNumber(Altitude(in.altitudeFeet, units))
                  << ',' << CsvNumber(Temperature(in.temperatureF, units)) << ',' << CsvNumber(in.humidityPercent)
                  << ',' << (reader.GivesPressure() ? (in.pressureHpa ? CsvNumber(*in.pressureHpa) : "") + "," : "")
                  << (rowModels ? ModelName(in.model) + "," : "") << (finite ? 1 : 0);
        for (int q = 0; q < kCompared; ++q) {
          std::cout << ',' << (finite ? (blockFloat(q) ? CsvFloat(static_cast<float>(model[q])) : CsvNumber(model[q])) : "")
                    << ',' << (measured[q] ? Shortest(*measured[q]) : "") << ','
                    << (diff[q] ? CsvNumber(*diff[q]) : "") << ','
                    << (percent(q) ? CsvNumber(*percent(q)) : "");
        }
        std::cout << '\n';
      }
      if (format == Format::Json) {
        std::cout << (jsonShots == 0 ? "\n    " : ",\n    ") << Indented(shot, 2);
        ++jsonShots;
      }
    }
    if (!plotPath.empty() && ++plotShots <= kMostPlottedShots) {
      plotted.push_back({Label(row), result, row.input, row.measuredCarryYards, row.measuredApexYards,
                         row.measuredLateralYards});
    }
  };

  // Rows are read a window at a time, its shots computed together on every job (the library
  // advances several flights of one call at once), and each row then reported in the file's
  // order: the output is the same for any number of jobs.
  struct Pending {
    ShotRow row;
    std::string error;  // a malformed row: nothing computed
    std::string notes;  // the reader's, written before the row's own messages
    bool computed = false;
    ShotResult result;
  };
  constexpr std::size_t kShotsPerCall = 8;
  const std::size_t jobCount = static_cast<std::size_t>(jobs < 1 ? 1 : jobs);
  const std::size_t windowShots = 64 * jobCount;
  // A plot on a surface draws each shot's ground path, which the workspace holds for the
  // last shot only, and --debug traces each launch among the rows' messages: those shots are
  // computed one by one, as they are reported.
  const bool oneByOne = (!plotPath.empty() && surface != nullptr) || debug;
  std::vector<std::unique_ptr<Workspace>> workspaces;
  for (std::size_t j = 0; j < (oneByOne ? 0 : jobCount); ++j) workspaces.push_back(std::make_unique<Workspace>());
  std::vector<Pending> window(windowShots);
  std::size_t count = 0;

  // A shot costs about half a millisecond and a row about 60 bytes: progress shows by itself
  // for more than about a second of work.
  constexpr std::uint64_t kBytesPerSecond = 100000;
  ProgressBar bar(reader.TotalBytes(), ShowsProgress(progress, reader.TotalBytes(), kBytesPerSecond));
  std::int64_t done = 0;

  auto computeTogether = [&] {
    std::atomic<std::size_t> next{0};
    auto run = [&](Workspace& workspace) {
      std::vector<std::size_t> picked;
      std::vector<ShotInput> inputs;
      for (std::size_t first = next.fetch_add(kShotsPerCall); first < count;
           first = next.fetch_add(kShotsPerCall)) {
        picked.clear();
        inputs.clear();
        for (std::size_t i = first; i < std::min(first + kShotsPerCall, count); ++i) {
          if (!window[i].error.empty()) continue;
          picked.push_back(i);
          inputs.push_back(window[i].row.input);
        }
        try {
          // The plot draws each flight's points; the report reads the summaries alone.
          std::vector<ShotResult> results = ComputeShots(inputs, workspace, table.table, surface, nullptr,
                                                         plotPath.empty() ? Listed::Summary : Listed::Points);
          for (std::size_t k = 0; k < picked.size(); ++k) {
            window[picked[k]].result = std::move(results[k]);
            window[picked[k]].computed = true;
          }
        } catch (const std::exception&) {
          // A shot the library refused: these are computed one by one as they are reported,
          // so that the rows before it still are.
        }
      }
    };
    if (workspaces.size() == 1) {
      run(*workspaces[0]);
    } else {
      std::vector<std::thread> threads;
      for (auto& w : workspaces) threads.emplace_back(run, std::ref(*w));
      for (std::thread& thread : threads) thread.join();
    }
  };
  auto computeWindow = [&] {
    if (!oneByOne) computeTogether();
    for (std::size_t i = 0; i < count; ++i) {
      Pending& p = window[i];
      ++done;
      if (bar.Shown() && (!p.notes.empty() || !p.error.empty())) std::fprintf(stderr, "\n");
      std::cerr << p.notes;
      if (!p.error.empty()) {
        std::fprintf(stderr, "veldra compare: %s\n", p.error.c_str());
        ++malformed;
        continue;
      }
      report(p.row, p.computed ? p.result : ComputeShot(p.row.input, work, table.table, surface));
    }
    count = 0;
    bar.Update(done, reader.BytesRead());
  };
  // The JSON document's end: the errors of the shots written, and the reason reading stopped
  // when it did, so that what was written is still one document.
  auto finishJson = [&](const std::string& stopped) {
    std::cout << (jsonShots == 0 ? "]" : "\n  ]");
    nlohmann::json tail = {{"malformed_rows", malformed}, {"not_finite_shots", notFinite}};
    if (!stopped.empty()) tail["stopped_by"] = stopped;
    for (const Compared& c : compared) {
      const ErrorStats& st = c.stats;
      tail[c.base + "_mean_error_" + c.unit] = st.count ? nlohmann::json(st.Mean()) : nullptr;
      tail[c.base + "_rmse_" + c.unit] = st.count ? nlohmann::json(st.Rmse()) : nullptr;
      tail[c.base + "_compared"] = st.count;
    }
    WriteMembers(tail, firstMember);
    std::cout << "\n}\n";
  };
  try {
    for (;;) {
      Pending& next = window[count];
      next.error.clear();
      next.computed = false;
      if (!reader.Next(next.row, next.error)) break;
      TakeModel(next.row, context.model);
      conditions.Apply(next.row);
      next.notes = takeNotes();
      if (++count == windowShots) computeWindow();
    }
  } catch (...) {
    // Reading cannot go on: the rows before report as they did, then the error.
    computeWindow();
    bar.Finish(done, reader.BytesRead());
    std::cerr << takeNotes();
    if (format == Format::Json) {
      std::string what = "an error reading the file";
      try {
        throw;
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      finishJson(MessageText(what));
      std::cout.flush();
    }
    throw;
  }
  computeWindow();
  bar.Finish(done, reader.BytesRead());
  std::cerr << takeNotes();
  std::cout.flush();
  if (format == Format::Table) {
    std::printf("\n");
    PrintStats("carry", compared[0].stats, u.length);
    PrintStats("apex ", compared[1].stats, u.length);
    // The others only when the file measured them.
    for (int q = 2; q < kCompared; ++q) {
      if (compared[q].stats.count > 0) {
        PrintStats(compared[q].field->label.c_str(), compared[q].stats, compared[q].unit.c_str());
      }
    }
  } else if (format == Format::Json) {
    finishJson("");
  }
  bool plotRefused = false;
  if (!plotPath.empty() && plotShots > kMostPlottedShots) {
    // Every trajectory of tens of thousands of shots is hundreds of megabytes of lines no one
    // can tell apart.
    std::fprintf(stderr,
                 "veldra compare: --plot draws at most %lld shots and the file has %lld; no plot "
                 "written. For a readable plot give compare a part of the file (its first %lld "
                 "rows: head -n %lld), or see the spread of every shot with veldra session --plot\n",
                 static_cast<long long>(kMostPlottedShots), static_cast<long long>(plotShots),
                 static_cast<long long>(kMostPlottedShots), static_cast<long long>(kMostPlottedShots + 1));
    plotRefused = true;
  }
  if (!plotPath.empty() && !plotRefused) WriteFlightPlot(plotPath, plotted, units, context);
  if (malformed > 0) {
    std::fprintf(stderr, "veldra compare: %lld malformed row%s skipped\n",
                 static_cast<long long>(malformed), malformed == 1 ? "" : "s");
  }
  return malformed > 0 || notFinite > 0 || plotRefused ? 2 : 0;
}

struct CompareCommand {
  std::string file, plot, progress = "auto";
  int jobs = 1;
  CommandOptions options;
  FileConditions conditions;
};

int Run(CompareCommand& c) {
  if (const std::string problem = c.conditions.Problem(c.options.allowExtreme); !problem.empty()) {
    std::cerr << "veldra compare: " << problem << "\n";
    return 1;
  }
  const std::optional<ShotFileInputs> in = PrepareShotFile("compare", c.options, c.file, c.plot);
  if (!in) return 1;
  return RunCompare(c.file, c.plot, c.options.format, c.options.units, in->table,
                    c.options.allowExtreme,
                    c.options.debug, ProgressOf(c.progress), c.jobs, c.options.Surface(), in->map ? &*in->map : nullptr,
                    c.options.dialect, c.options.Context(), c.conditions);
}

}  // namespace

Command AddCompareCommand(CLI::App& app) {
  const auto c = std::make_shared<CompareCommand>();
  CLI::App* command = app.add_subcommand(
      "compare", "Compare the model with measured shots from a CSV file (carry, apex, and "
                 "lateral, descent angle and hang time when given)");
  command->add_option("file", c->file, "CSV of measured shots (see veldra-columns(5); - reads standard input)")
      ->required()->check(kInputFile);
  AddPlot(*command, c->plot,
          "Also draw every shot into one SVG file, measured landings and apexes beside the model's");
  AddProgress(*command, c->progress, "a terminal and over a second of work");
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  c->jobs = hardwareThreads > 0 ? static_cast<int>(hardwareThreads) : 1;
  command->add_option("--jobs,-j", c->jobs,
                      "Threads computing shots (default: the machine's hardware threads); the "
                      "output is the same for any number")
      ->check(CLI::Range(1, 1024))->capture_default_str();
  AddModel(*command, c->options);
  AddFormat(*command, c->options);
  AddCommon(*command, c->options);
  AddSurface(*command, c->options);
  AddColumnMap(*command, c->options.columns);
  AddCsvDialect(*command, c->options.dialect);
  c->conditions.Add(*command);
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
