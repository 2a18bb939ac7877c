// What the C interface's files share: the opaque types' real layout, the workspace, and the
// guard that keeps exceptions inside the library.
#pragma once

#include <cmath>
#include <cstddef>
#include <new>
#include <type_traits>

#include "ground/ground.h"
#include "launch_data.h"
#include "output/correction_table.h"
#include "output/trajectory.h"
#include "veldra/core.h"

// A correction table as hosts hold it (veldra_table_size() bytes).
struct veldra_table {
  veldra::CorrectionTable Correction;
};

namespace veldra {
namespace capi {

// Everything one computation writes. Hosts hand in raw malloc memory, so every member is a
// plain aggregate that each call writes before it reads it.
struct Workspace {
  TrajectoryWorkspace Trajectory;
  ResultBlock Block;
  GroundResult Ground;
  int32_t GroundPoints;  // points of Ground's path that belong to the last computation
  // The other lanes of veldra_shots, whose flights advance together; lane 0 is Trajectory
  // and Block.
  TrajectoryWorkspace LaneTrajectory[kFlightLanes - 1];
  ResultBlock LaneBlock[kFlightLanes - 1];
};
static_assert(std::is_trivially_copyable<Workspace>::value &&
                  std::is_standard_layout<Workspace>::value,
              "a workspace lives in memory the host allocates and never constructs");
static_assert(alignof(Workspace) <= 8, "malloc's alignment suffices on every platform");

inline Workspace& WorkspaceOf(void* memory) { return *static_cast<Workspace*>(memory); }
inline const Workspace& WorkspaceOf(const void* memory) {
  return *static_cast<const Workspace*>(memory);
}

inline const CorrectionTable& TableOf(const veldra_table* table) {
  return table != nullptr ? table->Correction : CarryCorrectionTable;
}

// The conditions of a NULL argument: still air at sea level, 75 F, 40 %.
FlightConditions ConditionsOf(const veldra_conditions* conditions);

// A launch-monitor launch: the spin floor applied, as the launch-monitor export applies it.
LaunchData MonitorLaunch(const veldra_launch& launch);

// Reads the ground parameters out of a host's surface value; VELDRA_ERROR_OUT_OF_RANGE when one
// lies outside its range (memory that no veldra_surface_* call filled).
int SurfaceOf(const veldra_surface& surface, SurfaceParameters& parameters);

// Makes a trajectory workspace in a host's raw memory ready for a flight: the point slots no
// flight writes read zero in every block, as in the export's zero-initialised workspace.
void PrepareTrajectory(TrajectoryWorkspace& trajectory);

// The results of the flight of launch in air that trajectory and block hold (as veldra_shot
// computes it), with the ground phase on ground (NULL: none) into work's ground path. block
// (may be NULL) receives a copy of the block.
int ShotResults(Workspace& work, TrajectoryWorkspace& trajectory, const ResultBlock& flightBlock,
                const LaunchData& launch, const FlightConditions& air,
                const SurfaceParameters* ground, float* block, veldra_shot_result& result);

// Runs body and turns any exception into a status: no exception leaves the C interface.
template <class Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return VELDRA_ERROR_NO_MEMORY;
  } catch (...) {
    return VELDRA_ERROR_INTERNAL;
  }
}

inline bool Finite(double x) { return std::isfinite(x); }

}  // namespace capi
}  // namespace veldra
