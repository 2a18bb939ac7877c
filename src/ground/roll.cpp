// Hops between bounces and the run on the ground to rest.
#include <cmath>

#include "constants.h"
#include "flight/forces.h"
#include "flight/integrate.h"
#include "ground/ground.h"
#include "ground/terrain.h"

namespace veldra {

namespace {

constexpr double kBallRadius = kBallRadiusMetres;  // 0.0213355 m
constexpr double kYardsPerMetreGround = kYardsPerMetreExact;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kRpmPerRadPerSecond = 30.0 / 3.14159265358979323846;
constexpr double kKilogramsPerCubicMetrePerPoundPerCubicFoot = 16.01846337396;
constexpr double kBallMassKilograms = 0.04593;
constexpr double kBallAreaMetres2 = 3.14159265358979323846 * kBallRadius * kBallRadius;
constexpr int kMostBounces = 40;
constexpr int kMostHopSteps = 4000;
constexpr int kMostSlideSteps = 4000;
constexpr double kSlideStepSeconds = 0.005;
// A hop is followed in at least this many steps, and none longer than the longest step: the
// touchdown and its speed then change smoothly with the inputs.
constexpr int kLeastHopSteps = 10;
constexpr double kLongestHopStepSeconds = 0.04;
// Hops up to this many times the lowest (5 mm) skim the turf (see FlyHop).
constexpr double kSkimHopsUpToLowest = 2.0;
// Between bounces the ball is slow and its spin often reversed, outside what the flight's fits
// were made for: a plain drag bounded to the values measured on spheres and golf balls at
// these speeds, and a lift proportional to the spin ratio r omega / v that vanishes without
// spin, bounded likewise.
constexpr double kHopDragLeast = 0.30, kHopDragPerSpinRatio = 0.30, kHopDragMost = 0.60;
constexpr double kHopLiftMost = 0.30;
// The wind over grass grows with the logarithm of the height over a roughness length of about
// a tenth of the grass height; the flight's wind is taken as the wind at 10 m.
constexpr double kWindReferenceHeightMetres = 10.0;
constexpr double kRoughnessPerGrassHeight = 0.1;
constexpr double kLeastRoughnessMetres = 0.0002;

double Sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// The share of the flight's wind at a height over the grass.
struct WindProfile {
  double roughness, scale;
  double At(double height) const {
    if (height <= roughness) return 0.0;
    return std::fmin(1.0, std::log(height / roughness) * scale);
  }
};

WindProfile ProfileOver(const SurfaceParameters& surface) {
  const double z0 = std::fmax(kLeastRoughnessMetres, kRoughnessPerGrassHeight * surface.GrassHeightMetres);
  return {z0, 1.0 / std::log(kWindReferenceHeightMetres / z0)};
}

// The air of a hop, in the run frame (x along the run, y up, z across).
struct HopAir {
  double dragPerMetre;        // (1/2) rho A / m
  double windAlong, windAcross;  // m/s at the reference height
  WindProfile profile;
  double grassHeight, grassDrag;  // m, 1/m
  double rollingResistance;      // rho, for the hops that barely leave the turf
};

struct HopState {
  double x, y, z, vx, vy, vz;
};

HopState Derivative(const HopState& s, double omega, const HopAir& air) {
  const double share = air.windAlong != 0.0 || air.windAcross != 0.0 ? air.profile.At(s.y) : 0.0;
  const double ax = s.vx - air.windAlong * share, ay = s.vy, az = s.vz - air.windAcross * share;
  const double airSpeed = std::sqrt(ax * ax + ay * ay + az * az);
  HopState d = {s.vx, s.vy, s.vz, 0.0, -kGravityMetresPerSecond2, 0.0};
  if (airSpeed > 0.0) {
    const double ratio = kBallRadius * omega / airSpeed;  // signed: backspin lifts
    const double cd = std::fmin(kHopDragMost, kHopDragLeast + kHopDragPerSpinRatio * std::fabs(ratio));
    const double cl = std::fmax(-kHopLiftMost, std::fmin(kHopLiftMost, ratio));
    const double k = air.dragPerMetre * airSpeed;
    // Lift along (spin axis across the run) x (air velocity): (-ay, ax, 0) for backspin.
    d.vx += k * (-cd * ax - cl * ay);
    d.vy += k * (-cd * ay + cl * ax);
    d.vz += k * (-cd * az);
  }
  return d;
}

HopState Step(const HopState& s, double omega, const HopAir& air, double dt) {
  auto add = [](const HopState& a, const HopState& d, double f) {
    return HopState{a.x + f * d.x, a.y + f * d.y, a.z + f * d.z, a.vx + f * d.vx, a.vy + f * d.vy, a.vz + f * d.vz};
  };
  const HopState k1 = Derivative(s, omega, air);
  const HopState k2 = Derivative(add(s, k1, 0.5 * dt), omega, air);
  const HopState k3 = Derivative(add(s, k2, 0.5 * dt), omega, air);
  const HopState k4 = Derivative(add(s, k3, dt), omega, air);
  HopState out = s;
  out.x += dt / 6.0 * (k1.x + 2.0 * k2.x + 2.0 * k3.x + k4.x);
  out.y += dt / 6.0 * (k1.y + 2.0 * k2.y + 2.0 * k3.y + k4.y);
  out.z += dt / 6.0 * (k1.z + 2.0 * k2.z + 2.0 * k3.z + k4.z);
  out.vx += dt / 6.0 * (k1.vx + 2.0 * k2.vx + 2.0 * k3.vx + k4.vx);
  out.vy += dt / 6.0 * (k1.vy + 2.0 * k2.vy + 2.0 * k3.vy + k4.vy);
  out.vz += dt / 6.0 * (k1.vz + 2.0 * k2.vz + 2.0 * k3.vz + k4.vz);
  return out;
}

// A hop from the ground at (u, w) m/s with backspin omega to the next touchdown: the touchdown
// state (positions m along and across the run, velocities m/s) and the hop's time.
struct Hop {
  HopState at;
  double seconds;
};

// The time integral of the ball's depth in the grass (1 at the turf, 0 at the grass tips) over
// a hop that leaves at w m/s, taken as a plain throw: the grass's drag c depth v^2 over it
// slows the ball's run from u to u / (1 + c u D). Worked in closed form rather than inside the
// steps, which could not resolve the few milliseconds a hop spends in the grass.
double DepthSeconds(double w, double grassHeight) {
  if (grassHeight <= 0.0 || w <= 0.0) return 0.0;
  const double g = kGravityMetresPerSecond2;
  const double peak = w * w / (2.0 * g);
  if (peak <= grassHeight) {
    const double t = 2.0 * w / g;
    return t * (1.0 - (2.0 / 3.0) * peak / grassHeight);
  }
  // Below the tips on the way up, and the same on the way down.
  const double t1 = (w - std::sqrt(w * w - 2.0 * g * grassHeight)) / g;
  return 2.0 * (t1 - (w * t1 * t1 / 2.0 - g * t1 * t1 * t1 / 6.0) / grassHeight);
}

// The ground under a hop, relative to where it left: metres above the hop's start, at a point
// of the hop's run frame.
struct HopGround {
  GroundUnder& ground;
  double startDownrangeYards, startLateralYards, startHeightYards;
  double runX, runZ;
  double Relative(double x, double z) const {
    if (ground.Level()) return 0.0;
    const double h = ground.HeightAt(startDownrangeYards + (x * runX - z * runZ) * kYardsPerMetreGround,
                                     startLateralYards + (x * runZ + z * runX) * kYardsPerMetreGround);
    return (h - startHeightYards) / kYardsPerMetreGround;
  }
};

// A hop leaving the ground along the run with u forward and w up (m/s), normalSpeed its speed
// off the turf (w on level ground), to where it meets the ground again.
Hop FlyHop(double u, double w, double normalSpeed, double omega, const HopAir& air, double time0,
           const HopGround& under, GroundResult& out) {
  const double runX = under.runX, runZ = under.runZ;
  const double startDownrangeYards = under.startDownrangeYards;
  const double startLateralYards = under.startLateralYards;
  u /= 1.0 + air.grassDrag * std::fabs(u) * DepthSeconds(normalSpeed, air.grassHeight);
  // A hop that barely leaves the turf still runs on it: it loses what the rolling resistance
  // takes from a rolling ball over the hop's time, (5/7) rho g t, in full at the lowest hop and
  // fading out by kSkimHopsUpToLowest times its height. Without it the last hop ran free of the
  // resistance, so that a landing whose last bounce just made a hop ran up to 0.1 yd farther
  // than a faster one that rolled from that bounce.
  const double peak = normalSpeed * normalSpeed / (2.0 * kGravityMetresPerSecond2);
  const double skim = std::fmin(1.0, std::fmax(0.0, (kSkimHopsUpToLowest - peak / kLowestHopMetres) /
                                                    (kSkimHopsUpToLowest - 1.0)));
  if (skim > 0.0) {
    const double hopSeconds = 2.0 * normalSpeed / kGravityMetresPerSecond2;
    const double loss = skim * (5.0 / 7.0) * air.rollingResistance * kGravityMetresPerSecond2 * hopSeconds;
    u = Sign(u) * std::fmax(0.0, std::fabs(u) - loss);
  }
  const double dt =
      std::fmin(kLongestHopStepSeconds, 2.0 * normalSpeed / kGravityMetresPerSecond2 / kLeastHopSteps);
  HopState state = {0.0, 0.0, 0.0, u, w, 0.0};
  HopState previous = state;
  double over = 0.0, previousOver = 0.0;  // height over the ground, m
  double t = 0.0;
  GroundPoint* last = nullptr;  // the point of the latest step, which becomes the touchdown
  auto point = [&](const HopState& at, double seconds, double heightYards) {
    return GroundPoint{time0 + seconds,
                       startDownrangeYards + (at.x * runX - at.z * runZ) * kYardsPerMetreGround,
                       heightYards,
                       startLateralYards + (at.x * runZ + at.z * runX) * kYardsPerMetreGround,
                       (at.vx * runX - at.vz * runZ) * kYardsPerMetreGround,
                       at.vy * kYardsPerMetreGround,
                       (at.vx * runZ + at.vz * runX) * kYardsPerMetreGround,
                       omega * kRpmPerRadPerSecond,
                       GroundPhase::Bounce};
  };
  // The hop leaves the turf with the bounce's velocity, at the time the previous point arrived.
  if (out.PointCount < kGroundPoints) out.Points[out.PointCount++] = point(state, 0.0, under.startHeightYards);
  for (int step = 0; step < kMostHopSteps; ++step) {
    previous = state;
    previousOver = over;
    state = Step(state, omega, air, dt);
    t += dt;
    over = state.y - under.Relative(state.x, state.z);
    last = nullptr;
    if (out.PointCount < kGroundPoints) {
      last = &out.Points[out.PointCount++];
      *last = point(state, t, under.startHeightYards + state.y * kYardsPerMetreGround);
    }
    // The first step at or below the turf ends the hop, even one still moving up: a step
    // that forces beyond its resolution (an absurd speed) can drive the ball under the turf
    // on the way up, and the touchdown must lie between a point above and one below.
    if (over <= 0.0) break;
  }
  // The touchdown between the last two steps, by linear interpolation of the height over the
  // ground.
  const double f = previousOver > over ? previousOver / (previousOver - over) : 1.0;
  auto mix = [&](double HopState::*m) { return previous.*m + f * (state.*m - previous.*m); };
  const Hop hop = {{mix(&HopState::x), mix(&HopState::y), mix(&HopState::z), mix(&HopState::vx),
                    mix(&HopState::vy), mix(&HopState::vz)},
                   t - dt + f * dt};
  // The path ends the hop where the ball meets the turf, not at the step beyond it, so that
  // its points run on in time into whatever follows.
  // On ground that is not level the touchdown is on the ground there, wherever the straight line
  // between the two steps crossed it.
  if (last != nullptr) {
    *last = point(hop.at, hop.seconds,
                  under.startHeightYards + under.Relative(hop.at.x, hop.at.z) * kYardsPerMetreGround);
  }
  return hop;
}

// Distance and time of a ball rolling at u (signed) to rest against (5/7)(rho g + c u^2).
struct Roll {
  double a0, k;  // the deceleration a0 + k u^2
  double Seconds(double u) const {
    if (k <= 0.0) return std::fabs(u) / a0;
    return std::atan(std::fabs(u) * std::sqrt(k / a0)) / std::sqrt(a0 * k);
  }
  // Signed speed after t (t no later than the stop): the distance's rate of change.
  double Speed(double u, double t) const {
    if (k <= 0.0) return Sign(u) * std::fmax(0.0, std::fabs(u) - a0 * t);
    const double phi0 = std::atan(std::fabs(u) * std::sqrt(k / a0));
    return Sign(u) * std::sqrt(a0 / k) * std::tan(std::fmax(0.0, phi0 - std::sqrt(a0 * k) * t));
  }
  // Signed distance after t (t no later than the stop).
  double Distance(double u, double t) const {
    if (k <= 0.0) return Sign(u) * (std::fabs(u) * t - 0.5 * a0 * t * t);
    const double phi0 = std::atan(std::fabs(u) * std::sqrt(k / a0));
    return Sign(u) * std::log(std::cos(phi0 - std::sqrt(a0 * k) * t) / std::cos(phi0)) / k;
  }
};

// A vector of the output frame: downrange, up, lateral.
struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
// Divided, not multiplied by the reciprocal: a vanishing length (a denormal speed) would make
// that infinite.
Vec operator/(Vec a, double k) { return {a.x / k, a.y / k, a.z / k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec a) { return std::hypot(std::hypot(a.x, a.z), a.y); }
// The plain square root for the many steps of a run, whose speeds are far from overflowing.
double Norm(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec NormalOf(const GroundSample& g) { return {g.Normal[0], g.Normal[1], g.Normal[2]}; }

// A velocity against the ground's normal: the speed into it (w, negative coming in) and the
// speed along it (u) in the direction tangent.
struct Local {
  double u, w;
  Vec tangent;
};
Local LocalOf(Vec v, Vec n, Vec fallback) {
  Local l;
  l.w = Dot(v, n);
  const Vec along = v - l.w * n;
  l.u = Length(along);
  l.tangent = l.u > 0.0 ? along / l.u : fallback;
  return l;
}

// The longest the ground phase follows a ball after its touchdown: on a slope steeper than its
// surface holds the ball would roll on for ever.
constexpr double kMostGroundSeconds = 60.0;
constexpr double kRollStepSeconds = 0.02;
constexpr int kStepsPerPoint = 8;

// The run on ground that is not level: the ball slides until its contact point rolls, then
// rolls, under gravity along the slope and the resistance against its motion, until it stops
// where the slope holds it. Positions in yards, velocities in m/s, both in the output frame.
struct SlopeRun {
  GroundUnder& ground;
  GroundResult& out;
  double downrange, height, lateral;  // yd
  double time;
  Vec v;        // the centre's velocity, m/s, along the ground
  Vec q;        // the spin's surface speed at the contact, m/s: v + q is the contact's slip
  bool rolling;
  bool atRest = false;

  Vec Gravity(Vec n) const {
    const double g = kGravityMetresPerSecond2;
    // Gravity's share along the ground.
    return Vec{0.0, -g, 0.0} + (g * n.y) * n;
  }

  void Record(GroundPhase phase) {
    const double speed = Norm(v);
    const Vec dir = speed > 0.0 ? v / speed : Vec{0.0, 0.0, 0.0};
    const double omega = rolling ? -speed / kBallRadius : Dot(q, dir) / kBallRadius;
    GroundPoint p = {time, downrange, height, lateral,
                     v.x * kYardsPerMetreGround, v.y * kYardsPerMetreGround,
                     v.z * kYardsPerMetreGround, omega * kRpmPerRadPerSecond, phase};
    // The last slot always takes the latest point, so the path ends where the ball does.
    if (out.PointCount < kGroundPoints) {
      out.Points[out.PointCount++] = p;
    } else {
      out.Points[kGroundPoints - 1] = p;
    }
  }

  // Moves the ball by d metres and puts it back on the ground, its velocities along it.
  // Moves the ball by d metres and puts it back on the ground, its velocities along it. Ground
  // that curves away from the step (a hollow) lifts the ball onto it: the lift is paid from its
  // speed, so that no curve of the ground gives energy.
  void Move(Vec d) {
    downrange += d.x * kYardsPerMetreGround;
    lateral += d.z * kYardsPerMetreGround;
    const double expected = height + d.y * kYardsPerMetreGround;
    const GroundSample& g = ground.At(downrange, lateral);
    height = g.HeightYards;
    const Vec n = NormalOf(g);
    const double lift = (height - expected) / kYardsPerMetreGround;
    // A rolling ball's energy is 7/10 v^2 per unit mass, a sliding one's (translation) 1/2 v^2.
    const double perLift = (rolling ? 10.0 / 7.0 : 2.0) * kGravityMetresPerSecond2;
    auto along = [&](Vec a, bool paysLift) {
      double speed = Norm(a);
      if (paysLift && lift > 0.0) speed = std::sqrt(std::fmax(0.0, speed * speed - perLift * lift));
      const Vec t = a - Dot(a, n) * n;
      const double length = Norm(t);
      return length > 0.0 ? (speed / length) * t : Vec{0.0, 0.0, 0.0};
    };
    v = along(v, true);
    q = rolling ? -1.0 * v : along(q, false);
  }

  void Run(double endTime) {
    int steps = 0;
    int slideSteps = 0;
    while (time < endTime && !ground.Failed()) {
      const GroundSample& g = ground.At(downrange, lateral);
      const SurfaceParameters& surface = ground.Surface(g);
      const Vec n = NormalOf(g);
      const double normalAcceleration = kGravityMetresPerSecond2 * n.y;
      const Vec gravity = Gravity(n);
      const double rho = surface.RollingResistance, c = surface.GrassDragPerMetre;
      const double mu = surface.Friction;
      const double hold = rho * normalAcceleration;  // the resistance a still ball can give
      if (!rolling && (mu <= 0.0 || slideSteps >= kMostSlideSteps)) {
        // Still slipping after the longest slide (or on ground without grip): the ball takes up
        // rolling keeping its angular momentum about the contact point, which loses energy.
        v = v - (2.0 / 7.0) * (v + q);
        q = -1.0 * v;
        rolling = true;
      }
      const double speed = Norm(v);
      if (rolling) {
        const double dt = kRollStepSeconds;
        const Vec free = (5.0 / 7.0) * gravity;
        if (speed == 0.0 && Norm(gravity) <= hold) {
          atRest = true;
          return;
        }
        const Vec dir = speed > 0.0 ? v / speed : gravity / Norm(gravity);
        auto resistance = [&](double s) { return (5.0 / 7.0) * (hold + c * s * s); };
        const Vec start = free - resistance(speed) * dir;
        const Vec mid = v + (0.5 * dt) * start;
        const double midSpeed = Norm(mid);
        // The resistance opposes the motion and ends it: a ball it would turn round within
        // the step stops there (it would otherwise creep on, pushed to and fro).
        const bool stopsEarly = speed > 0.0 && Dot(mid, dir) <= 0.0;
        const Vec midDir = midSpeed > 0.0 && !stopsEarly ? mid / midSpeed : dir;
        const Vec next = stopsEarly ? v + dt * start : v + dt * (free - resistance(midSpeed) * midDir);
        const double along0 = Dot(v, dir), along1 = Dot(next, dir);
        if (along1 <= 0.0 && along0 > 0.0) {
          // Stops within the step, then stays or rolls back as the slope decides.
          const double f = along0 / (along0 - along1);
          const Vec d = (f * dt) * (v + (0.5 * f) * (next - v));
          time += f * dt;
          v = Vec{0.0, 0.0, 0.0};
          Move(d);
          if (Norm(Gravity(NormalOf(ground.At(downrange, lateral)))) <= hold) {
            atRest = true;
            return;
          }
        } else {
          const Vec d = (0.5 * dt) * (v + next);
          time += dt;
          v = next;
          Move(d);
        }
      } else {
        const double dt = kSlideStepSeconds;
        ++slideSteps;
        const Vec slip = v + q;
        const double slipSpeed = Norm(slip);
        const Vec slipDir = slip / slipSpeed;
        const Vec free = gravity - (mu * normalAcceleration) * slipDir;
        const Vec spinChange = (-2.5 * mu * normalAcceleration * dt) * slipDir;
        Vec next = v;
        if (speed > 0.0 || Norm(free) > hold) {
          const Vec dir = speed > 0.0 ? v / speed : free / Norm(free);
          auto resistance = [&](double s) { return hold + c * s * s; };
          const Vec start = free - resistance(speed) * dir;
          const Vec mid = v + (0.5 * dt) * start;
          const double midSpeed = Norm(mid);
          const bool stopsEarly = speed > 0.0 && Dot(mid, dir) <= 0.0;
          const Vec midDir = midSpeed > 0.0 && !stopsEarly ? mid / midSpeed : dir;
          next = stopsEarly ? v + dt * start : v + dt * (free - resistance(midSpeed) * midDir);
          // The resistance stops the centre but never drives it back: only friction and the
          // slope may turn the ball round.
          if (speed > 0.0 && Dot(next, dir) <= 0.0 && Dot(v + dt * free, dir) > 0.0) {
            next = Vec{0.0, 0.0, 0.0};
          }
        }
        const Vec nextQ = q + spinChange;
        const Vec nextSlip = next + nextQ;
        const double slipAlong1 = Dot(nextSlip, slipDir);
        if (slipAlong1 <= 0.0) {
          // Rolls within this step: the fraction that brings the slip to zero.
          const double f = slipSpeed / (slipSpeed - slipAlong1);
          const Vec rollingVelocity = v + f * (next - v);
          const Vec d = (f * dt) * (0.5 * (v + rollingVelocity));
          time += f * dt;
          v = rollingVelocity;
          rolling = true;
          q = -1.0 * v;
          Move(d);
          Record(GroundPhase::Roll);
          continue;
        }
        const Vec d = (0.5 * dt) * (v + next);
        time += dt;
        v = next;
        q = nextQ;
        Move(d);
      }
      if (++steps % kStepsPerPoint == 0) Record(GroundPhase::Roll);
    }
  }
};

}  // namespace

void ComputeGroundPhase(const Touchdown& touchdown, const FlightConditions& air,
                        double correctionFactor, const SurfaceParameters& surface,
                        GroundResult& out) {
  static const Terrain level;
  ComputeGroundPhase(touchdown, air, correctionFactor, surface, level, out);
}

void ComputeGroundPhase(const Touchdown& touchdown, const FlightConditions& air,
                        double correctionFactor, const SurfaceParameters& shotSurface,
                        const Terrain& terrain, GroundResult& out) {
  out.Landing = touchdown;
  out.Landed = true;
  out.AtRest = true;
  out.TerrainFailed = false;
  out.LevelGround = terrain.Level();
  out.Bounces = 0;
  out.SpunBack = false;
  out.FirstHopYards = 0.0;
  out.FirstBounceSpinRpm = touchdown.BackspinRadPerSecond * kRpmPerRadPerSecond;
  out.PointCount = 0;
  double downrange = touchdown.Downrange * kYardsPerMetreGround * correctionFactor;
  double lateral = touchdown.Lateral * kYardsPerMetreGround * correctionFactor;
  double height = touchdown.HeightYards;
  out.TouchdownDownrangeYards = downrange;
  out.TouchdownLateralYards = lateral;
  out.TouchdownHeightYards = height;
  GroundUnder ground(terrain, shotSurface, downrange, lateral, height);
  double time = touchdown.Time;
  // The touchdown with the velocity it arrives with; the first hop's point follows at the same
  // time with the velocity it leaves with.
  out.Points[out.PointCount++] = {time,
                                  downrange,
                                  height,
                                  lateral,
                                  touchdown.DownrangeVelocity * kYardsPerMetreGround,
                                  touchdown.VerticalVelocity * kYardsPerMetreGround,
                                  touchdown.LateralVelocity * kYardsPerMetreGround,
                                  touchdown.BackspinRadPerSecond * kRpmPerRadPerSecond,
                                  GroundPhase::Bounce};

  // The wind of the flight, in the output frame: the air moves along -(cos w, 0, -sin w) in
  // the launch frame (w the host's direction), turned by the horizontal launch angle.
  const WindVector wind = WindInLaunchFrame(air.WindSpeed, air.WindDirection + 180.0);
  const double h = touchdown.HlaDeg * kRadiansPerDegree;
  const double windDownrange = (std::cos(h) * wind.x - std::sin(h) * wind.z) * kMetresPerFoot;
  const double windLateral = (std::cos(h) * wind.z + std::sin(h) * wind.x) * kMetresPerFoot;
  const double density = FlightAirDensity(air.Temperature, air.RelativeHumidity,
                                          PressureFromAltitude(air.Altitude)) *
                         kKilogramsPerCubicMetrePerPoundPerCubicFoot;
  const double dragPerMetre = 0.5 * density * kBallAreaMetres2 / kBallMassKilograms;

  // The run direction: the horizontal velocity's.
  Vec velocity = {touchdown.DownrangeVelocity, touchdown.VerticalVelocity, touchdown.LateralVelocity};
  double horizontal = std::hypot(velocity.x, velocity.z);
  double runX = horizontal > 0.0 ? velocity.x / horizontal : 1.0;
  double runZ = horizontal > 0.0 ? velocity.z / horizontal : 0.0;
  const double landingX = runX, landingZ = runZ;
  double omega = touchdown.BackspinRadPerSecond;
  const GroundSample* contact = &ground.At(downrange, lateral);
  Local local = LocalOf(velocity, NormalOf(*contact), Vec{runX, 0.0, runZ});
  const double lowestHopSpeed = std::sqrt(2.0 * kGravityMetresPerSecond2 * kLowestHopMetres);
  // Every landing meets the turf: one too flat to hop still takes the impact, then runs.
  bool onGround = !(local.w < 0.0);
  // The velocity the ball takes to the ground with: the last bounce's along the ground (or the
  // touchdown's when it came down too softly to bounce at all).
  Vec run = local.u * local.tangent;
  while (!onGround && out.Bounces < kMostBounces) {
    const SurfaceParameters& surface = ground.Surface(*contact);
    // The bounce in the frame of the ground's normal: the turf's tilt and friction act against
    // the local surface, whatever its slope.
    BounceState ball = Bounce({local.u, local.w, omega}, surface);
    if (++out.Bounces == 1) out.FirstBounceSpinRpm = ball.omega * kRpmPerRadPerSecond;
    // A ball sent back by the bounce runs the other way, its spin the other way round
    // relative to its run.
    Vec tangent = local.tangent;
    if (ball.u < 0.0) {
      ball = {-ball.u, ball.w, -ball.omega};
      tangent = -1.0 * tangent;
    }
    omega = ball.omega;
    run = ball.u * tangent;
    if (ball.w < lowestHopSpeed) break;
    const Vec leaving = run + ball.w * NormalOf(*contact);
    const double leavingHorizontal = std::hypot(leaving.x, leaving.z);
    if (ground.Level()) {
      runX = tangent.x;
      runZ = tangent.z;
    } else if (leavingHorizontal > 0.0) {
      runX = leaving.x / leavingHorizontal;
      runZ = leaving.z / leavingHorizontal;
    }
    const HopAir hopAir = {dragPerMetre, windDownrange * runX + windLateral * runZ,
                           windLateral * runX - windDownrange * runZ, ProfileOver(surface),
                           surface.GrassHeightMetres, surface.GrassDragPerMetre, surface.RollingResistance};
    const HopGround under = {ground, downrange, lateral, height, runX, runZ};
    const double along = ground.Level() ? ball.u : leavingHorizontal;
    const Hop hop = FlyHop(along, leaving.y, ball.w, omega, hopAir, time, under, out);
    downrange += (hop.at.x * runX - hop.at.z * runZ) * kYardsPerMetreGround;
    lateral += (hop.at.x * runZ + hop.at.z * runX) * kYardsPerMetreGround;
    time += hop.seconds;
    if (out.Bounces == 1) out.FirstHopYards = std::hypot(hop.at.x, hop.at.z) * kYardsPerMetreGround;
    contact = &ground.At(downrange, lateral);
    if (ground.Failed()) break;
    height = contact->HeightYards;
    // The ball runs on in the direction its horizontal velocity now has.
    const double newX = hop.at.vx * runX - hop.at.vz * runZ, newZ = hop.at.vx * runZ + hop.at.vz * runX;
    horizontal = std::hypot(newX, newZ);
    const double previousX = runX, previousZ = runZ;
    if (horizontal > 0.0) {
      runX = newX / horizontal;
      runZ = newZ / horizontal;
    }
    // Spin is signed against the run direction: a ball now running back carries its spin the
    // other way round relative to its new direction.
    if (newX * previousX + newZ * previousZ < 0.0) omega = -omega;
    velocity = {newX, hop.at.vy, newZ};
    local = LocalOf(velocity, NormalOf(*contact), Vec{runX, 0.0, runZ});
    run = local.u * local.tangent;
  }
  if (ground.Failed()) {
    out.TerrainFailed = true;
    return;
  }
  const double r = kBallRadius;
  if (!ground.Level()) {
    // On a slope the ball's run bends: followed step by step.
    const double speed = Norm(run);
    const Vec dir = speed > 0.0 ? run / speed : Vec{runX, 0.0, runZ};
    SlopeRun slope = {ground, out, downrange, height, lateral, time, run, (r * omega) * dir, false};
    slope.rolling = Norm(slope.v + slope.q) == 0.0;
    slope.Record(GroundPhase::Roll);
    if (out.PointCount == 2) out.Points[0].Phase = GroundPhase::Roll;  // it never hopped
    slope.Run(touchdown.Time + kMostGroundSeconds);
    if (ground.Failed()) {
      out.TerrainFailed = true;
      return;
    }
    out.AtRest = slope.atRest;
    slope.Record(slope.atRest ? GroundPhase::Rest : GroundPhase::Roll);
    out.RestDownrangeYards = slope.downrange;
    out.RestLateralYards = slope.lateral;
    out.RestHeightYards = slope.height;
    out.TimeToRestSeconds = slope.time;
  } else {
    // Level ground: the ball runs straight on in the direction it takes to the ground with.
    const double u0 = Length(run);
    if (u0 > 0.0) {
      runX = run.x / u0;
      runZ = run.z / u0;
    }
    const SurfaceParameters& surface = ground.Surface(*contact);
    // On the ground the ball meets rho g + c u^2 per unit mass at its centre, and while its
    // contact point slips, friction mu g against the slip: it slides until the contact point
    // rolls (backspin can bring it back), then rolls to rest.
    const double g = kGravityMetresPerSecond2;
    const double mu = surface.Friction;
    const double rho = surface.RollingResistance, c = surface.GrassDragPerMetre;
    double u = u0, slip = u0 + r * omega;
    double runMetres = 0.0;
    auto record = [&](double distanceMetres, double atTime, double speed, double spin) {
      if (out.PointCount < kGroundPoints) {
        out.Points[out.PointCount++] = {atTime,
                                        downrange + distanceMetres * runX * kYardsPerMetreGround,
                                        height,
                                        lateral + distanceMetres * runZ * kYardsPerMetreGround,
                                        speed * runX * kYardsPerMetreGround,
                                        0.0,
                                        speed * runZ * kYardsPerMetreGround,
                                        spin * kRpmPerRadPerSecond,
                                        GroundPhase::Roll};
      }
    };
    record(0.0, time, u, omega);
    if (out.PointCount == 2) out.Points[0].Phase = GroundPhase::Roll;  // it never hopped
    if (slip != 0.0 && mu > 0.0) {
      // Friction acts against the slip, not always against the motion: a ball with backspin
      // slides forward while friction drives it back. Midpoint steps; the resistance at the
      // centre changes the speed, and with it the slip, but not the spin.
      const double s = Sign(slip);
      auto resistance = [&](double v) { return Sign(v) * (rho * g + c * v * v); };
      for (int step = 0; step < kMostSlideSteps; ++step) {
        const double dt = kSlideStepSeconds;
        double du = 0.0;
        // The resistance stops the centre but never drives it back, and holds a ball whose
        // friction alone cannot move it; only friction (backspin) may turn the ball round.
        if (u != 0.0 || mu > rho) {
          const double uMid = u + 0.5 * dt * (-s * mu * g - resistance(u));
          du = dt * (-s * mu * g - resistance(uMid));
          const bool frictionTurnsIt = Sign(u - dt * s * mu * g) != Sign(u);
          const bool stops = Sign(uMid) != Sign(u) || Sign(u + du) != Sign(u);
          if (u != 0.0 && stops && !frictionTurnsIt) du = -u;
        }
        const double dslip = du - dt * 2.5 * s * mu * g;
        if (Sign(slip + dslip) != s) {
          // Rolls within this step: the fraction that brings the slip to zero.
          const double f = slip / -dslip;
          runMetres += f * dt * (u + 0.5 * f * du);
          u += f * du;
          time += f * dt;
          slip = 0.0;
          break;
        }
        runMetres += dt * (u + 0.5 * du);
        u += du;
        slip += dslip;
        time += dt;
        if (step % 8 == 7) record(runMetres, time, u, (slip - u) / r);
      }
      // A ball still slipping after the longest slide takes up rolling as friction would have
      // brought it there, keeping its angular momentum about the contact point (r omega - 5u/2
      // is what friction leaves unchanged), which loses energy and never adds any.
      if (slip != 0.0) u -= 2.0 * slip / 7.0;
      record(runMetres, time, u, -u / r);
    }
    const Roll roll = {(5.0 / 7.0) * rho * g, (5.0 / 7.0) * c};
    const double rollSeconds = u != 0.0 ? roll.Seconds(u) : 0.0;
    for (int k = 1; k <= 20; ++k) {
      const double t = rollSeconds * k / 20.0;
      const double speed = k == 20 ? 0.0 : roll.Speed(u, t);
      const bool stored = out.PointCount < kGroundPoints;
      record(runMetres + roll.Distance(u, t), time + t, speed, -speed / r);
      if (k == 20 && stored) out.Points[out.PointCount - 1].Phase = GroundPhase::Rest;
    }
    runMetres += roll.Distance(u, rollSeconds);
    time += rollSeconds;
    out.RestDownrangeYards = downrange + runMetres * runX * kYardsPerMetreGround;
    out.RestLateralYards = lateral + runMetres * runZ * kYardsPerMetreGround;
    out.RestHeightYards = height;
    out.TimeToRestSeconds = time;
  }
  out.TotalYards = std::hypot(out.RestDownrangeYards, out.RestLateralYards);
  // The net run along the direction the ball landed in: back toward the tee is negative, and
  // a ball that rests behind its touchdown has spun back.
  out.RollYards = (out.RestDownrangeYards - out.TouchdownDownrangeYards) * landingX +
                  (out.RestLateralYards - out.TouchdownLateralYards) * landingZ;
  out.SpunBack = out.RollYards < 0.0;
}

}  // namespace veldra
