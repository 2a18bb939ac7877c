// The road of every shot, the exports' included: a host's workspace checked and held, the
// inputs resolved, the flights computed together in the workspace's lanes, each shot's results
// and ground phase, and the path the workspace keeps.
#include <cstring>

#include "capi/capi_internal.h"
#include "constants.h"
#include "ground/surfaces.h"
#include "shot/flight_metrics.h"

namespace veldra {
namespace capi {

const CorrectionTable* TableOf(const veldra_table* table) {
  if (table == nullptr) return &CarryCorrectionTable;
  return table->Mark == kTableMark ? &table->Correction : nullptr;
}

void PrepareWorkspace(Workspace& work) {
  work.Header.Mark = kWorkspaceMark;
  work.Header.Bytes = sizeof(Workspace);
  work.Header.Busy = 0;
  work.Header.Reserved = 0;
  std::memset(&work.Path, 0, sizeof work.Path);
  work.Path.Kind = PathKind::None;
  work.Ground.PointCount = 0;
}

namespace {

bool Aligned(const void* memory) {
  return reinterpret_cast<uintptr_t>(memory) % VELDRA_WORKSPACE_ALIGN == 0;
}

// The busy flag is the one word two threads may touch at once.
bool TakeBusy(WorkspaceHeader& header) {
#if defined(__GNUC__)
  return __atomic_exchange_n(&header.Busy, 1u, __ATOMIC_ACQUIRE) == 0u;
#else
  if (header.Busy != 0u) return false;
  header.Busy = 1u;
  return true;
#endif
}

void ReleaseBusy(WorkspaceHeader& header) {
#if defined(__GNUC__)
  __atomic_store_n(&header.Busy, 0u, __ATOMIC_RELEASE);
#else
  header.Busy = 0u;
#endif
}

bool IsBusy(const WorkspaceHeader& header) {
#if defined(__GNUC__)
  return __atomic_load_n(&header.Busy, __ATOMIC_ACQUIRE) != 0u;
#else
  return header.Busy != 0u;
#endif
}

}  // namespace

const Workspace* PreparedWorkspace(const void* memory) {
  if (memory == nullptr || !Aligned(memory)) return nullptr;
  const Workspace* work = static_cast<const Workspace*>(memory);
  if (work->Header.Mark != kWorkspaceMark || work->Header.Bytes < sizeof(Workspace)) return nullptr;
  return work;
}

WorkspaceUse::WorkspaceUse(void* memory) {
  const Workspace* prepared = PreparedWorkspace(memory);
  if (prepared == nullptr) {
    status_ = VELDRA_ERROR_NOT_PREPARED;
    return;
  }
  Workspace* work = const_cast<Workspace*>(prepared);
  if (!TakeBusy(work->Header)) {
    status_ = VELDRA_ERROR_BUSY;
    return;
  }
  work_ = work;
  status_ = VELDRA_OK;
}

WorkspaceUse::~WorkspaceUse() {
  if (work_ != nullptr) ReleaseBusy(work_->Header);
}

int ReadablePath(const void* memory, const Workspace*& work) {
  work = PreparedWorkspace(memory);
  if (work == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  if (IsBusy(work->Header)) return VELDRA_ERROR_BUSY;
  if (work->Path.Kind != PathKind::Shot && work->Path.Kind != PathKind::Landing) {
    return VELDRA_ERROR_NO_DATA;
  }
  return VELDRA_OK;
}

// The first point slot no flight writes: the table's tail must read zero in every block.
constexpr int kFirstUnusedPoint = kSampleCount / kSamplesPerPoint + 1;

void PrepareTrajectory(TrajectoryWorkspace& trajectory) {
  // The export's workspace starts zero and its tail stays so; a host's raw memory is made so.
  std::memset(&trajectory.Points.Points[kFirstUnusedPoint], 0,
              sizeof(TrajectoryPoint) * (kPointSlots - kFirstUnusedPoint));
}

veldra_ground GroundOf(const GroundResult& ground, double totalYards, double rollYards) {
  veldra_ground g = Default<veldra_ground>();
  g.computed = 1;
  g.total_yd = totalYards;
  g.roll_yd = rollYards;
  g.rest_downrange_yd = ground.RestDownrangeYards;
  g.rest_lateral_yd = ground.RestLateralYards;
  g.time_to_rest_s = ground.TimeToRestSeconds;
  g.bounces = ground.Bounces;
  g.spun_back = ground.SpunBack ? 1 : 0;
  return g;
}

bool GroundPathFinite(const GroundResult& ground) {
  const int32_t n = ground.PointCount < kGroundPoints ? ground.PointCount : kGroundPoints;
  for (int32_t i = 0; i < n; ++i) {
    const GroundPoint& p = ground.Points[i];
    const double values[] = {p.Time,
                             p.Downrange,
                             p.Height,
                             p.Lateral,
                             p.DownrangeVelocity,
                             p.HeightVelocity,
                             p.LateralVelocity,
                             p.SpinRpm,
                             std::hypot(std::hypot(p.DownrangeVelocity, p.HeightVelocity),
                                        p.LateralVelocity)};
    for (const double v : values) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

int SurfaceOf(const veldra_surface& surface, SurfaceParameters& parameters) {
  static_assert(sizeof(SurfaceParameters) <= sizeof(surface.parameters),
                "a host's surface value holds the ground's parameters");
  std::memcpy(&parameters, surface.parameters, sizeof parameters);
  for (int i = 0; i < kSurfaceParameterCount; ++i) {
    const veldra_range& range = *SurfaceParameterRange(i);
    const double value = SurfaceParameterValue(parameters, i);
    if (!(value >= range.low && value <= range.high)) return VELDRA_ERROR_OUT_OF_RANGE;
  }
  return VELDRA_OK;
}

int ResolveShot(const veldra_shot_input& input, ShotRequest& request) {
  if (!NestedWhole(input.launch) || !NestedWhole(input.conditions)) {
    return VELDRA_ERROR_STRUCT_SIZE;
  }
  request.Table = TableOf(input.table);
  if (request.Table == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  request.HasSurface = input.surface != nullptr;
  if (request.HasSurface) {
    veldra_surface surface;
    if (!ReadSized(input.surface, surface)) return VELDRA_ERROR_STRUCT_SIZE;
    const int status = SurfaceOf(surface, request.Surface);
    if (status != VELDRA_OK) return status;
  }
  request.Launch = MonitorLaunch(input.launch);
  request.Air = ConditionsOf(input.conditions);
  return VELDRA_OK;
}

namespace {

constexpr double kYardsPerMetreTouchdown = kYardsPerMetreExact;

bool BlockFinite(const ResultBlock& block) {
  for (const float value : block.Values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool TouchdownFinite(const Touchdown& t) {
  return Finite(t.Time) && Finite(t.Downrange) && Finite(t.Lateral) &&
         Finite(t.DownrangeVelocity) && Finite(t.LateralVelocity) &&
         Finite(t.VerticalVelocity) && Finite(t.BackspinRadPerSecond) && Finite(t.HlaDeg);
}

bool ResultFinite(const veldra_shot_result& r) {
  const double values[] = {r.carry_yd,          r.landing_lateral_yd, r.apex_yd,
                           r.late_spin_rpm,     r.apex_time_s,        r.greatest_height_yd,
                           r.lateral_curve_yd,  r.hang_time_s,        r.descent_deg,
                           r.landing_speed_mph, r.landing_spin_rpm,   r.correction_factor,
                           r.ground.roll_yd,    r.ground.total_yd,    r.ground.rest_downrange_yd,
                           r.ground.rest_lateral_yd, r.ground.time_to_rest_s,
                           r.landing_downrange_yd};
  for (const double value : values) {
    if (!Finite(value)) return false;
  }
  return true;
}

// The path's flight: where it ends and how it meets the ground.
void RecordFlightPath(Workspace& work, int lane, const TrajectoryWorkspace& trajectory,
                      const LaunchData& launch, const Touchdown& touchdown, bool landed) {
  PathState& path = work.Path;
  path.Kind = PathKind::Shot;
  path.Lane = lane;
  path.LaunchSpinRpm = launch.Spin;
  path.Factor = trajectory.Summary.CorrectionFactor;
  path.HasGround = 0;
  path.Landed = landed ? 1 : 0;
  path.LandingRecord = landed ? trajectory.Events.LandingIndex : kSampleCount - 1;
  if (landed) {
    const double yards = kYardsPerMetreTouchdown * path.Factor;
    path.TouchdownTime = touchdown.Time;
    path.Touchdown[0] = touchdown.Downrange * yards;
    path.Touchdown[1] = 0.0;
    path.Touchdown[2] = touchdown.Lateral * yards;
    path.TouchdownVelocity[0] = touchdown.DownrangeVelocity * yards;
    path.TouchdownVelocity[1] = touchdown.VerticalVelocity * yards;
    path.TouchdownVelocity[2] = touchdown.LateralVelocity * yards;
    path.TouchdownSpeedMph =
        std::sqrt((touchdown.LateralVelocity * touchdown.LateralVelocity +
                   touchdown.VerticalVelocity * touchdown.VerticalVelocity) +
                  touchdown.DownrangeVelocity * touchdown.DownrangeVelocity) *
        kMphPerMetrePerSecond;
    path.EndTime = touchdown.Time;
  } else {
    path.TouchdownTime = trajectory.Samples.Records[kSampleCount - 1].Time;
    path.EndTime = path.TouchdownTime;
  }
}

void ClearGround(veldra_ground& ground) {
  ground = veldra_ground{};
  ground.struct_size = sizeof(veldra_ground);
}

// The results of the flight in lane `lane` (as veldra_shot computes them), with the ground phase
// when the request has a surface; the workspace's path becomes this shot's.
int ShotResults(Workspace& work, int lane, const ShotRequest& request, float* block,
                veldra_shot_result* out) {
  TrajectoryWorkspace& trajectory = work.Trajectory[lane];
  const ResultBlock& flightBlock = work.Block[lane];
  const LaunchData& launch = request.Launch;
  if (block != nullptr) std::memcpy(block, flightBlock.Values, sizeof flightBlock.Values);

  const bool landed = trajectory.Events.LandingIndex >= 1;
  const Touchdown touchdown = FindTouchdown(trajectory, launch);
  const bool touchdownFinite = TouchdownFinite(touchdown);
  work.Ground.PointCount = 0;
  RecordFlightPath(work, lane, trajectory, launch, touchdown, landed && touchdownFinite);

  bool finite = BlockFinite(flightBlock);
  // The exports want only the block and the path: the metrics are left out when nobody reads them.
  if (out == nullptr && !request.HasSurface) return finite ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;

  veldra_shot_result result{};
  result.struct_size = sizeof result;
  const float* values = flightBlock.Values;
  const FlightMetrics metrics = ComputeFlightMetrics(trajectory, launch.HLA);
  const FlightEvents& events = trajectory.Events;
  result.landed = metrics.Landed ? 1 : 0;
  result.carry_yd = values[VELDRA_SUMMARY_CARRY];
  result.landing_lateral_yd = values[VELDRA_SUMMARY_LANDING_LATERAL];
  result.apex_yd = values[VELDRA_SUMMARY_APEX];
  result.late_spin_rpm = values[VELDRA_SUMMARY_FINAL_SPIN];
  result.apex_time_s = metrics.ApexTimeSeconds;
  result.greatest_height_yd = metrics.GreatestHeightYards;
  result.lateral_curve_yd = metrics.LateralCurveYards;
  result.hang_time_s = metrics.HangTimeSeconds;
  result.descent_deg = metrics.DescentAngleDeg;
  result.landing_speed_mph = metrics.LandingSpeedMph;
  const int32_t landing = metrics.Landed ? events.LandingIndex : kSampleCount - 1;
  result.landing_spin_rpm =
      SpinAtRecordRpm(launch.Spin, landing, trajectory.Samples.Records[landing].Time);
  result.correction_factor = trajectory.Summary.CorrectionFactor;
  // Where carry is read: the landing record's downrange, corrected as the points are.
  result.landing_downrange_yd = (trajectory.Samples.Records[landing].Downrange * kYardsPerMetre) *
                                trajectory.Summary.CorrectionFactor;
  ClearGround(result.ground);

  if (request.HasSurface && metrics.Landed) {
    if (touchdownFinite) {
      GroundResult& ground = work.Ground;
      ComputeGroundPhase(touchdown, request.Air, trajectory.Summary.CorrectionFactor,
                         request.Surface, ground);
      result.ground = GroundOf(ground, ground.TotalYards, ground.TotalYards - result.carry_yd);
      work.Path.HasGround = 1;
      work.Path.EndTime = ground.TimeToRestSeconds;
      if (!GroundPathFinite(ground)) finite = false;
    } else {
      finite = false;  // a landing of NaNs has no ground phase to follow
    }
  }
  if (out != nullptr) *out = result;
  return finite && ResultFinite(result) ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
}

}  // namespace

void ComputeShots(Workspace& work, size_t count, const ShotRequest* requests, float* const* blocks,
                  veldra_shot_result* results, int* statuses) {
  TrajectoryWorkspace* trajectories[kFlightLanes] = {};
  ResultBlock* laneBlocks[kFlightLanes] = {};
  LaunchData launches[kFlightLanes] = {};
  FlightConditions air[kFlightLanes] = {};
  const CorrectionTable* tables[kFlightLanes] = {};
  for (size_t l = 0; l < count; ++l) {
    trajectories[l] = &work.Trajectory[l];
    laneBlocks[l] = &work.Block[l];
    launches[l] = requests[l].Launch;
    air[l] = requests[l].Air;
    tables[l] = requests[l].Table;
    PrepareTrajectory(work.Trajectory[l]);
  }
  if (count == 1) {
    ComputeTrajectory(launches[0], air[0], work.Trajectory[0], work.Block[0], *tables[0]);
  } else {
    ComputeTrajectories(count, launches, air, trajectories, laneBlocks, tables);
  }
  // In shot order, so the last shot's path is the one the workspace keeps.
  for (size_t l = 0; l < count; ++l) {
    statuses[l] = ShotResults(work, static_cast<int>(l), requests[l], blocks[l],
                              results != nullptr ? &results[l] : nullptr);
  }
}

}  // namespace capi
}  // namespace veldra
