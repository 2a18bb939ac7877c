// Many shots in one call. Each is computed exactly as veldra_shot computes it alone; their
// flights advance several at a time (ComputeTrajectories), each in a lane of the workspace.
#include <cstring>

#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

int Shots(Workspace& work, size_t count, const veldra_launch* launches,
          const veldra_conditions* conditions, const veldra_table* table,
          const veldra_surface* surface, float* blocks, veldra_shot_result* results,
          int* statuses) {
  SurfaceParameters ground;
  if (surface != nullptr) {
    // A surface veldra_shot refuses is refused for every shot, with nothing computed.
    const int status = SurfaceOf(*surface, ground);
    if (status != VELDRA_OK) {
      for (size_t i = 0; statuses != nullptr && i < count; ++i) statuses[i] = status;
      return status;
    }
  }
  TrajectoryWorkspace* trajectories[kFlightLanes] = {&work.Trajectory};
  ResultBlock* laneBlocks[kFlightLanes] = {&work.Block};
  for (int l = 1; l < kFlightLanes; ++l) {
    trajectories[l] = &work.LaneTrajectory[l - 1];
    laneBlocks[l] = &work.LaneBlock[l - 1];
  }
  const CorrectionTable& correction = TableOf(table);
  int first = VELDRA_OK;
  for (size_t start = 0; start < count; start += kFlightLanes) {
    const size_t lanes = count - start < kFlightLanes ? count - start : kFlightLanes;
    LaunchData launch[kFlightLanes];
    FlightConditions air[kFlightLanes];
    for (size_t l = 0; l < lanes; ++l) {
      launch[l] = MonitorLaunch(launches[start + l]);
      air[l] = ConditionsOf(conditions != nullptr ? &conditions[start + l] : nullptr);
      PrepareTrajectory(*trajectories[l]);
    }
    ComputeTrajectories(lanes, launch, air, trajectories, laneBlocks, correction);
    // In shot order, so the last shot's ground path is the one the workspace keeps.
    for (size_t l = 0; l < lanes; ++l) {
      const size_t i = start + l;
      veldra_shot_result scratch;
      const int status = ShotResults(
          work, *trajectories[l], *laneBlocks[l], launch[l], air[l],
          surface != nullptr ? &ground : nullptr,
          blocks != nullptr ? blocks + i * VELDRA_CORE_BLOCK_FLOATS : nullptr,
          results != nullptr ? results[i] : scratch);
      if (statuses != nullptr) statuses[i] = status;
      if (first == VELDRA_OK) first = status;
    }
  }
  return first;
}

}  // namespace
}  // namespace capi
}  // namespace veldra

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shots(void* workspace, size_t count,
                                                  const veldra_launch* launches,
                                                  const veldra_conditions* conditions,
                                                  const veldra_table* table,
                                                  const veldra_surface* surface, float* blocks,
                                                  veldra_shot_result* results, int* statuses) {
  if (count == 0) return VELDRA_OK;
  if (workspace == nullptr || launches == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  return veldra::capi::Guarded([&] {
    return veldra::capi::Shots(veldra::capi::WorkspaceOf(workspace), count, launches,
                               conditions, table, surface, blocks, results, statuses);
  });
}

}  // extern "C"
