#include "ground/ground.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "flight/aero.h"
#include "flight/integrate.h"

namespace veldra {

namespace {

constexpr double kBallRadius = kBallRadiusMetres;  // 0.0213355 m
constexpr double kYardsPerMetreGround = kYardsPerMetreExact;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kRadPerSecondPerRpm = 2.0 * 3.14159265358979323846 / 60.0;
constexpr int kMostBounces = 40;
// Hops are slow and smooth: RK4 at four times the flight's step follows them closely, at a few
// per cent of the cost of the flight.
constexpr double kHopStepSeconds = 0.04;
constexpr int kMostHopSteps = 10000;
constexpr double kSlidingToRolling = 3.5;  // the slip speed falls at (1 + 5/2) mu g

// Penner's restitution against the normal speed (m/s), in the tilted frame.
double PennerRestitution(double normalSpeed) {
  if (normalSpeed > kPennerFastNormalSpeed) return kPennerFastRestitution;
  return kPennerRestitution0 + kPennerRestitution1 * normalSpeed +
         kPennerRestitution2 * normalSpeed * normalSpeed;
}

// Distance covered in t by a ball moving at u and decelerating at a against its motion.
double Decelerated(double u, double a, double t) {
  return u * t - 0.5 * (u >= 0.0 ? 1.0 : -1.0) * a * t * t;
}

double Clamp(double x, double low, double high) { return x < low ? low : (x > high ? high : x); }

// The air and wind of a hop, in the run frame (x along the run, y up, z across).
struct HopAir {
  double density;         // lb/ft^3
  double windAlongFeet;   // ft/s, the air's motion along the run
  double windAcrossFeet;  // ft/s
};

// A hop: from the ground at (u, w) m/s with backspin omega to the next touchdown. Returns the
// touchdown's u and w, the hop's time and its run (m along, m across); records path points.
struct Hop {
  double u, w, across;  // m/s at the touchdown
  double seconds, along, sideways;
};

Hop FlyHop(double u, double w, double omega, const HopAir& air, double time0, double runX,
           double runZ, double startDownrangeYards, double startLateralYards, GroundResult& out) {
  // The flight's own derivative; backspin lifts, topspin presses down.
  const AeroParameters parameters = {kBallCrossSectionFeet2, kBallMassPounds, air.density,
                                     kSpinDecayTimeSeconds, 0.0, omega >= 0.0 ? 1.0 : -1.0,
                                     air.windAlongFeet, air.windAcrossFeet};
  // The flight's spin floor of 1 rpm keeps the spin factor's logarithm finite.
  const double surfaceSpeedFeet =
      std::fmax(std::fabs(omega), kSpinFloorRpm * kRadPerSecondPerRpm) * kBallRadius * kFeetPerMetre;
  FlightState state = {};
  state.Slot[kVx] = u * kFeetPerMetre;
  state.Slot[kVy] = w * kFeetPerMetre;
  FlightState previous = state;
  double t = 0.0;
  for (int step = 0; step < kMostHopSteps; ++step) {
    previous = state;
    RungeKuttaStep(parameters, surfaceSpeedFeet, kHopStepSeconds, t, state);
    t += kHopStepSeconds;
    if (out.PointCount < kGroundPoints) {
      const double along = state.Slot[kX] * kMetresPerFoot, across = state.Slot[kZ] * kMetresPerFoot;
      out.Points[out.PointCount++] = {
          time0 + t, startDownrangeYards + (along * runX - across * runZ) * kYardsPerMetreGround,
          state.Slot[kY] * kMetresPerFoot * kYardsPerMetreGround,
          startLateralYards + (along * runZ + across * runX) * kYardsPerMetreGround};
    }
    if (state.Slot[kY] <= 0.0 && state.Slot[kVy] < 0.0) break;
  }
  // The touchdown between the last two steps, by linear interpolation of the height.
  const double y0 = previous.Slot[kY], y1 = state.Slot[kY];
  const double f = y0 > y1 ? y0 / (y0 - y1) : 1.0;
  auto at = [&](int slot) { return previous.Slot[slot] + f * (state.Slot[slot] - previous.Slot[slot]); };
  return {at(kVx) * kMetresPerFoot, at(kVy) * kMetresPerFoot, at(kVz) * kMetresPerFoot,
          t - kHopStepSeconds + f * kHopStepSeconds, at(kX) * kMetresPerFoot, at(kZ) * kMetresPerFoot};
}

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
}  // namespace

const SurfaceParameters NamedSurfaces[kNamedSurfaces] = {
    //  name              tilt  restitution  mu    rho
    {"fairway-firm",     1.10, 0.85,        0.60, 0.13},
    {"fairway-medium",   1.20, 0.70,        0.60, 0.18},
    {"fairway-soft",     1.50, 0.70,        0.60, 0.20},
    {"rough",            1.80, 0.55,        0.70, 0.35},
};

SurfaceParameters GreenSurface(double stimpFeet, bool firm) {
  const double stimpMetres = stimpFeet * kMetresPerFoot;
  const double deceleration =
      kStimpmeterSpeedMetresPerSecond * kStimpmeterSpeedMetresPerSecond / (2.0 * stimpMetres);
  // Penner's green, bouncier and sliding when firm (mu 0.25), giving way and gripping when soft
  // (mu 0.40, Daish); the tilt and restitution scales are ours.
  SurfaceParameters green = {"green-firm", firm ? 1.0 : 1.3, firm ? 1.00 : 0.90,
                             firm ? 0.25 : 0.40, deceleration * 7.0 / (5.0 * kGravityMetresPerSecond2)};
  if (!firm) std::memcpy(green.Name, "green-soft", sizeof "green-soft");
  return green;
}

const SurfaceParameters* FindSurface(const char* name) {
  static const SurfaceParameters firmGreen = GreenSurface(10.0, true);
  static const SurfaceParameters softGreen = GreenSurface(10.0, false);
  if (std::strcmp(name, "fairway") == 0) return &NamedSurfaces[1];
  if (std::strcmp(name, "green") == 0 || std::strcmp(name, "green-firm") == 0) return &firmGreen;
  if (std::strcmp(name, "green-soft") == 0) return &softGreen;
  for (const SurfaceParameters& s : NamedSurfaces) {
    if (std::strcmp(name, s.Name) == 0) return &s;
  }
  return nullptr;
}

double SpinAtRecordRpm(double launchSpinRpm, int32_t record, double t) {
  const double spin = kSpinFloorRpm > launchSpinRpm ? kSpinFloorRpm : launchSpinRpm;
  return spin * std::pow(kSpinDecayPerStep, record) * std::exp(-t / kSpinDecayTimeSeconds);
}

BounceState Bounce(const BounceState& in, const SurfaceParameters& surface) {
  // Worked for a ball moving forward; one moving back is the mirror image.
  if (in.u < 0.0) {
    const BounceState mirrored = Bounce({-in.u, in.w, -in.omega}, surface);
    return {-mirrored.u, mirrored.w, -mirrored.omega};
  }
  const double speed = std::hypot(in.u, in.w);
  // The inbound angle from the vertical, and the turf's tilt toward the incoming ball (never
  // past the inbound direction). Penner scales the tilt with the inbound speed; a ball that
  // comes in flatter than his calibration bounce (44.4 deg from the vertical) gets the tilt of
  // its speed into the turf instead, so that a ball skimming along after its first bounces
  // dents the turf no more than its vertical speed can: with the whole speed a grazing ball
  // would be kicked up again and again.
  const double inbound = std::atan2(in.u, -in.w);
  const double intoTurf =
      std::fmin(speed, -in.w / std::cos(kPennerAngleDeg * kRadiansPerDegree));
  const double tilt = Clamp(surface.TiltScale * kPennerTiltDeg * kRadiansPerDegree *
                                (intoTurf / kPennerSpeedMetresPerSecond) * (inbound / (kPennerAngleDeg * kRadiansPerDegree)),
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
  return {vtOut * c - vnOut * s, std::fmax(0.0, vtOut * s + vnOut * c), spinOut};
}

Touchdown FindTouchdown(const TrajectoryWorkspace& work, const LaunchData& launch) {
  const TrajectorySample* records = work.Samples.Records;
  const int32_t landing = work.Events.LandingIndex >= 1 ? work.Events.LandingIndex : kSampleCount - 1;
  const TrajectorySample& a = records[landing - 1];
  const TrajectorySample& b = records[landing];
  const double f = a.Height > b.Height ? a.Height / (a.Height - b.Height) : 1.0;
  auto mix = [&](double TrajectorySample::*field) { return a.*field + f * (b.*field - a.*field); };
  Touchdown t;
  t.Time = mix(&TrajectorySample::Time);
  t.Downrange = mix(&TrajectorySample::Downrange);
  t.Lateral = mix(&TrajectorySample::Lateral);
  t.DownrangeVelocity = mix(&TrajectorySample::DownrangeVelocity);
  t.LateralVelocity = mix(&TrajectorySample::LateralVelocity);
  t.VerticalVelocity = mix(&TrajectorySample::VerticalVelocity);
  // Backspin about the horizontal axis across the flight: the tilted axis' share.
  const double spinRpm = SpinAtRecordRpm(launch.Spin, landing, t.Time);
  t.BackspinRadPerSecond = spinRpm * kRadPerSecondPerRpm * std::cos(launch.SpinAxis * kRadiansPerDegree);
  t.HlaDeg = launch.HLA;
  return t;
}

void ComputeGroundPhase(const Touchdown& touchdown, const FlightConditions& air,
                        double correctionFactor, const SurfaceParameters& surface,
                        GroundResult& out) {
  out.Landing = touchdown;
  out.Landed = true;
  out.Bounces = 0;
  out.SpunBack = false;
  out.PointCount = 0;
  double downrange = touchdown.Downrange * kYardsPerMetreGround * correctionFactor;
  double lateral = touchdown.Lateral * kYardsPerMetreGround * correctionFactor;
  out.TouchdownDownrangeYards = downrange;
  out.TouchdownLateralYards = lateral;
  double time = touchdown.Time;
  out.Points[out.PointCount++] = {time, downrange, 0.0, lateral};

  // The wind of the flight, in the output frame: the air moves along -(cos w, 0, -sin w) in
  // the launch frame (w the host's direction), turned by the horizontal launch angle.
  const WindVector wind = WindInLaunchFrame(air.WindSpeed, air.WindDirection + 180.0);
  const double h = touchdown.HlaDeg * kRadiansPerDegree;
  const double windDownrange = std::cos(h) * wind.x - std::sin(h) * wind.z;
  const double windLateral = std::cos(h) * wind.z + std::sin(h) * wind.x;
  const double density = FlightAirDensity(air.Temperature, air.RelativeHumidity,
                                    PressureFromAltitude(air.Altitude));

  // The run direction: the horizontal velocity's.
  double vx = touchdown.DownrangeVelocity, vz = touchdown.LateralVelocity;
  double horizontal = std::hypot(vx, vz);
  double runX = horizontal > 0.0 ? vx / horizontal : 1.0, runZ = horizontal > 0.0 ? vz / horizontal : 0.0;
  const double landingX = runX, landingZ = runZ;
  BounceState ball = {horizontal, touchdown.VerticalVelocity, touchdown.BackspinRadPerSecond};
  const double lowestHopSpeed = std::sqrt(2.0 * kGravityMetresPerSecond2 * kLowestHopMetres);
  bool onGround = -ball.w < lowestHopSpeed;
  while (!onGround && out.Bounces < kMostBounces) {
    ball = Bounce(ball, surface);
    ++out.Bounces;
    if (ball.u < 0.0) out.SpunBack = true;
    if (ball.w < lowestHopSpeed) break;
    const HopAir hopAir = {density, (windDownrange * runX + windLateral * runZ),
                           (windLateral * runX - windDownrange * runZ)};
    const Hop hop = FlyHop(ball.u, ball.w, ball.omega, hopAir, time, runX, runZ, downrange, lateral, out);
    downrange += (hop.along * runX - hop.sideways * runZ) * kYardsPerMetreGround;
    lateral += (hop.along * runZ + hop.sideways * runX) * kYardsPerMetreGround;
    time += hop.seconds;
    // The ball runs on in the direction its horizontal velocity now has.
    const double along = hop.u, across = hop.across;
    const double newX = along * runX - across * runZ, newZ = along * runZ + across * runX;
    horizontal = std::hypot(newX, newZ);
    if (horizontal > 0.0) {
      runX = newX / horizontal;
      runZ = newZ / horizontal;
    }
    // Spin is signed against the run direction: a ball now running back carries its spin the
    // other way round relative to its new direction.
    ball = {horizontal, hop.w, along < 0.0 ? -ball.omega : ball.omega};
  }

  // On the ground: slide until the contact point rolls, then roll to rest.
  double u = ball.u;
  const double r = kBallRadius;
  const double slip = u + r * ball.omega;
  const double mu = surface.Friction;
  double run = 0.0;
  auto record = [&](double distanceMetres, double atTime) {
    if (out.PointCount < kGroundPoints) {
      out.Points[out.PointCount++] = {atTime, downrange + distanceMetres * runX * kYardsPerMetreGround, 0.0,
                                      lateral + distanceMetres * runZ * kYardsPerMetreGround};
    }
  };
  // Friction acts against the slip of the contact point, which is not always the motion: a
  // ball with backspin slides forward while friction drives it back.
  if (slip != 0.0 && mu > 0.0) {
    const double against = (slip > 0.0) == (u >= 0.0) ? 1.0 : -1.0;
    const double a = against * mu * kGravityMetresPerSecond2;
    const double slideSeconds = std::fabs(slip) / (kSlidingToRolling * mu * kGravityMetresPerSecond2);
    for (int k = 1; k <= 10; ++k) {
      record(Decelerated(u, a, slideSeconds * k / 10.0), time + slideSeconds * k / 10.0);
    }
    run += Decelerated(u, a, slideSeconds);
    u -= slip / kSlidingToRolling;
    time += slideSeconds;
  }
  if (u < 0.0) out.SpunBack = true;
  const double deceleration = (5.0 / 7.0) * surface.RollingResistance * kGravityMetresPerSecond2;
  const double rollSeconds = deceleration > 0.0 ? std::fabs(u) / deceleration : 0.0;
  for (int k = 1; k <= 20; ++k) {
    record(run + Decelerated(u, deceleration, rollSeconds * k / 20.0), time + rollSeconds * k / 20.0);
  }
  run += Decelerated(u, deceleration, rollSeconds);
  time += rollSeconds;

  out.RestDownrangeYards = downrange + run * runX * kYardsPerMetreGround;
  out.RestLateralYards = lateral + run * runZ * kYardsPerMetreGround;
  out.TimeToRestSeconds = time;
  out.TotalYards = std::hypot(out.RestDownrangeYards, out.RestLateralYards);
  // The net run along the direction the ball landed in: back toward the tee is negative.
  out.RollYards = (out.RestDownrangeYards - out.TouchdownDownrangeYards) * landingX +
                  (out.RestLateralYards - out.TouchdownLateralYards) * landingZ;
}

void ComputeGroundPhase(const TrajectoryWorkspace& work, const LaunchData& launch,
                        const FlightConditions& air, const SurfaceParameters& surface,
                        GroundResult& out) {
  const Touchdown touchdown = FindTouchdown(work, launch);
  if (work.Events.LandingIndex < 1) {
    // Never came down within the flight's records: no ground phase.
    out = GroundResult{};
    out.Landing = touchdown;
    out.Landed = false;
    out.RestDownrangeYards = out.TouchdownDownrangeYards =
        touchdown.Downrange * kYardsPerMetreGround * work.Summary.CorrectionFactor;
    out.RestLateralYards = out.TouchdownLateralYards =
        touchdown.Lateral * kYardsPerMetreGround * work.Summary.CorrectionFactor;
    out.TotalYards = std::hypot(out.RestDownrangeYards, out.RestLateralYards);
    out.TimeToRestSeconds = touchdown.Time;
    return;
  }
  ComputeGroundPhase(touchdown, air, work.Summary.CorrectionFactor, surface, out);
}

}  // namespace veldra
