// The surfaces the ground phase knows: one table of named surfaces, greens by their
// Stimpmeter reading, and one resolver that every front end uses (a name, an optional reading,
// then overrides by parameter key, each with its unit and accepted range).
#pragma once

struct veldra_range;  // include/veldra/core.h: a name, a label, a unit and inclusive bounds

namespace veldra {

constexpr int kSurfaceNameChars = 32;

// A surface as the ground phase sees it. Every value with its unit and where it comes from is
// in the table of surfaces (surfaces.cpp).
struct SurfaceParameters {
  char Name[kSurfaceNameChars];  // an array, not a pointer: the table stays read-only data
  double TiltScale;          // times Penner's contact angle 15.4 deg (v/18.6 m/s)(theta/44.4 deg)
  double RestitutionScale;   // times Penner's e(v_n) = 0.510 - 0.0375 v_n + 0.000903 v_n^2
  double Friction;           // mu, ball on turf during a bounce and while sliding
  double RollingResistance;  // rho: a rolling ball decelerates at (5/7) rho g
};

// The parameters by key, in this order; a host's copy of a surface holds at most 16 values.
constexpr int kSurfaceParameterCount = 4;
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
// slide (mu 0.25), soft ones grip (mu 0.40). Its rolling deceleration is the one that stops a
// ball released at Stimpmeter speed after the reading: v0^2 / (2 S).
SurfaceParameters GreenSurface(double stimpFeet, bool firm);

enum class SurfaceStatus {
  Ok,
  UnknownName,       // no surface or parameter of that name
  OutOfRange,        // a value outside its range or not finite, or a reading for a non-green
};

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
