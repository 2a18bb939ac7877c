/* A host built as a Visual Studio host is: clang for the MSVC target, linked by lld-link (the
 * MSVC-compatible linker) against VeldraDLL.lib. No C runtime is linked, so the program is
 * its own entry point and reports by exit code: 0 when the driver shot and the test block are
 * right. */
#include "veldra/veldra.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

/* The MSVC toolchain expects this symbol in any program that uses floating point. */
int _fltused = 0;

void __stdcall start(void) {
  const float* block = CalculateTrajectory(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  const float carry = block[VELDRA_SUMMARY_CARRY];
  /* Carry 281.06 yd as quoted to 2 decimals. */
  const int carryRight = carry > 281.055f && carry < 281.065f;
  const int pointsRight = block[VELDRA_SUMMARY_POINT_COUNT] == 201.0f;
  const int testBlockRight = testinga()[VELDRA_TEST_BLOCK_FLOATS - 1] == 16.0f;
  SetFolderD("C:\\sim", 0);
  ExitProcess(carryRight && pointsRight && testBlockRight ? 0u : 1u);
}
