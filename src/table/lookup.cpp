#include "table/lookup.h"

#include <cmath>

namespace veldra {

namespace {

constexpr double kSpeedStepMph = 10.0;
constexpr double kSpinStepRpm = 1000.0;

// Integer part of x as a table index within 0..last. The value is bounded while still a
// double, so NaN, infinities and huge values never reach the float-to-integer conversion
// (NaN takes index 0; its fraction is NaN, so the factor is NaN anyway).
int BoundedIndex(double x, int last) {
  if (!(x >= 0.0)) return 0;
  if (x >= static_cast<double>(last)) return last;
  return static_cast<int>(x);
}

// Fraction of x towards zero, rounded to single precision.
float FractionFloat(double x) {
  double whole;
  return static_cast<float>(std::modf(x, &whole));
}

float Cell(const CorrectionTable& table, int row, int column) {
  return static_cast<float>(table.Factors[row * kCorrectionColumns + column]);
}

// Single-precision linear step, evaluated as difference, product, sum.
float Blend(float low, float high, float fraction) {
  if (fraction >= 1.0f) return high;
  if (fraction <= 0.0f) return low;
  return (high - low) * fraction + low;
}

// The weight Blend gives its high end.
double HighWeight(float fraction) {
  if (fraction >= 1.0f) return 1.0;
  if (fraction <= 0.0f) return 0.0;
  return static_cast<double>(fraction);
}

}  // namespace

TableCorners CornersOf(double ballSpeedMph, double spinRpm) {
  constexpr int kLastRow = kCorrectionRows - 1;
  constexpr int kLastColumn = kCorrectionColumns - 1;
  const double rowPosition = ballSpeedMph / kSpeedStepMph;
  const double columnPosition = spinRpm / kSpinStepRpm;
  // The upper corner is one row (column) on, also at an exact multiple: 1 - trunc(-x) is
  // trunc(x) + 1.
  return {BoundedIndex(rowPosition, kLastRow),
          BoundedIndex(std::trunc(rowPosition) + 1.0, kLastRow),
          BoundedIndex(columnPosition, kLastColumn),
          BoundedIndex(std::trunc(columnPosition) + 1.0, kLastColumn),
          FractionFloat(rowPosition),
          FractionFloat(columnPosition)};
}

float LookupCorrectionFactor(const CorrectionTable& table, double ballSpeedMph, double spinRpm) {
  const TableCorners k = CornersOf(ballSpeedMph, spinRpm);
  const float a = Cell(table, k.Row0, k.Column0);
  const float b = Cell(table, k.Row1, k.Column0);
  const float c = Cell(table, k.Row0, k.Column1);
  const float d = Cell(table, k.Row1, k.Column1);
  const float e = Blend(a, b, k.SpeedFraction);
  const float f = Blend(c, d, k.SpeedFraction);
  return Blend(e, f, k.SpinFraction);
}

int CellWeights(double speedMph, double spinRpm, CellWeight weights[4]) {
  const TableCorners k = CornersOf(speedMph, spinRpm);
  const double fs = HighWeight(k.SpeedFraction), fw = HighWeight(k.SpinFraction);
  const int columns = kCorrectionColumns;
  const CellWeight corners[4] = {{k.Row0 * columns + k.Column0, (1 - fs) * (1 - fw)},
                                 {k.Row1 * columns + k.Column0, fs * (1 - fw)},
                                 {k.Row0 * columns + k.Column1, (1 - fs) * fw},
                                 {k.Row1 * columns + k.Column1, fs * fw}};
  int count = 0;
  for (const CellWeight& corner : corners) {
    if (corner.weight == 0.0) continue;
    int same = 0;
    while (same < count && weights[same].cell != corner.cell) ++same;
    if (same < count) {
      weights[same].weight += corner.weight;
    } else {
      weights[count++] = corner;
    }
  }
  return count;
}

}  // namespace veldra
