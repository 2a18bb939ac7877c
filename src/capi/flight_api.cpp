// Flights through the C interface: the block, and a shot's results, metrics and ground phase.
#include <cstring>

#include "capi/capi_internal.h"
#include "constants.h"
#include "output/flight_metrics.h"

namespace veldra {
namespace capi {

FlightConditions ConditionsOf(const veldra_conditions* conditions) {
  if (conditions == nullptr) {
    return {0.0, 0.0, 0.0, 75.0, kRelativeHumidityPercent};
  }
  // The values fill FlightConditions by position, so their order must stay that of its members;
  // all are doubles, and a swap would compile unnoticed.
  return {conditions->wind_speed_ft_s, conditions->wind_direction_deg, conditions->altitude_ft,
          conditions->temperature_f, conditions->humidity_pct};
}

LaunchData MonitorLaunch(const veldra_launch& launch) {
  // Only the spin is changed on the way in; the other four values pass as the host gave them, by
  // position.
  return {launch.ball_speed_mph, launch.vla_deg, launch.hla_deg,
          LaunchMonitorSpin(launch.spin_rpm), launch.spin_axis_deg};
}

// The first point slot no flight writes: the table's tail must read zero in every block.
constexpr int kFirstUnusedPoint = kSampleCount / kSamplesPerPoint + 1;

// Must run before the flight is computed. It clears only the tail: with, say, 1000 samples and 10
// samples to a point, slots 0 to 100 are left for the flight to write and the clearing starts at
// slot 101.
void PrepareTrajectory(TrajectoryWorkspace& trajectory) {
  // The export's workspace starts zero and its tail stays so; a host's raw memory is made so.
  std::memset(&trajectory.Points.Points[kFirstUnusedPoint], 0,
              sizeof(TrajectoryPoint) * (kPointSlots - kFirstUnusedPoint));
}

namespace {

// Integrates launch into work and fills work.Block, as the launch-monitor export does.
void Fly(Workspace& work, const LaunchData& launch, const FlightConditions& air,
         const CorrectionTable& table) {
  PrepareTrajectory(work.Trajectory);
  ComputeTrajectory(launch, air, work.Trajectory, work.Block, table);
  // A new flight makes any earlier ground path stale. With the count at 0, veldra_ground_path
  // reports no points until a ground phase runs again.
  work.GroundPoints = 0;
}

// One NaN or infinity anywhere in the block is enough to fail it.
bool BlockFinite(const ResultBlock& block) {
  for (const float value : block.Values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// The host's result may be raw memory, so every field gets a value even when no ground phase
// follows. ResultFinite reads these fields in either case, and computed = 0 tells the host that
// the zeros are not a measured roll.
void ClearGround(veldra_ground& ground) {
  ground.computed = 0;
  ground.roll_yd = 0.0;
  ground.total_yd = 0.0;
  ground.rest_downrange_yd = 0.0;
  ground.rest_lateral_yd = 0.0;
  ground.time_to_rest_s = 0.0;
  ground.bounces = 0;
  ground.spun_back = 0;
}

// Tested before the ground phase starts, so that its stepping never begins from a NaN or an
// infinity.
bool TouchdownFinite(const Touchdown& t) {
  return Finite(t.Time) && Finite(t.Downrange) && Finite(t.Lateral) &&
         Finite(t.DownrangeVelocity) && Finite(t.LateralVelocity) &&
         Finite(t.VerticalVelocity) && Finite(t.BackspinRadPerSecond) && Finite(t.HlaDeg);
}

// Only the floating-point fields are listed; landed, bounces and the flags are integers and cannot
// be NaN. Without a ground phase the ground fields hold the zeros of ClearGround and pass.
bool ResultFinite(const veldra_shot_result& r) {
  const double values[] = {r.carry_yd,          r.landing_lateral_yd, r.apex_yd,
                           r.late_spin_rpm,     r.apex_time_s,        r.greatest_height_yd,
                           r.lateral_curve_yd,  r.hang_time_s,        r.descent_deg,
                           r.landing_speed_mph, r.landing_spin_rpm,   r.correction_factor,
                           r.ground.roll_yd,    r.ground.total_yd,    r.ground.rest_downrange_yd,
                           r.ground.rest_lateral_yd, r.ground.time_to_rest_s};
  for (const double value : values) {
    if (!Finite(value)) return false;
  }
  return true;
}

int Shot(Workspace& work, const veldra_launch& in, const veldra_conditions* conditions,
         const veldra_table* table, const veldra_surface* surface, float* block,
         veldra_shot_result& result) {
  // Stays unset when surface is NULL. That is harmless because ShotResults then receives a NULL
  // pointer instead of its address.
  SurfaceParameters ground;
  if (surface != nullptr) {
    // The surface is judged before the flight, so a bad one returns without touching the
    // workspace, the block or the result.
    const int status = SurfaceOf(*surface, ground);
    if (status != VELDRA_OK) return status;
  }
  const LaunchData launch = MonitorLaunch(in);
  const FlightConditions air = ConditionsOf(conditions);
  Fly(work, launch, air, TableOf(table));
  return ShotResults(work, work.Trajectory, work.Block, launch, air,
                     surface != nullptr ? &ground : nullptr, block, result);
}

}  // namespace

// The trajectory and block come as separate arguments because they need not be the workspace's own
// lane 0. From work itself only the ground path and its point count are written, so each call
// replaces the path of the call before.
int ShotResults(Workspace& work, TrajectoryWorkspace& trajectory, const ResultBlock& flightBlock,
                const LaunchData& launch, const FlightConditions& air,
                const SurfaceParameters* ground, float* block, veldra_shot_result& result) {
  // Cleared first, so that a ball that never lands, or a call without ground, does not leave an
  // earlier path readable.
  work.GroundPoints = 0;
  // Copied before anything is judged: the caller has the block even when the status is
  // VELDRA_ERROR_NOT_FINITE.
  if (block != nullptr) std::memcpy(block, flightBlock.Values, sizeof flightBlock.Values);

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
  // A flight that has not landed has no valid landing record, so the last sample stands in and
  // landing_spin_rpm is the spin at the end of the record.
  const int32_t landing = metrics.Landed ? events.LandingIndex : kSampleCount - 1;
  result.landing_spin_rpm =
      SpinAtRecordRpm(launch.Spin, landing, trajectory.Samples.Records[landing].Time);
  result.correction_factor = trajectory.Summary.CorrectionFactor;
  ClearGround(result.ground);

  bool finite = BlockFinite(flightBlock);
  if (ground != nullptr && metrics.Landed) {
    const Touchdown touchdown = FindTouchdown(trajectory, launch);
    if (TouchdownFinite(touchdown)) {
      GroundResult& out = work.Ground;
      ComputeGroundPhase(touchdown, air, trajectory.Summary.CorrectionFactor, *ground, out);
      // This count is what lets veldra_ground_path hand out the points just written to
      // work.Ground.
      work.GroundPoints = out.PointCount;
      veldra_ground& g = result.ground;
      g.computed = 1;
      g.total_yd = out.TotalYards;
      // Measured from the carry, so it can be negative: a carry of 150 yd and a total of 147 yd, a
      // ball that spun back, give -3.
      g.roll_yd = out.TotalYards - result.carry_yd;
      g.rest_downrange_yd = out.RestDownrangeYards;
      g.rest_lateral_yd = out.RestLateralYards;
      g.time_to_rest_s = out.TimeToRestSeconds;
      g.bounces = out.Bounces;
      g.spun_back = out.SpunBack ? 1 : 0;
    } else {
      finite = false;  // a landing of NaNs has no ground phase to follow
    }
  }
  // The status comes last and the result stays filled in, so a caller can still see which values
  // were not finite.
  return finite && ResultFinite(result) ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
}

}  // namespace capi
}  // namespace veldra

using namespace veldra;
using namespace veldra::capi;

extern "C" {

// The host allocates this many bytes and passes them to every call that takes a workspace. They
// need no initialisation before a flight, since Fly prepares them.
VELDRA_CORE_API size_t VELDRA_CORE_CALL veldra_workspace_size(void) { return sizeof(Workspace); }

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_block(void* workspace, const veldra_launch* launch,
                                                  const veldra_conditions* conditions,
                                                  const veldra_table* table, float* block) {
  // conditions and table are not tested because NULL has a meaning for both: the default air and
  // the built-in table.
  if (workspace == nullptr || launch == nullptr || block == nullptr) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    Workspace& work = WorkspaceOf(workspace);
    Fly(work, MonitorLaunch(*launch), ConditionsOf(conditions), TableOf(table));
    // The caller's array must have room for every value of the block. It is filled even if the
    // check on the next line fails.
    std::memcpy(block, work.Block.Values, sizeof work.Block.Values);
    return BlockFinite(work.Block) ? VELDRA_OK : VELDRA_ERROR_NOT_FINITE;
  });
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shot(void* workspace, const veldra_launch* launch,
                                                 const veldra_conditions* conditions,
                                                 const veldra_table* table,
                                                 const veldra_surface* surface, float* block,
                                                 veldra_shot_result* result) {
  // Besides conditions and table, surface and block may be NULL: no ground phase is computed, or
  // no block is copied out.
  if (workspace == nullptr || launch == nullptr || result == nullptr) {
    return VELDRA_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    return Shot(WorkspaceOf(workspace), *launch, conditions, table, surface, block, *result);
  });
}

}  // extern "C"
