// The surfaces the ground phase knows: one table of named surfaces, greens by their
// Stimpmeter reading, and one resolver that every front end uses (a name, an optional reading,
// then overrides by parameter key, each with its unit and accepted range).
#pragma once

struct veldra_range;  // include/veldra/core.h: a name, a label, a unit and inclusive bounds

namespace veldra {

constexpr int kSurfaceNameChars = 32;

// A surface as the ground phase sees it. Every value with its unit and where it comes from is
// in the table of surfaces (surfaces.cpp). The bounce's contact tilt is the same on every
// surface: softer turf and longer grass take energy (give, resistance, grass drag), they do not
// tilt the turf further.
struct SurfaceParameters {
  char Name[kSurfaceNameChars];  // an array, not a pointer: the table stays read-only data
  double RestitutionScale;   // times Penner's e(v_n) = 0.510 - 0.0375 v_n + 0.000903 v_n^2
  double Friction;           // mu, ball on turf during a bounce and while sliding
  double RollingResistance;  // rho: the speed-independent resistance, rho g per unit mass
  double GrassDragPerMetre;  // c: grass resistance growing with speed, c v^2 per unit mass
  double GrassHeightMetres;  // a hop lower than this runs through grass (its drag c v^2), and
                             // the wind over it falls off logarithmically to nothing
  double TurfGive;           // k, s^2/m^2: turf that gives way keeps (1 + k w^2)^(-1/4) of the
                             // ball's run and spin through a bounce coming down at w
};
// A ball on the ground meets rho g + c v^2 per unit mass at its centre: rolling, it decelerates
// at (5/7)(rho g + c v^2), so a fast ball loses speed faster than a slow one.

// The parameters by key, in this order; a host's copy of a surface holds at most 16 values.
constexpr int kSurfaceParameterCount = 6;
static_assert(kSurfaceParameterCount <= 16, "a surface is carried as 16 doubles");

// Green speeds a reading may give, feet.
constexpr double kStimpMinFeet = 4.0;
constexpr double kStimpMaxFeet = 16.0;
constexpr double kDefaultStimpFeet = 10.0;

// The named surfaces: "fairway-firm", "fairway-medium", "fairway-soft", "rough"; greens come
// from GreenSurface.
constexpr int kNamedSurfaces = 4;
extern const SurfaceParameters NamedSurfaces[kNamedSurfaces];

// A green with a Stimpmeter reading in feet (tour greens: about 12); firm greens let the ball
// slide (mu 0.25), soft ones grip (mu 0.40). Its rolling resistance is the one that stops,
// after the reading, the ball that leaves the Stimpmeter's 20 deg bar at 6 ft/s, once it rolls
// on the green.
SurfaceParameters GreenSurface(double stimpFeet, bool firm);

enum class SurfaceStatus {
  Ok,
  UnknownName,       // no surface or parameter of that name
  OutOfRange,        // a value outside its range or not finite, or a reading for a non-green
};

// The Stimp readings the bounce measurements behind the greens cover, feet.
constexpr double kValidatedStimpMinFeet = 10.0;
constexpr double kValidatedStimpMaxFeet = 12.0;

// What lies outside what a surface's sources validated, the first finding of: the rough, which
// has no source; a green's reading outside kValidatedStimpMinFeet..kValidatedStimpMaxFeet
// (stimpFeet 0: the default reading); a parameter outside the span of the named surfaces that
// were fitted to published figures (the fairways, and the greens at the validated readings).
struct SurfaceFinding {
  enum class Kind { None, Unsourced, Stimp, Parameter } What;
  int Parameter;        // the parameter's index (Parameter)
  double Value;         // the reading (Stimp) or the parameter's value (Parameter)
  double Low, High;     // the validated span
};
SurfaceFinding SurfaceCaution(const SurfaceParameters& surface, double stimpFeet);

// The names the resolver knows, index 0 up; nullptr past the last.
const char* SurfaceName(int index);

// True for the names of greens ("green", "green-firm", "green-soft").
bool IsGreenName(const char* name);

// The surface of a name: "fairway" is "fairway-medium", "green" a firm green, "green-soft" a
// soft one. stimpFeet is a green's reading (0: the default 10 ft); a reading for a surface that
// is not a green, or outside kStimpMinFeet..kStimpMaxFeet, is OutOfRange. out is written only
// on Ok.
SurfaceStatus ResolveSurface(const char* name, double stimpFeet, SurfaceParameters& out);

// The surface of a name with the default reading for greens; nullptr if the name is unknown.
const SurfaceParameters* FindSurface(const char* name);

// The parameters: index 0 up, key ("friction"), label, unit and accepted range; nullptr past
// the last. Static storage.
const veldra_range* SurfaceParameterRange(int index);
// The index of a parameter key, or -1.
int SurfaceParameterIndex(const char* key);

// Reads or overrides one parameter by index or key. Set refuses (and leaves the surface alone)
// a value outside the parameter's range or not finite.
double SurfaceParameterValue(const SurfaceParameters& surface, int index);
SurfaceStatus SetSurfaceParameter(SurfaceParameters& surface, int index, double value);
SurfaceStatus SetSurfaceParameter(SurfaceParameters& surface, const char* key, double value);

}  // namespace veldra
