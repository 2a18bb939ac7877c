// The measured flight model: drag and lift as functions of Reynolds number and spin factor in
// the shapes wind-tunnel and range measurements of golf balls show, spin that decays with the
// distance flown through the air, and the air's density and viscosity from its temperature,
// pressure and humidity. It fills the same records as the classic integration (a record every
// 0.01 s, 2000 of them, metres in the output frame), so everything that reads a flight's records
// reads either model's.
//
// Conventions: spin factor S = r w / V (r the ball's radius, w its spin in rad/s, V its speed
// through the air); Re = rho V D / mu; CD and CL are referred to 0.5 rho V^2 times the ball's
// cross-section.
#pragma once

#include <cstdint>

#include "flight/integrate.h"

namespace veldra {

// The model's coefficients. The values the library flies are kMeasuredCoefficients; the fit
// (scripts/fit-measured-model.py) varies the free ones within the ranges below.
struct MeasuredCoefficients {
  // Drag: CD = DragFloor * (Re / DragReynoldsReference)^-DragReynoldsExponent
  //            + DragSpinLinear * s + DragSpinSquare * s^2 + crisis(Re) * fade(S),
  // s = S up to DragSpinCap (and up to the top of the spin term's parabola when it bends
  // down): drag stops rising with spin there. crisis(Re) = (DragSubcritical - DragFloor) /
  // (1 + exp((Re - CrisisReynolds) / CrisisWidth)) is the step of the drag crisis from the
  // subcritical drag of a slow ball down to the floor, and fade(S) = 1 / (1 + (S /
  // CrisisSpinScale)^2) shrinks it for a spinning ball, whose spin trips the boundary layer
  // early.
  double DragFloor;              // no-spin CD above the crisis at the reference Re
  double DragReynoldsExponent;   // slow fall of the floor with Re above the crisis
  double DragSpinLinear;         // per unit S
  double DragSpinSquare;         // per S^2
  double DragSpinCap;            // the S above which spin adds no more drag
  double DragSubcritical;        // CD of a slow ball below the crisis
  double CrisisReynolds;         // the middle of the crisis
  double CrisisWidth;            // its width
  double CrisisSpinScale;        // the S at which the crisis is halved
  // Lift: CL = shape(S) * reynolds(Re), with shape(S) = LiftMax * S / (S + LiftHalfSpin) from
  // LiftRampSpin up (rising with S, linearly at first and then more slowly), and below it a
  // cubic that starts at zero with zero slope and meets that curve's value and slope at
  // LiftRampSpin: a weak start where no measurements are, never negative. reynolds(Re) =
  // (Re / 1e5)^-LiftReynoldsExponent from LiftReynoldsPeak up, the lift falling slowly as a
  // fast ball's boundary layer thins; below the peak a slow ball lifts less again, by
  // (Re / LiftReynoldsPeak)^LiftReynoldsDip, as its boundary layer nears the crisis.
  double LiftMax;
  double LiftHalfSpin;
  double LiftRampSpin;
  double LiftReynoldsExponent;
  double LiftReynoldsPeak;  // the Re of the most lift at a given S
  double LiftReynoldsDip;   // how fast the lift falls below that Re
  // Spin decay: dw/dt = -SpinDecay * (V / r) * w.
  double SpinDecay;
};

// The coefficients the library flies (fitted to the PGA Tour 2019 and LPGA Tour 2023 averages).
extern const MeasuredCoefficients kMeasuredCoefficients;

// The ball of the measured model: the Rules' largest mass and smallest diameter.
constexpr double kMeasuredBallMassKg = 0.04593;
constexpr double kMeasuredBallDiameterMetres = 0.04267;
constexpr double kDragReynoldsReference = 1.5e5;
constexpr double kLiftReynoldsReference = 1e5;

// The air of a flight: density from the ideal-gas mixture of dry air and water vapour (the
// vapour's saturation pressure by Tetens), dynamic viscosity by Sutherland's law.
struct MeasuredAir {
  double Density;    // kg/m^3 (1.18 at 75 F, 40 %, sea level)
  double Viscosity;  // Pa s (1.84e-5 at 75 F)
};
MeasuredAir MeasuredAirOf(double temperatureF, double relativeHumidityPercent, double pressurePsi);

double MeasuredDragCoefficient(const MeasuredCoefficients& c, double reynolds, double spinFactor);
double MeasuredLiftCoefficient(const MeasuredCoefficients& c, double reynolds, double spinFactor);

// The ball's spin at each output point of a measured flight: pointSpinRpm[i] at record 10 i for
// i = 0..199, and pointSpinRpm[200] at the last record.
constexpr int kMeasuredSpinPoints = kSampleCount / kSamplesPerPoint + 1;
struct MeasuredSpin {
  double PointSpinRpm[kMeasuredSpinPoints];
};

// Integrates one flight with the measured model into samples (2000 records) and events, in the
// classic integration's frame and units; spin receives the spin at the output points.
// Nothing allocated.
void IntegrateMeasuredFlight(const FlightInput& input, const MeasuredCoefficients& coefficients,
                             SampleTable& samples, FlightEvents& events, MeasuredSpin& spin);

}  // namespace veldra
