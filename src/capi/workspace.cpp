// The road of every shot, the exports' included: a host's workspace checked and held, the
// inputs resolved, the flights computed together in the workspace's lanes, each shot's results
// and ground phase, and the path the workspace keeps.
#include <cstring>

#include "capi/capi_internal.h"
#include "constants.h"
#include "ground/surfaces.h"
#include "shot/flight_metrics.h"
#include "shot/measured_trajectory.h"

namespace veldra {
namespace capi {

const CorrectionTable* TableOf(const veldra_table* table) {
  if (table == nullptr) return &CarryCorrectionTable;
  return table->Mark == kTableMark ? &table->Correction : nullptr;
}

int TableModelOf(const veldra_table* table) {
  return table == nullptr ? VELDRA_MODEL_CLASSIC : static_cast<int>(table->Model);
}

int ModelTable(const veldra_table* table, int model, const CorrectionTable*& correction) {
  if (table == nullptr) {
    correction = model == VELDRA_MODEL_MEASURED ? &UnitCorrectionTable : &CarryCorrectionTable;
    return VELDRA_OK;
  }
  correction = TableOf(table);
  if (correction == nullptr) return VELDRA_ERROR_NOT_PREPARED;
  return table->Model == model ? VELDRA_OK : VELDRA_ERROR_WRONG_MODEL;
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

bool HostGroundSample(const void* context, double downrangeYards, double lateralYards,
                      GroundSample& sample) {
  const HostGround& host = *static_cast<const HostGround*>(context);
  veldra_terrain_sample reported = Default<veldra_terrain_sample>();
  if (host.Callback(host.User, downrangeYards, lateralYards, &reported) != 0) return false;
  const double* n = reported.normal;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!Finite(reported.height_yd) || !Finite(length) || !(n[1] > 0.0)) return false;
  sample.HeightYards = reported.height_yd;
  for (int i = 0; i < 3; ++i) sample.Normal[i] = n[i] / length;
  sample.HasSurface = reported.surface != nullptr;
  if (sample.HasSurface) {
    veldra_surface surface;
    if (!ReadSized(reported.surface, surface)) return false;
    if (SurfaceOf(surface, sample.Surface) != VELDRA_OK) return false;
  }
  return true;
}

int TerrainOf(const veldra_terrain* hostTerrain, Terrain& terrain, HostGround& host) {
  terrain = Terrain{};
  host = HostGround{nullptr, nullptr};
  if (hostTerrain == nullptr) return VELDRA_OK;
  veldra_terrain t;
  if (!ReadSized(hostTerrain, t)) return VELDRA_ERROR_STRUCT_SIZE;
  if (t.kind == VELDRA_TERRAIN_CALLBACK) {
    if (t.callback == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
    host = HostGround{t.callback, t.user};
    terrain.Function = HostGroundSample;
    return VELDRA_OK;
  }
  if (t.kind != VELDRA_TERRAIN_PLANE) return VELDRA_ERROR_OUT_OF_RANGE;
  const double values[] = {t.landing_height_ft, t.slope_pct, t.slope_direction_deg};
  const int inputs[] = {VELDRA_INPUT_LANDING_HEIGHT, VELDRA_INPUT_SLOPE, VELDRA_INPUT_SLOPE_DIRECTION};
  for (int i = 0; i < 3; ++i) {
    const veldra_range& range = *InputRange(inputs[i]);
    if (!(values[i] >= range.low && values[i] <= range.high)) return VELDRA_ERROR_OUT_OF_RANGE;
  }
  terrain = PlaneTerrain(t.landing_height_ft, t.slope_pct, t.slope_direction_deg);
  return VELDRA_OK;
}

Terrain RequestTerrain(const Terrain& terrain, const HostGround& host) {
  Terrain t = terrain;
  if (t.Function != nullptr) t.Context = &host;
  return t;
}

int ResolveShot(const veldra_shot_input& input, ShotRequest& request) {
  if (!NestedWhole(input.launch) || !NestedWhole(input.conditions)) {
    return VELDRA_ERROR_STRUCT_SIZE;
  }
  if (!KnownModel(input.model)) return VELDRA_ERROR_OUT_OF_RANGE;
  request.Model = input.model;
  const int tableStatus = ModelTable(input.table, input.model, request.Table);
  if (tableStatus != VELDRA_OK) return tableStatus;
  request.HasSurface = input.surface != nullptr;
  if (request.HasSurface) {
    veldra_surface surface;
    if (!ReadSized(input.surface, surface)) return VELDRA_ERROR_STRUCT_SIZE;
    const int status = SurfaceOf(surface, request.Surface);
    if (status != VELDRA_OK) return status;
  }
  const int terrainStatus = TerrainOf(input.terrain, request.Ground, request.Host);
  if (terrainStatus != VELDRA_OK) return terrainStatus;
  request.Launch = MonitorLaunch(input.launch);
  request.Air = ConditionsOf(input.conditions);
  request.WholeFlight = true;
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
                           r.landing_downrange_yd, r.landing_height_yd, r.rest_height_yd};
  for (const double value : values) {
    if (!Finite(value)) return false;
  }
  return true;
}

// The path's flight: where it ends and how it meets the ground.
void RecordFlightPath(Workspace& work, int lane, const TrajectoryWorkspace& trajectory,
                      const LaunchData& launch, const Touchdown& touchdown, int32_t landingRecord,
                      bool landed) {
  PathState& path = work.Path;
  path.Kind = PathKind::Shot;
  path.Lane = lane;
  path.LaunchSpinRpm = launch.Spin;
  path.Factor = trajectory.Summary.CorrectionFactor;
  path.HasGround = 0;
  path.Landed = landed ? 1 : 0;
  path.LandingRecord = landed ? landingRecord : kSampleCount - 1;
  if (landed) {
    const double yards = kYardsPerMetreTouchdown * path.Factor;
    path.TouchdownTime = touchdown.Time;
    path.Touchdown[0] = touchdown.Downrange * yards;
    path.Touchdown[1] = touchdown.HeightYards;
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

// Where a flight meets its terrain: the flight's own landing at the tee's height, or the
// terrain's.
struct Landing {
  bool Failed;         // the host's ground could not be read
  bool Landed;         // for the result's landed and metrics
  bool Touched;        // a touchdown between two records that the path and ground can follow
  int32_t Record;      // -1 when it never landed
  Touchdown At;
};

Landing LandingOf(const TrajectoryWorkspace& trajectory, const LaunchData& launch,
                  const Terrain& terrain) {
  Landing l{};
  if (terrain.AtTeeHeight()) {
    l.Record = trajectory.Events.LandingIndex;
    l.Landed = l.Record >= 0;
    l.Touched = l.Record >= 1;
    l.At = FindTouchdown(trajectory, launch);
    l.At.HeightYards = terrain.PlaneHeightYards;
    return l;
  }
  const TerrainLanding found = FindTerrainLanding(trajectory, terrain);
  l.Failed = found.Failed;
  l.Landed = l.Touched = found.Landed;
  l.Record = found.Landed ? found.Record : -1;
  // A flight that never reaches the terrain has no touchdown: its last records may not even
  // have been integrated (a flight stopped early), so none is read.
  l.At = found.Landed ? TouchdownAt(trajectory, launch, found.Record, found.Fraction) : Touchdown{};
  l.At.HeightYards = found.Landed ? found.HeightYards : terrain.PlaneHeightYards;
  return l;
}

// Where the flight of a request may end (FlightInput::StopHeight): at the landing on level
// ground at the tee's height or on a plane above it, at the plane's height below it, as its
// landing finds it; a host's ground and a block that is read keep the whole flight.
double StopHeightOf(const ShotRequest& request) {
  const Terrain& t = request.Ground;
  if (request.WholeFlight || request.Model != VELDRA_MODEL_CLASSIC || t.Function != nullptr) {
    return kWholeFlight;
  }
  if (!(t.PlaneHeightYards < 0.0)) return 0.0;
  const double factor =
      LookupCorrectionFactor(*request.Table, request.Launch.BallSpeed, request.Launch.Spin);
  return t.PlaneHeightYards / (kYardsPerMetre * factor);
}

// A distance read at a record as the block holds it: single precision, widened. Out of line:
// g++ 12's vectoriser, pairing two of these widened into doubles, drops the rounding to single
// precision, so the carry would differ from the same shot's in WebAssembly.
[[gnu::noinline]] float BlockDistance(float rawYards, double factor) {
  return ScaleByFactor(rawYards, factor);
}

// The results of the flight in lane `lane` (as veldra_shot computes them), with the ground phase
// when the request has a surface; the workspace's path becomes this shot's.
int ShotResults(Workspace& work, int lane, const ShotRequest& request, float* block,
                veldra_shot_result* out) {
  TrajectoryWorkspace& trajectory = work.Trajectory[lane];
  const ResultBlock& flightBlock = work.Block[lane];
  const LaunchData& launch = request.Launch;
  if (block != nullptr) std::memcpy(block, flightBlock.Values, sizeof flightBlock.Values);

  const Terrain terrain = RequestTerrain(request.Ground, request.Host);
  Landing landing = LandingOf(trajectory, launch, terrain);
  if (!landing.Touched && trajectory.Samples.FillCount < kSampleCount) {
    // Cut at the tee's height, it never came down through a plane above: the results are read
    // at its last record, so it flies to there.
    ComputeTrajectory(launch, request.Air, trajectory, work.Block[lane], *request.Table);
    landing = LandingOf(trajectory, launch, terrain);
  }
  work.Ground.PointCount = 0;
  if (landing.Failed) {
    work.Path.Kind = PathKind::None;
    return VELDRA_ERROR_TERRAIN;
  }
  const Touchdown& touchdown = landing.At;
  const bool touchdownFinite = TouchdownFinite(touchdown);
  RecordFlightPath(work, lane, trajectory, launch, touchdown, landing.Record,
                   landing.Touched && touchdownFinite);

  bool finite = BlockFinite(flightBlock);
  // The exports want only the block and the path: the metrics are left out when nobody reads them.
  if (out == nullptr && !request.HasSurface) return finite ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;

  veldra_shot_result result{};
  result.struct_size = sizeof result;
  const float* values = flightBlock.Values;
  const FlightMetrics metrics = ComputeFlightMetrics(trajectory, launch.HLA, landing.Record);
  const int32_t record = metrics.Landed ? landing.Record : kSampleCount - 1;
  const TrajectorySample& landingSample = trajectory.Samples.Records[record];
  const double factor = trajectory.Summary.CorrectionFactor;
  result.landed = metrics.Landed ? 1 : 0;
  if (terrain.AtTeeHeight()) {
    result.carry_yd = values[VELDRA_SUMMARY_CARRY];
    result.landing_lateral_yd = values[VELDRA_SUMMARY_LANDING_LATERAL];
  } else {
    // Read at the terrain's landing record as the block reads them at the tee's height.
    result.carry_yd = BlockDistance(CarryAtRecord(landingSample), factor);
    result.landing_lateral_yd = BlockDistance(LandingLateralAtRecord(landingSample), factor);
  }
  result.apex_yd = values[VELDRA_SUMMARY_APEX];
  result.late_spin_rpm = values[VELDRA_SUMMARY_FINAL_SPIN];
  result.apex_time_s = metrics.ApexTimeSeconds;
  result.greatest_height_yd = metrics.GreatestHeightYards;
  result.lateral_curve_yd = metrics.LateralCurveYards;
  result.hang_time_s = metrics.HangTimeSeconds;
  result.descent_deg = metrics.DescentAngleDeg;
  result.landing_speed_mph = metrics.LandingSpeedMph;
  result.landing_spin_rpm = trajectory.Summary.Model == VELDRA_MODEL_MEASURED
                                ? MeasuredSpinAtTime(trajectory, landingSample.Time)
                                : SpinAtRecordRpm(launch.Spin, record, landingSample.Time);
  result.correction_factor = factor;
  // Where carry is read: the landing record's downrange, corrected as the points are.
  result.landing_downrange_yd = (landingSample.Downrange * kYardsPerMetre) * factor;
  result.landing_height_yd = touchdown.HeightYards;
  result.rest_height_yd = touchdown.HeightYards;
  result.at_rest = 0;
  ClearGround(result.ground);

  if (request.HasSurface && metrics.Landed) {
    if (touchdownFinite) {
      GroundResult& ground = work.Ground;
      ComputeGroundPhase(touchdown, request.Air, factor, request.Surface, terrain, ground);
      if (ground.TerrainFailed) {
        work.Path.Kind = PathKind::None;
        work.Ground.PointCount = 0;
        return VELDRA_ERROR_TERRAIN;
      }
      result.ground = GroundOf(ground, ground.TotalYards, ground.TotalYards - result.carry_yd);
      result.rest_height_yd = ground.RestHeightYards;
      result.at_rest = ground.AtRest ? 1 : 0;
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
  double stops[kFlightLanes] = {};
  for (size_t l = 0; l < count; ++l) {
    stops[l] = StopHeightOf(requests[l]);
    trajectories[l] = &work.Trajectory[l];
    laneBlocks[l] = &work.Block[l];
    launches[l] = requests[l].Launch;
    air[l] = requests[l].Air;
    tables[l] = requests[l].Table;
    PrepareTrajectory(work.Trajectory[l]);
  }
  bool allClassic = true;
  for (size_t l = 0; l < count; ++l) allClassic = allClassic && requests[l].Model == VELDRA_MODEL_CLASSIC;
  if (count == 1 || !allClassic) {
    // One at a time, each with its model: a classic flight alone is bit for bit the same as in
    // the lanes.
    for (size_t l = 0; l < count; ++l) {
      if (requests[l].Model == VELDRA_MODEL_CLASSIC) {
        ComputeTrajectory(launches[l], air[l], work.Trajectory[l], work.Block[l], *tables[l],
                          stops[l]);
      } else {
        ComputeModelTrajectory(requests[l].Model, launches[l], air[l], work.Trajectory[l],
                               work.Block[l], *tables[l]);
      }
    }
  } else {
    ComputeTrajectories(count, launches, air, trajectories, laneBlocks, tables, stops);
  }
  // In shot order, so the last shot's path is the one the workspace keeps.
  for (size_t l = 0; l < count; ++l) {
    statuses[l] = ShotResults(work, static_cast<int>(l), requests[l], blocks[l],
                              results != nullptr ? &results[l] : nullptr);
  }
}

bool Queueable(const ShotRequest& request) { return request.Model == VELDRA_MODEL_CLASSIC; }

void StartQueuedShot(Workspace& work, FlightQueue& queue, int lane, const ShotRequest& request) {
  TrajectoryWorkspace& trajectory = work.Trajectory[lane];
  PrepareTrajectory(trajectory);
  FlightInput input = FlightInputOf(request.Launch, request.Air);
  input.StopHeight = StopHeightOf(request);
  queue.Start(lane, input, trajectory.Samples, trajectory.Events);
}

int FinishQueuedShot(Workspace& work, int lane, const ShotRequest& request,
                     veldra_shot_result* result) {
  TrajectoryWorkspace& trajectory = work.Trajectory[lane];
  FinishTrajectory(request.Launch, trajectory.Samples.FillCount, trajectory, work.Block[lane],
                   *request.Table);
  return ShotResults(work, lane, request, nullptr, result);
}

}  // namespace capi
}  // namespace veldra
