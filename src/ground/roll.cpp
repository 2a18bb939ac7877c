// Hops between bounces and the run on the ground to rest.
#include <cmath>

#include "constants.h"
#include "flight/aero.h"
#include "flight/integrate.h"
#include "ground/ground.h"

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

// Distance covered in t by a ball moving at u and decelerating at a against its motion.
double Decelerated(double u, double a, double t) {
  return u * t - 0.5 * (u >= 0.0 ? 1.0 : -1.0) * a * t * t;
}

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

}  // namespace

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

}  // namespace veldra
