/* SPDX-License-Identifier: MIT */
/**
 * @file
 * The library's version, shared by veldra.h and core.h; the build, the packages and the
 * Windows version resources read it from here. */
#ifndef VELDRA_VERSION_H
#define VELDRA_VERSION_H

/** Major version: a new one breaks hosts. */
#define VELDRA_VERSION_MAJOR 2
/** Minor version: additions only. */
#define VELDRA_VERSION_MINOR 0
/** Patch version: fixes only. */
#define VELDRA_VERSION_PATCH 0
/** The version as text. */
#define VELDRA_VERSION_STRING "2.0.0"
/** major * 10000 + minor * 100 + patch, for preprocessor comparisons: 20000. */
#define VELDRA_VERSION_NUMBER \
  (VELDRA_VERSION_MAJOR * 10000 + VELDRA_VERSION_MINOR * 100 + VELDRA_VERSION_PATCH)

#endif /* VELDRA_VERSION_H */
