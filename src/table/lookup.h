// Where a shot reads the correction table and what it reads there: the one rule of the lookup,
// which the flight, the C interface and the fit all take.
#pragma once

#include "table/correction_table.h"

namespace veldra {

// The four cells around a shot of a speed and spin (row r0 or r1 by speed, column c0 or c1 by
// spin; shots outside the grid read its edge, an exact multiple reads the next row or column
// with weight 0) and the single-precision fractions toward r1 and c1, as the blend takes them.
struct TableCorners {
  int Row0, Row1, Column0, Column1;
  float SpeedFraction, SpinFraction;
};
TableCorners CornersOf(double ballSpeedMph, double spinRpm);

// Bilinear correction factor of table for a ball speed in mph and a spin rate in rpm, in single
// precision. Inputs outside the table (NaN and infinities included) take the nearest edge's cells.
float LookupCorrectionFactor(const CorrectionTable& table, double ballSpeedMph, double spinRpm);

// The same in the built-in table.
inline float LookupCorrectionFactor(double ballSpeedMph, double spinRpm) {
  return LookupCorrectionFactor(CarryCorrectionTable, ballSpeedMph, spinRpm);
}

// One corner of the lookup's blend: a cell (row * 13 + column) and its weight.
struct CellWeight {
  int cell;
  double weight;
};

// The cells a shot of this speed and spin reads and their weights, as the lookup blends them
// (its single-precision fractions; corners the lookup takes as they stand get 0 or 1, shots
// outside the grid read its edge). Returns the number of cells with a non-zero weight (1 to 4).
int CellWeights(double speedMph, double spinRpm, CellWeight weights[4]);

}  // namespace veldra
