/* SPDX-License-Identifier: MIT */
/* Compiled as every C and C++ standard a host may use (header_matrix.cmake): both public
 * headers must be valid in each, with the strictest warnings as errors. */
#include "veldra/veldra.h"
#include "veldra/core.h"

#if !defined(VELDRA_VERSION_NUMBER) || VELDRA_VERSION_NUMBER < 10100
#error "VELDRA_VERSION_NUMBER missing or below 1.1.0"
#endif

/* The exports' types as a host that loads the library at run time writes them. */
typedef const float *(VELDRA_CALL *trajectory_fn)(double, double, double, double, double,
                                                  double, double, double, double, double,
                                                  double, double, double, double);
typedef void(VELDRA_CALL *set_folder_d_fn)(const char *, int32_t);

#if defined(__cplusplus) && __cplusplus >= 201103L
/* From C++11 on, the exports say they do not throw. */
static_assert(noexcept(SetFolder(0)), "SetFolder is noexcept from C++11 on");
static_assert(noexcept(testinga()), "testinga is noexcept from C++11 on");
#endif

int header_check(void);
int header_check(void) {
  trajectory_fn trajectory = &CalculateTrajectory;
  set_folder_d_fn set_folder_d = &SetFolderD;
  veldra_version_fn version = &veldra_version;
  veldra_launch launch;
  launch.ball_speed_mph = 167.0;
  return (trajectory != 0) + (set_folder_d != 0) + (version != 0) +
         (launch.ball_speed_mph > 0.0) + VELDRA_BLOCK_FLOATS;
}
