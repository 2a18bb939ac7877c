// veldra batch: many shots from a CSV file on several threads, their summaries and metrics
// as CSV or JSON Lines in input order, the same bytes for any number of threads.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/batch_rows.h"
#include "commands/commands.h"
#include "commands/file_conditions.h"
#include "commands/options.h"
#include "io/output_file.h"
#include "report/progress.h"
#include "report/report.h"
#include "io/shot_csv.h"

namespace veldra_cli {

namespace {

// One shot of a batch: its row as read, and its output line.
struct BatchShot {
  ShotRow row;
  std::string notes;  // the reader's, written before the row's own messages
  std::string error;  // a malformed row: nothing computed
  std::string text;   // the shot's CSV row or JSON line
  bool finite = true;
};

// Shots the threads take at a time, together: the library advances several flights of one
// call together, each lane taking the next shot as its flight ends, so that a call of many
// shots leaves its lanes idle only at its end; a thread's call takes at least a few, and the
// results of all threads' calls stay within the memory of this many.
constexpr std::size_t kShotsInCalls = 64;
constexpr std::size_t kLeastShotsPerCall = 8;

// Computes and formats the shots of a window on one thread per workspace; every shot is a
// function of its row alone, so the order of work does not show in the text.
void ComputeWindow(std::vector<BatchShot>& window, std::size_t count, bool jsonLines,
                   const LoadedTable& table, Units units, const veldra_surface* surface,
                   const RunContext& context, bool pressure, bool model,
                   std::vector<std::unique_ptr<Workspace>>& workspaces) {
  std::atomic<std::size_t> next{0};
  const std::size_t perCall = std::max(kLeastShotsPerCall, kShotsInCalls / workspaces.size());
  std::vector<std::exception_ptr> failures(workspaces.size());
  auto work = [&](Workspace& workspace, std::exception_ptr& failure) {
    try {
      std::ostringstream text;
      std::vector<std::size_t> picked;
      std::vector<ShotInput> inputs;
      for (std::size_t first = next.fetch_add(perCall); first < count;
           first = next.fetch_add(perCall)) {
        // A JSON line gives the landing row among the points; a CSV row reads the summary.
        const Listed listed = jsonLines ? Listed::Points : Listed::Summary;
        picked.clear();
        inputs.clear();
        for (std::size_t i = first; i < std::min(first + perCall, count); ++i) {
          if (!window[i].error.empty()) continue;
          picked.push_back(i);
          inputs.push_back(window[i].row.input);
        }
        const std::vector<ShotResult> results = ComputeShots(inputs, workspace, table.table, surface, nullptr,
                                                             listed);
        for (std::size_t k = 0; k < picked.size(); ++k) {
          BatchShot& shot = window[picked[k]];
          text.str("");
          shot.finite = Finite(results[k]);
          WriteBatchShot(text, shot.row, results[k], jsonLines, table, units, context, pressure, model);
          shot.text = text.str();
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (workspaces.size() == 1) {
    work(*workspaces[0], failures[0]);
  } else {
    std::vector<std::thread> threads;
    threads.reserve(workspaces.size());
    for (std::size_t j = 0; j < workspaces.size(); ++j) {
      threads.emplace_back(work, std::ref(*workspaces[j]), std::ref(failures[j]));
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Writes outputPath ("-" for standard output); memory is bounded by a window of 64 shots per
// job.
int RunBatch(const std::string& csvPath, const std::string& outputPath, bool jsonLines,
             Progress progress, int jobs, const LoadedTable& table, Units units,
             bool allowExtreme, const veldra_surface* surface, const ColumnMap* map,
             const CsvDialect& dialect, const RunContext& context, FileConditions& conditions) {
  conditions.Look(csvPath, map);
  // The reader's notes wait with the row they came with, so that standard error keeps the
  // file's order whatever the window (and so --jobs) is.
  HeldNotesReader held(csvPath, false, allowExtreme, map, dialect);
  ShotCsvReader& reader = held.Reader();
  auto takeNotes = [&held] { return held.TakeNotes(); };
  std::unique_ptr<AtomicOutput> file;
  if (outputPath != "-") file = std::make_unique<AtomicOutput>(outputPath);
  std::ostream& out = file ? file->Stream() : std::cout;

  // A shot costs about half a millisecond and a row about 60 bytes: show progress for more
  // than about a second of work. A pipe's length is not known ahead: no bar unless asked for.
  constexpr std::uint64_t kBytesPerSecond = 100000;
  const std::optional<std::uint64_t> total = reader.TotalBytes();
  const bool show = progress == Progress::Always ||
                    (progress == Progress::Auto && isatty(STDERR_FILENO) && total &&
                     *total > kBytesPerSecond);
  ProgressBar bar(total, show);

  const bool pressure = reader.GivesPressure();
  const bool model = reader.GivesModel() || context.model != VELDRA_MODEL_CLASSIC;
  if (!jsonLines) WriteBatchHeader(out, units, context, pressure, model);

  // Memory stays bounded: a window of shots is read, computed on every job and written in
  // input order before the next is read. 64 shots a job keep the threads' ends close together.
  const std::size_t jobCount = static_cast<std::size_t>(jobs < 1 ? 1 : jobs);
  const std::size_t windowSize = 64 * jobCount;
  std::vector<std::unique_ptr<Workspace>> workspaces;
  for (std::size_t j = 0; j < jobCount; ++j) {
    workspaces.push_back(std::make_unique<Workspace>());
  }
  std::vector<BatchShot> window(windowSize);
  std::int64_t done = 0, malformed = 0, notFinite = 0;
  bool more = true;
  std::exception_ptr failure;
  while (more) {
    std::size_t count = 0;
    try {
      while (count < windowSize) {
        BatchShot& shot = window[count];
        shot.error.clear();
        if (!reader.Next(shot.row, shot.error)) {
          more = false;
          break;
        }
        TakeModel(shot.row, context.model);
        conditions.Apply(shot.row);
        shot.notes = takeNotes();
        ++count;
      }
    } catch (...) {
      // Reading cannot go on: the rows read so far are written as every window's are, then
      // the error, so that what comes out does not depend on the window (and so --jobs).
      failure = std::current_exception();
      more = false;
    }
    ComputeWindow(window, count, jsonLines, table, units, surface, context, pressure, model, workspaces);
    for (std::size_t i = 0; i < count; ++i) {
      ++done;
      if (show && !window[i].notes.empty()) std::fprintf(stderr, "\n");
      std::cerr << window[i].notes;
      if (!window[i].error.empty()) {
        if (show) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "veldra batch: %s\n", window[i].error.c_str());
        ++malformed;
        continue;
      }
      if (!window[i].finite) {
        if (show) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "veldra batch: %s:%lld: the flight gives numbers that are not finite\n",
                     reader.ShownName().c_str(), static_cast<long long>(window[i].row.line));
        ++notFinite;
      }
      out << window[i].text;
      // A full disk stops the run here, not after every shot is computed.
      if (file) {
        file->ThrowIfFailed();
      } else {
        ThrowIfStandardOutputFailed();
      }
    }
    bar.Update(done, reader.BytesRead());
  }
  bar.Finish(done, reader.BytesRead());
  std::cerr << takeNotes();  // those of the end of the file (rows the column map skipped)
  if (failure) std::rethrow_exception(failure);
  if (file) file->Commit();
  if (malformed > 0) {
    std::fprintf(stderr, "veldra batch: %lld malformed row%s skipped\n",
                 static_cast<long long>(malformed), malformed == 1 ? "" : "s");
  }
  if (notFinite > 0) {
    std::fprintf(stderr, "veldra batch: %lld shot%s flagged as not finite\n",
                 static_cast<long long>(notFinite), notFinite == 1 ? "" : "s");
  }
  return malformed > 0 || notFinite > 0 ? 2 : 0;
}

struct BatchCommand {
  std::string file, output = "-", format = "csv", progress = "auto";
  int jobs = 1;
  CommandOptions options;
  FileConditions conditions;
};

int Run(BatchCommand& c) {
  if (const std::string problem = c.conditions.Problem(c.options.allowExtreme); !problem.empty()) {
    std::cerr << "veldra batch: " << problem << "\n";
    return 1;
  }
  const std::optional<ShotFileInputs> in = PrepareShotFile("batch", c.options, c.file, c.output);
  if (!in) return 1;
  const Progress progress = c.progress == "always" ? Progress::Always
                            : c.progress == "never" ? Progress::Never
                                                    : Progress::Auto;
  return RunBatch(c.file, c.output, c.format == "jsonl", progress, c.jobs, in->table,
                  c.options.units, c.options.allowExtreme, c.options.Surface(),
                  in->map ? &*in->map : nullptr, c.options.dialect, c.options.Context(), c.conditions);
}

}  // namespace

Command AddBatchCommand(CLI::App& app) {
  const auto c = std::make_shared<BatchCommand>();
  CLI::App* command =
      app.add_subcommand("batch", "Compute many shots from a CSV file: summaries and metrics");
  command->add_option("file", c->file, "CSV of shots (see veldra-columns(5); - reads standard input)")
      ->required()->check(kInputFile);
  command->add_option("--output,-o", c->output, "Output file ('-' for standard output)")
      ->capture_default_str();
  command->add_option("--format", c->format, "Output format: csv|jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}))->option_text("csv|jsonl")->capture_default_str();
  command->add_option("--units", c->options.units, "Output units: imperial|metric")
      ->transform(OneOf(kUnitNames))
      ->option_text("imperial|metric")
      ->default_str("imperial");
  command->add_option("--progress", c->progress,
                      "Progress bar on standard error: auto (a terminal and over a second of "
                      "work), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))->option_text("auto|always|never")
      ->capture_default_str();
  const unsigned hardwareThreads = std::thread::hardware_concurrency();
  c->jobs = hardwareThreads > 0 ? static_cast<int>(hardwareThreads) : 1;
  command->add_option("--jobs,-j", c->jobs,
                      "Threads computing shots (default: the machine's hardware threads); the "
                      "output is the same for any number")
      ->check(CLI::Range(1, 1024))->capture_default_str();
  AddForce(*command);
  AddModel(*command, c->options);
  AddCommon(*command, c->options);
  AddSurface(*command, c->options);
  AddColumnMap(*command, c->options.columns);
  AddCsvDialect(*command, c->options.dialect);
  c->conditions.Add(*command);
  return {command, [c] { return Run(*c); }};
}

}  // namespace veldra_cli
