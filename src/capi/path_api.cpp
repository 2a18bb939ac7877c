// The ball's whole path at any time: the flight's records to the touchdown, the ground phase's
// points to rest, each stretch between two knots a cubic through their positions and
// velocities, so the path is continuous in both and passes through every knot exactly.
#include <cstring>

#include "capi/capi_internal.h"
#include "constants.h"

namespace veldra {
namespace capi {
namespace {

// The ball at one knot, in the path's units.
struct Knot {
  double Time;
  double Position[3];  // downrange, height, lateral, yd
  double Velocity[3];  // yd/s
  double SpeedMph;
  double SpinRpm;
  int Phase;
};

// Two knots' cubic at time t (Hermite form), into point.
void Between(const Knot& a, const Knot& b, double t, veldra_path_point& point) {
  const double h = b.Time - a.Time;
  const double s = h > 0.0 ? (t - a.Time) / h : 0.0;
  const double s2 = s * s, s3 = s2 * s;
  const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0, h10 = s3 - 2.0 * s2 + s;
  const double h01 = -2.0 * s3 + 3.0 * s2, h11 = s3 - s2;
  const double d00 = 6.0 * s2 - 6.0 * s, d10 = 3.0 * s2 - 4.0 * s + 1.0;
  const double d01 = -6.0 * s2 + 6.0 * s, d11 = 3.0 * s2 - 2.0 * s;
  double* position[3] = {&point.downrange_yd, &point.height_yd, &point.lateral_yd};
  double* velocity[3] = {&point.downrange_velocity_yd_s, &point.height_velocity_yd_s,
                         &point.lateral_velocity_yd_s};
  for (int axis = 0; axis < 3; ++axis) {
    const double p0 = a.Position[axis], p1 = b.Position[axis];
    const double v0 = a.Velocity[axis], v1 = b.Velocity[axis];
    *position[axis] = h00 * p0 + h10 * h * v0 + h01 * p1 + h11 * h * v1;
    *velocity[axis] = h > 0.0 ? (d00 * p0 + d01 * p1) / h + d10 * v0 + d11 * v1 : v0;
  }
  point.time_s = t;
  point.speed_mph = a.SpeedMph + s * (b.SpeedMph - a.SpeedMph);
  point.spin_rpm = a.SpinRpm + s * (b.SpinRpm - a.SpinRpm);
  point.phase = a.Phase;
}

void AtKnot(const Knot& k, double t, veldra_path_point& point) {
  point.time_s = t;
  point.downrange_yd = k.Position[0];
  point.height_yd = k.Position[1];
  point.lateral_yd = k.Position[2];
  point.downrange_velocity_yd_s = k.Velocity[0];
  point.height_velocity_yd_s = k.Velocity[1];
  point.lateral_velocity_yd_s = k.Velocity[2];
  point.speed_mph = k.SpeedMph;
  point.spin_rpm = k.SpinRpm;
  point.phase = k.Phase;
}

// The flight's record c as a knot: positions and speed exactly as the block's points are made
// of them, spin between the block's points.
Knot FlightKnot(const Workspace& work, int32_t c) {
  const PathState& path = work.Path;
  const TrajectoryWorkspace& trajectory = work.Trajectory[path.Lane];
  const TrajectorySample& r = trajectory.Samples.Records[c];
  const double factor = path.Factor;
  Knot k;
  k.Time = r.Time;
  k.Position[0] = (r.Downrange * kYardsPerMetre) * factor;
  k.Position[1] = (r.Height * kYardsPerMetre) * factor;
  k.Position[2] = (r.Lateral * kYardsPerMetre) * factor;
  k.Velocity[0] = (r.DownrangeVelocity * kYardsPerMetre) * factor;
  k.Velocity[1] = (r.VerticalVelocity * kYardsPerMetre) * factor;
  k.Velocity[2] = (r.LateralVelocity * kYardsPerMetre) * factor;
  k.SpeedMph = std::sqrt((r.LateralVelocity * r.LateralVelocity +
                          r.VerticalVelocity * r.VerticalVelocity) +
                         r.DownrangeVelocity * r.DownrangeVelocity) *
               kMphPerMetrePerSecond;
  // The block's points carry the spin every 0.1 s (the last point at the last record).
  const TrajectoryPoint* points = trajectory.Points.Points;
  const int32_t lastPoint = kSampleCount / kSamplesPerPoint;
  const int32_t p = c / kSamplesPerPoint;
  if (c == kSampleCount - 1) {
    k.SpinRpm = points[lastPoint].Spin;
  } else {
    const double next = p + 1 == lastPoint ? (kSampleCount - 1) : (p + 1) * kSamplesPerPoint;
    const double f = (c - p * kSamplesPerPoint) / (next - p * kSamplesPerPoint);
    k.SpinRpm = points[p].Spin + f * (points[p + 1].Spin - points[p].Spin);
  }
  k.Phase = VELDRA_PHASE_FLIGHT;
  return k;
}

Knot TouchdownKnot(const Workspace& work) {
  const PathState& path = work.Path;
  Knot k;
  k.Time = path.TouchdownTime;
  for (int axis = 0; axis < 3; ++axis) {
    k.Position[axis] = path.Touchdown[axis];
    k.Velocity[axis] = path.TouchdownVelocity[axis];
  }
  k.SpeedMph = path.TouchdownSpeedMph;
  // The spin the flight's points carry at the touchdown, between its two records.
  const Knot before = FlightKnot(work, path.LandingRecord - 1);
  const Knot after = FlightKnot(work, path.LandingRecord);
  const double span = after.Time - before.Time;
  const double f = span > 0.0 ? (k.Time - before.Time) / span : 0.0;
  k.SpinRpm = before.SpinRpm + f * (after.SpinRpm - before.SpinRpm);
  k.Phase = VELDRA_PHASE_FLIGHT;
  return k;
}

constexpr double kYardsPerSecondPerMph = 1760.0 / 3600.0;

Knot GroundKnot(const GroundPoint& g) {
  Knot k;
  k.Time = g.Time;
  k.Position[0] = g.Downrange;
  k.Position[1] = g.Height;
  k.Position[2] = g.Lateral;
  k.Velocity[0] = g.DownrangeVelocity;
  k.Velocity[1] = g.HeightVelocity;
  k.Velocity[2] = g.LateralVelocity;
  // hypot: a finite velocity of extreme inputs keeps a finite speed (the squares would not).
  k.SpeedMph = std::hypot(std::hypot(g.DownrangeVelocity, g.HeightVelocity), g.LateralVelocity) /
               kYardsPerSecondPerMph;
  k.SpinRpm = g.SpinRpm;
  k.Phase = static_cast<int>(g.Phase);
  return k;
}

// Where the ground phase stopped: still, or where its time ran out with the ball rolling on.
Knot RestKnot(const GroundResult& ground) {
  Knot k{};
  k.Time = ground.TimeToRestSeconds;
  k.Position[0] = ground.RestDownrangeYards;
  k.Position[1] = ground.RestHeightYards;
  k.Position[2] = ground.RestLateralYards;
  k.Phase = VELDRA_PHASE_REST;
  const int32_t n = ground.PointCount < kGroundPoints ? ground.PointCount : kGroundPoints;
  if (!ground.AtRest && n > 0) {
    k = GroundKnot(ground.Points[n - 1]);
    k.Time = ground.TimeToRestSeconds;
  }
  return k;
}

int32_t GroundKnots(const GroundResult& ground) {
  const int32_t n = ground.PointCount;
  return n < 0 ? 0 : (n > kGroundPoints ? kGroundPoints : n);
}

// The ground phase at time t (from its first point on).
void GroundAt(const GroundResult& ground, double t, veldra_path_point& point) {
  const int32_t n = GroundKnots(ground);
  const Knot rest = RestKnot(ground);
  if (n == 0 || !(t < rest.Time)) {
    AtKnot(rest, t, point);
    return;
  }
  // The last knot at or before t; of two knots at one time (a bounce) the later, whose
  // velocity is the one the ball leaves with.
  int32_t lo = 0, hi = n;  // ground.Points[lo].Time <= t < ground.Points[hi].Time (hi = n: rest)
  if (t < ground.Points[0].Time) {
    AtKnot(GroundKnot(ground.Points[0]), t, point);
    return;
  }
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (ground.Points[mid].Time <= t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const Knot a = GroundKnot(ground.Points[lo]);
  const Knot b = hi < n ? GroundKnot(ground.Points[hi]) : rest;
  Between(a, b, t, point);
  // Level ground keeps the ball exactly on it between knots, and a hop never under it.
  if (ground.LevelGround) {
    const double floor = ground.TouchdownHeightYards;
    if (point.phase != VELDRA_PHASE_BOUNCE && point.height_yd != floor) point.height_yd = floor;
    if (point.height_yd < floor) point.height_yd = floor;
  }
}

// Record times are whole multiples of the step: a time within this of one is that record's,
// so that a host's k / 10.0 meets the block's point k exactly.
constexpr double kKnotTimeTolerance = 1e-9;

void FlightAt(const Workspace& work, double t, veldra_path_point& point) {
  const PathState& path = work.Path;
  const double last =
      path.Landed ? path.TouchdownTime
                  : work.Trajectory[path.Lane].Samples.Records[kSampleCount - 1].Time;
  const int32_t lastRecord = path.Landed ? path.LandingRecord - 1 : kSampleCount - 1;
  const double step = kTimeStepSeconds;
  double nearest = std::floor(t / step + 0.5);
  if (nearest >= 0.0 && nearest <= lastRecord && std::fabs(t - nearest * step) <= kKnotTimeTolerance) {
    AtKnot(FlightKnot(work, static_cast<int32_t>(nearest)), t, point);
    return;
  }
  if (!path.Landed && t >= last) {
    AtKnot(FlightKnot(work, kSampleCount - 1), t, point);
    return;
  }
  int32_t c = static_cast<int32_t>(std::floor(t / step));
  if (c < 0) c = 0;
  if (c > lastRecord) c = lastRecord;
  const TrajectorySample* records = work.Trajectory[path.Lane].Samples.Records;
  while (c > 0 && records[c].Time > t) --c;
  while (c < lastRecord && records[c + 1].Time <= t) ++c;
  const Knot a = FlightKnot(work, c);
  const Knot b = c + 1 <= lastRecord ? FlightKnot(work, c + 1) : TouchdownKnot(work);
  Between(a, b, t, point);
}

void PathAt(const Workspace& work, double t, veldra_path_point& point) {
  point = veldra_path_point{};
  point.struct_size = sizeof point;
  const PathState& path = work.Path;
  if (path.Kind == PathKind::Landing) {
    GroundAt(work.Ground, t, point);
    return;
  }
  if (!path.Landed || t < path.TouchdownTime) {
    FlightAt(work, t, point);
    return;
  }
  if (path.HasGround) {
    GroundAt(work.Ground, t, point);
    return;
  }
  // No ground phase: the ball stays where it came down.
  Knot k = TouchdownKnot(work);
  for (double& v : k.Velocity) v = 0.0;
  k.SpeedMph = 0.0;
  k.SpinRpm = 0.0;
  k.Phase = VELDRA_PHASE_REST;
  AtKnot(k, t, point);
}

double EndOf(const Workspace& work) {
  return work.Path.Kind == PathKind::Landing ? work.Ground.TimeToRestSeconds : work.Path.EndTime;
}

// A host's array element at index i, strided by the first element's struct_size.
veldra_path_point* PointAt(veldra_path_point* points, size_t stride, size_t i) {
  return reinterpret_cast<veldra_path_point*>(reinterpret_cast<char*>(points) + i * stride);
}

bool ValidTime(double t) { return t >= 0.0 && std::isfinite(t); }

}  // namespace
}  // namespace capi
}  // namespace veldra

using namespace veldra;
using namespace veldra::capi;

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_at(const void* workspace, double time_s,
                                                    veldra_path_point* point) {
  if (workspace == nullptr || point == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (!WritableSized(point)) return VELDRA_ERROR_STRUCT_SIZE;
  return Guarded([&] {
    const Workspace* work = nullptr;
    const int status = ReadablePath(workspace, work);
    if (status != VELDRA_OK) return status;
    if (!ValidTime(time_s)) return VELDRA_ERROR_OUT_OF_RANGE;
    veldra_path_point full;
    PathAt(*work, time_s, full);
    WriteSized(full, point);
    return VELDRA_OK;
  });
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_end(const void* workspace, double* end_time_s) {
  if (workspace == nullptr || end_time_s == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  const Workspace* work = nullptr;
  const int status = ReadablePath(workspace, work);
  if (status != VELDRA_OK) return status;
  *end_time_s = EndOf(*work);
  return VELDRA_OK;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_frames(const void* workspace,
                                                        double frames_per_second,
                                                        veldra_path_point* points,
                                                        size_t capacity, size_t* count) {
  if (workspace == nullptr || count == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (points == nullptr && capacity > 0) return VELDRA_ERROR_NULL_ARGUMENT;
  if (points != nullptr && !WritableSized(points)) return VELDRA_ERROR_STRUCT_SIZE;
  return Guarded([&] {
    const Workspace* work = nullptr;
    const int status = ReadablePath(workspace, work);
    if (status != VELDRA_OK) return status;
    if (!(frames_per_second > 0.0) || !std::isfinite(frames_per_second)) {
      return VELDRA_ERROR_OUT_OF_RANGE;
    }
    const double end = EndOf(*work);
    const double last = std::ceil(end * frames_per_second - kKnotTimeTolerance);
    if (!(last < static_cast<double>(VELDRA_PATH_FRAMES_MAX))) return VELDRA_ERROR_OUT_OF_RANGE;
    const size_t n = static_cast<size_t>(last < 0.0 ? 0.0 : last) + 1;
    *count = n;
    if (capacity < n) return VELDRA_ERROR_BUFFER_TOO_SMALL;
    const size_t stride = HostSize(points);
    for (size_t i = 0; i < n; ++i) {
      veldra_path_point full;
      PathAt(*work, static_cast<double>(i) / frames_per_second, full);
      veldra_path_point* out = PointAt(points, stride, i);
      out->struct_size = static_cast<uint32_t>(stride);
      WriteSized(full, out);
    }
    return VELDRA_OK;
  });
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_ground_path(const void* workspace,
                                                        veldra_path_point* points,
                                                        size_t capacity, size_t* count) {
  if (workspace == nullptr || count == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (points == nullptr && capacity > 0) return VELDRA_ERROR_NULL_ARGUMENT;
  if (points != nullptr && !WritableSized(points)) return VELDRA_ERROR_STRUCT_SIZE;
  const Workspace* work = nullptr;
  const int status = ReadablePath(workspace, work);
  if (status != VELDRA_OK) return status;
  const bool ground = work->Path.Kind == PathKind::Landing || work->Path.HasGround != 0;
  // Bounded, so that even a workspace whose count was overwritten is not read past its end.
  const size_t n = ground ? static_cast<size_t>(GroundKnots(work->Ground)) : 0u;
  *count = n;
  if (capacity < n) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  const size_t stride = n > 0 ? HostSize(points) : 0;
  for (size_t i = 0; i < n; ++i) {
    veldra_path_point full = veldra_path_point{};
    full.struct_size = sizeof full;
    const GroundPoint& g = work->Ground.Points[i];
    AtKnot(GroundKnot(g), g.Time, full);
    veldra_path_point* out = PointAt(points, stride, i);
    out->struct_size = static_cast<uint32_t>(stride);
    WriteSized(full, out);
  }
  return VELDRA_OK;
}

}  // extern "C"
