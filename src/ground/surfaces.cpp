#include "ground/surfaces.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "veldra/core.h"

namespace veldra {

// Surfaces: restitution and tilt relative to Penner's green, friction and rolling resistance.
// Sources: the green's tilt, restitution and friction (0.40 soft, 0.25 firm) are Penner's
// (Can. J. Phys. 2002) and Daish's; its rolling resistance follows from the Stimpmeter. No
// measured rolling resistance of a fairway was found: the fairways' values are chosen so that
// the model reproduces the published roll-outs (driver in at 64 mph, 36 deg, 2250 rpm: 4 to 31
// yd on five fairways, median 24, R&A 2008; 88.3 - 1.79 alpha yd over landing angles alpha,
// USGA 2019): medium gives the median, firm and soft lie toward the ends of the measured range,
// by the tilt (turf that gives way), the restitution and the rolling resistance; all grip with
// mu 0.6, within the 0.4 to 1.0 measured on turf (Daish; Biber et al. 2023). Rough: a softer,
// grippier fairway, chosen (no published figure).
const SurfaceParameters NamedSurfaces[kNamedSurfaces] = {
    //  name              tilt  restitution  mu    rho
    {"fairway-firm",     1.10, 0.85,        0.60, 0.13},
    {"fairway-medium",   1.20, 0.70,        0.60, 0.18},
    {"fairway-soft",     1.50, 0.70,        0.60, 0.20},
    {"rough",            1.80, 0.55,        0.70, 0.35},
};

namespace {

double SurfaceParameters::*const kFields[kSurfaceParameterCount] = {
    &SurfaceParameters::TiltScale, &SurfaceParameters::RestitutionScale,
    &SurfaceParameters::Friction, &SurfaceParameters::RollingResistance};

}  // namespace

namespace {

// The rolling resistance whose deceleration (5/7) rho g stops a ball released at Stimpmeter
// speed after the reading: v0^2 / (2 S).
constexpr double GreenRollingResistance(double stimpFeet) {
  return kStimpmeterSpeedMetresPerSecond * kStimpmeterSpeedMetresPerSecond /
         (2.0 * (stimpFeet * kMetresPerFoot)) * 7.0 / (5.0 * kGravityMetresPerSecond2);
}

// Penner's green, bouncier and sliding when firm (mu 0.25), giving way and gripping when soft
// (mu 0.40, Daish); the tilt and restitution scales are ours.
constexpr SurfaceParameters kFirmGreen = {"green-firm", 1.0, 1.00, 0.25, 0.0};
constexpr SurfaceParameters kSoftGreen = {"green-soft", 1.3, 0.90, 0.40, 0.0};

// The greens at the default reading, as constants so that FindSurface keeps no state.
constexpr SurfaceParameters kDefaultGreens[2] = {
    {"green-firm", kFirmGreen.TiltScale, kFirmGreen.RestitutionScale, kFirmGreen.Friction,
     GreenRollingResistance(kDefaultStimpFeet)},
    {"green-soft", kSoftGreen.TiltScale, kSoftGreen.RestitutionScale, kSoftGreen.Friction,
     GreenRollingResistance(kDefaultStimpFeet)}};

}  // namespace

SurfaceParameters GreenSurface(double stimpFeet, bool firm) {
  SurfaceParameters green = firm ? kFirmGreen : kSoftGreen;
  green.RollingResistance = GreenRollingResistance(stimpFeet);
  return green;
}

// The tables of pointers live in their functions: namespace-scope pointers would be
// relocated, writable data in a position-independent library.
const char* SurfaceName(int index) {
  static constexpr const char* kNames[] = {"fairway",      "fairway-firm", "fairway-medium",
                                           "fairway-soft", "rough",        "green",
                                           "green-firm",   "green-soft"};
  constexpr int kNameCount = sizeof kNames / sizeof kNames[0];
  return index >= 0 && index < kNameCount ? kNames[index] : nullptr;
}

bool IsGreenName(const char* name) {
  return name != nullptr && (std::strcmp(name, "green") == 0 || std::strcmp(name, "green-firm") == 0 ||
                             std::strcmp(name, "green-soft") == 0);
}

SurfaceStatus ResolveSurface(const char* name, double stimpFeet, SurfaceParameters& out) {
  if (name == nullptr) return SurfaceStatus::UnknownName;
  if (IsGreenName(name)) {
    if (stimpFeet == 0.0) stimpFeet = kDefaultStimpFeet;
    if (!(stimpFeet >= kStimpMinFeet && stimpFeet <= kStimpMaxFeet)) return SurfaceStatus::OutOfRange;
    out = GreenSurface(stimpFeet, std::strcmp(name, "green-soft") != 0);
    return SurfaceStatus::Ok;
  }
  const char* tableName = std::strcmp(name, "fairway") == 0 ? "fairway-medium" : name;
  for (const SurfaceParameters& s : NamedSurfaces) {
    if (std::strcmp(tableName, s.Name) == 0) {
      if (stimpFeet != 0.0) return SurfaceStatus::OutOfRange;  // only greens have a reading
      out = s;
      return SurfaceStatus::Ok;
    }
  }
  return SurfaceStatus::UnknownName;
}

const SurfaceParameters* FindSurface(const char* name) {
  if (name == nullptr) return nullptr;
  if (IsGreenName(name)) return &kDefaultGreens[std::strcmp(name, "green-soft") == 0 ? 1 : 0];
  const char* tableName = std::strcmp(name, "fairway") == 0 ? "fairway-medium" : name;
  for (const SurfaceParameters& s : NamedSurfaces) {
    if (std::strcmp(tableName, s.Name) == 0) return &s;
  }
  return nullptr;
}

const veldra_range* SurfaceParameterRange(int index) {
  // Keys as a surface file and the C interface spell them, in SurfaceParameters' order.
  static constexpr veldra_range kParameters[kSurfaceParameterCount] = {
      {"tilt_scale", "contact tilt, times Penner's", "", 0.0, 5.0},
      {"restitution_scale", "restitution, times Penner's", "", 0.0, 2.0},
      {"friction", "friction coefficient", "", 0.0, 2.0},
      {"rolling_resistance", "rolling resistance coefficient", "", 0.001, 2.0},
  };
  return index >= 0 && index < kSurfaceParameterCount ? &kParameters[index] : nullptr;
}

int SurfaceParameterIndex(const char* key) {
  if (key == nullptr) return -1;
  for (int i = 0; i < kSurfaceParameterCount; ++i) {
    if (std::strcmp(key, SurfaceParameterRange(i)->name) == 0) return i;
  }
  return -1;
}

double SurfaceParameterValue(const SurfaceParameters& surface, int index) {
  return index >= 0 && index < kSurfaceParameterCount ? surface.*kFields[index] : NAN;
}

SurfaceStatus SetSurfaceParameter(SurfaceParameters& surface, int index, double value) {
  if (index < 0 || index >= kSurfaceParameterCount) return SurfaceStatus::UnknownName;
  const veldra_range& range = *SurfaceParameterRange(index);
  if (!(value >= range.low && value <= range.high)) return SurfaceStatus::OutOfRange;
  surface.*kFields[index] = value;
  return SurfaceStatus::Ok;
}

SurfaceStatus SetSurfaceParameter(SurfaceParameters& surface, const char* key, double value) {
  return SetSurfaceParameter(surface, SurfaceParameterIndex(key), value);
}

}  // namespace veldra
