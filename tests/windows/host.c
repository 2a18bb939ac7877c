/* A Windows host as a simulator is one: loads VeldraDLL.dll with LoadLibraryA, takes every
 * export by its undecorated name and calls it through the exact function type.
 *
 *   host.exe <path to VeldraDLL.dll> <reference blocks file>
 *
 * Built with VELDRA_HOST_LINKED it is a host that links an import library instead and calls
 * the header's declarations; Windows loads the DLL with the program:
 *
 *   host_linked.exe <reference blocks file>
 *
 * The reference file holds shots computed by the Linux build: "VLDRREF1", a uint32 count,
 * then per shot the 14 doubles of CalculateTrajectory and the 1280 floats of its block.
 * Windows' C runtime maths may differ from glibc's in the last bits, so the blocks are
 * compared within a tolerance and the largest difference is printed in units in the last
 * place. Exit status 0 when every check passes. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "veldra/veldra.h"

typedef const float*(VELDRA_CALL* CalculateTrajectoryFn)(double, double, double, double, double,
                                                         double, double, double, double, double,
                                                         double, double, double, double);
typedef const float*(VELDRA_CALL* CalculateTrajectoryMouseFn)(int32_t, double, double, double,
                                                              double, double, double, double,
                                                              double, double);
typedef void(VELDRA_CALL* SetFolderFn)(const char*);
typedef void(VELDRA_CALL* SetFolderDFn)(const char*, int32_t);
typedef const float*(VELDRA_CALL* TestingaFn)(void);

/* Relative difference allowed between a Windows and a Linux number of the same shot, and
 * the absolute floor below which numbers count as equal (yards, mph, rpm): the integration
 * carries last-bit differences of the C runtimes' maths through 1999 steps. */
#define RELATIVE_TOLERANCE 1e-5
#define ABSOLUTE_TOLERANCE 1e-4

static int failures = 0;
static void fail(const char* what, double value) {
  printf("FAIL: %s (%.9g)\n", what, value);
  ++failures;
}

/* Distance between two floats in units in the last place. */
static int64_t ulps(float a, float b) {
  int32_t ia, ib;
  memcpy(&ia, &a, 4);
  memcpy(&ib, &b, 4);
  if (ia < 0) ia = (int32_t)(0x80000000u - (uint32_t)ia);
  if (ib < 0) ib = (int32_t)(0x80000000u - (uint32_t)ib);
  return ia > ib ? (int64_t)ia - ib : (int64_t)ib - ia;
}

static void* stack_pointer(void) {
  void* sp;
#if defined(_WIN64)
  __asm__ volatile("mov %%rsp, %0" : "=r"(sp));
#else
  __asm__ volatile("mov %%esp, %0" : "=r"(sp));
#endif
  return sp;
}

#ifdef VELDRA_HOST_LINKED
#define ARGUMENTS 2
#define REFERENCE_ARGUMENT 1
#else
#define ARGUMENTS 3
#define REFERENCE_ARGUMENT 2
#endif

int main(int argc, char** argv) {
  CalculateTrajectoryFn calculate;
  CalculateTrajectoryMouseFn mouse;
  SetFolderFn setFolder;
  SetFolderDFn setFolderD;
  TestingaFn testing;
  FILE* reference;
  char magic[8];
  uint32_t count = 0, shot;
  int64_t worstUlps = 0;
  double worstRelative = 0.0;
  const float* block;
  int k;

  if (argc != ARGUMENTS) {
#ifdef VELDRA_HOST_LINKED
    fprintf(stderr, "usage: host_linked <reference blocks>\n");
#else
    fprintf(stderr, "usage: host <VeldraDLL.dll> <reference blocks>\n");
#endif
    return 2;
  }
#ifdef VELDRA_HOST_LINKED
  /* The header's declarations, resolved by the import library at load time. */
  calculate = CalculateTrajectory;
  mouse = CalculateTrajectoryMouse;
  setFolder = SetFolder;
  setFolderD = SetFolderD;
  testing = testinga;
#else
  {
  HMODULE dll = LoadLibraryA(argv[1]);
  if (dll == NULL) {
    printf("FAIL: LoadLibraryA(%s) error %lu\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  calculate = (CalculateTrajectoryFn)(void (*)(void))GetProcAddress(dll, "CalculateTrajectory");
  mouse = (CalculateTrajectoryMouseFn)(void (*)(void))GetProcAddress(dll, "CalculateTrajectoryMouse");
  setFolder = (SetFolderFn)(void (*)(void))GetProcAddress(dll, "SetFolder");
  setFolderD = (SetFolderDFn)(void (*)(void))GetProcAddress(dll, "SetFolderD");
  testing = (TestingaFn)(void (*)(void))GetProcAddress(dll, "testinga");
  if (!calculate || !mouse || !setFolder || !setFolderD || !testing) {
    printf("FAIL: an export is missing by its undecorated name\n");
    return 1;
  }
  }
#endif

  /* The test block. */
  block = testing();
  for (k = 0; k < VELDRA_TEST_BLOCK_FLOATS; ++k) {
    if (block[k] != (float)(k + 1)) fail("testinga value", block[k]);
  }
  if (testing() != block) fail("testinga address changed", 0);

  /* Shots against the blocks the Linux build computed. */
  reference = fopen(argv[REFERENCE_ARGUMENT], "rb");
  if (reference == NULL || fread(magic, 1, 8, reference) != 8 || memcmp(magic, "VLDRREF1", 8) != 0 ||
      fread(&count, 4, 1, reference) != 1 || count == 0) {
    printf("FAIL: cannot read reference file %s\n", argv[REFERENCE_ARGUMENT]);
    return 1;
  }
  for (shot = 0; shot < count; ++shot) {
    double a[14];
    float expected[VELDRA_BLOCK_FLOATS];
    if (fread(a, sizeof a, 1, reference) != 1 || fread(expected, sizeof expected, 1, reference) != 1) {
      fail("reference file truncated", shot);
      break;
    }
    block = calculate(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                      a[12], a[13]);
    if (block[VELDRA_SUMMARY_POINT_COUNT] != 201.0f) fail("point count", block[VELDRA_SUMMARY_POINT_COUNT]);
    for (k = 0; k < VELDRA_BLOCK_FLOATS; ++k) {
      const double got = block[k], want = expected[k];
      const double difference = fabs(got - want);
      const int64_t distance = ulps(block[k], expected[k]);
      if ((want != want) != (got != got)) {
        fail("NaN where the Linux block has none, or the reverse", shot);
        continue;
      }
      if (want != want) continue;
      if (difference > ABSOLUTE_TOLERANCE && difference > RELATIVE_TOLERANCE * fabs(want)) {
        printf("FAIL: shot %u float %d: windows %.9g linux %.9g\n", shot, k, got, want);
        ++failures;
      }
      if (difference > ABSOLUTE_TOLERANCE && difference / fabs(want) > worstRelative) {
        worstRelative = difference / fabs(want);
      }
      if (distance > worstUlps) worstUlps = distance;
    }
  }
  fclose(reference);
  printf("reference shots: %u, largest difference %lld ulp (relative %.3g)\n", count,
         (long long)worstUlps, worstRelative);

  /* Thousands of calls: a wrong calling convention moves the stack pointer. */
  {
    void* before = stack_pointer();
    void* after;
    int i;
    volatile float sink = 0.0f;
    for (i = 0; i < 3000; ++i) {
      sink += calculate(100.0 + i % 90, 5.0 + i % 30, -2.0, 2000.0 + i, 0.0, 5.0, i * 3.0, 0.0,
                        0.0, 100.0, 70.0, 0.0, 0.0, -4.0)[VELDRA_SUMMARY_CARRY];
      sink += mouse(i % 27, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0)[VELDRA_SUMMARY_CARRY];
      setFolder("C:\\sim");
      setFolderD("C:\\sim", 0);
      sink += testing()[0];
    }
    after = stack_pointer();
    if (before != after) fail("stack pointer moved across the calls", (double)((char*)after - (char*)before));
    printf("calls in a loop: 15000, stack pointer unchanged: %s\n", before == after ? "yes" : "no");
  }

  /* A rejected club index: an all-zero block at the same address. */
  block = mouse(0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0);
  if (block[VELDRA_SUMMARY_POINT_COUNT] != 201.0f) fail("mouse point count", block[1275]);
  if (mouse(27, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 75.0, 0.0) != block) fail("mouse block address", 0);
  for (k = 0; k < VELDRA_BLOCK_FLOATS; ++k) {
    if (block[k] != 0.0f) {
      fail("rejected club left a number", block[k]);
      break;
    }
  }

  /* Debug output: the run script reads the debugger output between these markers. */
  fflush(stdout);
  OutputDebugStringA("HOST: debug on\n");
  setFolderD("C:\\Veldra Test/\xE9t\xE9\\", VELDRA_DEBUG_CODE);
  OutputDebugStringA("HOST: debug off\n");
  setFolderD("C:\\must not appear", VELDRA_DEBUG_CODE + 1);
  setFolder("C:\\must not appear either");
  OutputDebugStringA("HOST: done\n");

  printf("%s\n", failures == 0 ? "host: all checks passed" : "host: FAILED");
  return failures == 0 ? 0 : 1;
}
