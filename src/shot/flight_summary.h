// Scalar outcomes of one trajectory computation.
#pragma once

#include <cstdint>

namespace veldra {

struct FlightSummary {
  int32_t PointCount;       // valid points in the point table (201 after every flight)
  float Carry;              // yards, corrected distance from the tee at the landing (a drive: 281)
  float LandingLateral;     // yards, corrected lateral position at the landing
  double Apex;              // yards, corrected greatest height as detected, never negative
  double CorrectionFactor;  // the carry correction factor, widened from single precision (0.985)
  double FinalSpin;         // rpm, spin of point PointCount - 2 (about 0.508 of the launch spin)
  int32_t Model;            // the flight model that computed it, VELDRA_MODEL_*
};

}  // namespace veldra
