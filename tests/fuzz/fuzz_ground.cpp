// libFuzzer target: the ground phase from a landing given directly, through the C API
// (veldra_bounce), on any surface it accepts (named, greens by reading, parameters set anywhere
// in their ranges), in still air or wind; sometimes with arbitrary bit patterns, which must be
// refused. Oracles: every result finite; in still air nothing on the ground gains energy: no
// point of the path rises above the height the landing's energy (speed and spin) could lift
// the ball to, and the rest lies no farther than that energy carries against the surface's
// friction and rolling resistance, plus the hops. Half the landings meet a terrain: a landing
// plane anywhere in its ranges (raw patterns refused), or a host's rolling ground of waves;
// there every result stays finite, no point of the path rises higher above the pitch mark
// than the landing's energy lifts it, and the ground path never runs under the ground.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "veldra/core.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
  // A value from low to high in 65536 steps; with raw, one byte in 32 gives any bit pattern.
  double Between(double low, double high, bool raw = false) {
    if (raw && Byte() < 8) {
      uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    const double unit = static_cast<double>((Byte() << 8) | Byte()) / 65535.0;
    return low + (high - low) * unit;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

void Fail(const char* what, double value) {
  std::fprintf(stderr, "fuzz_ground: %s (%.9g)\n", what, value);
  std::abort();
}

void Finite(double value, const char* what) {
  if (!std::isfinite(value)) Fail(what, value);
}

constexpr double kG = 9.80665;
constexpr double kMetresPerYard = 0.9144;
constexpr double kBallRadiusMetres = 0.0213355;
// Round-off in a long roll, and the hop threshold's last millimetres.
constexpr double kRelativeSlack = 1e-6;
constexpr double kMetresSlack = 0.01;

// A host's ground of waves, with the phase and size the input chose.
struct Waves {
  double amplitudeYards, wavelengthYards, phase;
  double Height(double x, double z) const {
    const double k = 2.0 * M_PI / wavelengthYards;
    return amplitudeYards * std::sin(k * x + phase) * std::cos(k * z);
  }
};

int VELDRA_CORE_CALL WaveGround(void* user, double x, double z, veldra_terrain_sample* sample) {
  const Waves& w = *static_cast<const Waves*>(user);
  const double k = 2.0 * M_PI / w.wavelengthYards;
  sample->height_yd = w.Height(x, z);
  sample->normal[0] = -w.amplitudeYards * k * std::cos(k * x + w.phase) * std::cos(k * z);
  sample->normal[1] = 1.0;
  sample->normal[2] = w.amplitudeYards * k * std::sin(k * x + w.phase) * std::sin(k * z);
  return 0;
}

// One workspace for the whole run, prepared once.
void* PreparedWorkspace() {
  void* memory = std::malloc(veldra_workspace_size());
  if (memory == nullptr || veldra_workspace_prepare(memory, veldra_workspace_size()) != VELDRA_OK) {
    Fail("no workspace", 0);
  }
  return memory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static void* const workspace = PreparedWorkspace();
  static std::vector<veldra_path_point> path(512, veldra_default_path_point());
  Bytes in(data, size);
  veldra_landing landing = veldra_default_landing();
  landing.speed_mph = in.Between(0.0, 250.0, true);
  landing.angle_deg = in.Between(0.0, 90.0, true);
  landing.spin_rpm = in.Between(-15000.0, 15000.0, true);

  const char* name = veldra_surface_name(in.Byte() % 8);
  if (name == nullptr) name = "fairway";
  const veldra_range* stimpRange = veldra_input_range(VELDRA_INPUT_STIMP);
  veldra_surface surface = veldra_default_surface();
  const double stimp = in.Between(stimpRange->low, stimpRange->high);
  if (veldra_surface_named(name, stimp, &surface) != VELDRA_OK &&
      veldra_surface_named(name, 0.0, &surface) != VELDRA_OK) {
    Fail("a named surface is refused", stimp);
  }
  for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
    if (in.Byte() & 1) {
      if (veldra_surface_set(&surface, p->name, in.Between(p->low, p->high)) != VELDRA_OK) {
        Fail("a parameter inside its range is refused", i);
      }
    }
  }

  const bool wind = in.Byte() & 1;
  veldra_conditions air = veldra_default_conditions();
  air.wind_speed_ft_s = wind ? in.Between(0.0, 100.0) : 0.0;
  air.wind_direction_deg = in.Between(-360.0, 360.0);
  air.altitude_ft = in.Between(-1500.0, 15000.0);
  air.temperature_f = in.Between(-40.0, 130.0);
  air.humidity_pct = in.Between(0.0, 100.0);

  const int terrainKind = in.Byte() % 4;  // 0, 1: level; 2: a plane; 3: waves
  veldra_terrain terrain = veldra_default_terrain();
  Waves waves = {0.0, in.Between(2.0, 60.0), in.Between(0.0, 6.3)};
  // Steepest where the waves cross: up to 32 degrees, the steepest ground a course holds.
  waves.amplitudeYards = in.Between(0.0, 0.1) * waves.wavelengthYards;
  bool terrainValid = true;
  if (terrainKind == 2) {
    const veldra_range* height = veldra_input_range(VELDRA_INPUT_LANDING_HEIGHT);
    const veldra_range* slope = veldra_input_range(VELDRA_INPUT_SLOPE);
    const veldra_range* direction = veldra_input_range(VELDRA_INPUT_SLOPE_DIRECTION);
    terrain.landing_height_ft = in.Between(height->low, height->high, true);
    terrain.slope_pct = in.Between(slope->low, slope->high, true);
    terrain.slope_direction_deg = in.Between(direction->low, direction->high, true);
    terrainValid = terrain.landing_height_ft >= height->low && terrain.landing_height_ft <= height->high &&
                   terrain.slope_pct >= slope->low && terrain.slope_pct <= slope->high &&
                   terrain.slope_direction_deg >= direction->low && terrain.slope_direction_deg <= direction->high;
    landing.terrain = &terrain;
  } else if (terrainKind == 3) {
    terrain.kind = VELDRA_TERRAIN_CALLBACK;
    terrain.callback = WaveGround;
    terrain.user = &waves;
    landing.terrain = &terrain;
  }
  const bool level = landing.terrain == nullptr || (terrainKind == 2 && terrain.slope_pct == 0.0);

  veldra_ground ground = veldra_default_ground();
  const int status = veldra_bounce(workspace, &landing, &air, &surface, &ground);
  const bool valid = std::isfinite(landing.speed_mph) && std::isfinite(landing.angle_deg) &&
                     std::isfinite(landing.spin_rpm) && landing.speed_mph > 0.0 &&
                     landing.angle_deg >= 0.0 && landing.angle_deg <= 90.0 && terrainValid;
  if (!valid) {
    if (status != VELDRA_ERROR_OUT_OF_RANGE) Fail("a landing out of range is not refused", status);
    return 0;
  }
  // Absurd but finite speeds and spins (raw patterns) only need to stay finite or be refused.
  const bool physical = landing.speed_mph <= 250.0 && std::fabs(landing.spin_rpm) <= 15000.0;
  if (status != VELDRA_OK) {
    if (physical) {
      std::fprintf(stderr, "landing %.9g mph %.9g deg %.9g rpm on %s, terrain %d (%.9g ft, %.9g %%, %.9g deg; waves %.9g, %.9g)\n",
                   landing.speed_mph, landing.angle_deg, landing.spin_rpm, name, terrainKind,
                   terrain.landing_height_ft, terrain.slope_pct, terrain.slope_direction_deg,
                   waves.amplitudeYards, waves.wavelengthYards);
      Fail("a physical landing is refused", status);
    }
    return 0;
  }
  if (!ground.computed) Fail("no ground phase computed", 0);
  Finite(ground.roll_yd, "roll");
  Finite(ground.total_yd, "total");
  Finite(ground.rest_downrange_yd, "rest downrange");
  Finite(ground.rest_lateral_yd, "rest lateral");
  Finite(ground.time_to_rest_s, "time to rest");
  if (ground.time_to_rest_s < 0.0) Fail("rest before the landing", ground.time_to_rest_s);
  if (ground.bounces < 0) Fail("bounces", ground.bounces);
  std::size_t count = 0;
  if (veldra_ground_path(workspace, path.data(), path.size(), &count) != VELDRA_OK) Fail("path", 0);
  for (std::size_t i = 0; i < count; ++i) {
    Finite(path[i].time_s, "point time");
    Finite(path[i].downrange_yd, "point downrange");
    Finite(path[i].height_yd, "point height");
    Finite(path[i].lateral_yd, "point lateral");
    Finite(path[i].downrange_velocity_yd_s, "point downrange velocity");
    Finite(path[i].height_velocity_yd_s, "point height velocity");
    Finite(path[i].lateral_velocity_yd_s, "point lateral velocity");
    Finite(path[i].speed_mph, "point speed");
    Finite(path[i].spin_rpm, "point spin");
    if (path[i].phase < VELDRA_PHASE_BOUNCE || path[i].phase > VELDRA_PHASE_REST) {
      Fail("a ground point outside the ground's phases", path[i].phase);
    }
  }
  if (wind || !physical) return 0;  // wind may add energy
  const double pitchHeightYards =
      terrainKind == 2 ? terrain.landing_height_ft / 3.0 : (terrainKind == 3 ? waves.Height(0.0, 0.0) : 0.0);

  // The landing's energy per unit mass, spin included with the largest moment of inertia a
  // sphere of this mass and radius can have (a thin shell, 2/3 m r^2).
  const double v = landing.speed_mph * 0.44704;
  const double omega = landing.spin_rpm * 2.0 * M_PI / 60.0;
  const double r = kBallRadiusMetres;
  const double energy = 0.5 * v * v + 0.5 * (2.0 / 3.0) * r * r * omega * omega;  // J/kg
  const double highest = energy / kG;
  for (std::size_t i = 0; i < count; ++i) {
    const double height = (path[i].height_yd - pitchHeightYards) * kMetresPerYard;
    if (height > highest * (1 + kRelativeSlack) + kMetresSlack) Fail("a hop above the landing's energy", height);
    if (terrainKind == 3 &&
        path[i].height_yd < waves.Height(path[i].downrange_yd, path[i].lateral_yd) - kMetresSlack / kMetresPerYard) {
      Fail("a point of the path under the ground", path[i].height_yd);
    }
  }
  if (!level) return 0;  // downhill the slope gives energy: the run's bound is level ground's
  // Each hop carries at most v^2/g; on the ground sliding costs mu g and rolling rho g per metre.
  double mu = 0.0, rho = 0.0;
  veldra_surface_get(&surface, "friction", &mu);
  veldra_surface_get(&surface, "rolling_resistance", &rho);
  if (mu > 0.0 && rho > 0.0) {
    const double hops = (ground.bounces + 1) * 2.0 * energy / kG;
    const double run = energy / kG * (1.0 / mu + 1.0 / rho);
    const double travelled = std::hypot(ground.rest_downrange_yd, ground.rest_lateral_yd) * kMetresPerYard;
    if (travelled > (hops + run) * (1 + kRelativeSlack) + kMetresSlack) {
      std::fprintf(stderr, "landing %.9g mph %.9g deg %.9g rpm on %s: mu %.9g rho %.9g, %d bounces, bound %.9g m\n",
                   landing.speed_mph, landing.angle_deg, landing.spin_rpm, name, mu, rho, ground.bounces,
                   hops + run);
      for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
        double value = 0.0;
        veldra_surface_get(&surface, p->name, &value);
        std::fprintf(stderr, "  %s %.9g\n", p->name, value);
      }
      Fail("a run beyond the landing's energy", travelled);
    }
  }
  return 0;
}
