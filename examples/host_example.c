/* The smallest host: load the library, compute the driver shot, read the block.
 * Windows:  x86_64-w64-mingw32-gcc host_example.c -Iinclude -o host_example.exe
 * Linux:    cc host_example.c -Iinclude -ldl -o host_example */
#include <stdio.h>
#include <string.h>

#include "veldra/veldra.h"

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Library;
static const char* const names[] = {"VeldraDLL.dll"};
#define SEARCH_PATH "PATH"
static Library open_library(const char* name, char* why, size_t size) {
  Library library = LoadLibraryA(name);
  if (!library) snprintf(why, size, "Windows error %lu", (unsigned long)GetLastError());
  return library;
}
#define FIND(lib, name) ((void (*)(void))GetProcAddress(lib, name))
#else
#include <dlfcn.h>
typedef void* Library;
/* The soname first: an install of the runtime package alone has no libVeldraDLL.so (that
 * namelink comes with the development files). The plain name still finds a library that only
 * a namelink names. */
static const char* const names[] = {"libVeldraDLL.so.1", "libVeldraDLL.so"};
#define SEARCH_PATH "LD_LIBRARY_PATH"
static Library open_library(const char* name, char* why, size_t size) {
  Library library = dlopen(name, RTLD_NOW);
  if (!library) snprintf(why, size, "%s", dlerror());
  return library;
}
/* POSIX guarantees that a dlsym result converts to a function pointer; C itself does not. */
static void (*FIND(Library lib, const char* name))(void) {
  void (*function)(void);
  void* symbol = dlsym(lib, name);
  memcpy(&function, &symbol, sizeof function);
  return function;
}
#endif

#define NAMES (sizeof names / sizeof names[0])

typedef const float*(VELDRA_CALL* CalculateTrajectoryFn)(double, double, double, double, double,
                                                         double, double, double, double, double,
                                                         double, double, double, double);

int main(void) {
  Library library = NULL;
  char why[NAMES][512];
  CalculateTrajectoryFn calculate;
  const float* block;
  size_t n, tried;
  int k, count;
  for (tried = 0; tried < NAMES && !library; ++tried) {
    library = open_library(names[tried], why[tried], sizeof why[tried]);
  }
  if (!library) {
    fprintf(stderr, "host_example: cannot load the Veldra library; tried:\n");
    for (n = 0; n < tried; ++n) fprintf(stderr, "  %s: %s\n", names[n], why[n]);
    fprintf(stderr, "Install it, or name the folder that holds it in " SEARCH_PATH ".\n");
    return 1;
  }
  calculate = (CalculateTrajectoryFn)FIND(library, "CalculateTrajectory");
  if (!calculate) {
    fprintf(stderr, "host_example: %s has no export CalculateTrajectory\n", names[tried - 1]);
    return 1;
  }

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
