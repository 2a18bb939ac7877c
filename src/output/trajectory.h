// The trajectory driver: a launch in, the sampled points, summary and host block out.
#pragma once

#include <cstdint>

#include "output/flight_summary.h"

namespace veldra {

// The five launch quantities of one shot.
struct LaunchData {
  double BallSpeed;  // mph
  double VLA;        // degrees, vertical launch angle
  double HLA;        // degrees, horizontal launch angle
  double Spin;       // rpm
  double SpinAxis;   // degrees
};

// One output point, every 0.1 s of flight.
struct TrajectoryPoint {
  double Downrange;  // yards, corrected
  double Height;     // yards, corrected
  double Lateral;    // yards, corrected
  double Speed;      // mph
  double Spin;       // rpm
};

constexpr int kPointSlots = 255;
constexpr int kPointFields = 5;
constexpr int kSummaryFields = 5;
constexpr int kBlockFloats = kPointSlots * kPointFields + kSummaryFields;
constexpr int kCorrectionRows = 23;     // 0 to 220 mph in steps of 10
constexpr int kCorrectionColumns = 13;  // 0 to 12000 rpm in steps of 1000

// Points 0..PointCount-1 of the last computation; the rest stay zero.
extern TrajectoryPoint PointTable[kPointSlots];

// The block handed to the host: 1280 floats at a fixed address.
struct ResultBlockData {
  float Values[kBlockFloats];
};
extern ResultBlockData ResultBlock;

// Row-major distance correction factors by ball speed (rows) and spin rate (columns).
extern const double CarryCorrectionTable[kCorrectionRows * kCorrectionColumns];

// Bilinear correction factor for a ball speed in mph and a spin rate in rpm. Inputs outside the
// table (NaN and infinities included) take the nearest edge's cells.
float LookupCorrectionFactor(double ballSpeedMph, double spinRpm);

// Integrates the launch and fills PointTable, FlightSummary and ResultBlock. Wind ft/s and
// degrees (0 headwind), altitude ft, temperature F. The spin is used as given.
void ComputeTrajectory(const LaunchData& launch, double windSpeed, double windDirectionDeg,
                       double altitudeFeet, double temperatureF);

// Converts all 255 points and the summary into ResultBlock.
void FillResultBlock();

// Sets PointTable, FlightSummary and ResultBlock to zero, as at load: the outcome of a
// request that computes no flight.
void ClearTrajectoryOutput();

}  // namespace veldra
