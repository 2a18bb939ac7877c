#include "mouse/mouse_shot.h"

#include "mouse/club_table.h"
#include "mouse/random_source.h"

namespace veldra {

namespace {

constexpr double kSpinUpperRpm = 12000.0;
constexpr double kSpinLowerRpm = 1800.0;
constexpr double kSpinPerAxisDegreeRpm = 10.0;

// r in [0, 1], single precision.
float UnitDraw(int draw) {
  return static_cast<float>(draw) / static_cast<float>(kRandMax);
}

// r * (span) - half, with the product and then the difference rounded to single precision:
// a value within +-half.
float Scatter(float r, double span, double half) {
  const float product = static_cast<float>(static_cast<double>(r) * span);
  return static_cast<float>(static_cast<double>(product) - half);
}

}  // namespace

ScatterDraws DrawScatter(int64_t calendarSecond) {
  // The seed is the second's low 32 bits, as the C runtime's srand takes a time_t.
  uint32_t state = static_cast<uint32_t>(calendarSecond);
  ScatterDraws draws;
  draws.Spin = NextRandom(state);
  draws.BallSpeed = NextRandom(state);
  return draws;
}

LaunchData ScaleClubLaunch(int32_t clubIndex, double power, double launchFactor,
                           double launchOffset, double hla, double spinAxis, float spinScatter,
                           float speedScatter) {
  const ClubEntry& club = ClubTable[clubIndex];
  LaunchData launch;
  launch.VLA = launchFactor * club.LaunchAngle + launchOffset;
  const double rawSpin =
      ((static_cast<double>(spinScatter) + club.Spin) + spinAxis * kSpinPerAxisDegreeRpm) * power;
  // The upper bound is tested first; a NaN spin passes both tests unchanged.
  launch.Spin = rawSpin > kSpinUpperRpm   ? kSpinUpperRpm
                : rawSpin < kSpinLowerRpm ? kSpinLowerRpm
                                          : rawSpin;
  launch.BallSpeed = club.BallSpeed * power + static_cast<double>(speedScatter);
  launch.HLA = hla;
  launch.SpinAxis = spinAxis;
  return launch;
}

LaunchData SynthesizeMouseLaunch(int32_t clubIndex, double power, double launchFactor,
                                 double launchOffset, double hla, double spinAxis,
                                 ScatterDraws draws) {
  const ClubEntry& club = ClubTable[clubIndex];
  const float spinScatter = Scatter(UnitDraw(draws.Spin), club.Spin / 10, club.Spin / 20);
  const float speedScatter =
      Scatter(UnitDraw(draws.BallSpeed), club.BallSpeed / 15, club.BallSpeed / 30);
  return ScaleClubLaunch(clubIndex, power, launchFactor, launchOffset, hla, spinAxis,
                         spinScatter, speedScatter);
}

}  // namespace veldra
