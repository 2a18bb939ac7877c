// The trajectory driver: a launch in; the sampled points, the summary and the host block out,
// all in storage the caller owns.
#pragma once

#include <cstdint>

#include "flight/integrate.h"
#include "launch_data.h"
#include "output/flight_summary.h"
#include "veldra/veldra.h"

namespace veldra {

// One output point, every 0.1 s of flight.
struct TrajectoryPoint {
  double Downrange;  // yards, corrected
  double Height;     // yards, corrected
  double Lateral;    // yards, corrected
  double Speed;      // mph
  double Spin;       // rpm
};

// The block layout is the public header's; these names tie the code to it.
constexpr int kPointSlots = VELDRA_POINT_SLOTS;
constexpr int kPointFields = VELDRA_POINT_FIELDS;
constexpr int kBlockFloats = VELDRA_BLOCK_FLOATS;
constexpr int kCorrectionRows = 23;     // 0 to 220 mph in steps of 10
constexpr int kCorrectionColumns = 13;  // 0 to 12000 rpm in steps of 1000

// The points of one computation: 0..PointCount-1 written, the rest left as they were (zero).
struct PointTable {
  TrajectoryPoint Points[kPointSlots];
};

// The block handed to the host: 1280 floats, laid out as the public header says.
struct ResultBlock {
  float Values[kBlockFloats];
};

// Everything a computation writes besides the block. Reusable from shot to shot and owned by
// the caller (one per thread computing shots); it must start zero, as value-initialisation or
// static storage leave it, because points 201 to 254 are never written. About 122 KB.
struct TrajectoryWorkspace {
  SampleTable Samples{};
  FlightEvents Events{};
  PointTable Points{};
  FlightSummary Summary{};
};

// Row-major distance correction factors by ball speed (rows) and spin rate (columns).
extern const double CarryCorrectionTable[kCorrectionRows * kCorrectionColumns];

// Bilinear correction factor for a ball speed in mph and a spin rate in rpm. Inputs outside the
// table (NaN and infinities included) take the nearest edge's cells.
float LookupCorrectionFactor(double ballSpeedMph, double spinRpm);

// Integrates the launch into work and fills work's points and summary, then block. Wind ft/s
// and degrees (0 headwind), altitude ft, temperature F. The spin is used as given.
void ComputeTrajectory(const LaunchData& launch, double windSpeed, double windDirectionDeg,
                       double altitudeFeet, double temperatureF, TrajectoryWorkspace& work,
                       ResultBlock& block);

// Converts all 255 points and the summary into block, at the header's offsets.
void FillResultBlock(const PointTable& points, const FlightSummary& summary, ResultBlock& block);

// Sets work's points and summary and the whole block to zero: the outcome of a request that
// computes no flight.
void ClearTrajectoryOutput(TrajectoryWorkspace& work, ResultBlock& block);

}  // namespace veldra
