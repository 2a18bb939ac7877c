#include "ground/bounce.h"

#include <cmath>

#include "constants.h"

namespace veldra {

namespace {

constexpr double kBallRadius = kBallRadiusMetres;  // 0.0213355 m
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// The fastest landing of Penner's examples (his 9-iron); above it the tilt stops growing.
constexpr double kTiltSpeedLimitMetresPerSecond = 23.8;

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
  const double speed = std::hypot(in.u, in.w);
  // The inbound angle from the vertical, and the turf's tilt toward the incoming ball (never
  // past the inbound direction). Penner scales the tilt with the inbound speed from his
  // calibration bounce (18.6 m/s, 44.4 deg from the vertical). Two limits keep it where he
  // measured it:
  // - a ball that comes in flatter than that bounce gets the tilt of its speed into the turf
  //   instead, so that a ball skimming along after its first bounces dents the turf no more
  //   than its vertical speed can (with the whole speed a grazing ball would be kicked up again
  //   and again);
  // - above the speeds of his examples (his 9-iron lands at 23.8 m/s) the tilt stops growing:
  //   a fixed tilt fits the filmed bounces up to 56 m/s about as well (12.9 to 18.4 deg, Biber
  //   et al. 2023), and a tilt still growing with speed would send a faster landing off steeper
  //   and slower, so that it ran shorter, which their natural-turf measurements rule out.
  const double inbound = std::atan2(in.u, -in.w);
  const double intoTurf = std::fmin(std::fmin(speed, -in.w / std::cos(kPennerAngleDeg * kRadiansPerDegree)),
                                    kTiltSpeedLimitMetresPerSecond);
  const double tilt = Clamp(kPennerTiltDeg * kRadiansPerDegree * (intoTurf / kPennerSpeedMetresPerSecond) *
                                (inbound / (kPennerAngleDeg * kRadiansPerDegree)),
                            0.0, inbound);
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
