/*
 * Runs a launch through the measured flight model and turns its records into points, summary and
 * block, with the spin taken from the model instead of a fixed decay per point. A selector picks
 * between this driver and the classic one by model number. A separate lookup later reads the spin
 * at a given time back from the finished points.
 */
#include "shot/measured_trajectory.h"

#include <cmath>

#include "constants.h"
#include "flight/forces.h"

namespace veldra {

namespace {

// Constant-initialised, so no other initialiser can read it unfilled.
constexpr CorrectionTable UnitTable() {
  CorrectionTable t{};
  for (int i = 0; i < kCorrectionCells; ++i) t.Factors[i] = 1.0;
  return t;
}

}  // namespace

const CorrectionTable UnitCorrectionTable = UnitTable();

void ComputeMeasuredTrajectory(const LaunchData& launch, const FlightConditions& conditions,
                               TrajectoryWorkspace& work, ResultBlock& block,
                               const CorrectionTable& table,
                               const MeasuredCoefficients& coefficients) {
  MeasuredSpin spin;
  IntegrateMeasuredFlight(FlightInputOf(launch, conditions), coefficients, work.Samples,
                          work.Events, spin);
  FlightSummary& summary = work.Summary;
  const double factor = LookupCorrectionFactor(table, launch.BallSpeed, launch.Spin);
  summary.CorrectionFactor = factor;

  const int32_t n = work.Samples.FillCount;
  // A full flight of 2000 records gives m = 200: points 0 to 199 take every tenth record, and
  // point 200 takes the last one.
  const int32_t m = n / kSamplesPerPoint;
  const TrajectorySample* samples = work.Samples.Records;
  TrajectoryPoint* points = work.Points.Points;
  for (int32_t i = 0; i < m; ++i) {
    WritePoint(points[i], samples[kSamplesPerPoint * i], factor);
    points[i].Spin = spin.PointSpinRpm[i];
  }
  // The final point, from the last sample, with the spin the flight has there.
  WritePoint(points[m], samples[n - 1], factor);
  points[m].Spin = spin.PointSpinRpm[kMeasuredSpinPoints - 1];
  // Comes after the point loop because the summary's final spin is read from point m - 1 and the
  // block is copied from the points.
  FinishSummary(m, factor, VELDRA_MODEL_MEASURED, work, block);
}

void ComputeModelTrajectory(int model, const LaunchData& launch,
                            const FlightConditions& conditions, TrajectoryWorkspace& work,
                            ResultBlock& block, const CorrectionTable& table) {
  if (model == VELDRA_MODEL_MEASURED) {
    ComputeMeasuredTrajectory(launch, conditions, work, block, table);
  } else {
    ComputeTrajectory(launch, conditions, work, block, table);
  }
}

// Interpolates linearly between the two points around t, holding the end values outside the
// flight.
double MeasuredSpinAtTime(const TrajectoryWorkspace& work, double t) {
  const TrajectoryPoint* points = work.Points.Points;
  const int32_t last = work.Summary.PointCount - 1;  // at the last record
  // Written as a negated comparison so that a NaN time also returns the first point's spin; a
  // cleared workspace, with a point count of 0, ends here too.
  if (last < 1 || !(t > 0.0)) return points[0].Spin;
  const double pointSeconds = kTimeStepSeconds * kSamplesPerPoint;
  const double lastTime = static_cast<double>(kSampleCount - 1) * kTimeStepSeconds;
  if (!(t < lastTime)) return points[last].Spin;
  int32_t p = static_cast<int32_t>(t / pointSeconds);
  // Keeps p + 1 from running past the last valid point.
  if (p > last - 1) p = last - 1;
  const double start = static_cast<double>(p) * pointSeconds;
  // The last interval is 0.09 s long, not 0.1: t = 19.945 gives p = 199, start 19.9 and end 19.99,
  // so f is 0.5.
  const double end = p + 1 == last ? lastTime : start + pointSeconds;
  const double f = (t - start) / (end - start);
  return points[p].Spin + f * (points[p + 1].Spin - points[p].Spin);
}

}  // namespace veldra
