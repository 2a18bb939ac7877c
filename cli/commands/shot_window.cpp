/*
 * Fills a window slot from the shot file and makes the workspaces that compute it.
 */
#include "commands/shot_window.h"

namespace veldra_cli {

bool ReadWindowRow(ShotCsvReader& reader, const std::function<std::string()>& takeNotes,
                   int model, FileConditions& conditions, WindowRow& slot) {
  // ComputeWindowShots skips rows with an error, so a reused slot must start without one.
  slot.error.clear();
  if (!reader.Next(slot.row, slot.error)) return false;
  TakeModel(slot.row, model);
  conditions.Apply(slot.row);
  slot.notes = takeNotes();
  return true;
}

std::vector<std::unique_ptr<Workspace>> JobWorkspaces(int jobs) {
  std::vector<std::unique_ptr<Workspace>> workspaces;
  // Zero or negative jobs still give one workspace.
  for (int j = 0; j < std::max(jobs, 1); ++j) workspaces.push_back(std::make_unique<Workspace>());
  return workspaces;
}

}  // namespace veldra_cli
