// The windows batch and compare read a shot file in: a window of rows is read, its shots
// computed on every job, and each row then reported in the file's order before the next window
// is read, so that memory stays bounded and the output is the same for any number of jobs.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/file_conditions.h"
#include "io/shot_csv.h"
#include "report/shot_result.h"

namespace veldra_cli {

// A row of the file as a window holds it.
struct WindowRow {
  ShotRow row;
  std::string error;  // a malformed row: nothing computed
  std::string notes;  // the reader's, written before the row's own messages
};

// Reads the next row into slot, with the run's model where the row names none, the file-wide
// conditions applied and the reader's notes that came with it; false at the end of the file.
// Throws as ShotCsvReader::Next when reading cannot go on.
bool ReadWindowRow(ShotCsvReader& reader, const std::function<std::string()>& takeNotes,
                   int model, FileConditions& conditions, WindowRow& slot);

// One workspace a job, each of its own thread while a window is computed.
std::vector<std::unique_ptr<Workspace>> JobWorkspaces(int jobs);

// Computes the read rows of window[0, count) (Slot derives from WindowRow) on one thread per
// workspace, perCall shots to each of the library's calls; take(i, results, k) takes row i's
// result, results[k], on the thread that computed it. A call the library refuses throws its
// exception after every thread has ended, unless skipRefused: then its rows are left to the
// caller, take never called for them.
template <class Slot>
void ComputeWindowShots(std::vector<Slot>& window, std::size_t count, std::size_t perCall,
                        std::vector<std::unique_ptr<Workspace>>& workspaces,
                        const veldra_table* table, const veldra_surface* surface, Listed listed,
                        bool skipRefused,
                        const std::function<void(std::size_t, std::vector<ShotResult>&, std::size_t)>& take) {
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(workspaces.size());
  auto work = [&](Workspace& workspace, std::exception_ptr& failure) {
    try {
      std::vector<std::size_t> picked;
      std::vector<ShotInput> inputs;
      for (std::size_t first = next.fetch_add(perCall); first < count; first = next.fetch_add(perCall)) {
        picked.clear();
        inputs.clear();
        for (std::size_t i = first; i < std::min(first + perCall, count); ++i) {
          if (!window[i].error.empty()) continue;
          picked.push_back(i);
          inputs.push_back(window[i].row.input);
        }
        std::vector<ShotResult> results;
        try {
          results = ComputeShots(inputs, workspace, table, surface, nullptr, listed);
        } catch (const std::exception&) {
          if (!skipRefused) throw;
          continue;
        }
        for (std::size_t k = 0; k < picked.size(); ++k) take(picked[k], results, k);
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

}  // namespace veldra_cli
