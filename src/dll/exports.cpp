// VeldraDLL's five exports: thin wrappers over the core that let no exception cross the C
// interface. The library's process-wide state (the workspace, the block) lives here.
#include "veldra/veldra.h"

#include "constants.h"
#include "dll/debug_log.h"
#include "dll/launch_log.h"
#include "mouse/club_table.h"
#include "mouse/mouse_shot.h"
#include "mouse/random_source.h"
#include "output/trajectory.h"

using namespace veldra;

namespace {

// The library's one process-wide workspace and block: hosts call one export at a time and read
// the block at a fixed address until their next call. Zero at load (static storage).
TrajectoryWorkspace Workspace;
ResultBlock Block;

// What testinga returns: 1.0 to 16.0, read-only.
const float TestBlock[VELDRA_TEST_BLOCK_FLOATS] = {1.0f, 2.0f,  3.0f,  4.0f,  5.0f,  6.0f,
                                                   7.0f, 8.0f,  9.0f,  10.0f, 11.0f, 12.0f,
                                                   13.0f, 14.0f, 15.0f, 16.0f};

}  // namespace

extern "C" {

VELDRA_API const float* VELDRA_CALL CalculateTrajectory(
    double BallSpeed, double VLA, double HLA, double Spin, double /*Ignored5*/,
    double WindSpeed, double WindDirection, double /*Ignored8*/, double /*Ignored9*/,
    double Altitude, double Temperature, double /*Ignored12*/, double /*Ignored13*/,
    double SpinAxis) VELDRA_NOEXCEPT {
  const LaunchData launch = {BallSpeed, VLA, HLA, LaunchMonitorSpin(Spin), SpinAxis};
  ComputeTrajectory(launch, WindSpeed, WindDirection, Altitude, Temperature, Workspace, Block);
  return Block.Values;
}

VELDRA_API const float* VELDRA_CALL CalculateTrajectoryMouse(
    int32_t ClubIndex, double Power, double LaunchFactor, double LaunchOffset, double HLA,
    double WindSpeed, double WindDirection, double Altitude, double Temperature,
    double SpinAxis) VELDRA_NOEXCEPT {
  if (ClubIndex < 0 || ClubIndex >= kClubCount) {
    // No flight: an all-zero block (point count 0) rather than the previous shot.
    ClearTrajectoryOutput(Workspace, Block);
    LogRejectedClub(ClubIndex);
    return Block.Values;
  }
  const ScatterDraws draws = DrawScatter(CalendarSeconds());
  const LaunchData launch =
      SynthesizeMouseLaunch(ClubIndex, Power, LaunchFactor, LaunchOffset, HLA, SpinAxis, draws);
  LogLaunchData(launch);
  ComputeTrajectory(launch, WindSpeed, WindDirection, Altitude, Temperature, Workspace, Block);
  return Block.Values;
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
