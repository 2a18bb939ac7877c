#include "ground/bounce.h"

#include <cmath>

#include "constants.h"

namespace veldra {

namespace {

constexpr double kBallRadius = kBallRadiusMetres;  // 0.0213355 m
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// The turf's tilt under a landing ball (see Bounce): it grows with the speed into the turf as
// its 0.4 power up to Penner's calibration bounce and as its 0.15 power beyond; it fades out for a ball that barely drops
// into the turf (below about kTiltOnsetMetresPerSecond) and for one that comes down nearly
// vertically (within about kTiltOnsetAngleDeg of it).
constexpr double kTiltSpeedExponent = 0.4;
constexpr double kTiltFastSpeedExponent = 0.15;
constexpr double kTiltOnsetMetresPerSecond = 0.5;
constexpr double kTiltOnsetAngleDeg = 20.0;
constexpr double kTiltAngleExponent = -0.25;

double Clamp(double x, double low, double high) { return x < low ? low : (x > high ? high : x); }

}  // namespace

double PennerRestitution(double normalSpeed) {
  if (normalSpeed > kPennerFastNormalSpeed) return kPennerFastRestitution;
  return kPennerRestitution0 + kPennerRestitution1 * normalSpeed +
         kPennerRestitution2 * normalSpeed * normalSpeed;
}

BounceState Bounce(const BounceState& in, const SurfaceParameters& surface) {
  // Worked for a ball moving forward; one moving back is the mirror image.
  if (in.u < 0.0) {
    const BounceState mirrored = Bounce({-in.u, in.w, -in.omega}, surface);
    return {-mirrored.u, mirrored.w, -mirrored.omega};
  }
  // The turf's tilt toward the incoming ball, never past the inbound direction. Penner's
  // calibration bounce (in at 18.6 m/s, 44.4 deg from the vertical) tilts it by 15.4 deg; his
  // law grows the tilt in proportion to the speed and the angle from the vertical. Ours keeps
  // his bounce but follows the speed into the turf, which makes the pitch mark:
  // - as its 0.4 power: a tilt in proportion to the speed sends a drive's landing off so steep
  //   and slow that it runs shorter than a slower one, which the natural-turf measurements of
  //   Biber et al. (2023) rule out, while a tilt that stops growing leaves the run of drives
  //   almost without the fall with a steeper landing that every published roll-out line shows
  //   (1.5 to 2 yd a degree); a steeper landing comes down faster and so tilts the turf more;
  // - beyond the calibration bounce's speed into the turf, as its 0.15 power: the ball that
  //   comes down harder meets the firmer soil under the turf, and a tilt still growing as the
  //   0.4 power turns the extra speed of a steep landing (45 deg and more, little backspin) into
  //   height off the turf rather than run, so that a landing 2.5 mph faster ran up to 0.3 yd
  //   shorter;
  // - it grows a little as the landing steepens at one speed into the turf ((theta/44.4)^-1/4),
  //   and fades out as tanh(theta/20 deg) for a ball that comes down nearly vertically, which
  //   dents the turf evenly;
  // - a ball that barely drops into the turf (the Stimpmeter's ball at the foot of its bar, the
  //   last low hops) hardly tilts it: the factor w^2 / (w^2 + 0.5^2) (w in m/s).
  const double down = std::fmax(0.0, -in.w);
  const double inbound = std::atan2(in.u, down);
  const double calibrationDown = kPennerSpeedMetresPerSecond * std::cos(kPennerAngleDeg * kRadiansPerDegree);
  const double calibrationAngle = kPennerAngleDeg * kRadiansPerDegree;
  const double onsetAngle = kTiltOnsetAngleDeg * kRadiansPerDegree;
  double tilt = 0.0;
  if (down > 0.0 && inbound > 0.0) {
    const double exponent = down > calibrationDown ? kTiltFastSpeedExponent : kTiltSpeedExponent;
    const double bySpeed = std::pow(down / calibrationDown, exponent) * down * down /
                           (down * down + kTiltOnsetMetresPerSecond * kTiltOnsetMetresPerSecond);
    const double byAngle = std::tanh(inbound / onsetAngle) / std::tanh(calibrationAngle / onsetAngle) *
                           std::pow(inbound / calibrationAngle, kTiltAngleExponent);
    tilt = Clamp(kPennerTiltDeg * kRadiansPerDegree * bySpeed * byAngle, 0.0, inbound);
    // Nor so steep that its rebound throws a ball without backspin back: leaving rolling, such a
    // ball keeps at least 5/7 of its speed along the turf, so it goes on forward while
    // (5/7) tan(theta - tilt) >= e tan(tilt). The restitution of the speed into the level turf
    // bounds the tilted one (e falls with the normal speed, which the tilt only raises), so
    // t = tan(tilt) stays below the root of 1.4 e T t^2 + (1 + 1.4 e) t - T = 0, T = tan(theta).
    const double k = 1.4 * Clamp(surface.RestitutionScale * PennerRestitution(down), 0.0, 1.0);
    const double steep = std::tan(inbound);
    tilt = std::fmin(tilt, std::atan(2.0 * steep / ((1.0 + k) + std::sqrt((1.0 + k) * (1.0 + k) + 4.0 * k * steep * steep))));
  }
  const double s = std::sin(tilt), c = std::cos(tilt);
  // Normal (into the turf) and tangential (forward along it) speeds in the tilted frame.
  const double vn = in.u * s - in.w * c;
  const double vt = in.u * c + in.w * s;
  if (vn <= 0.0) return in;  // not moving into the turf
  const double e = Clamp(surface.RestitutionScale * PennerRestitution(vn), 0.0, 1.0);
  const double r = kBallRadius;
  // Friction enough to bring the contact point to rolling within the impact, or not.
  const double critical = 2.0 * (vt + r * in.omega) / (7.0 * (1.0 + e) * vn);
  double vtOut, spinOut;
  if (surface.Friction >= std::fabs(critical)) {
    vtOut = (5.0 / 7.0) * vt - (2.0 / 7.0) * r * in.omega;  // leaves rolling
    spinOut = -vtOut / r;
  } else {
    const double slip = (vt + r * in.omega) >= 0.0 ? 1.0 : -1.0;  // leaves sliding
    vtOut = vt - slip * surface.Friction * (1.0 + e) * vn;
    spinOut = in.omega - slip * (5.0 * surface.Friction / (2.0 * r)) * (1.0 + e) * vn;
  }
  const double vnOut = e * vn;
  // A ball leaving backwards along a steep tilt would point into the ground: it leaves level.
  // Turf that gives way under the falling ball takes some of its run and spin with it, the
  // more the faster the ball comes down (a light hop hardly, a steep landing much), and never
  // turns it round: (1 + k w^2)^(-1/4) keeps the run growing with the landing speed.
  const double keep = 1.0 / std::sqrt(std::sqrt(1.0 + surface.TurfGive * in.w * in.w));
  return {keep * (vtOut * c - vnOut * s), std::fmax(0.0, vtOut * s + vnOut * c), keep * spinOut};
}

}  // namespace veldra
