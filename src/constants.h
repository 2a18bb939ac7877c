// Every numeric constant of the flight model and the output conversions, with its unit.
// The values are part of the library's numeric contract: each is used exactly as written,
// including the ones that differ from their textbook values.
#pragma once

#include <cstdint>

#include "veldra/core.h"

namespace veldra {

// Angles: radians = (degrees * kPi) / 180, with this 15-digit value of pi.
constexpr double kPi = 3.14159265358979;
constexpr double kDegreesPerHalfTurn = 180.0;

// Length and speed conversions.
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kMetresPerFoot = 0.304799999536704;  // reciprocal of kFeetPerMetre, not 0.3048
constexpr double kYardsPerMetre = 1.09361;
constexpr double kYardsPerMetreCarry = 1.0936100482940674;  // float(1.09361) widened, used for Carry
constexpr float kYardsPerMetreFloat = 1.09361f;              // used for LandingLateral
constexpr double kMphPerMetrePerSecond = 2.23693629;
constexpr double kMphToFeetPerSecondNumerator = 88.0;  // ft/s = (mph * 88) / 60
constexpr double kMphToFeetPerSecondDenominator = 60.0;
constexpr double kSecondsPerMinute = 60.0;

// Gravity, ft/s^2; also the pound-mass to pound-force factor.
constexpr double kGravityFeetPerSecond2 = 32.174;

// The ball.
constexpr double kBallCrossSectionFeet2 = 0.015393082563463074;  // pi * (0.0213355 m in ft)^2
constexpr double kBallMassPounds = 0.10124979699779998;
constexpr double kBallDiameterFeet = 0.1399967193729;  // 0.042671 m
constexpr double kSurfaceTravelPerRevolutionFeet = 0.4398126651085741;
constexpr double kBallRadiusMetres = 0.0213355;

// Spin.
constexpr double kSpinFloorRpm = 1.0;
constexpr double kSpinDecayPerStep = 0.9999200105667114;  // float(0.99992) widened, not 0.99992
constexpr double kSpinDecayTimeSeconds = 20.0;
constexpr double kRecordedSpinPathCoefficient = -2e-5;  // per foot of path, over the radius
constexpr double kLaunchSpinFloorRpm = VELDRA_LAUNCH_SPIN_FLOOR_RPM;  // launch-monitor shots only
constexpr double kPointSpinDecay = 0.9966;               // per output point (0.1 s)

// Integration.
constexpr double kTimeStepSeconds = 0.01;
constexpr int32_t kSampleCount = 2000;  // record 0 plus 1999 steps
constexpr int32_t kSamplesPerPoint = 10;
constexpr double kHalf = 0.5;
constexpr double kRungeKuttaDivisor = 6.0;

// Aerodynamic coefficients: drag and lift as functions of the spin factor sigma and Reynolds number.
constexpr double kDynamicPressureFactor = 0.5;
constexpr double kDragConstant = 0.073029;
constexpr double kDragSigmaLog = 0.6312;
constexpr double kDragSigmaSquare = 0.3963;
constexpr double kDragScale = 1.017;
constexpr double kLiftConstant = 0.49071;
constexpr double kLiftReynoldsSquare = 0.1208;
constexpr double kLiftSigmaPower = 0.03225;
constexpr double kLiftSigmaExponent = 2.5;
constexpr double kLiftSigmaLog = 0.1134;
constexpr double kLiftScale = 0.916;
constexpr double kKinematicViscosityFeet2PerSecond = 0.000156;
constexpr double kReynoldsScale = 1e-5;  // the lift uses Re counted in units of 1e5

// Air.
constexpr double kPascalPerPsi = 6894.76;
constexpr double kDryAirMolarMassKgPerMol = 0.028964;
constexpr double kWaterMolarMassKgPerMol = 0.018016;
constexpr double kGasConstantJPerMolKelvin = 8.314;
constexpr double kPoundsPerFoot3PerKgPerMetre3 = 0.062427961;
constexpr double kFahrenheitFreezing = 32.0;
constexpr double kFahrenheitToRankine = 459.67;
constexpr double kTetensA = 7.5;
constexpr double kTetensB = 237.3;       // degrees Celsius
constexpr double kTetensBaseHpa = 6.1078;
constexpr double kPascalPerHpa = 100.0;
constexpr double kPercent = 100.0;
constexpr double kRelativeHumidityPercent = 40.0;  // fixed: no input sets it

// Barometric pressure from altitude.
constexpr double kPressureBase = 2.7182811828459;  // not e: differs from the 7th decimal on
constexpr double kMetresPerFootNegated = -0.3048;
constexpr double kInverseScaleHeightPerMetre = 0.0001185583148;
constexpr double kSeaLevelPressureHpa = 1013.25;
constexpr double kPsiPerHpa = 0.0145037738;

// The ground phase (tools only: the block knows nothing of it). Its distances are physical, in
// SI units with the exact yard.
constexpr double kGravityMetresPerSecond2 = 9.80665;
constexpr double kYardsPerMetreExact = 1.0936133;           // 1 / 0.9144
constexpr double kStimpmeterSpeedMetresPerSecond = 1.8288;  // the Stimpmeter's 6 ft/s
// Penner's effective contact angle: 15.4 deg for a ball in at 18.6 m/s, 44.4 deg from vertical,
// in proportion to both; his restitution 0.510 - 0.0375 v + 0.000903 v^2 (0.120 above 20 m/s).
constexpr double kPennerTiltDeg = 15.4;
constexpr double kPennerSpeedMetresPerSecond = 18.6;
constexpr double kPennerAngleDeg = 44.4;  // from the vertical
constexpr double kPennerRestitution0 = 0.510;
constexpr double kPennerRestitution1 = -0.0375;   // per m/s of normal speed
constexpr double kPennerRestitution2 = 0.000903;  // per (m/s)^2
constexpr double kPennerFastNormalSpeed = 20.0;   // m/s, above which restitution is flat
constexpr double kPennerFastRestitution = 0.120;
// Bouncing gives way to running once a hop would rise less than 5 mm (Penner).
constexpr double kLowestHopMetres = 0.005;

}  // namespace veldra
