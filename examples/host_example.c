/* The smallest host: load the library, compute the driver shot, read the block.
 * Windows:  x86_64-w64-mingw32-gcc host_example.c -Iinclude -o host_example.exe
 * Linux:    cc host_example.c -Iinclude -ldl -o host_example */
#include <stdio.h>
#include <string.h>

#include "veldra/veldra.h"

#ifdef _WIN32
#include <windows.h>
#define OPEN_LIBRARY() LoadLibraryA("VeldraDLL.dll")
#define FIND(lib, name) ((void (*)(void))GetProcAddress(lib, name))
typedef HMODULE Library;
#else
#include <dlfcn.h>
#define OPEN_LIBRARY() dlopen("libVeldraDLL.so", RTLD_NOW)
typedef void* Library;
/* POSIX guarantees that a dlsym result converts to a function pointer; C itself does not. */
static void (*FIND(Library lib, const char* name))(void) {
  void (*function)(void);
  void* symbol = dlsym(lib, name);
  memcpy(&function, &symbol, sizeof function);
  return function;
}
#endif

typedef const float*(VELDRA_CALL* CalculateTrajectoryFn)(double, double, double, double, double,
                                                         double, double, double, double, double,
                                                         double, double, double, double);

int main(void) {
  Library library = OPEN_LIBRARY();
  CalculateTrajectoryFn calculate;
  const float* block;
  int k, count;
  if (!library) return 1;
  calculate = (CalculateTrajectoryFn)FIND(library, "CalculateTrajectory");
  if (!calculate) return 1;

  /* 167 mph, 10.9 deg up, straight, 2600 rpm, no wind, sea level, 75 F. */
  block = calculate(167, 10.9, 0, 2600, 0, 0, 0, 0, 0, 0, 75, 0, 0, 0);
  count = (int)block[VELDRA_SUMMARY_POINT_COUNT];
  printf("carry %.2f yd, apex %.2f yd, %d points\n", block[VELDRA_SUMMARY_CARRY],
         block[VELDRA_SUMMARY_APEX], count);
  for (k = 0; k < count; k += 40) {
    const float* p = block + k * VELDRA_POINT_FIELDS;
    printf("t %4.1f s: %6.1f yd out, %5.1f yd up\n", k * 0.1, p[VELDRA_FIELD_DOWNRANGE],
           p[VELDRA_FIELD_HEIGHT]);
  }
  return 0;
}
