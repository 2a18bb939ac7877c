#include "output/trajectory.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "constants.h"
#include "flight/aero.h"
#include "flight/integrate.h"

namespace veldra {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the block is IEEE-754 single precision");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the flight model is IEEE-754 double precision");
static_assert(sizeof(ResultBlockData) == 5120, "hosts read exactly 5120 bytes");

TrajectoryPoint PointTable[kPointSlots];
FlightSummaryData FlightSummary;
ResultBlockData ResultBlock;

namespace {

// Integer part of x as a table index within 0..last. The value is bounded while still a
// double, so NaN, infinities and huge values never reach the float-to-integer conversion
// (NaN takes index 0; its fraction is NaN, so the factor is NaN anyway).
int BoundedIndex(double x, int last) {
  // The negated test also holds for NaN; written as x < 0.0 it would let NaN through to the cast.
  if (!(x >= 0.0)) return 0;
  if (x >= static_cast<double>(last)) return last;
  return static_cast<int>(x);
}

// Fraction of x towards zero, rounded to single precision.
float FractionFloat(double x) {
  // The fraction keeps the sign of x, so a negative position makes Blend return its low end. An
  // infinity has fraction zero.
  double whole;
  return static_cast<float>(std::modf(x, &whole));
}

float Cell(int row, int column) {
  return static_cast<float>(CarryCorrectionTable[row * kCorrectionColumns + column]);
}

// Single-precision linear step, evaluated as difference, product, sum.
float Blend(float low, float high, float fraction) {
  // A fraction just below 1 can round up to 1.0f; returning high directly then avoids the rounding
  // in (high - low) + low. NaN fails both tests and makes the result NaN.
  if (fraction >= 1.0f) return high;
  if (fraction <= 0.0f) return low;
  return (high - low) * fraction + low;
}

// Leaves Spin to the caller, because it follows from the preceding point and not from the sample.
// Regrouping the products or the sum could change the last bits of the results.
void WritePoint(TrajectoryPoint& point, const TrajectorySample& sample, double factor) {
  point.Downrange = (sample.Downrange * kYardsPerMetre) * factor;
  point.Height = (sample.Height * kYardsPerMetre) * factor;
  point.Lateral = (sample.Lateral * kYardsPerMetre) * factor;
  point.Speed = std::sqrt((sample.LateralVelocity * sample.LateralVelocity +
                           sample.VerticalVelocity * sample.VerticalVelocity) +
                          sample.DownrangeVelocity * sample.DownrangeVelocity) *
                kMphPerMetrePerSecond;
}

}  // namespace

float LookupCorrectionFactor(double ballSpeedMph, double spinRpm) {
  constexpr int kLastRow = kCorrectionRows - 1;
  constexpr int kLastColumn = kCorrectionColumns - 1;
  const double rowPosition = ballSpeedMph / 10;
  const double columnPosition = spinRpm / 1000;

  // The upper corner is one row (column) on, also at an exact multiple: 1 - trunc(-x) is
  // trunc(x) + 1.
  const int r0 = BoundedIndex(rowPosition, kLastRow);
  const int r1 = BoundedIndex(std::trunc(rowPosition) + 1.0, kLastRow);
  const int c0 = BoundedIndex(columnPosition, kLastColumn);
  const int c1 = BoundedIndex(std::trunc(columnPosition) + 1.0, kLastColumn);

  const float a = Cell(r0, c0);
  const float b = Cell(r1, c0);
  const float c = Cell(r0, c1);
  const float d = Cell(r1, c1);

  const float speedFraction = FractionFloat(rowPosition);
  const float e = Blend(a, b, speedFraction);
  const float f = Blend(c, d, speedFraction);
  return Blend(e, f, FractionFloat(columnPosition));
}

void FillResultBlock() {
  float* out = ResultBlock.Values;
  for (int k = 0; k < kPointSlots; ++k) {
    const TrajectoryPoint& point = PointTable[k];
    out[0] = static_cast<float>(point.Downrange);
    out[1] = static_cast<float>(point.Height);
    out[2] = static_cast<float>(point.Lateral);
    out[3] = static_cast<float>(point.Speed);
    out[4] = static_cast<float>(point.Spin);
    out += kPointFields;
  }
  out[0] = static_cast<float>(FlightSummary.PointCount);
  out[1] = FlightSummary.Carry;
  out[2] = FlightSummary.LandingLateral;
  out[3] = static_cast<float>(FlightSummary.FinalSpin);
  out[4] = static_cast<float>(FlightSummary.Apex);
}

void ClearTrajectoryOutput() {
  std::memset(PointTable, 0, sizeof PointTable);
  std::memset(&FlightSummary, 0, sizeof FlightSummary);
  FillResultBlock();
}

void ComputeTrajectory(const LaunchData& launch, double windSpeed, double windDirectionDeg,
                       double altitudeFeet, double temperatureF) {
  const double pressure = PressureFromAltitude(altitudeFeet);
  const int32_t n = IntegrateFlight(0.0, 0.0, 0.0, launch.BallSpeed, launch.VLA, launch.HLA,
                                    launch.Spin, -launch.SpinAxis, windSpeed,
                                    windDirectionDeg + 180.0, temperatureF,
                                    kRelativeHumidityPercent, pressure);
  const double factor = LookupCorrectionFactor(launch.BallSpeed, launch.Spin);
  FlightSummary.CorrectionFactor = factor;

  const int32_t m = n / kSamplesPerPoint;
  const TrajectorySample* samples = SampleTable.Records;
  for (int32_t i = 0; i < m; ++i) {
    TrajectoryPoint& point = PointTable[i];
    WritePoint(point, samples[kSamplesPerPoint * i], factor);
    point.Spin = i == 0 ? launch.Spin : PointTable[i - 1].Spin * kPointSpinDecay;
  }
  // The final point, from the last sample, 0.09 s after point m - 1. Its spin continues the
  // points' rule so the block shows no spurious zero there.
  WritePoint(PointTable[m], samples[n - 1], factor);
  PointTable[m].Spin = PointTable[m - 1].Spin * kPointSpinDecay;

  FlightSummary.PointCount = m + 1;
  FlightSummary.FinalSpin = PointTable[m - 1].Spin;
  FlightSummary.Carry = static_cast<float>(static_cast<double>(FlightSummary.Carry) * factor);
  FlightSummary.Apex = FlightSummary.Apex * factor;
  FlightSummary.LandingLateral =
      static_cast<float>(static_cast<double>(FlightSummary.LandingLateral) * factor);
  FillResultBlock();
}

}  // namespace veldra
