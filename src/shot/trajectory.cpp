/*
 * Drives the classic model from launch to host block, for one shot or for many in groups of lanes.
 * Each shot's launch and conditions become a flight input, the integration fills the workspace's
 * samples and events, and the finishing steps derive points, then summary, then block. That order
 * matters, since the summary reads a point's spin and the block copies both. The input, point and
 * summary helpers also serve the measured model's driver.
 */
#include "shot/trajectory.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "constants.h"
#include "flight/forces.h"

namespace veldra {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the block is IEEE-754 single precision");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the flight model is IEEE-754 double precision");

// The block's sizes derive from each other, and the code's from the header's.
static_assert(VELDRA_SUMMARY_POINT_COUNT == VELDRA_POINT_SLOTS * VELDRA_POINT_FIELDS,
              "the summary follows the last point slot");
static_assert(VELDRA_SUMMARY_CARRY == VELDRA_SUMMARY_POINT_COUNT + 1 &&
                  VELDRA_SUMMARY_LANDING_LATERAL == VELDRA_SUMMARY_POINT_COUNT + 2 &&
                  VELDRA_SUMMARY_FINAL_SPIN == VELDRA_SUMMARY_POINT_COUNT + 3 &&
                  VELDRA_SUMMARY_APEX == VELDRA_SUMMARY_POINT_COUNT + 4,
              "five packed summary numbers");
static_assert(VELDRA_BLOCK_FLOATS == VELDRA_SUMMARY_APEX + 1 && VELDRA_BLOCK_FLOATS == 1280,
              "the apex ends the block of 1280 floats");
static_assert(VELDRA_BLOCK_BYTES == VELDRA_BLOCK_FLOATS * sizeof(float) && VELDRA_BLOCK_BYTES == 5120,
              "hosts read 5120 bytes of 4-byte floats");
// The size check also rules out padding or a sixth field in TrajectoryPoint.
static_assert(VELDRA_FIELD_SPIN + 1 == VELDRA_POINT_FIELDS &&
                  sizeof(TrajectoryPoint) == VELDRA_POINT_FIELDS * sizeof(double),
              "a point's five fields, in the block's order");
static_assert(sizeof(ResultBlock) == VELDRA_BLOCK_BYTES, "hosts read exactly 5120 bytes");
// 2000 / 10 + 1 = 201 points, within the 255 slots.
static_assert(kSampleCount / kSamplesPerPoint + 1 <= kPointSlots,
              "every point of a flight has a slot");

// Converts metres to yards and applies the correction factor to the three distances only; the
// speed is the plain length of the velocity in mph. Spin is left alone, so the caller has to set
// it.
void WritePoint(TrajectoryPoint& point, const TrajectorySample& sample, double factor) {
  point.Downrange = (sample.Downrange * kYardsPerMetre) * factor;
  point.Height = (sample.Height * kYardsPerMetre) * factor;
  point.Lateral = (sample.Lateral * kYardsPerMetre) * factor;
  point.Speed = std::sqrt((sample.LateralVelocity * sample.LateralVelocity +
                           sample.VerticalVelocity * sample.VerticalVelocity) +
                          sample.DownrangeVelocity * sample.DownrangeVelocity) *
                kMphPerMetrePerSecond;
}

// Copies every slot, including those no flight writes, so whatever the unused points hold reaches
// the host; they have to be zero beforehand.
void FillResultBlock(const PointTable& points, const FlightSummary& summary, ResultBlock& block) {
  float* values = block.Values;
  for (int k = 0; k < kPointSlots; ++k) {
    const TrajectoryPoint& point = points.Points[k];
    float* out = values + k * VELDRA_POINT_FIELDS;
    out[VELDRA_FIELD_DOWNRANGE] = static_cast<float>(point.Downrange);
    out[VELDRA_FIELD_HEIGHT] = static_cast<float>(point.Height);
    out[VELDRA_FIELD_LATERAL] = static_cast<float>(point.Lateral);
    out[VELDRA_FIELD_SPEED] = static_cast<float>(point.Speed);
    out[VELDRA_FIELD_SPIN] = static_cast<float>(point.Spin);
  }
  // The block holds floats only, so the count is stored as one; 201 is exact in single precision.
  values[VELDRA_SUMMARY_POINT_COUNT] = static_cast<float>(summary.PointCount);
  values[VELDRA_SUMMARY_CARRY] = summary.Carry;
  values[VELDRA_SUMMARY_LANDING_LATERAL] = summary.LandingLateral;
  values[VELDRA_SUMMARY_FINAL_SPIN] = static_cast<float>(summary.FinalSpin);
  values[VELDRA_SUMMARY_APEX] = static_cast<float>(summary.Apex);
}

// Leaves the samples and events as they were and resets only what the block is built from. Zero
// bytes read as 0.0 because the assertions above require IEEE-754 numbers.
void ClearTrajectoryOutput(TrajectoryWorkspace& work, ResultBlock& block) {
  std::memset(&work.Points, 0, sizeof work.Points);
  std::memset(&work.Summary, 0, sizeof work.Summary);
  FillResultBlock(work.Points, work.Summary, block);
}

// Starts the ball at the origin and adapts signs to the integration: the spin axis is negated and
// the wind direction turned by half a circle, so a host's headwind of 0 degrees goes in as 180.
// The altitude is passed on as a pressure. A stop height is set by the caller afterwards.
FlightInput FlightInputOf(const LaunchData& launch, const FlightConditions& conditions) {
  return {0.0,
          0.0,
          0.0,
          launch.BallSpeed,
          launch.VLA,
          launch.HLA,
          launch.Spin,
          -launch.SpinAxis,
          conditions.WindSpeed,
          conditions.WindDirection + 180.0,
          conditions.Temperature,
          conditions.RelativeHumidity,
          PressureFromAltitude(conditions.Altitude)};
}

// Needs the points written first and lastPoint at least 1, because the final spin comes from the
// point before the last: point 199 when lastPoint is 200. The correction factor itself is stored
// by the caller. Raw distances stay in Events and the scaled ones go to the summary, so finishing
// the same flight again does not apply the factor twice.
void FinishSummary(int32_t lastPoint, double factor, int32_t model, TrajectoryWorkspace& work,
                   ResultBlock& block) {
  FlightSummary& summary = work.Summary;
  summary.PointCount = lastPoint + 1;
  summary.FinalSpin = work.Points.Points[lastPoint - 1].Spin;
  summary.Carry = ScaleByFactor(work.Events.Carry, factor);
  summary.Apex = work.Events.Apex * factor;
  summary.LandingLateral = ScaleByFactor(work.Events.LandingLateral, factor);
  summary.Model = model;
  FillResultBlock(work.Points, summary, block);
}

// The points, summary and block of a flight integrated into work. A flight cut short of its
// last record (n below 2000) has points only over its records: the later ones are zero but for
// their spin, which follows from the launch alone, and the summary is the whole flight's.
void FinishTrajectory(const LaunchData& launch, int32_t n, TrajectoryWorkspace& work,
                      ResultBlock& block, const CorrectionTable& table) {
  FlightSummary& summary = work.Summary;
  const double factor = LookupCorrectionFactor(table, launch.BallSpeed, launch.Spin);
  summary.CorrectionFactor = factor;

  constexpr int32_t m = kSampleCount / kSamplesPerPoint;
  const TrajectorySample* samples = work.Samples.Records;
  TrajectoryPoint* points = work.Points.Points;
  // Counts the points whose record exists: n = 1234 gives 1233 / 10 + 1 = 124, the last being
  // point 123 from record 1230. With n = 1230 that record is absent and the count is 123.
  const int32_t written = n < kSampleCount ? (n - 1) / kSamplesPerPoint + 1 : m;
  for (int32_t i = 0; i < m; ++i) {
    TrajectoryPoint& point = points[i];
    if (i < written) {
      WritePoint(point, samples[kSamplesPerPoint * i], factor);
    } else {
      // The workspace is reused, so without this a cut flight would show an earlier shot's
      // positions here.
      point.Downrange = point.Height = point.Lateral = point.Speed = 0.0;
    }
    // Each spin builds on the previous point's, so the loop has to run upwards and cover the
    // points without records too.
    point.Spin = i == 0 ? launch.Spin : points[i - 1].Spin * kPointSpinDecay;
  }
  // The final point, from the last sample, 0.09 s after point m - 1. Its spin continues the
  // points' rule so the block shows no spurious zero there.
  if (n == kSampleCount) {
    WritePoint(points[m], samples[n - 1], factor);
  } else {
    // A cut flight has no record 1999, and its last record belongs to an earlier time than this
    // point.
    points[m].Downrange = points[m].Height = points[m].Lateral = points[m].Speed = 0.0;
  }
  points[m].Spin = points[m - 1].Spin * kPointSpinDecay;
  FinishSummary(m, factor, VELDRA_MODEL_CLASSIC, work, block);
}

// A single shot is a group of one through the same integrator; the addresses of the two local
// pointers serve as one-element arrays.
void ComputeTrajectory(const LaunchData& launch, const FlightConditions& conditions,
                       TrajectoryWorkspace& work, ResultBlock& block, const CorrectionTable& table,
                       double stopHeight) {
  FlightInput in = FlightInputOf(launch, conditions);
  in.StopHeight = stopHeight;
  SampleTable* samples = &work.Samples;
  FlightEvents* events = &work.Events;
  IntegrateFlights(1, &in, &samples, &events);
  FinishTrajectory(launch, work.Samples.FillCount, work, block, table);
}

// Works through the shots in groups of at most kFlightLanes; a count of 0 does nothing. The shots
// of a group are all integrated before the first is finished, so each needs its own workspace.
void ComputeTrajectories(size_t count, const LaunchData* launches,
                         const FlightConditions* conditions, TrajectoryWorkspace* const* works,
                         ResultBlock* const* blocks, const CorrectionTable* const* tables,
                         const double* stopHeights) {
  for (size_t first = 0; first < count; first += kFlightLanes) {
    // The subtraction cannot wrap, as first is below count here. The last group may be smaller,
    // and then only the first lanes entries of the arrays are filled and used.
    const size_t lanes = count - first < kFlightLanes ? count - first : kFlightLanes;
    FlightInput inputs[kFlightLanes];
    SampleTable* samples[kFlightLanes];
    FlightEvents* events[kFlightLanes];
    for (size_t l = 0; l < lanes; ++l) {
      inputs[l] = FlightInputOf(launches[first + l], conditions[first + l]);
      // Has to follow the assignment above, which replaces the whole input. Without stopHeights
      // the input keeps the value FlightInputOf left.
      if (stopHeights != nullptr) inputs[l].StopHeight = stopHeights[first + l];
      samples[l] = &works[first + l]->Samples;
      events[l] = &works[first + l]->Events;
    }
    IntegrateFlights(lanes, inputs, samples, events);
    // A second loop, because fill counts and events are known only once the whole group has been
    // integrated.
    for (size_t l = 0; l < lanes; ++l) {
      FinishTrajectory(launches[first + l], works[first + l]->Samples.FillCount,
                       *works[first + l], *blocks[first + l], *tables[first + l]);
    }
  }
}

}  // namespace veldra
