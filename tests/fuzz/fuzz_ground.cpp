// libFuzzer target: the ground phase from a landing given directly, on any surface the
// resolver accepts (named, greens by reading, parameters overridden anywhere in their ranges),
// in still air or wind. Oracles: every result finite; in still air nothing on the ground gains
// energy: no point rises above the height the landing's energy (speed and spin) could lift
// the ball to, and the run from the pitch mark is no longer than that energy allows against the
// surface's friction and rolling resistance plus the hops.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "constants.h"
#include "ground/ground.h"
#include "ground/surfaces.h"
#include "veldra/core.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
  // A value from low to high in 65536 steps.
  double Between(double low, double high) {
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

constexpr double kG = veldra::kGravityMetresPerSecond2;
constexpr double kMetresPerYard = 0.9144;
// Round-off in a long roll, and the hop threshold's last millimetres.
constexpr double kRelativeSlack = 1e-6;
constexpr double kMetresSlack = 0.01;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  veldra::GroundLanding landing{};
  landing.SpeedMph = in.Between(0.01, 250.0);
  landing.AngleBelowHorizontalDeg = in.Between(0.0, 90.0);
  landing.BackspinRpm = in.Between(-15000.0, 15000.0);

  veldra::SurfaceParameters surface{};
  const char* name = veldra::SurfaceName(in.Byte() % 7);
  if (name == nullptr) name = "fairway";
  const double stimp = veldra::IsGreenName(name) ? in.Between(veldra::kStimpMinFeet, veldra::kStimpMaxFeet) : 0.0;
  if (veldra::ResolveSurface(name, stimp, surface) != veldra::SurfaceStatus::Ok) Fail("a named surface is refused", stimp);
  for (int i = 0; const veldra_range* p = veldra::SurfaceParameterRange(i); ++i) {
    if (in.Byte() & 1) {
      if (veldra::SetSurfaceParameter(surface, i, in.Between(p->low, p->high)) != veldra::SurfaceStatus::Ok) {
        Fail("a value inside its range is refused", i);
      }
    }
  }

  const bool wind = in.Byte() & 1;
  veldra::FlightConditions air{};
  air.WindSpeed = wind ? in.Between(0.0, 100.0) : 0.0;
  air.WindDirection = in.Between(-360.0, 360.0);
  air.Altitude = in.Between(-1500.0, 15000.0);
  air.Temperature = in.Between(-40.0, 130.0);
  air.RelativeHumidity = in.Between(0.0, 100.0);

  static veldra::GroundResult result;
  veldra::ComputeGroundPhase(landing, air, surface, result);

  Finite(result.RollYards, "roll");
  Finite(result.TotalYards, "total");
  Finite(result.RestDownrangeYards, "rest downrange");
  Finite(result.RestLateralYards, "rest lateral");
  Finite(result.TimeToRestSeconds, "time to rest");
  if (result.TimeToRestSeconds < 0.0) Fail("rest before the landing", result.TimeToRestSeconds);
  if (result.Bounces < 0) Fail("bounces", result.Bounces);
  if (result.PointCount < 0 || result.PointCount > veldra::kGroundPoints) Fail("point count", result.PointCount);
  for (int i = 0; i < result.PointCount; ++i) {
    const veldra::GroundPoint& p = result.Points[i];
    Finite(p.Time, "point time");
    Finite(p.Downrange, "point downrange");
    Finite(p.Height, "point height");
    Finite(p.Lateral, "point lateral");
  }
  if (wind) return 0;  // wind may add energy

  // The landing's energy per unit mass, spin included with the largest moment of inertia a
  // sphere of this mass and radius can have (a thin shell, 2/3 m r^2).
  const double v = landing.SpeedMph * 0.44704;
  const double omega = landing.BackspinRpm * 2.0 * M_PI / 60.0;
  const double r = veldra::kBallRadiusMetres;
  const double energy = 0.5 * v * v + 0.5 * (2.0 / 3.0) * r * r * omega * omega;  // J/kg
  const double highest = energy / kG;
  for (int i = 0; i < result.PointCount; ++i) {
    const double height = result.Points[i].Height * kMetresPerYard;
    if (height > highest * (1 + kRelativeSlack) + kMetresSlack) Fail("a hop above the landing's energy", height);
  }
  // Each hop carries at most v^2/g; on the ground sliding costs mu g and rolling rho g per metre.
  const double hops = (result.Bounces + 1) * 2.0 * energy / kG;
  const double mu = surface.Friction, rho = surface.RollingResistance;
  if (mu > 0.0 && rho > 0.0) {
    const double run = energy / kG * (1.0 / mu + 1.0 / rho);
    const double travelled = std::hypot(result.RestDownrangeYards, result.RestLateralYards) * kMetresPerYard;
    if (travelled > (hops + run) * (1 + kRelativeSlack) + kMetresSlack) Fail("a run beyond the landing's energy", travelled);
  }
  return 0;
}
