// Scalar outcomes of the last trajectory computation.
#pragma once

#include <cstdint>

namespace veldra {

struct FlightSummaryData {
  int32_t PointCount;       // valid points in the PointTable (201 after every flight)
  float Carry;              // yards, ground distance to the landing
  float LandingLateral;     // yards, lateral position at the landing
  double Apex;              // yards, greatest height as detected, never negative
  double CorrectionFactor;  // the carry correction factor, widened from single precision
  double FinalSpin;         // rpm, spin of point PointCount - 2
};

// Process-wide; zero at load. IntegrateFlight writes the raw Carry, LandingLateral and Apex,
// the trajectory driver the rest.
extern FlightSummaryData FlightSummary;

}  // namespace veldra
