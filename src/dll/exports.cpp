// VeldraDLL's five exports: the positional arguments made into the core's shot input and
// computed through the same road as every core client, with no exception crossing the C
// interface. The library's process-wide state (the workspace and its block) lives here.
#include "veldra/veldra.h"

#include "capi/capi_internal.h"
#include "constants.h"
#include "dll/debug_log.h"
#include "dll/launch_log.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"

using namespace veldra;

namespace {

// The library's one process-wide workspace: hosts call one export at a time and read its block
// at a fixed address until their next call. Zero at load (static storage). It takes no lock:
// overlapping calls of a host that breaks the rule mix their numbers in it, but every index
// the road through it uses is a count of the call's own or is bounded where it is read back
// (FindTouchdown's landing record), so no call reaches outside it.
capi::Workspace Work;

// What testinga returns: 1.0 to 16.0, read-only.
const float TestBlock[VELDRA_TEST_BLOCK_FLOATS] = {1.0f, 2.0f,  3.0f,  4.0f,  5.0f,  6.0f,
                                                   7.0f, 8.0f,  9.0f,  10.0f, 11.0f, 12.0f,
                                                   13.0f, 14.0f, 15.0f, 16.0f};

// The block the host reads: the single shot's lane.
const float* HostBlock() { return Work.Block[0].Values; }

// The shot of a launch in the exports' air (40 % humidity) into the workspace's block.
const float* Fly(const veldra_launch& launch, double windSpeed, double windDirection,
                 double altitude, double temperature) {
  veldra_shot_input input = capi::Default<veldra_shot_input>();
  input.launch = launch;
  input.conditions.wind_speed_ft_s = windSpeed;
  input.conditions.wind_direction_deg = windDirection;
  input.conditions.altitude_ft = altitude;
  input.conditions.temperature_f = temperature;
  capi::PrepareWorkspace(Work);
  capi::ShotRequest request;
  if (capi::ResolveShot(input, request) == VELDRA_OK) {
    float* noCopy = nullptr;
    int status;
    capi::ComputeShots(Work, 1, &request, &noCopy, nullptr, &status);
  }
  return HostBlock();
}

veldra_launch LaunchOf(double ballSpeed, double vla, double hla, double spin, double spinAxis) {
  veldra_launch launch = capi::Default<veldra_launch>();
  launch.ball_speed_mph = ballSpeed;
  launch.vla_deg = vla;
  launch.hla_deg = hla;
  launch.spin_rpm = spin;
  launch.spin_axis_deg = spinAxis;
  return launch;
}

}  // namespace

extern "C" {

VELDRA_API const float* VELDRA_CALL CalculateTrajectory(
    double BallSpeed, double VLA, double HLA, double Spin, double /*Ignored5*/,
    double WindSpeed, double WindDirection, double /*Ignored8*/, double /*Ignored9*/,
    double Altitude, double Temperature, double /*Ignored12*/, double /*Ignored13*/,
    double SpinAxis) VELDRA_NOEXCEPT {
  // The core applies the launch monitor's spin floor.
  return Fly(LaunchOf(BallSpeed, VLA, HLA, Spin, SpinAxis), WindSpeed, WindDirection, Altitude,
             Temperature);
}

VELDRA_API const float* VELDRA_CALL CalculateTrajectoryMouse(
    int32_t ClubIndex, double Power, double LaunchFactor, double LaunchOffset, double HLA,
    double WindSpeed, double WindDirection, double Altitude, double Temperature,
    double SpinAxis) VELDRA_NOEXCEPT {
  if (ClubIndex < 0 || ClubIndex >= kClubCount) {
    // No flight: an all-zero block (point count 0) rather than the previous shot.
    capi::PrepareWorkspace(Work);
    ClearTrajectoryOutput(Work.Trajectory[0], Work.Block[0]);
    LogRejectedClub(ClubIndex);
    return HostBlock();
  }
  const ScatterDraws draws = DrawScatter(CalendarSeconds());
  // Its spin is bounded to 1800..12000 rpm, above the core's launch-monitor floor.
  const LaunchData launch =
      SynthesizeMouseLaunch(ClubIndex, Power, LaunchFactor, LaunchOffset, HLA, SpinAxis, draws);
  LogLaunchData(launch);
  return Fly(LaunchOf(launch.BallSpeed, launch.VLA, launch.HLA, launch.Spin, launch.SpinAxis),
             WindSpeed, WindDirection, Altitude, Temperature);
}

VELDRA_API void VELDRA_CALL SetFolder(const char* Folder) VELDRA_NOEXCEPT {
  try {
    StoreBaseFolder(Folder);
  } catch (...) {
    // Allocation failed: the previous folder (or the new one, if only the message failed) stays.
  }
}

VELDRA_API void VELDRA_CALL SetFolderD(const char* Folder, int32_t Code) VELDRA_NOEXCEPT {
  SetDebugFromCode(Code);
  SetFolder(Folder);
}

VELDRA_API const float* VELDRA_CALL testinga(void) VELDRA_NOEXCEPT { return TestBlock; }

}  // extern "C"
