// The trajectory driver: a launch in; the sampled points, the summary and the host block out,
// all in storage the caller owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "constants.h"
#include "flight/integrate.h"
#include "launch_data.h"
#include "table/correction_table.h"
#include "table/lookup.h"
#include "shot/flight_summary.h"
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

// A raw distance (yd, single precision as the integration keeps carry and lateral) scaled by
// the correction factor and stored back in single precision, as the summary holds it.
inline float ScaleByFactor(float rawYards, double factor) {
  return static_cast<float>(static_cast<double>(rawYards) * factor);
}

// The air a shot flies through.
struct FlightConditions {
  double WindSpeed;         // ft/s (not mph)
  double WindDirection;     // degrees relative to the launch direction: 0 headwind, 180 tailwind
  double Altitude;          // ft above sea level
  double Temperature;       // degrees Fahrenheit (75)
  double RelativeHumidity;  // percent; the exports always use 40
};

// Integrates the launch into work and fills work's points and summary, then block, with the
// distances corrected by table. The spin is used as given. A stop height (FlightInput's) ends
// the flight early for a caller that reads nothing after it: the summary, the events and the
// records up to work.Samples.FillCount are still the whole flight's, the points past it zero
// but for their spin.
void ComputeTrajectory(const LaunchData& launch, const FlightConditions& conditions,
                       TrajectoryWorkspace& work, ResultBlock& block,
                       const CorrectionTable& table = CarryCorrectionTable,
                       double stopHeight = kWholeFlight);

// The same at the exports' fixed 40 % humidity. Wind ft/s and degrees (0 headwind), altitude
// ft, temperature F.
inline void ComputeTrajectory(const LaunchData& launch, double windSpeed, double windDirectionDeg,
                              double altitudeFeet, double temperatureF, TrajectoryWorkspace& work,
                              ResultBlock& block,
                              const CorrectionTable& table = CarryCorrectionTable) {
  ComputeTrajectory(launch,
                    {windSpeed, windDirectionDeg, altitudeFeet, temperatureF,
                     kRelativeHumidityPercent},
                    work, block, table);
}

// count shots at once, launches[i] in conditions[i] corrected by *tables[i] into *works[i] and
// *blocks[i], each bit for bit what ComputeTrajectory computes alone; their flights are
// integrated several at a time (IntegrateFlights). Nothing allocated.
// stopHeights (may be null: every flight whole) as ComputeTrajectory's, one a shot.
void ComputeTrajectories(size_t count, const LaunchData* launches,
                         const FlightConditions* conditions, TrajectoryWorkspace* const* works,
                         ResultBlock* const* blocks, const CorrectionTable* const* tables,
                         const double* stopHeights = nullptr);

// The points, summary and block of the classic flight of launch whose first n records work
// holds, corrected by table (the flight cut short of 2000 records as ComputeTrajectory's).
void FinishTrajectory(const LaunchData& launch, int32_t n, TrajectoryWorkspace& work,
                      ResultBlock& block, const CorrectionTable& table);

// The summary of a flight of model VELDRA_MODEL_* whose points are written up to the final one
// at lastPoint, its distances scaled by the correction factor, and then the whole block.
void FinishSummary(int32_t lastPoint, double factor, int32_t model, TrajectoryWorkspace& work,
                   ResultBlock& block);

// The integration's inputs for a launch in the conditions: the launch frame's axis is the
// negated host axis and the wind direction is the one the air moves in.
FlightInput FlightInputOf(const LaunchData& launch, const FlightConditions& conditions);

// A point's position (yards, scaled by factor) and speed from a record; its spin is the caller's.
void WritePoint(TrajectoryPoint& point, const TrajectorySample& sample, double factor);

// Converts all 255 points and the summary into block, at the header's offsets.
void FillResultBlock(const PointTable& points, const FlightSummary& summary, ResultBlock& block);

// Sets work's points and summary and the whole block to zero: the outcome of a request that
// computes no flight.
void ClearTrajectoryOutput(TrajectoryWorkspace& work, ResultBlock& block);

}  // namespace veldra
