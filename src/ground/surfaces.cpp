#include "ground/surfaces.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "constants.h"
#include "veldra/core.h"

namespace veldra {

// Surfaces. The bounce (its tilt and restitution law, and friction) holds on every surface; each
// surface scales the restitution, sets the friction, how much the turf gives under a falling
// ball (soft turf takes a steep landing's run, where firm turf gives little) and the resistance
// on the ground. A softer sibling differs from its firmer one only by what takes energy (more
// give, more resistance), not by its restitution: a lower one throws the ball back less off the
// tilted turf, so that the softer surface would run the ball farther.
// Sources: the green's friction is Penner's (0.25 firm) and Daish's (0.40 soft); its rolling
// resistance follows from the Stimpmeter reading. No measured rolling resistance or grass drag
// of a fairway was found: the fairways' values are chosen so that the model reproduces the
// published roll-outs inside the landings the sources measured (USGA 2019: 88.3 - 1.79 alpha
// yd at 10 to 36 deg; Philadelphia 2011: 110.8 - 1.91 alpha on a firm hole, 100.8 - 2.01 alpha
// on a soft one at 20 to 50 deg; R&A 2008: 4 to 31 yd, median 24, for a driver landing). All
// fairways grip with mu 0.6, within the 0.4 to 1.0 measured on turf (Daish; Biber et al. 2023).
// Rough: no published figure; longer grass that takes energy on every contact and drags the
// ball harder, chosen.
const SurfaceParameters NamedSurfaces[kNamedSurfaces] = {
    //  name              restitution  mu    rho    c /m   grass m  give s^2/m^2
    {"fairway-firm",     1.00,        0.60, 0.100, 0.030, 0.012,   0.009},
    {"fairway-medium",   1.00,        0.60, 0.100, 0.030, 0.015,   0.012},
    {"fairway-soft",     1.00,        0.60, 0.110, 0.085, 0.018,   0.014},
    {"rough",            0.40,        0.70, 0.300, 0.150, 0.060,   0.010},
};

namespace {

double SurfaceParameters::*const kFields[kSurfaceParameterCount] = {
    &SurfaceParameters::RestitutionScale, &SurfaceParameters::Friction,
    &SurfaceParameters::RollingResistance, &SurfaceParameters::GrassDragPerMetre,
    &SurfaceParameters::GrassHeightMetres, &SurfaceParameters::TurfGive};

}  // namespace

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kStimpmeterAngleDeg = 20.0;

// Penner's green, sliding when firm (mu 0.25), giving way and gripping when soft (mu 0.40,
// Daish); the grass and the give are ours: the firm green's slight give brings its spinless
// landings and its response to backspin to the 2007 study's regression (246 - 3.54 theta -
// 0.0065 omega ft), the soft green's more.
constexpr SurfaceParameters kFirmGreen = {"green-firm", 1.00, 0.25, 0.0, 0.005, 0.004, 0.002};
constexpr SurfaceParameters kSoftGreen = {"green-soft", 1.00, 0.40, 0.0, 0.006, 0.005, 0.006};

// The rolling resistance rho that stops a ball rolling at v0 after d, given the grass drag c:
// with a = (5/7)(rho g + c v^2) the run is ln(1 + c v0^2 / (rho g)) / (2 (5/7) c).
double RollingResistanceFor(double v0, double d, double c) {
  const double k = (5.0 / 7.0) * c;
  const double a0 = k > 0.0 ? k * v0 * v0 / std::expm1(2.0 * k * d) : v0 * v0 / (2.0 * d);
  return a0 * 7.0 / (5.0 * kGravityMetresPerSecond2);
}

}  // namespace

SurfaceParameters GreenSurface(double stimpFeet, bool firm) {
  SurfaceParameters green = firm ? kFirmGreen : kSoftGreen;
  // The bar's foot: the speed into the turf is lost, and the spin of the ball rolling down the
  // bar, too fast for the slower ball, gives back 2/7 of the difference as it starts to roll.
  const double v0 = kStimpmeterSpeedMetresPerSecond;
  const double rolling = v0 * ((5.0 / 7.0) * std::cos(kStimpmeterAngleDeg * kRadiansPerDegree) + 2.0 / 7.0);
  green.RollingResistance = RollingResistanceFor(rolling, stimpFeet * kMetresPerFoot, green.GrassDragPerMetre);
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
  // Filled once, then only read.
  static const SurfaceParameters greens[2] = {GreenSurface(kDefaultStimpFeet, true),
                                              GreenSurface(kDefaultStimpFeet, false)};
  if (name == nullptr) return nullptr;
  if (IsGreenName(name)) return &greens[std::strcmp(name, "green-soft") == 0 ? 1 : 0];
  const char* tableName = std::strcmp(name, "fairway") == 0 ? "fairway-medium" : name;
  for (const SurfaceParameters& s : NamedSurfaces) {
    if (std::strcmp(tableName, s.Name) == 0) return &s;
  }
  return nullptr;
}

const veldra_range* SurfaceParameterRange(int index) {
  // Keys as a surface file and the C interface spell them, in SurfaceParameters' order.
  static constexpr veldra_range kParameters[kSurfaceParameterCount] = {
      {"restitution_scale", "restitution, times Penner's", "", 0.0, 1.5},
      {"friction", "friction coefficient", "", 0.0, 2.0},
      {"rolling_resistance", "rolling resistance coefficient", "", 0.001, 2.0},
      {"grass_drag_per_m", "grass drag coefficient", "1/m", 0.0, 1.0},
      {"grass_height_m", "grass height", "m", 0.0, 0.2},
      {"turf_give_s2_per_m2", "give of the turf under a falling ball", "s^2/m^2", 0.0, 1.0},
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

namespace {

// The span of each parameter over the surfaces whose values were fitted to published figures:
// the fairways, and both greens at the ends of the validated readings. The rough is not among
// them. Taken from the table itself, so that a change of a value moves its span with it.
struct ValidatedSpans {
  double low[kSurfaceParameterCount], high[kSurfaceParameterCount];
  ValidatedSpans() {
    const SurfaceParameters greens[] = {
        GreenSurface(kValidatedStimpMinFeet, true), GreenSurface(kValidatedStimpMaxFeet, true),
        GreenSurface(kValidatedStimpMinFeet, false), GreenSurface(kValidatedStimpMaxFeet, false)};
    for (int i = 0; i < kSurfaceParameterCount; ++i) {
      low[i] = INFINITY, high[i] = -INFINITY;
      auto widen = [&](const SurfaceParameters& s) {
        low[i] = std::fmin(low[i], s.*kFields[i]);
        high[i] = std::fmax(high[i], s.*kFields[i]);
      };
      for (const SurfaceParameters& s : NamedSurfaces) {
        if (std::strcmp(s.Name, "rough") != 0) widen(s);
      }
      for (const SurfaceParameters& s : greens) widen(s);
    }
  }
};

}  // namespace

SurfaceFinding SurfaceCaution(const SurfaceParameters& surface, double stimpFeet) {
  static const ValidatedSpans spans;
  if (std::strcmp(surface.Name, "rough") == 0) return {SurfaceFinding::Kind::Unsourced, -1, 0.0, 0.0, 0.0};
  const double reading = stimpFeet == 0.0 ? kDefaultStimpFeet : stimpFeet;
  if (IsGreenName(surface.Name) && !(reading >= kValidatedStimpMinFeet && reading <= kValidatedStimpMaxFeet)) {
    return {SurfaceFinding::Kind::Stimp, -1, reading, kValidatedStimpMinFeet, kValidatedStimpMaxFeet};
  }
  for (int i = 0; i < kSurfaceParameterCount; ++i) {
    const double value = surface.*kFields[i];
    // A green's rolling resistance follows from its reading, checked above.
    if (IsGreenName(surface.Name) && &SurfaceParameters::RollingResistance == kFields[i]) continue;
    if (!(value >= spans.low[i] && value <= spans.high[i])) {
      return {SurfaceFinding::Kind::Parameter, i, value, spans.low[i], spans.high[i]};
    }
  }
  return {SurfaceFinding::Kind::None, -1, 0.0, 0.0, 0.0};
}

}  // namespace veldra
