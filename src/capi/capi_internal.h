// What the C interface's files share: the opaque types' real layout, the workspace and its
// checks, and the guard that keeps exceptions inside the library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "capi/sized.h"
#include "ground/ground.h"
#include "launch_data.h"
#include "table/correction_table.h"
#include "shot/launch.h"
#include "shot/trajectory.h"
#include "veldra/core.h"

// A correction table as hosts hold it (veldra_table_size() bytes). The mark tells a table a
// veldra_table_* call filled from memory that merely has the size of one; the model is the
// flight model whose shots it corrects, VELDRA_MODEL_*.
struct veldra_table {
  uint64_t Mark;
  veldra::CorrectionTable Correction;
  int64_t Model;  // VELDRA_MODEL_*; as wide as the doubles, so the struct has no padding to differ
};
static_assert(sizeof(veldra_table) == sizeof(uint64_t) + sizeof(veldra::CorrectionTable) + sizeof(int64_t),
              "a table has no padding: two equal tables are equal byte for byte");

namespace veldra {
namespace capi {

constexpr uint64_t kTableMark = 0x56454c5452414231ull;  // "VELTRAB1"

// The table a host passed (NULL: the built-in one), or null when no veldra_table_* call filled it.
const CorrectionTable* TableOf(const veldra_table* table);

// The model of a table a veldra_table_* call filled (NULL: the built-in one, classic).
int TableModelOf(const veldra_table* table);

// Whether model is one of VELDRA_MODEL_*.
inline bool KnownModel(int model) {
  return model == VELDRA_MODEL_CLASSIC || model == VELDRA_MODEL_MEASURED;
}

// The table a shot of the model takes for a host's table (NULL: the model's own built-in one):
// VELDRA_OK, VELDRA_ERROR_NOT_PREPARED, or VELDRA_ERROR_WRONG_MODEL for another model's table.
int ModelTable(const veldra_table* table, int model, const CorrectionTable*& correction);

// Which path the workspace holds.
enum class PathKind : int32_t { None = 0, Shot = 1, Landing = 2 };

// The ball's path after a computation: the flight in one lane's records (a shot), the ground
// phase in Ground (with a surface, or a landing), and where each ends.
struct PathState {
  PathKind Kind;
  int32_t Lane;           // the lane whose trajectory holds the flight
  int32_t Landed;         // the flight came down within its records
  int32_t HasGround;      // Ground holds the ground phase of this path
  int32_t LandingRecord;  // the first record at or below the ground (the flight's last knot)
  double LaunchSpinRpm;
  double Factor;          // the correction factor that scales the flight's positions
  double TouchdownTime;   // s; the flight's end when it landed
  double Touchdown[3];    // downrange, height, lateral, yd, corrected (height 0)
  double TouchdownVelocity[3];  // yd/s, corrected as the flight's positions
  double TouchdownSpeedMph;
  double EndTime;         // s; the path's end
};

// The header every call checks before it trusts the rest of a host's memory.
struct WorkspaceHeader {
  uint64_t Mark;   // kWorkspaceMark of this build
  uint64_t Bytes;  // as prepared
  uint32_t Busy;   // 1 while a computation runs in it
  uint32_t Reserved;
};

// Everything one computation writes. Hosts hand in raw malloc memory, so every member is a
// plain aggregate that each call writes before it reads it.
// The lanes of a workspace: those of veldra_shots with blocks (kFlightLanes) and of its queue
// without them (kQueueLanes).
constexpr int kWorkspaceLanes = kQueueLanes > kFlightLanes ? kQueueLanes : kFlightLanes;

struct Workspace {
  WorkspaceHeader Header;
  PathState Path;
  // The lanes of veldra_shots, whose flights advance together; a single shot takes lane 0.
  TrajectoryWorkspace Trajectory[kWorkspaceLanes];
  ResultBlock Block[kWorkspaceLanes];
  GroundResult Ground;
};
static_assert(std::is_trivially_copyable<Workspace>::value &&
                  std::is_standard_layout<Workspace>::value,
              "a workspace lives in memory the host allocates and never constructs");
static_assert(alignof(Workspace) <= VELDRA_WORKSPACE_ALIGN,
              "the alignment the header promises suffices");

// The mark of a workspace this build prepared: another version's layout is not this one's.
constexpr uint64_t kWorkspaceMark =
    0x56454c57534b0000ull ^ (static_cast<uint64_t>(sizeof(Workspace)) << 16) ^
    static_cast<uint64_t>(VELDRA_VERSION_NUMBER);

void PrepareWorkspace(Workspace& work);

// The workspace at memory when veldra_workspace_prepare made it one, else null.
const Workspace* PreparedWorkspace(const void* memory);

// Holds a workspace for one computation: status() is VELDRA_OK when it is prepared and no other
// computation runs in it.
class WorkspaceUse {
 public:
  explicit WorkspaceUse(void* memory);
  ~WorkspaceUse();
  WorkspaceUse(const WorkspaceUse&) = delete;
  WorkspaceUse& operator=(const WorkspaceUse&) = delete;
  int status() const { return status_; }
  Workspace& work() const { return *work_; }

 private:
  Workspace* work_ = nullptr;
  int status_;
};

// A prepared workspace's path for reading: VELDRA_OK, or why not.
int ReadablePath(const void* memory, const Workspace*& work);

// Reads the ground parameters out of a host's surface value; VELDRA_ERROR_OUT_OF_RANGE when one
// lies outside its range (memory that no veldra_surface_* call filled).
int SurfaceOf(const veldra_surface& surface, SurfaceParameters& parameters);

// A surface's parameters as the value hosts hold (its name and parameters, the rest zero).
veldra_surface SurfaceValue(const SurfaceParameters& parameters);

// What a host reads of a ground phase: its rest, time and bounces, with the total and roll as
// the caller reckons them (from the tee for a shot, from the pitch mark for a landing).
veldra_ground GroundOf(const GroundResult& ground, double totalYards, double rollYards);

// Every number of a ground phase's path is finite (extreme inputs can leave a finite rest with
// a point beyond double's range on the way).
bool GroundPathFinite(const GroundResult& ground);

// Makes a trajectory workspace in a host's raw memory ready for a flight: the point slots no
// flight writes read zero in every block, as in the export's zero-initialised workspace.
void PrepareTrajectory(TrajectoryWorkspace& trajectory);

// One shot as the library computes it, its inputs checked and resolved.
// The range of input VELDRA_INPUT_*, or null: what veldra_input_range returns.
const veldra_range* InputRange(int input);

// A host's terrain callback and its user pointer: the context of HostGroundSample.
struct HostGround {
  veldra_terrain_callback Callback;
  void* User;
};

// The host's ground at a point, its normal made unit and its surface read and checked: false
// when the callback fails or reports what the ground phase cannot use.
bool HostGroundSample(const void* context, double downrangeYards, double lateralYards,
                      GroundSample& sample);

// The terrain of a host's veldra_terrain (NULL: level at the tee), checked: VELDRA_OK, or the
// status a shot or landing returns for it. host receives the callback for terrain.Context.
int TerrainOf(const veldra_terrain* hostTerrain, Terrain& terrain, HostGround& host);

// The terrain a request computes on, its context pointing at the request's own callback.
Terrain RequestTerrain(const Terrain& terrain, const HostGround& host);

struct ShotRequest {
  int Model;          // VELDRA_MODEL_*
  LaunchData Launch;  // the spin floor applied
  FlightConditions Air;
  const CorrectionTable* Table;
  bool HasSurface;
  SurfaceParameters Surface;
  Terrain Ground;     // its Context is set where it is used (RequestTerrain)
  HostGround Host;
  // Whether anything after the landing is read: the block (the caller's or the exports'). When
  // not, the flight may end once past its landing (ResolveShot sets it; the callers clear it).
  bool WholeFlight;
};

// Checks a full-size input and resolves it into request: VELDRA_OK or the status veldra_shot
// returns for it.
int ResolveShot(const veldra_shot_input& input, ShotRequest& request);

// Computes the shots of requests (count up to kFlightLanes) in the workspace's lanes, the
// flights together; blocks[i] (may be null) receives each block, results[i] (full size) each
// result, statuses[i] each status. The workspace keeps the last one's path.
void ComputeShots(Workspace& work, size_t count, const ShotRequest* requests, float* const* blocks,
                  veldra_shot_result* results, int* statuses);

// Many shots without blocks, their flights in a FlightQueue over the workspace's lanes: a
// classic shot's flight starts in a free lane (StartQueuedShot) and, once the queue has ended
// it, its results are read there as ComputeShots reads them (FinishQueuedShot, the workspace's
// path becoming this shot's).
bool Queueable(const ShotRequest& request);
void StartQueuedShot(Workspace& work, FlightQueue& queue, int lane, const ShotRequest& request);
int FinishQueuedShot(Workspace& work, int lane, const ShotRequest& request,
                     veldra_shot_result* result);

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
