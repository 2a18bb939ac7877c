// The trajectory driver of the measured model: the same workspace, points, summary and block as
// the classic driver's, from the measured model's flight and its own spin.
#pragma once

#include "flight/measured_model.h"
#include "shot/trajectory.h"

namespace veldra {

// The measured model's own table: every factor 1, no correction.
extern const CorrectionTable UnitCorrectionTable;

// Integrates the launch with the measured model into work and fills work's points (their spin
// the flight's own) and summary, then block, with the distances corrected by table.
void ComputeMeasuredTrajectory(const LaunchData& launch, const FlightConditions& conditions,
                               TrajectoryWorkspace& work, ResultBlock& block,
                               const CorrectionTable& table = UnitCorrectionTable,
                               const MeasuredCoefficients& coefficients = kMeasuredCoefficients);

// A shot's trajectory with the model VELDRA_MODEL_* (classic for any other value).
void ComputeModelTrajectory(int model, const LaunchData& launch,
                            const FlightConditions& conditions, TrajectoryWorkspace& work,
                            ResultBlock& block, const CorrectionTable& table);

// The spin of a measured flight at time t (s), between the points that carry it.
double MeasuredSpinAtTime(const TrajectoryWorkspace& work, double t);

}  // namespace veldra
